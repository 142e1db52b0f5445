// The shield dome on the kit's hero: its cycle (appear, work, burst, recharge by level) runs only while a wave is
// in progress; it blocks hits in every phase but recharge; a burst sends one wave to each side that hits each
// enemy of its side once; hiding, a level-up and the level end; and that its dome and waves are gone or pooled.
#include <gtest/gtest.h>

#include "active_kit.hpp"
#include "combat/character.hpp"
#include "data/fx_type.hpp"
#include "enemies/enemy.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "flow/location.hpp"
#include "fx/fx_item.hpp"
#include "fx/pool.hpp"
#include "powers/ability_shield.hpp"

namespace {

using engine::json;
using State = AbilityShield::State;
using Zolt::Data::AbilityItemID;
using Zolt::RuntimeFlow::AttackType;

using activekit::kHealth;

// Steps a shield built from JSON through simulated time and reads its phase, clip threshold, dome
// scale, blocking and waves after each step. SetUp stores the material, dome and wave assets and
// marks a level wave as active, without which the shield's clock would not run. Give comes next:
// it makes a new shield asset from those parts and adds it to the hero, and a second call raises
// the level of the shield already held. The remaining helpers only observe, and Blocks restores
// the health it may have cost.
class ShieldDome : public activekit::ActiveKit {
 protected:
  // The hero's own copy, set by Give, not the asset it was made from. It must not be used once the
  // ability has been removed.
  AbilityShield* shield = nullptr;
  // Tells FreeIn which pool to count.
  engine::GameObject* waveTemplate = nullptr;

  void SetUp() override {
    ActiveKit::SetUp();
    // The threshold of 2.5 is where the fade starts. It falls to 0 over the appearing phase, so
    // half-way it is 1.25.
    AddAsset("dome/material", json{{"format", "zolt-asset/1"},
                                   {"type", "engine.Material"},
                                   {"shader", "Zolt/Dome"},
                                   {"properties", {{"_ClipThreshold", 2.5}}}});
    Template("dome/dome",
             json::array({json{{"type", "engine.MeshRenderer"},
                               {"fields", {{"materials", json::array({json{{"$asset", "dome/material"}}})}}}}}),
             {0.5, 0.5, 0.5});
    // At speed 10 over a distance of 6 a wave is out for 0.6 s. No push keeps the enemies where
    // the tests put them.
    Template("dome/wave", "AbilityShieldWave", {{"_moveSpeed", 10}, {"_distance", 6}, {"_pushForce", 0}});
    waveTemplate = Loaded("dome/wave");
    AddEffect(Zolt::FX::FXType::ShieldExplosion);
    location->SetIsWaveActive(true);
  }

