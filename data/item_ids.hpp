/*
 * Defines the id enumerations as scoped enums over int32_t with every number written out, then
 * lists each one again for ENGINE_ENUM, which pairs the names with the numbers for reflection. The
 * two lists are separate text, so adding, renaming or removing a member means editing both. Each
 * enumeration is a number space of its own: the same number, and even the same name, can mean
 * different things in two of them. The ENGINE_ENUM lines follow the closed namespace and so use
 * fully qualified type names.
 */
#pragma once
// Item ids shared by the tables, the saved player state and every subsystem. The numbers are stored in saved data
// and must never change. Each row type exposes its enumeration as a nested name (AbilityData::ItemID and so on).
#include <cstdint>

#include "engine/text/enum.hpp"

namespace Zolt::Data {

// Abilities and superpowers share names but mostly not numbers: DEEP_FREEZE is 102 here and 4 in
// SuperpowerItemID, and 4 here is DOT_FIRE. No member is 0, so a zero-initialized id is neither a
// real ability nor NONE, which is 777; a field meant to start empty has to be set to NONE.
enum class AbilityItemID : int32_t {
  DOT_FIRE = 4,
  WARLORD = 30,
  FORCE_WAVE = 13,
  THUNDERCLAP = 15,
  VAMPIRE = 3,
  SHIELD = 2,
  DOT_ACID = 5,
  PELMORA_PUNCH = 32,
  ICE_CLONE = 28,
  COMBO_BREAKER = 6,
  SPHERES = 34,
  STATIC_CHARGE = 35,
  LAVA_LASH = 38,
  ICE_BREAKER = 37,
  LIGHTS_OF_MAGIC = 39,
  VIP_PELMORA_PUNCH = 300,
  VIP_LIGHTS_OF_MAGIC = 301,
  VIP_FORCE_WAVE = 302,
  VIP_COMBO_BREAKER = 303,
  VIP_WARLORD = 304,
  VIP_PIZZA_PELMORA_PUNCH = 305,
  SUPER_PUNCH = 100,
  MORVATH_GAUNTLET = 101,
  DEEP_FREEZE = 102,
  LASER_EYES = 103,
  TORNADO = 104,
  SPACE_DUNK = 110,
  TSUNAMI = 120,
  BLINK = 132,
  VIP_HAND_OF_GOD = 400,
  VIP_DEEP_FREEZE = 401,
  VIP_TORNADO = 402,
  ABSORBING_SHIELD = 40,
  ATTACK_DRONE = 25,
  COMBO_COUNTER = 24,
  SHIELD_STEALTHY = 36,
  SHIELD_REVIVE = 23,
  NONE = 777,
};

// No fixed offset leads from these ids to the ability ids: LASER_EYES is 3 against 103, TORNADO 5
// against 104, TSUNAMI 8 against 120 and BLINK 24 against 132. Only the three VIP entries and NONE
// have equal numbers in both, so a conversion has to go member by member and not by cast or
// arithmetic.
enum class SuperpowerItemID : int32_t {
  DEBRIS = 1,
  GAUNTLET = 2,
  LASER_EYES = 3,
  DEEP_FREEZE = 4,
  TORNADO = 5,
  TSUNAMI = 8,
  SPACE_DUNK = 10,
  BLINK = 24,
  VIP_HAND_OF_GOD = 400,
  VIP_DEEP_FREEZE = 401,
  VIP_TORNADO = 402,
  NONE = 777,
};

// There is no empty member here, and a zero-initialized id means HEALTH.
enum class TalentItemID : int32_t { HEALTH = 0, DAMAGE = 1, ATTACK_SPEED = 2 };

// The declaration order differs from the numeric order: EL_BURRITO (90) stands second, while BLACK
// (20) has the lowest number after STANDARD. Sorting by id therefore gives another sequence than
// walking the list.
enum class SkinItemID : int32_t {
  STANDARD = 0,
  EL_BURRITO = 90,
  HITMAN = 100,
  STREET_FIGHTER = 60,
  COWBOY = 210,
  FLARENTH = 120,
  ZARVIK = 140,
  BRIMLOK = 230,
  BLACK = 20,
  CYCLOPS = 30,
  TORVELLE = 280,
  LUMBERJACK = 80,
  QUATERBACK = 160,
  SCORPION = 150,
  THOR = 250,
  KUNG_FU_FIGHTER = 240,
  KESTRAVAN = 130,
  PIPPOLO = 70,
  CHROMAVEL = 40,
  SKELDRIN = 220,
  BASKETBALL_PLAYER = 260,
  NINJA = 200,
  GRIMMOLT = 170,
  METALHEAD = 50,
  RUSSIAN = 180,
  VALORIQ = 270,
  DOCTOR = 110,
  GAMBIT = 190,
  VIP_CYBER_BRAIN = 700,
  VIP_MONKEY_FIGHTER = 701,
  VIP_SAMURAI_NOCTHRAX = 702,
  VIP_TV_MAN = 703,
  VIP_DEAD_ASTRONAUT = 704,
  VIP_ROBOT = 705,
  VIP_WOLF = 706,
  VIP_NINJA_QUORTLE = 707,
};

// The numbers rise with the declaration order, so comparing two rarities with < ranks them. The
// gaps let a tier be added in between without renumbering.
enum class SkinRarity : int32_t { COMMON = 0, RARE = 10, EPIC = 20, VIP = 30 };

// Zero is Fighter, a real enemy, so an unset id must be given None (1000) explicitly.
enum class EnemyItemID : int32_t {
  Fighter = 0,
  Archer = 1,
  BigFighter = 2,
  MiddleFighter = 3,
  GrenadeThrower1 = 4,
  GrenadeThrower3 = 5,
  Ninja = 6,
  ArmoredThug = 7,
  RocketThug1 = 8,
  RocketThug3 = 9,
  SuperNinja = 10,
  CrusherThug = 11,
  NinjaArmed = 12,
  Gangster = 13,
  Biker = 14,
  Roller = 15,
  PunkMolotov = 16,
  ArmedBandit = 17,
  ShieldBandit = 18,
  BossBanditLeader = 100,
  BossSharkHead = 101,
  None = 1000,
};

// The numbers run from 0 to 7 without gaps, so a part can index an array of eight.
enum class EnemySkinPart : int32_t {
  Body = 0,
  Weapon = 1,
  Hat = 2,
  Hair = 3,
  Backpack = 4,
  HandLeft = 5,
  HandRight = 6,
  Belt = 7
};

// The number is one below the one in the name: LOCATION_5 is 4. BONUS_LOCATION_0 takes the next
// number, 5, and does not follow that pattern.
enum class LocationItemID : int32_t {
  LOCATION_1 = 0,
  LOCATION_2 = 1,
  LOCATION_3 = 2,
  LOCATION_4 = 3,
  LOCATION_5 = 4,
  BONUS_LOCATION_0 = 5,
};

enum class LaboratoryItemID : int32_t { HEARTS = 0, BERSERK = 1, TOSSABLES = 2, WEAPONS = 3, NONE = 777 };

// NONE is 1000 here but 777 for abilities, superpowers and the laboratory, so a raw number cannot
// be tested for "none" without knowing its type.
enum class BoosterItemID : int32_t {
  DAMAGE_ENEMIES = 0,
  SUPERPOWER_FILL = 10,
  REWARD = 20,
  SHIELD = 30,
  ABILITY = 40,
  NONE = 1000
};

// PUNCH_0 to PUNCH_5 equal their punch index, so an id can be computed from an index in that
// range. One step past PUNCH_5 is TOSS, not another punch, so the index needs a bound first.
enum class DamageItemID : int32_t {
  PUNCH_0 = 0,
  PUNCH_1 = 1,
  PUNCH_2 = 2,
  PUNCH_3 = 3,
  PUNCH_4 = 4,
  PUNCH_5 = 5,
  TOSS = 6,
  PUNCH_NONE = 99,
};

enum class EquipmentItemID : int32_t { SOME_EQUIPMENT_1 = 0, SOME_EQUIPMENT_2 = 1 };

enum class PurchaseKey : int32_t {
  NO_ADS = 0,
  STARTER_PACK = 1,
  HERO1_BUNDLE = 2,
  HERO2_BUNDLE = 3,
  HERO3_BUNDLE = 4,
  HERO4_BUNDLE = 5,
  HERO5_BUNDLE = 6,
  HERO6_BUNDLE = 7,
  WEEKEND_OFFER_BUNDLE1 = 8,
  WEEKEND_OFFER_BUNDLE2 = 9,
};

// The short variant has no fixed place beside the full one: GRENADE_THROWER_START_SHORT (10)
// follows its START (9), but BANDITS_VAULT_START_SHORT (12) comes before its START (13). Adding
// one to an id does not reliably give the short form.
enum class QuestItemID : int32_t {
  FTUE_RIGHT_TAP = 0,
  FTUE_LEFT_TAP = 1,
  FTUE_BACKDASH = 2,
  FTUE_SUPERPUNCH = 3,
  THE_1ST_MEETING_START = 4,
  THE_1ST_MEETING_REWARD = 5,
  FIND_NEW_ABILITY_START = 6,
  FIND_NEW_ABILITY_START_SHORT = 7,
  FALLING_STAR_REWARD = 8,
  GRENADE_THROWER_START = 9,
  GRENADE_THROWER_START_SHORT = 10,
  GRENADE_THROWER_REWARD = 11,
  BANDITS_VAULT_START_SHORT = 12,
  BANDITS_VAULT_START = 13,
  BANDITS_VAULT_REWARD = 14,
  KING_OF_THIEVES_BEFORE_START = 15,
  KING_OF_THIEVES_START = 16,
  KING_OF_THIEVES_REWARD = 17,
  HEROS_LIFE_START = 18,
  HEROS_LIFE_START_SHORT = 19,
};

enum class QuestPlacement : int32_t { QUEST_BEGINS = 0, INGAME = 1, LEVEL_COMPLETE = 2, REWARD = 3, CUSTOM = 4 };
// The suffix counts down as the number goes up: SQUARE_3 is 0 and SQUARE_1 is 2, then SKEWED_3
// starts again at 3.
enum class QuestBubble : int32_t { SQUARE_3 = 0, SQUARE_2 = 1, SQUARE_1 = 2, SKEWED_3 = 3, SKEWED_2 = 4, SKEWED_1 = 5 };
enum class QuestPosition : int32_t { MENU_POS = 0, INGAME_POS = 1 };

}  // namespace Zolt::Data

