/*
 * Builds the effect id enumeration and its reflection data from one macro list. The list is
 * expanded three times with a different helper as X: once into the enum members, once into an
 * array of values and once into an array of names. Since all three come from the same entries in
 * the same order, they cannot drift apart, and a new effect needs a single new X line with a
 * number that stays fixed. Each helper is undefined right after its use, while ZOLT_FX_TYPES
 * itself stays defined for whoever includes the header.
 */
#pragma once
// Effect ids. Every pooled particle effect is played by one of these; the numbers are authored in templates and
// tables and never change. They are not in order and have gaps, and Punch3 shares its number with Punch2, so a name
// lookup of 4 gives "Punch2".
#include <cstdint>
#include <string_view>

#include "engine/text/enum.hpp"

// X(name, number) for every effect id, in declaration order.
#define ZOLT_FX_TYPES(X)                 \
  X(None, 0)                             \
  X(ThugAttack, 1)                       \
  X(Punch0, 2)                           \
  X(Punch1, 3)                           \
  X(Punch2, 4)                           \
  X(Punch3, 4)                           \
  X(DMGIncreseSelf, 5)                   \
  X(ComboDMGSelf, 100)                   \
  X(FinalPunchDMGSelf, 101)              \
  X(Vampirism, 102)                      \
  X(ComboSpd, 103)                       \
  X(FinalPunchStun, 11)                  \
  X(CritChance, 12)                      \
  X(CritDMG, 13)                         \
  X(FireDMG, 14)                         \
  X(AcidDMG, 15)                         \
  X(HPIncrease, 16)                      \
  X(Regeneration, 17)                    \
  X(DirectForceWaveSelf, 18)             \
  X(ReverseForceWave, 19)                \
  X(FinalPunchPowerWave, 20)             \
  X(Grenade, 23)                         \
  X(GrenadeThugShoot, 6)                 \
  X(GrenadeThugLanding, 7)               \
  X(GrenadeThugExplosion, 8)             \
  X(GrenadeThugShootExplosion, 9)        \
  X(RocketThugShoot, 24)                 \
  X(RocketThugLanding, 25)               \
  X(Stun, 26)                            \
  X(HeartTrigger, 27)                    \
  X(HeartClaim, 28)                      \
  X(VampirismUse, 29)                    \
  X(GunProjectile, 30)                   \
  X(BombExplosion, 31)                   \
  X(SwingPunch0, 32)                     \
  X(SwingPunch1, 33)                     \
  X(SwingPunch2, 34)                     \
  X(SwingPunch3, 35)                     \
  X(HeroLanding, 36)                     \
  X(LevelUP, 37)                         \
  X(VampirismSelfBody, 38)               \
  X(AcidSelfBody, 39)                    \
  X(FinalPunchWaveBody, 40)              \
  X(DirectForceWaveSelfBody, 41)         \
  X(FinalPunchStunSelfBody, 42)          \
  X(MineOffscrenExplosion, 43)           \
  X(SuperHeroPoseWin, 44)                \
  X(Dash, 45)                            \
  X(BackDash, 46)                        \
  X(OrbitalStrikeRay, 47)                \
  X(FuryAdd, 48)                         \
  X(FuryUse, 49)                         \
  X(OrbitalStrikeAdd, 50)                \
  X(DeadlyStrikeSelf, 51)                \
  X(DeadlyStrike, 52)                    \
  X(FreezeStun, 53)                      \
  X(SelfDefensiveClone, 54)              \
  X(SelfAttackClone, 55)                 \
  X(PunchNinja, 56)                      \
  X(SmokeSuperNinja, 57)                 \
  X(NinjaLanding, 58)                    \
  X(SwingNinja, 59)                      \
  X(ShieldPreview, 60)                   \
  X(AbsorbingShieldPreview, 61)          \
  X(PunchSuperNinja, 62)                 \
  X(SwingSuperNinja, 63)                 \
  X(PunchNinjaArmed, 64)                 \
  X(FireSwing, 65)                       \
  X(FinalPunchSwing, 66)                 \
  X(FinalPunchPunch, 67)                 \
  X(FirePreview, 68)                     \
  X(VampirismSwing, 69)                  \
  X(StunStacks, 70)                      \
  X(MeteorExplosion, 71)                 \
  X(HandOfGod_ABGroup_0, 72)             \
  X(ShieldExplosion, 73)                 \
  X(TalentsPillar, 74)                   \
  X(PunchBonus0, 75)                     \
  X(PunchBonus1, 76)                     \
  X(PunchBonus2, 77)                     \
  X(PunchBonus3, 78)                     \
  X(KillBonus, 79)                       \
  X(PunchCrusher, 80)                    \
  X(OrbitalStrikePreview, 81)            \
  X(AttackClonePreview, 82)              \
  X(ForceWavePreview, 83)                \
  X(FinalPunchDamagePreview, 84)         \
  X(VampirismPreview, 85)                \
  X(FinalPunchStunPreview, 86)           \
  X(HeroJump, 87)                        \
  X(GangsterLastAttack, 88)              \
  X(GangsterSwing, 89)                   \
  X(PelmoraPunchPreview, 90)             \
  X(PelmoraPunchAdd, 91)                 \
  X(SwingPunch1ComboDamage, 92)          \
  X(SwingPunch2ComboDamage, 93)          \
  X(SwingPunch3ComboDamage, 94)          \
  X(Punch1ComboDamage, 95)               \
  X(Punch2ComboDamage, 96)               \
  X(Punch3ComboDamage, 97)               \
  X(PreviewComboDamage, 98)              \
  X(SelfComboDamage, 99)                 \
  X(BikeExplosion, 300)                  \
  X(SpheresPreview, 301)                 \
  X(FootworkDash, 302)                   \
  X(FootworkBackDash, 303)               \
  X(FootworkHands, 304)                  \
  X(FootworkLegs, 305)                   \
  X(FootworkPreviewHands, 306)           \
  X(FootworkPreviewLegs, 307)            \
  X(FootworkAddHands, 308)               \
  X(FootworkAddLegs, 309)                \
  X(RollerBodyDash, 310)                 \
  X(CelebrationLevel01, 311)             \
  X(CelebrationLevel02, 312)             \
  X(CashResult, 313)                     \
  X(DeepFreezeRay, 314)                  \
  X(DeepFreezeFrozen, 315)               \
  X(DeepFreezeBlast, 316)                \
  X(DeepFreezeKnockoff, 317)             \
  X(CelebrationLevel03, 318)             \
  X(CelebrationLevel04, 319)             \
  X(MolotovExplosion, 320)               \
  X(Tornado_Main, 321)                   \
  X(Tornado_Hands, 322)                  \
  X(Tornado_Eyes, 323)                   \
  X(SpaceDunk_Explosion, 110)            \
  X(SpaceDunk_Meteor, 111)               \
  X(LavaRiftBurst, 112)                  \
  X(LavaRiftPunch, 113)                  \
  X(LavaRiftAdd, 114)                    \
  X(LavaRiftMenu, 115)                   \
  X(LavaFire, 116)                       \
  X(FootworkFireball, 120)               \
  X(RiotShield, 121)                     \
  X(RiotShieldHit, 122)                  \
  X(BossBanditSwing, 125)                \
  X(BossBanditDownHit, 126)              \
  X(FrostWaveMenuAdd, 127)               \
  X(FrostWaveIngameAdd, 128)             \
  X(FrostWaveFreeze, 129)                \
  X(FrostWaveMenuHands, 130)             \
  X(FrostWaveIngameHands, 131)           \
  X(Tsunamy_Eyes, 135)                   \
  X(Tsunami_Puddles, 136)                \
  X(Tsunami_Flash, 137)                  \
  X(Blink_Dash, 140)                     \
  X(Blink_Blink, 141)                    \
  X(LockOpen, 142)                       \
  X(LightsOfMagic_Punch, 170)            \
  X(LightsOfMagic_Swing, 171)            \
  X(LightsOfMagic_Light, 172)            \
  X(LightsOfMagic_Projectile, 173)       \
  X(LightsOfMagic_Hands, 174)            \
  X(LightsOfMagic_Head, 175)             \
  X(SharkHeadStrike, 180)                \
  X(SharkHeadJumpWater, 181)             \
  X(SharkHeadTeeth, 182)                 \
  X(SharkHeadJumpHit, 183)               \
  X(SkinRegular, 190)                    \
  X(SkinRare, 191)                       \
  X(SkinLegendary, 192)                  \
  X(SkinVIP, 211)                        \
  X(BoosterPickup, 193)                  \
  X(SwingBerserkPunch0, 194)             \
  X(SwingBerserkPunch1, 195)             \
  X(SwingBerserkPunch2, 196)             \
  X(SwingBerserkPunch3, 197)             \
  X(DestroyWeapon1, 198)                 \
  X(DestroyWeapon2, 199)                 \
  X(DestroyWeapon3, 200)                 \
  X(HeroBaseLabButtonUpgradeItem, 201)   \
  X(HeroBaseLabCelebration, 202)         \
  X(AttackDroneScanner, 203)             \
  X(AttackDroneRayImpact, 204)           \
  X(HandOfGod_ABGroup_1, 205)            \
  X(JumpLanding, 206)                    \
  X(JumpPunch, 207)                      \
  X(JumpInFlying, 208)                   \
  X(LavaRiftBurst_ABGroup_0, 210)        \
  X(Upgrade_DMG, 215)                    \
  X(Upgrade_HP, 216)                     \
  X(Upgrade_SPD, 217)                    \
  X(VIP_PelmoraPunchAdd, 400)            \
  X(VIP_PelmoraPunchPreview, 401)        \
  X(VIP_LightsOfMagic_Punch, 402)        \
  X(VIP_LightsOfMagic_Swing, 403)        \
  X(VIP_LightsOfMagic_Light, 404)        \
  X(VIP_LightsOfMagic_Projectile, 405)   \
  X(VIP_LightsOfMagic_Hands, 406)        \
  X(VIP_LightsOfMagic_Head, 407)         \
  X(VIP_LightsOfMagic_Ingame_Hands, 408) \
  X(VIP_LightsOfMagic_Ingame_Head, 409)  \
  X(VIP_DirectForceWave, 410)            \
  X(VIP_ForceWavePreview, 411)           \
  X(VIP_ComboBreakerSelf, 412)           \
  X(VIP_ComboBreakerPreview, 413)        \
  X(VIP_ComboBreakerPunch1, 414)         \
  X(VIP_ComboBreakerPunch2, 415)         \
  X(VIP_ComboBreakerPunch3, 416)         \
  X(VIP_ComboBreakerSwing1, 417)         \
  X(VIP_ComboBreakerSwing2, 418)         \
  X(VIP_ComboBreakerSwing3, 419)         \
  X(VIP_HandOfGod, 420)                  \
  X(VIP_HandOfGod_Explosion, 430)        \
  X(VIP_DeepFreeze_Ray, 421)             \
  X(VIP_DeepFreeze_Blast, 422)           \
  X(VIP_DeepFreeze_Knockoff, 423)        \
  X(VIP_DeepFreeze_Frozen, 424)          \
  X(VIP_Warlord_Add, 425)                \
  X(VIP_Warlord_Preview, 426)            \
  X(VIP_Tornado_Main, 427)               \
  X(VIP_Tornado_Hands, 428)              \
  X(VIP_Tornado_Eyes, 429)               \
  X(VIP_PelmoraPunchPizzaAdd, 440)       \
  X(VIP_PelmoraPunchPizzaPreview, 441)