  // An entry in more replaces the default field of the same name as a whole. The defaults give 0.5
  // s of appearing, 3 s of work, and a recharge of 2 s at level 1 and 1 s at level 2.
  AbilityShield* Give(json more = json::object(), int waves = 2) {
    json fields = {{"progression", {2, 1}},
                   {"_duration", 3},
                   {"appearDuration", 0.5},
                   {"damagePercent", 50},
                   {"_shield", {{"$asset", "dome/dome"}}},
                   {"scaleCurve", {{"keys", json::array({json::array({0, 0, 1, 1}), json::array({1, 1, 1, 1})})}}},
                   {"waves", json::array()}};
    // The entries share one template, so the waves of both sides go back to the same pool.
    for (int i = 0; i < waves; ++i) fields["waves"].push_back(json{{"$asset", "dome/wave"}});
    for (auto& [k, v] : more.items()) fields[k] = v;
    // The counter gives each call its own path, so a second Give loads the new asset and not the
    // earlier one. It is raised here and only read in the load below.
    AddAsset("dome/shield" + std::to_string(++made), kit::Asset("AbilityShield", fields));
    hero->AddAbility(*engine().Assets().Load<Ability>("dome/shield" + std::to_string(made)), AbilityItemID::SHIELD,
                     true, -1);
    shield = hero->HasAbility<AbilityShield>();
    return shield;
  }
  // Deals a trial hit of 10 and puts the health back, so it can be called repeatedly in a test.
  // The exact comparison is sound because a blocked hit leaves the value untouched.
  bool Blocks() {
    const float before = hero->Health().CurrentValue();
    hero->AddDamageNoChance(10, nullptr, AttackType::NORMAL, false);
    const bool blocked = hero->Health().CurrentValue() == before;
    hero->Health().SetCurrentValue(before);
    return blocked;
  }
  float Clip() {
    auto* r = shield->Dome()->GetComponent<engine::MeshRenderer>();
    return r->materials()[0]->GetFloat(AbilityShield::ClipThresholdKey);
  }
  static int ActiveWaves() {
    int n = 0;
    for (auto* w : engine::Object::FindObjectsOfType<AbilityShieldWave>())
      if (w->gameObject().activeInHierarchy()) ++n;
    return n;
  }
  int made = 0;
};

TEST_F(ShieldDome, ACycleAppearsWorksBurstsAndRechargesForItsLevelsTime) {
  Give();
  ASSERT_NE(shield->Dome(), nullptr);
  EXPECT_TRUE(Blocks());
  Seconds(0.25);
  EXPECT_EQ(shield->_state, State::Appear);
  EXPECT_NEAR(Clip(), 1.25f, 0.1f);
  Seconds(0.3);
  EXPECT_EQ(shield->_state, State::Work);
  EXPECT_NEAR(Clip(), 0, 1e-4);
  Seconds(1.5);
  // Half its working time: half-way from its own scale to the final one.
  EXPECT_NEAR(shield->Dome()->transform().localScale().x, 0.5f + 0.5f, 0.05f);
  EXPECT_TRUE(Blocks());
  // Checked shortly after the burst, while both waves are still within their 0.6 s of flight.
  Seconds(1.6);
  EXPECT_EQ(shield->_state, State::Recharge);
  EXPECT_FALSE(shield->Dome()->activeSelf());
  EXPECT_FALSE(Blocks());
  EXPECT_EQ(ActiveWaves(), 2);
  Seconds(1.9);
  EXPECT_EQ(shield->_state, State::Recharge) << "level 1 recharges for 2 s";
  Seconds(0.2);
  EXPECT_EQ(shield->_state, State::Appear);
  EXPECT_TRUE(shield->Dome()->activeSelf());
  // Each cycle starts again from the dome's own scale; otherwise the growth would add up from one
  // cycle to the next.
  EXPECT_FLOAT_EQ(shield->Dome()->transform().localScale().x, 0.5f);
}

TEST_F(ShieldDome, BetweenWavesTheDomeFollowsTheHeroButItsClockStandsStill) {
  Give();
  Seconds(1);
  location->SetIsWaveActive(false);
  const float timer = shield->_timer;
  hero->transform().SetPosition(engine::Vec3(3, 0, 0));
  // Longer than the whole 3 s of work, so a running clock would have led to a burst.
  Seconds(5);
  EXPECT_EQ(shield->_state, State::Work);
  EXPECT_FLOAT_EQ(shield->_timer, timer);
  EXPECT_TRUE(Blocks());
  EXPECT_FLOAT_EQ(shield->Dome()->transform().position().x, 3);
}

TEST_F(ShieldDome, BurstWavesHitEachEnemyOfTheirSideOnceForTheirShareOfTheSpecialDamage) {
  // Working for only 0.1 s brings the burst to about 0.6 s after the shield is given.
  Give({{"_duration", 0.1}});
  // Distances of 3, 5 and 4 lie within the wave's reach of 6, while 8 lies beyond it. Two enemies
  // on the right show that a wave goes on after its first hit.
  Enemy* right = SpawnEnemy(3, kHealth, 0, 0);
  Enemy* rightFar = SpawnEnemy(5, kHealth, 0, 1);
  Enemy* left = SpawnEnemy(-4, kHealth, 0, 2);
  Enemy* out = SpawnEnemy(8, kHealth, 0, 3);
  Seconds(0.7);
  EXPECT_EQ(shield->_state, State::Recharge);
  Seconds(1);
  // 40 rolled, half of it per wave.
  EXPECT_FLOAT_EQ(right->Health().CurrentValue(), kHealth - 20);
  EXPECT_FLOAT_EQ(rightFar->Health().CurrentValue(), kHealth - 20);
  EXPECT_FLOAT_EQ(left->Health().CurrentValue(), kHealth - 20);
  EXPECT_FLOAT_EQ(out->Health().CurrentValue(), kHealth) << "past the wave's distance";
  EXPECT_EQ(ActiveWaves(), 0);
  // Both waves were returned for reuse, not destroyed.
  EXPECT_EQ(FreeIn(waveTemplate), 2);
}

TEST_F(ShieldDome, WithOneEntryOnlyARightGoingWaveIsSent) {
  Give({{"_duration", 0.1}}, 1);
  // Well within the reach of a left-going wave, so full health means that none was sent. The first
  // entry serves the right side and the second the left.
  Enemy* left = SpawnEnemy(-2, kHealth, 0, 0);
  Seconds(2);
  EXPECT_FLOAT_EQ(left->Health().CurrentValue(), kHealth);
}

// A burst's effect is placed where the dome stands in the world, also under a parent away from the origin.
TEST_F(ShieldDome, TheExplosionPlaysAtTheDomeEvenWhenTheHerosParentIsMoved) {
  engine::GameObject* offset = SpawnObject("Offset");
  offset->transform().SetParent(&runtime->transform());
  offset->transform().SetPosition(engine::Vec3(5, 0, 0));
  hero->transform().SetParent(&offset->transform(), true);
  // At world x 1 under a parent at 5 the hero's local x is -4, so mixing up local and world
  // positions would show.
  hero->transform().SetPosition(engine::Vec3(1, 0, 0));
  Give();
  Frames(1);
  // Hiding makes the dome burst at once, so the test need not wait for the working time to end.
  hero->HideAbilities();
  int found = 0;
  for (auto* fx : engine::Object::FindObjectsOfType<Zolt::FX::FXItem>())
    if (fx->gameObject().activeInHierarchy() && fx->gameObject().Name().rfind("active/fx/ShieldExplosion", 0) == 0) {
      ++found;
      EXPECT_NEAR(fx->transform().position().x, 1, 1e-4);
    }
  EXPECT_EQ(found, 1);
}

TEST_F(ShieldDome, HidingBurstsWithoutWavesAndTheShieldReturnsOnlyAfterAFullRecharge) {
  Give();
  Seconds(1);
  hero->HideAbilities();
  EXPECT_EQ(shield->_state, State::Recharge);
  EXPECT_FALSE(shield->Dome()->activeSelf());
  EXPECT_EQ(ActiveWaves(), 0);
  hero->ShowAbilities();
  // Recharging began at the hiding, not at the showing: 1.5 s falls short of the 2 s, and 0.6 s
  // more passes them.
  Seconds(1.5);
  EXPECT_FALSE(Blocks());
  Seconds(0.6);
  EXPECT_TRUE(Blocks());
}

TEST_F(ShieldDome, ALevelUpRestartsTheAppearingPhaseAtOnceAndUsesTheNewRechargeTime) {
  Give({{"_duration", 0.1}});
  Seconds(0.8);
  ASSERT_EQ(shield->_state, State::Recharge);
  Give();  // level 2: 1 s of recharge
  EXPECT_EQ(shield->Level(), 2);
  EXPECT_EQ(shield->_state, State::Appear);
  EXPECT_TRUE(shield->Dome()->activeSelf());
  EXPECT_TRUE(Blocks());
  // The second asset has the default 3 s of work, yet the shield is recharging after 0.7 s: the
  // held copy keeps the 0.1 s of the first asset and only its level changes.
  Seconds(0.7);
  ASSERT_EQ(shield->_state, State::Recharge);
  // Enough for the 1 s of level 2, but not for the 2 s of level 1.
  Seconds(1.1);
  EXPECT_EQ(shield->_state, State::Appear);
}

TEST_F(ShieldDome, TheLevelEndHidesTheDomeAndItsRemovalDestroysItWhileWavesStillReturnToThePool) {
  Give({{"_duration", 0.1}});
  Seconds(0.7);
  ASSERT_EQ(ActiveWaves(), 2);
  hero->HasAbility<AbilityShield>()->EndLevel(*hero);
  EXPECT_FALSE(shield->Dome()->activeSelf());
  // The reference turns null once the dome is destroyed, where a plain pointer would dangle. It is
  // taken before the removal, after which shield can no longer be asked.
  engine::Ref<engine::GameObject> dome(shield->Dome());
  hero->RemoveAbility(*shield);
  Frames(1);
  EXPECT_EQ(dome.Get(), nullptr);
  // The waves outlive the shield that sent them and finish their flight on their own.
  Seconds(1);
  EXPECT_EQ(ActiveWaves(), 0);
  EXPECT_EQ(FreeIn(waveTemplate), 2);
}

// The dome's renderers are listed once, but their materials are read each frame: a material given to the dome
// mid-fade gets the dome's own copy and the clip, the shared asset keeps its value, and a renderer gone meanwhile
// is skipped.
TEST_F(ShieldDome, AMaterialSwappedInMidFadeGetsItsOwnCopyAndTheClipAndAGoneRendererIsSkipped) {
  // A value of 7, unlike the dome's 2.5, would reveal a write to the shared asset or a fade
  // restarted from the new material.
  AddAsset("dome/other", json{{"format", "zolt-asset/1"},
                              {"type", "engine.Material"},
                              {"shader", "Zolt/Dome"},
                              {"properties", {{"_ClipThreshold", 7}}}});
  Give();
  Seconds(0.1);
  auto* other = engine().Assets().Load<engine::Material>("dome/other");
  ASSERT_NE(other, nullptr);
  auto* r = shield->Dome()->GetComponent<engine::MeshRenderer>();
  r->SetSharedMaterials({other});
  Seconds(0.15);
  engine::Material* own = r->sharedMaterials().at(0);
  EXPECT_NE(own, other);
  EXPECT_EQ(own->CopyOwner(), r->GetInstanceID());
  // At 0.25 s of 0.5 s the fade stands at 1.25, still counted from the dome's first threshold of
  // 2.5 and not from the new material's 7.
  EXPECT_NEAR(own->GetFloat(AbilityShield::ClipThresholdKey), 2.5f * (1 - 0.25f / 0.5f), 0.1f);
  EXPECT_FLOAT_EQ(other->GetFloat(AbilityShield::ClipThresholdKey), 7);
  engine::Object::Destroy(r);
  // This makes about 0.35 s in all, so the fade still has to run over the list that holds the
  // destroyed renderer.
  Seconds(0.1);
  EXPECT_EQ(shield->_state, State::Appear) << "still fading, past a renderer that is gone";
}

}  // namespace