// The numbers are typed again here, so a changed value has to match the enum above.
ENGINE_ENUM(Zolt::Data::AbilityItemID, (DOT_FIRE, 4), (WARLORD, 30), (FORCE_WAVE, 13), (THUNDERCLAP, 15), (VAMPIRE, 3),
            (SHIELD, 2), (DOT_ACID, 5), (PELMORA_PUNCH, 32), (ICE_CLONE, 28), (COMBO_BREAKER, 6), (SPHERES, 34),
            (STATIC_CHARGE, 35), (LAVA_LASH, 38), (ICE_BREAKER, 37), (LIGHTS_OF_MAGIC, 39), (VIP_PELMORA_PUNCH, 300),
            (VIP_LIGHTS_OF_MAGIC, 301), (VIP_FORCE_WAVE, 302), (VIP_COMBO_BREAKER, 303), (VIP_WARLORD, 304),
            (VIP_PIZZA_PELMORA_PUNCH, 305), (SUPER_PUNCH, 100), (MORVATH_GAUNTLET, 101), (DEEP_FREEZE, 102),
            (LASER_EYES, 103), (TORNADO, 104), (SPACE_DUNK, 110), (TSUNAMI, 120), (BLINK, 132), (VIP_HAND_OF_GOD, 400),
            (VIP_DEEP_FREEZE, 401), (VIP_TORNADO, 402), (ABSORBING_SHIELD, 40), (ATTACK_DRONE, 25), (COMBO_COUNTER, 24),
            (SHIELD_STEALTHY, 36), (SHIELD_REVIVE, 23), (NONE, 777));