namespace Zolt::FX {

// Turns X(Stun, 26) into "Stun = 26,". The comma left after the last entry is legal in an enum. In
// the list, each entry but the last ends in a backslash that carries the macro on to the next
// line, so an entry appended at the end needs a backslash added to the one before it.
#define ZOLT_FX_TYPE_MEMBER_(name, number) name = number,
// Each member gets its number explicitly, so moving an entry in the list changes no id, only its
// place in the arrays below. The fixed int32_t type makes a cast from any 32-bit number well
// defined even when no member has it: 10 is such a gap, between GrenadeThugShootExplosion (9) and
// FinalPunchStun (11). Punch2 and Punch3 compare equal, and a switch with a case for both does not
// compile. A zero-initialized FXType is None.
enum class FXType : int32_t { ZOLT_FX_TYPES(ZOLT_FX_TYPE_MEMBER_) };
#undef ZOLT_FX_TYPE_MEMBER_

}  // namespace Zolt::FX

// Written out rather than with ENGINE_ENUM, which stops at 128 members.
template <>
struct engine::EnumTraits<Zolt::FX::FXType> {
  // The flag and the two arrays are written by hand here in place of what ENGINE_ENUM would
  // provide. The specialization stands outside namespace Zolt::FX because a template of namespace
  // engine cannot be specialized from inside an unrelated namespace. It also has to be declared
  // before any code makes the compiler instantiate EnumTraits for FXType; keeping it in the same
  // header as the enum means that whoever includes the one gets the other.
  static constexpr bool reflected = true;
// The type is fully qualified because this expansion takes place outside Zolt::FX. The number is
// not used here, but the helper must still accept it, since each list entry passes two arguments.
// Only the member's name is needed, as its number already comes from the enum.
#define ZOLT_FX_TYPE_VALUE_(name, number) Zolt::FX::FXType::name,
  // The array follows the list, not the numbers, so an id must not be used as an index. The entry
  // at index 7 is ComboDMGSelf, whose id is 100, while id 7 is GrenadeThugLanding, much further
  // down. Indexes 4 and 5 hold the same value, as Punch2 and Punch3 are both 4, so the array has
  // one element per name rather than one per distinct id.
  static constexpr Zolt::FX::FXType values[] = {ZOLT_FX_TYPES(ZOLT_FX_TYPE_VALUE_)};
#undef ZOLT_FX_TYPE_VALUE_
// The # operator makes a string of the name exactly as the list spells it, so DMGIncreseSelf
// becomes "DMGIncreseSelf". Renaming an entry therefore changes its reflected text as well, and
// text written under the old name no longer matches. The view points at a string literal, which
// lives as long as the program, so nothing has to own the characters.
#define ZOLT_FX_TYPE_NAME_(name, number) std::string_view(#name),
  // The name at an index belongs to the value at the same index of the array above; for example,
  // index 6 pairs "DMGIncreseSelf" with 5. Looking up "Punch3" by name finds 4, but a first-match
  // search for 4 stops at index 4 and yields "Punch2", so a round trip from text to number and
  // back does not keep "Punch3". Swapping those two entries in the list would turn that result
  // around.
  static constexpr std::string_view names[] = {ZOLT_FX_TYPES(ZOLT_FX_TYPE_NAME_)};
#undef ZOLT_FX_TYPE_NAME_
};
