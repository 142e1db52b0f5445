// The shipped hero against the shipped data it plays: controller states, clips and parameters for the code, the
// dances and every punch of every mode; effect templates and sound groups for the hero, its attacks and the props;
// skin accessories and the bones they sit on.
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "../kit/combat_kit.hpp"
#include "combat/character.hpp"
#include "combat/character_nodes.hpp"
#include "combat/punch_attack.hpp"
#include "combat/skin.hpp"
#include "combat/toss_attack.hpp"
#include "combat/tossable_object.hpp"
#include "data/db.hpp"
#include "data/settings_assets.hpp"
#include "data/table_damage.hpp"
#include "data/tables_powers.hpp"
#include "engine/anim/clip.hpp"
#include "engine/anim/controller.hpp"
#include "engine/assets/instantiate.hpp"
#include "engine/audio/audio.hpp"
#include "fx/attack_fx.hpp"
#include "fx/fx_pool.hpp"

namespace {

using kit::CombatKit;

// Loads the hero's real assets and looks up in them the names and bones that the code and the data
// refer to, without playing a fight. SetUp spawns a hero and keeps its two animator controllers;
// ShippedPunches gathers the attacks from the damage tables and LiveBody gives the skeleton to
// look bones up in. The tests then walk from the thing that uses a name to the asset that must
// hold it. Lookups mostly report with EXPECT so that one run lists several gaps, while ASSERT
// guards pointers that are dereferenced next.
class ShippedHero : public CombatKit {
 protected:
  // The base set-up must come first because SpawnHero works in the world it builds. A fatal
  // failure here makes googletest skip the test body, so the tests can dereference both
  // controllers without checking them again.
  void SetUp() override {
    CombatKit::SetUp();
    SpawnHero();
    ingame = hero->characterIngameAnimator.Get();
    menu = hero->characterMainMenuAnimator.Get();
    ASSERT_NE(ingame, nullptr);
    ASSERT_NE(menu, nullptr);
  }
  // Searches the first layer alone, so a state found only on a later layer counts as missing. The
  // empty check comes first because front() on an empty list is undefined.
  static bool HasState(const engine::AnimatorController& c, const std::string& name) {
    return !c.layers().empty() && c.layers().front().FindState(engine::AnimatorHash(name)) >= 0;
  }
  // The index is asserted before it is cast, since a negative one would become a huge size_t.
  // ASSERT leaves this helper but not the calling test, so the remaining parameters are still
  // checked.
  static void ExpectParameter(const engine::AnimatorController& c, const char* name,
                              engine::AnimatorParameterType type) {
    const int i = c.FindParameter(name);
    ASSERT_GE(i, 0) << c.Name() << " lacks the parameter " << name;
    EXPECT_EQ(c.parameters()[static_cast<size_t>(i)].type, type) << name;
  }
  // Flattens table, combo and entry into one list of borrowed pointers. Entries of another attack
  // type fail the cast and are passed over, and a table that does not load adds nothing. An attack
  // used by two combos appears twice, which does no harm to lookups or to the sets built from the
  // list.
  std::vector<const PunchAttack*> ShippedPunches() {
    std::vector<const PunchAttack*> out;
    for (const char* table : {"data/group0/damage_none", "data/group0/damage_weapon", "data/group0/damage_berserk",
                              "data/group1/damage_berserk"})
      if (auto* damage = engine().Assets().Load<Zolt::Data::TableDamage>(table))
        for (const auto& combo : damage->combos)
          for (const auto& entry : combo)
            if (auto* punch = dynamic_cast<const PunchAttack*>(entry.Get())) out.push_back(punch);
    return out;
  }
  // The authored body as a live copy of the template holds it: bones are transform references, which a copy must
  // keep pointing into itself.
  const Ragdoll& LiveBody() {
    // The copy is made on the first call and reused for the rest of the test. Googletest builds a
    // new fixture for each test, so the pointer never carries over to the next one.
    if (!liveBody) {
      auto* tmpl = engine().Assets().Load<engine::GameObject>("templates/hero/hero");
      // ASSERT needs a function returning void, so a function that returns a reference has to
      // throw to stop the test.
      if (!tmpl) throw std::runtime_error("no hero template");
      engine::GameObject* copy = engine::Object::Instantiate(*tmpl);
      liveBody = copy->GetComponent<Ragdoll>();
      if (!liveBody) throw std::runtime_error("the hero template has no Ragdoll");
    }
    return *liveBody;
  }
  const Ragdoll* liveBody = nullptr;
  engine::AnimatorController* ingame = nullptr;
  engine::AnimatorController* menu = nullptr;
};

TEST_F(ShippedHero, TheFightControllerHoldsEveryStateTheHeroPlays) {
  // Hurt, pose, kick and jump states, and the idle of every punch mode.
  std::vector<std::string> states = {"DamageFront",  "DamageBack", "Battlestaff Damage",
                                     "HeroicPose",   "Toss",       "JumpToHighObject",
                                     "JumpToGround", "Idle",       "Battlestaff Idle"};
  // The loop below would accept a list of any length, so the count is pinned first: a mode without
  // its idle state would otherwise go unnoticed.
  ASSERT_EQ(hero->animationsIdle.size(), 3u) << "one idle state per punch mode";
  for (const auto& idle : hero->animationsIdle) states.push_back(idle);
  for (const auto& s : states) EXPECT_TRUE(HasState(*ingame, s)) << "missing state " << s;

  ASSERT_FALSE(hero->danceAnimationData.empty());
  for (const auto& dance : hero->danceAnimationData) {
    EXPECT_TRUE(HasState(*ingame, dance.stateName)) << dance.stateName;
    // The state and the clip are separate names in the dance data, so both are looked up: the
    // state is what gets played, the clip supplies the length.
    const engine::AnimationClip* clip = ingame->FindClip(dance.animationName);
    ASSERT_NE(clip, nullptr) << dance.animationName;
    // The product catches a zero in either factor: a 2 s clip with 0 repeats gives 0 and fails
    // just as a clip of no length does.
    EXPECT_GT(clip->length * static_cast<float>(dance.repeats), 0) << "a dance needs a length to fit its speed";
  }

  using T = engine::AnimatorParameterType;
  // The type is compared along with the name, because a parameter of the right name but another
  // type would pass a lookup by name alone.
  ExpectParameter(*ingame, "HeroPose", T::Bool);
  ExpectParameter(*ingame, "IsWeapon", T::Bool);
  ExpectParameter(*ingame, "EndAttack", T::Trigger);
  ExpectParameter(*ingame, "DanceSpeed", T::Float);
}

TEST_F(ShippedHero, EveryShippedAttackOfEveryModeAndGroupPlaysStatesTheHeroHas) {
  const auto punches = ShippedPunches();
  ASSERT_FALSE(punches.empty());
  for (const PunchAttack* punch : punches) {
    // Attacks can be played facing either way, so the forward and the backward state are both
    // required. The attack's name in the message tells which asset to open.
    EXPECT_TRUE(HasState(*ingame, punch->_animationState)) << punch->Name() << ": " << punch->_animationState;
    EXPECT_TRUE(HasState(*ingame, punch->_animationBackwardState))
        << punch->Name() << ": " << punch->_animationBackwardState;
  }
  // The cast gives null both when no attack is assigned and when the assigned one is of another
  // type.
  EXPECT_NE(dynamic_cast<TossAttack*>(hero->tossAttack.Get()), nullptr) << "the hero kicks with a toss attack";
}

TEST_F(ShippedHero, TheEffectPoolHasEveryEffectTheHeroAndItsAttacksPlay) {
  using FT = Zolt::FX::FXType;
  auto* poolTemplate = engine().Assets().Load<engine::GameObject>("templates/fx/[FXPool]");
  ASSERT_NE(poolTemplate, nullptr);
  auto* pool = poolTemplate->GetComponent<Zolt::FX::FXPool>();
  ASSERT_NE(pool, nullptr);
  std::set<FT> shipped;
  // A container without a template has nothing to spawn, so its type does not count as available.
  for (const auto& c : pool->_continers)
    if (c.template_) shipped.insert(c.type);

  // Weapon breaks, the heroic jump, the landing, jumps onto tall objects and the claimed pickup.
  std::set<FT> played = {FT::DestroyWeapon1, FT::DestroyWeapon2, FT::DestroyWeapon3, FT::HeroJump,
                         FT::HeroLanding,    FT::JumpInFlying,   FT::JumpLanding,    FT::HeartClaim};
  for (const PunchAttack* punch : ShippedPunches()) {
    played.insert(punch->dashType);
    played.insert(punch->backDashType);
    for (const Zolt::FX::FXAttack* table :
         {punch->fXPunchAttackTemplate.Get(), punch->fXPunchAttackBonusTemplate.Get(), punch->fXSwingAttack.Get()}) {
      // A null table ends the test here, since its containers are read next.
      ASSERT_NE(table, nullptr) << punch->Name() << " lacks one of its effect tables";
      for (const auto& entry : table->containers) {
        played.insert(entry.fXType);
        // Hit and swing effects sit on a bone of the hero's body.
        const Ragdoll::Bone* bone = LiveBody().GetBone(entry.fxBone);
        // BoneType::None passes without a bone. Any other value needs a bone entry and also a
        // transform in it, because an entry can exist with its reference empty.
        EXPECT_TRUE(entry.fxBone == BoneType::None || (bone && bone->Transform()))
            << table->Name() << " names a bone the hero lacks: " << engine::EnumName(entry.fxBone);
      }
    }
  }
  // None gets into the set through attacks or table entries that name no effect, and the pool is
  // not required to hold a template for it.
  played.erase(FT::None);
  // The death push, the pickups' flight and the bar's rise need these bones; the hit effect takes the leading hand.
  for (BoneType b : {BoneType::Body, BoneType::Pelvis, BoneType::Head, BoneType::LeftHand, BoneType::RightHand}) {
    const Ragdoll::Bone* bone = LiveBody().GetBone(b);
    EXPECT_TRUE(bone && bone->Transform()) << engine::EnumName(b);
  }
  // Comparing two sets at the end reports each missing effect once, however many attacks use it.
  for (FT type : played) EXPECT_TRUE(shipped.count(type)) << "no effect template for " << engine::EnumName(type);
}

TEST_F(ShippedHero, TheMenuControllerHoldsTheIdleClipsOfEveryGroup) {
  using T = engine::AnimatorParameterType;
  ExpectParameter(*menu, "RareIdle", T::Trigger);
  ExpectParameter(*menu, "RareIdleIndex", T::Int);
  ExpectParameter(*menu, "HeroPose", T::Bool);  // read by every punch-mode change, also in the lobby
  // Both groups are checked against the same menu controller, so it has to hold the idle clips of
  // both. The trace adds the group's path to a failure message.
  for (const char* group : {"data/group0/shared_game_data", "data/group1/shared_game_data"}) {
    SCOPED_TRACE(group);
    auto* shared = engine().Assets().Load<SharedGameData>(group);
    ASSERT_NE(shared, nullptr);
    EXPECT_GE(shared->maxIdle0RepeatTimes, 2) << "the plain idle repeats at least once";
    const engine::AnimationClip* idle = menu->FindClip(shared->idle0AnimName);
    ASSERT_NE(idle, nullptr) << shared->idle0AnimName;
    EXPECT_GT(idle->length, 0);
    // Without this check an empty list would let the loop below pass with nothing tested.
    ASSERT_FALSE(shared->rareIdleAnimNames.empty());
    for (const auto& name : shared->rareIdleAnimNames) {
      const engine::AnimationClip* clip = menu->FindClip(name);
      ASSERT_NE(clip, nullptr) << name;
      EXPECT_GT(clip->length, 0) << name;
    }
  }
}

TEST_F(ShippedHero, EverySoundTheHeroAndThePropsNameIsInTheShippedBanks) {
  // The hero's own names are read from its fields and three more are given as literals; the props
  // add theirs below. The groups are looked up by name, and nothing is played.
  std::vector<std::string> sounds = {hero->soundPunch,    hero->soundPunchHit, hero->soundPunchCritical,
                                     hero->soundBackdash, "character_hurt",    "character_death",
                                     "bar_green"};
  for (const char* prop : {"templates/props/barrel", "templates/props/crate", "templates/props/safe"}) {
    auto* tmpl = engine().Assets().Load<engine::GameObject>(prop);
    ASSERT_NE(tmpl, nullptr) << prop;
    auto* tossable = tmpl->GetComponent<TossableObject>();
    ASSERT_NE(tossable, nullptr) << prop;
    sounds.push_back(tossable->kickSoundName);
    sounds.push_back(tossable->hitSoundName);
  }
  for (const auto& s : sounds)
    EXPECT_TRUE(engine::AudioSystem::SoundGroupExists(s)) << "no sound group \"" << s << "\"";
}

TEST_F(ShippedHero, EveryPropPricesItsKickFromAnAttackThatEveryComboHas) {
  for (const char* prop : {"templates/props/barrel", "templates/props/crate", "templates/props/safe"}) {
    auto* tmpl = engine().Assets().Load<engine::GameObject>(prop);
    ASSERT_NE(tmpl, nullptr) << prop;
    // The index picks an attack inside a combo, so it has to fit the shortest combo of all four
    // tables: with 4 attacks, 0 to 3 pass and 4 fails. An empty combo fails for any index.
    const int index = tmpl->GetComponent<TossableObject>()->comboAttackIndex;
    for (const char* table : {"data/group0/damage_none", "data/group0/damage_weapon", "data/group0/damage_berserk",
                              "data/group1/damage_berserk"}) {
      auto* damage = engine().Assets().Load<Zolt::Data::TableDamage>(table);
      ASSERT_NE(damage, nullptr) << table;
      for (const auto& combo : damage->combos)
        EXPECT_TRUE(index >= 0 && index < static_cast<int>(combo.size())) << prop << " in " << table;
    }
  }
}

TEST_F(ShippedHero, EveryAccessoryIsWornByASkinAndSitsOnABoneTheHeroHas) {
  auto* skins = engine().Assets().Load<Zolt::Data::TableSkins>("data/group0/skins");
  ASSERT_NE(skins, nullptr);
  const Ragdoll& body = LiveBody();
  // The first loop goes from skins to accessories and collects the template names; the second goes
  // from the accessory files back to that set, which finds a file that no skin row refers to.
  std::set<std::string> worn;
  for (const auto& row : skins->Items()) {
    SCOPED_TRACE(engine::EnumName(row.itemId));
    for (const auto& tmpl : row.attachedObjects) {
      ASSERT_NE(tmpl.Get(), nullptr);
      worn.insert(tmpl->Name());
      auto* settings = tmpl->GetComponent<SkinAttachedObject>();
      ASSERT_NE(settings, nullptr) << tmpl->Name();
      // The space root is checked even for an accessory that overrides no particle system, so its
      // value must name a real bone there too.
      for (BoneType b : {settings->bone, settings->spaceRoot}) {
        const Ragdoll::Bone* bone = body.GetBone(b);
        EXPECT_TRUE(bone && bone->Transform()) << tmpl->Name() << " needs the bone " << engine::EnumName(b);
      }
    }
  }
  for (const char* accessory : {"cowboy_hat", "cyclops_eye", "el_burrito_sombrero", "hitman_hat", "vip_tv_man_head"}) {
    auto* tmpl = engine().Assets().Load<engine::GameObject>(std::string("templates/skins/") + accessory);
    ASSERT_NE(tmpl, nullptr) << accessory;
    EXPECT_TRUE(worn.count(tmpl->Name())) << accessory << " is worn by no skin";
  }
}

}  // namespace