ENGINE_ENUM(Zolt::Data::SuperpowerItemID, (DEBRIS, 1), (GAUNTLET, 2), (LASER_EYES, 3), (DEEP_FREEZE, 4), (TORNADO, 5),
            (TSUNAMI, 8), (SPACE_DUNK, 10), (BLINK, 24), (VIP_HAND_OF_GOD, 400), (VIP_DEEP_FREEZE, 401),
            (VIP_TORNADO, 402), (NONE, 777));
ENGINE_ENUM(Zolt::Data::TalentItemID, (HEALTH, 0), (DAMAGE, 1), (ATTACK_SPEED, 2));
ENGINE_ENUM(Zolt::Data::SkinItemID, (STANDARD, 0), (EL_BURRITO, 90), (HITMAN, 100), (STREET_FIGHTER, 60), (COWBOY, 210),
            (FLARENTH, 120), (ZARVIK, 140), (BRIMLOK, 230), (BLACK, 20), (CYCLOPS, 30), (TORVELLE, 280),
            (LUMBERJACK, 80), (QUATERBACK, 160), (SCORPION, 150), (THOR, 250), (KUNG_FU_FIGHTER, 240), (KESTRAVAN, 130),
            (PIPPOLO, 70), (CHROMAVEL, 40), (SKELDRIN, 220), (BASKETBALL_PLAYER, 260), (NINJA, 200), (GRIMMOLT, 170),
            (METALHEAD, 50), (RUSSIAN, 180), (VALORIQ, 270), (DOCTOR, 110), (GAMBIT, 190), (VIP_CYBER_BRAIN, 700),
            (VIP_MONKEY_FIGHTER, 701), (VIP_SAMURAI_NOCTHRAX, 702), (VIP_TV_MAN, 703), (VIP_DEAD_ASTRONAUT, 704),
            (VIP_ROBOT, 705), (VIP_WOLF, 706), (VIP_NINJA_QUORTLE, 707));
