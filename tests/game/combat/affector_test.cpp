// Status effects: one per class on a fighter, what a repeated application does, the damage ticks and how each
// effect ends.
#include <vector>

#include "../kit/combat_kit.hpp"
#include "combat/affector_effects.hpp"
#include "combat/character.hpp"
#include "enemies/enemy.hpp"
#include "engine/serial/serial.hpp"
#include "flow/runtime.hpp"
#include "foundation/time_manager.hpp"
#include "fx/fx_pool.hpp"
#include "powers/ability_dot_acid.hpp"

namespace {

using engine::json;
using Zolt::RuntimeFlow::AffectorAcid;
using Zolt::RuntimeFlow::AffectorFire;
using Zolt::RuntimeFlow::AffectorSpeed;
using Zolt::RuntimeFlow::AffectorStun;

// Each test attaches a copy of an effect template to a fighter and then steps frames or seconds to
// watch health, modifiers and the list of active effects. Templates are built as small scene
// assets, so the effects get their fields through the same loading as authored data.
class Affectors : public kit::CombatKit {
 protected:
  // An effect template of that class with a flame particle system below it.
  template <class T>
  T* Effect(const std::string& name, const char* type, json fields) {
    // The asset path comes from the name, so templates that differ within one test are given
    // different names.
    const std::string path = "test/affectors/" + name;
    // The effect component has id 2 and the particle system on the child object has id 4. Callers
    // reach the flame by putting a reference to 4 among the fields; without it the child exists
    // but the effect is not linked to it.
    AddAsset(
        path,
        json{{"format", "zolt-scene/1"},
             {"objects",
              json::array({json{{"id", 1},
                                {"name", name},
                                {"components", json::array({json{{"id", 2}, {"type", type}, {"fields", fields}}})}},
                           json{{"id", 3},
                                {"name", "Flame"},
                                {"parent", 1},
                                {"components", json::array({json{{"id", 4}, {"type", "engine.ParticleSystem"}}})}}})}});
    return engine().Assets().Load<engine::GameObject>(path)->GetComponent<T>();
  }
  AffectorFire* Fire(const std::string& name, float duration, float delay = 0.5f, float damage = 20) {
    return Effect<AffectorFire>(
        name, "Zolt.RuntimeFlow.AffectorFire",
        {{"_duration", duration}, {"_delay", delay}, {"_damage", damage}, {"_fx", {{"$ref", 4}}}});
  }