ENGINE_ENUM(Zolt::Data::SkinRarity, (COMMON, 0), (RARE, 10), (EPIC, 20), (VIP, 30));
ENGINE_ENUM(Zolt::Data::EnemyItemID, (Fighter, 0), (Archer, 1), (BigFighter, 2), (MiddleFighter, 3),
            (GrenadeThrower1, 4), (GrenadeThrower3, 5), (Ninja, 6), (ArmoredThug, 7), (RocketThug1, 8),
            (RocketThug3, 9), (SuperNinja, 10), (CrusherThug, 11), (NinjaArmed, 12), (Gangster, 13), (Biker, 14),
            (Roller, 15), (PunkMolotov, 16), (ArmedBandit, 17), (ShieldBandit, 18), (BossBanditLeader, 100),
            (BossSharkHead, 101), (None, 1000));
ENGINE_ENUM(Zolt::Data::EnemySkinPart, (Body, 0), (Weapon, 1), (Hat, 2), (Hair, 3), (Backpack, 4), (HandLeft, 5),
            (HandRight, 6), (Belt, 7));
ENGINE_ENUM(Zolt::Data::LocationItemID, (LOCATION_1, 0), (LOCATION_2, 1), (LOCATION_3, 2), (LOCATION_4, 3),
            (LOCATION_5, 4), (BONUS_LOCATION_0, 5));
ENGINE_ENUM(Zolt::Data::LaboratoryItemID, (HEARTS, 0), (BERSERK, 1), (TOSSABLES, 2), (WEAPONS, 3), (NONE, 777));
ENGINE_ENUM(Zolt::Data::BoosterItemID, (DAMAGE_ENEMIES, 0), (SUPERPOWER_FILL, 10), (REWARD, 20), (SHIELD, 30),
            (ABILITY, 40), (NONE, 1000));
ENGINE_ENUM(Zolt::Data::DamageItemID, (PUNCH_0, 0), (PUNCH_1, 1), (PUNCH_2, 2), (PUNCH_3, 3), (PUNCH_4, 4),
            (PUNCH_5, 5), (TOSS, 6), (PUNCH_NONE, 99));
ENGINE_ENUM(Zolt::Data::EquipmentItemID, (SOME_EQUIPMENT_1, 0), (SOME_EQUIPMENT_2, 1));
ENGINE_ENUM(Zolt::Data::PurchaseKey, (NO_ADS, 0), (STARTER_PACK, 1), (HERO1_BUNDLE, 2), (HERO2_BUNDLE, 3),
            (HERO3_BUNDLE, 4), (HERO4_BUNDLE, 5), (HERO5_BUNDLE, 6), (HERO6_BUNDLE, 7), (WEEKEND_OFFER_BUNDLE1, 8),
            (WEEKEND_OFFER_BUNDLE2, 9));
ENGINE_ENUM(Zolt::Data::QuestItemID, (FTUE_RIGHT_TAP, 0), (FTUE_LEFT_TAP, 1), (FTUE_BACKDASH, 2), (FTUE_SUPERPUNCH, 3),
            (THE_1ST_MEETING_START, 4), (THE_1ST_MEETING_REWARD, 5), (FIND_NEW_ABILITY_START, 6),
            (FIND_NEW_ABILITY_START_SHORT, 7), (FALLING_STAR_REWARD, 8), (GRENADE_THROWER_START, 9),
            (GRENADE_THROWER_START_SHORT, 10), (GRENADE_THROWER_REWARD, 11), (BANDITS_VAULT_START_SHORT, 12),
            (BANDITS_VAULT_START, 13), (BANDITS_VAULT_REWARD, 14), (KING_OF_THIEVES_BEFORE_START, 15),
            (KING_OF_THIEVES_START, 16), (KING_OF_THIEVES_REWARD, 17), (HEROS_LIFE_START, 18),
            (HEROS_LIFE_START_SHORT, 19));
ENGINE_ENUM(Zolt::Data::QuestPlacement, (QUEST_BEGINS, 0), (INGAME, 1), (LEVEL_COMPLETE, 2), (REWARD, 3), (CUSTOM, 4));
ENGINE_ENUM(Zolt::Data::QuestBubble, (SQUARE_3, 0), (SQUARE_2, 1), (SQUARE_1, 2), (SKEWED_3, 3), (SKEWED_2, 4),
            (SKEWED_1, 5));
ENGINE_ENUM(Zolt::Data::QuestPosition, (MENU_POS, 0), (INGAME_POS, 1));