  // Frames (1-based, counted from the application) at which the target's health dropped.
  std::vector<int> TickFrames(const ::Health& health, int frames) {
    // Health is sampled once a frame, so several drops within one frame would count as a single
    // tick.
    std::vector<int> ticks;
    float last = health.CurrentValue();
    for (int f = 1; f <= frames; ++f) {
      Frames(1);
      if (health.CurrentValue() < last) ticks.push_back(f);
      last = health.CurrentValue();
    }
    return ticks;
  }
};

// ---------------------------------------------------------------- fire

TEST_F(Affectors, FireTicksEveryDelayPlusOneFrameAndEndsWithItsTime) {
  SpawnHero(-20);
  Enemy* enemy = SpawnEnemy(5, 1000);
  // A delay of 0.5 s is 30 frames at 60 a second, and one more makes 31; the ranges below leave a
  // frame for rounding. Ticks fall near frames 31, 62 and 93, and a fourth near 124 would come
  // after the two seconds have ended.
  AffectorFire* tmpl = Fire("fire", 2);
  tmpl->destroyDelay = 1;  // kept a moment after its removal, to look at it
  AffectorFire* fire = enemy->AddAffector(*tmpl);
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(fire->Target(), enemy);
  // The flame sits on the body and burns.
  EXPECT_EQ(fire->transform().parent(), nullptr);  // the stand-in body has no Body bone
  EXPECT_TRUE(fire->_fx->isEmitting());
  // 130 frames run past the end of the effect, so a late fourth tick would show up in the list.
  const std::vector<int> ticks = TickFrames(enemy->Health(), 130);
  ASSERT_GE(ticks.size(), 3u);
  EXPECT_GE(ticks[0], 31);
  EXPECT_LE(ticks[0], 32);
  for (size_t i = 1; i < ticks.size(); ++i) {
    EXPECT_GE(ticks[i] - ticks[i - 1], 31);
    EXPECT_LE(ticks[i] - ticks[i - 1], 32);
  }
  EXPECT_FLOAT_EQ(enemy->Health().CurrentValue(), 1000 - 20.0f * static_cast<float>(ticks.size()));
  // Two seconds of burning: three ticks, then it is gone from the enemy and its particles are off.
  EXPECT_EQ(ticks.size(), 3u);
  EXPECT_TRUE(enemy->Affectors().empty());
  EXPECT_EQ(fire->Target(), nullptr);
  EXPECT_FALSE(fire->_fx->emission().enabled);
  // The reference turns false once the object is destroyed, which the raw pointer cannot show. The
  // wait of 1.1 s covers the destroy delay of 1.
  engine::Ref<AffectorFire> ref(fire);
  Seconds(1.1);
  EXPECT_FALSE(ref);
}

TEST_F(Affectors, ASecondFireKeepsItsTickClockAndTakesTheNewTimeLeft) {
  SpawnHero(-20);
  Enemy* enemy = SpawnEnemy(5, 1000);
  AffectorFire* fire = enemy->AddAffector(*Fire("fire", 5));
  Frames(20);
  // Taken at frame 20, ahead of the first tick, so the later difference is exactly one tick.
  const float before = enemy->Health().CurrentValue();
  // The second template differs in every value, which shows what is taken over: its 1.5 s replaces
  // the time left even though that is shorter, while its delay of 0.1 and damage of 99 are
  // ignored. The call returns the effect already attached, not a new one.
  AffectorFire* again = enemy->AddAffector(*Fire("molotov", 1.5f, 0.1f, 99));
  EXPECT_EQ(again, fire);
  EXPECT_EQ(enemy->Affectors().size(), 1u);
  EXPECT_FLOAT_EQ(fire->Duration(), 1.5f);
  // Damage and delay stay until the thrower sets its own.
  EXPECT_FLOAT_EQ(fire->Damage(), 20);
  EXPECT_FLOAT_EQ(fire->Delay(), 0.5f);
  again->SetDamage(7);
  // The tick due about 31 frames after the first application still comes on time, with the new damage.
  Frames(12);
  // Frame 32 after the first application. Had the clock restarted at frame 20, no tick would have
  // come yet; had the delay of 0.1 been taken, there would be more than one.
  EXPECT_FLOAT_EQ(enemy->Health().CurrentValue(), before - 7);
  Seconds(1.6);
  EXPECT_TRUE(enemy->Affectors().empty());
}

TEST_F(Affectors, FireOnTheHeroEndsAtOnceWhenTheArcadeStarts) {
  SpawnHero(0);
  const float full = hero->Health().CurrentValue();
  AffectorFire* fire = hero->AddAffector(*Fire("fire", 5, 0.2f, 10));
  ASSERT_NE(fire, nullptr);
  Seconds(0.5);
  EXPECT_LT(hero->Health().CurrentValue(), full);
  // About 4.5 of the 5 seconds are left here, so the effect can't have ended by its own time.
  runtime->isArcadeStart = true;
  Frames(1);
  EXPECT_TRUE(hero->Affectors().empty());
  const float now = hero->Health().CurrentValue();
  Seconds(1);
  EXPECT_FLOAT_EQ(hero->Health().CurrentValue(), now);
}

TEST_F(Affectors, FireLeavesADeadTargetAndIsDestroyedAfterItsDelay) {
  SpawnHero(-20);
  Enemy* enemy = SpawnEnemy(5, 30);
  AffectorFire* tmpl = Fire("fire", 10, 0.1f, 20);
  tmpl->destroyDelay = 0.5f;
  engine::Ref<AffectorFire> fire(enemy->AddAffector(*tmpl));
  // Health goes 30, 10, then dead, within about a quarter of a second. The effect leaves then, and
  // its destroy delay of 0.5 s counts from there, so the object still exists at the check just
  // after this wait and is gone after the next 0.6 s.
  Seconds(0.5);  // two ticks kill it
  EXPECT_TRUE(enemy->IsDead());
  Frames(1);
  EXPECT_TRUE(enemy->Affectors().empty());
  EXPECT_TRUE(fire);
  Seconds(0.6);
  EXPECT_FALSE(fire);
}

// ---------------------------------------------------------------- acid

TEST_F(Affectors, ASecondAcidRestartsTheAbilitysFullTimeWithTheNewDamage) {
  SpawnHero(-20);
  Enemy* enemy = SpawnEnemy(5, 1000);
  AbilityDotAcid ability;
  ability.duration = 3;
  ability.delay = 0.25f;
  auto* tmpl = Effect<AffectorAcid>("acid", "Zolt.RuntimeFlow.AffectorAcid", {{"_fx", {{"$ref", 4}}}});
  AffectorAcid* acid = enemy->AddAffector(*tmpl);
  // The template carries no time or damage here. Both come from this call, the duration and delay
  // from the ability and the damage as a number, so it has to follow the attachment.
  acid->Init(ability, 7);
  Seconds(1);
  EXPECT_NEAR(acid->TimeLeft(), 2, 0.05);
  const float afterFirst = enemy->Health().CurrentValue();
  EXPECT_LT(afterFirst, 1000);
  // The loss is a whole number of ticks of 7.
  EXPECT_EQ(static_cast<int>(1000 - afterFirst) % 7, 0);
  AffectorAcid* again = enemy->AddAffector(*tmpl);
  ASSERT_EQ(again, acid);
  // Attaching again returns the same effect, and this second call puts the time left back from
  // about 2 to the full 3 seconds.
  again->Init(ability, 9);
  EXPECT_FLOAT_EQ(acid->TimeLeft(), 3);
  // The arcade's start does not end acid; its time does.
  runtime->isArcadeStart = true;
  const float before = enemy->Health().CurrentValue();
  // With a delay of 0.25 s, one tick fits into this wait, and it already deals the new damage.
  Seconds(0.3);
  EXPECT_FLOAT_EQ(before - enemy->Health().CurrentValue(), 9);
  // Together with the 0.3 s above this passes the restarted 3 seconds.
  Seconds(3);
  EXPECT_TRUE(enemy->Affectors().empty());
}

// ---------------------------------------------------------------- slowing

TEST_F(Affectors, SlowingSetsTheEnemysClockAndAttackSpeedAndARepeatOnlyRestartsIt) {
  SpawnHero(-20);
  Enemy* enemy = SpawnEnemy(5, 1000);
  auto* tmpl = Effect<AffectorSpeed>(
      "slow", "Zolt.RuntimeFlow.AffectorSpeed",
      {{"duration", 1},
       {"overallSpeed", 0.5},
       {"attackSpeed", 0.25},
       {"transitionDuration", 0.2},
       {"fxes", json::array({json{{"fX", static_cast<int>(Zolt::FX::FXType::Punch0)}, {"bone", 0}}})}});
  AffectorSpeed* slow = enemy->AddAffector(*tmpl);
  ASSERT_NE(slow, nullptr);
  ASSERT_EQ(enemy->SpeedAttack().Modifiers().size(), 1u);
  const Modifier& mod = *enemy->SpeedAttack().Modifiers().front();
  // The overall factor already slows the enemy's clock, so the modifier carries just the
  // remainder: 0.25 / 0.5 = 0.5 of the normal rate, or -50 percent. The value drops from 100 to
  // 50.
  EXPECT_FLOAT_EQ(mod.value, -50);
  EXPECT_EQ(mod.type, ModifierType::MULTIPLICATIVE);
  EXPECT_EQ(mod.source, ModifierSource::ABILITY);
  EXPECT_FLOAT_EQ(enemy->SpeedAttack().Value(), 50);
  // Its effect hangs at the head, turned a quarter about z.
  EXPECT_EQ(ActiveEffects(Zolt::FX::FXType::Punch0), 1);
  // Past the transition of 0.2 s, so the clock has settled at the overall factor.
  Seconds(0.5);
  EXPECT_NEAR(enemy->FactorDeltaTime, 0.5, 1e-4);
  enemy->AddAffector(*tmpl);
  EXPECT_FLOAT_EQ(slow->TimeLeft(), 1);
  EXPECT_EQ(enemy->SpeedAttack().Modifiers().size(), 1u);
  // 1.4 s after the first application and 0.9 s after the second. Without the restart the effect
  // would have ended at 1 s.
  Seconds(0.9);
  EXPECT_EQ(enemy->Affectors().size(), 1u);
  Seconds(0.2);
  EXPECT_TRUE(enemy->Affectors().empty());
  EXPECT_TRUE(enemy->SpeedAttack().Modifiers().empty());
  EXPECT_EQ(ActiveEffects(Zolt::FX::FXType::Punch0), 0);
  // The modifier and the visual effect go with the affector, but the clock eases back over the
  // transition time, so it needs this further wait.
  Seconds(0.3);
  EXPECT_NEAR(enemy->FactorDeltaTime, 1, 1e-4);
}

TEST_F(Affectors, SlowingWithEqualFactorsAddsANeutralModifier) {
  SpawnHero(-20);
  Enemy* enemy = SpawnEnemy(5, 1000);
  auto* tmpl = Effect<AffectorSpeed>("slow", "Zolt.RuntimeFlow.AffectorSpeed", json::object());
  enemy->AddAffector(*tmpl);
  ASSERT_EQ(enemy->SpeedAttack().Modifiers().size(), 1u);
  // Neither factor is set, and the defaults are equal, so there is nothing left for the modifier
  // to correct. It is added all the same, with the value 0.
  EXPECT_FLOAT_EQ(enemy->SpeedAttack().Modifiers().front()->value, 0);
}

// ---------------------------------------------------------------- stun

TEST_F(Affectors, StunFreezesTheEnemyAndARepeatChangesNothing) {
  SpawnHero(-20);
  Enemy* enemy = SpawnEnemy(5, 1000);
  auto* tmpl =
      Effect<AffectorStun>("stun", "Zolt.RuntimeFlow.AffectorStun", {{"_duration", 1}, {"_transitionDuration", 0.1}});
  AffectorStun* stun = enemy->AddAffector(*tmpl);
  ASSERT_NE(stun, nullptr);
  // Both freeze flags are set on attachment, while the enemy's clock takes the transition of 0.1 s
  // to reach 0.
  EXPECT_TRUE(enemy->FreezeMove);
  EXPECT_TRUE(enemy->FreezeAttack);
  Seconds(0.5);
  EXPECT_NEAR(enemy->FactorDeltaTime, 0, 1e-4);
  const float left = stun->Duration();
  EXPECT_EQ(enemy->AddAffector(*tmpl), stun);
  EXPECT_FLOAT_EQ(stun->Duration(), left);
  // 0.95 s in total, just short of the full second. The next 0.1 s crosses it; a repeat that
  // restarted the stun would have held the enemy until 1.5 s.
  Seconds(0.45);
  EXPECT_TRUE(enemy->FreezeMove);
  Seconds(0.1);
  EXPECT_FALSE(enemy->FreezeMove);
  EXPECT_FALSE(enemy->FreezeAttack);
  EXPECT_TRUE(enemy->Affectors().empty());
  Seconds(0.2);
  EXPECT_NEAR(enemy->FactorDeltaTime, 1, 1e-4);
}

// A template object may carry more than one effect: the copy attached is the one of the class asked for, even
// when another comes first on the object.
TEST_F(Affectors, OnATemplateWithTwoEffectsTheOneAskedForIsAttached) {
  SpawnHero(-20);
  Enemy* enemy = SpawnEnemy(5, 1000);
  // The slowing effect comes first on the object and the stun second, so picking the first effect
  // found would attach the wrong one.
  AddAsset(
      "test/affectors/both",
      json{{"format", "zolt-scene/1"},
           {"objects",
            json::array({json{
                {"id", 1},
                {"name", "both"},
                {"components",
                 json::array({json{{"id", 2}, {"type", "Zolt.RuntimeFlow.AffectorSpeed"}, {"fields", json::object()}},
                              json{{"id", 3},
                                   {"type", "Zolt.RuntimeFlow.AffectorStun"},
                                   {"fields", {{"_duration", 1}}}}})}}})}});
  auto* both = engine().Assets().Load<engine::GameObject>("test/affectors/both");
  AffectorStun* stun = enemy->AddAffector(*both->GetComponent<AffectorStun>());
  ASSERT_NE(stun, nullptr);
  EXPECT_NE(stun->gameObject().GetComponent<AffectorSpeed>(), nullptr) << "a copy of the whole template object";
  EXPECT_TRUE(enemy->FreezeMove);
  // The copied object also holds a slowing effect, but the enemy lists just the one that was asked
  // for.
  ASSERT_EQ(enemy->Affectors().size(), 1u);
  EXPECT_EQ(enemy->Affectors().front().Get(), stun);
  // The slowing effect inside the stun's copy does not count as attached, so this adds a second
  // entry instead of repeating a first.
  AffectorSpeed* slow = enemy->AddAffector(*both->GetComponent<AffectorSpeed>());
  ASSERT_NE(slow, nullptr);
  EXPECT_EQ(enemy->Affectors().size(), 2u);
}

TEST_F(Affectors, EffectsStandStillWhileTheGameIsPaused) {
  SpawnHero(-20);
  Enemy* enemy = SpawnEnemy(5, 1000);
  AffectorFire* fire = enemy->AddAffector(*Fire("fire", 1, 0.1f, 5));
  // The time scale is set under an owner's name, and removing that owner below lets time run
  // again.
  TimeManager::Instance()->SetTimeScale("PauseMenu", 0);
  // The readings are taken two frames into the pause, so what the effect did before it doesn't
  // enter the comparison.
  Frames(2);
  const float health = enemy->Health().CurrentValue();
  const float left = fire->Duration();
  // Real time runs on for twice the effect's duration of 1 s, which would have ended it if it
  // ignored the pause.
  RealSeconds(2);
  EXPECT_FLOAT_EQ(enemy->Health().CurrentValue(), health);
  EXPECT_FLOAT_EQ(fire->Duration(), left);
  TimeManager::Instance()->RemoveOwner("PauseMenu");
  // Once game time runs again the remaining second passes and the effect ends as usual.
  Seconds(1.2);
  EXPECT_TRUE(enemy->Affectors().empty());
}

}  // namespace
