// The grenade on the kit's hero: the set made at the start flies into the head; which hits throw it; where the
// throw lands; explosions on the ground and on touch and whom they hurt; fresh grenades for a throw while all are
// busy; and that no grenade is left once the power has left the hero.
#include <gtest/gtest.h>

#include "active_kit.hpp"
#include "engine/physics/collider.hpp"
#include "powers/ability_grenade.hpp"

namespace {

using activekit::kHealth;
using engine::json;
using Zolt::Data::AbilityItemID;

class Grenades : public activekit::ActiveKit {
 protected:
  void SetUp() override {
    ActiveKit::SetUp();
    Template("grenade/grenade", "AbilityGrenadeGrenade", {{"explosionRadius", 1}, {"collisionForce", 40}});
  }
  AbilityGrenade* Give(float chance = 100) {
    return ActiveKit::Give<AbilityGrenade>("grenade/power" + std::to_string(++made), "AbilityGrenade",
                                           {{"chance", chance},
                                            {"progression", {50, 100}},
                                            {"abilityGrenadeGrenadeTemplate", {{"$asset", "grenade/grenade"}}}},
                                           // Any id: the shipped table gives the grenade none.
                                           AbilityItemID::STATIC_CHARGE);
  }
  // A finished combo of three punches (the third is the finisher).
  void Combo() {
    for (int i = 0; i < 3; ++i) Punch();
  }
  int Launched(AbilityGrenade& power) {
    int n = 0;
    for (const auto& g : power.grenades) n += g && (g->launched || !g->canBeLaunched || g->onGround);
    return n;
  }
  int made = 0;
};

TEST_F(Grenades, TheStartingSetFliesIntoTheHeadOneAfterAnotherAndSquashesTheHero) {
  AbilityGrenade* power = Give();
  ASSERT_EQ(power->grenades.size(), 3u);
  EXPECT_NEAR(power->grenades[0]->transform().position().y, hero->Position().y + 2, 1e-4);
  Seconds(0.5);
  EXPECT_TRUE(power->grenades[0]->initLaunch);
  Seconds(0.6);
  EXPECT_FALSE(power->grenades[0]->initLaunch);
  EXPECT_TRUE(power->grenades[2]->initLaunch) << "0.2 s behind the first";
  Seconds(1);
  for (const auto& g : power->grenades) EXPECT_TRUE(g->Idle());
}

struct ThrowCase {
  const char* name;
  float chance;
  int punches;  // 3 ends the combo
  bool thrown;
};

class GrenadeThrow : public Grenades, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(GrenadeThrow, OnlyAFinishingHitThrowsByChance) {
  const ThrowCase& c = GetParam();
  AbilityGrenade* power = Give(c.chance);
  Seconds(1.5);
  Punched();
  for (int i = 0; i < c.punches; ++i) Punch();
  EXPECT_EQ(Launched(*power), c.thrown ? 3 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, GrenadeThrow,
                         ::testing::Values(ThrowCase{"Finisher", 100, 3, true}, ThrowCase{"NoChance", 0, 3, false},
                                           ThrowCase{"NotAFinisher", 100, 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Grenades, AThrowLandsFartherForEachGrenadeAndTheGroundBlastsHurtEnemiesWithinTheRadius) {
  AbilityGrenade* power = Give();
  Seconds(1.5);
  Punched();
  Combo();
  // Placed from where the throw left the head, before the grenades come down.
  const float from = power->grenades[0]->startLaunchPos.x;
  Enemy* landing = Watched(from + 5.5f, 1);
  Enemy* beyond = Watched(from + 7.2f, 2);
  Enemy* behind = Watched(from - 5.5f, 3);
  Seconds(1.4);
  for (size_t i = 0; i < 3; ++i) {
    AbilityGrenadeGrenade* g = power->grenades[i].Get();
    EXPECT_NEAR(g->transform().position().x, g->startLaunchPos.x + 5 + 0.5f * static_cast<float>(i), 0.05f) << i;
    EXPECT_NEAR(power->grenades[i]->transform().position().y, 0, 1e-3) << i;
  }
  // Each blast is half the 40 rolled, one per grenade: an enemy among them sets each off as it lands.
  EXPECT_FLOAT_EQ(Lost(landing), 3 * 20);
  EXPECT_FLOAT_EQ(Lost(beyond), 0);
  EXPECT_FLOAT_EQ(Lost(behind), 0);
  Seconds(1);
  for (const auto& g : power->grenades) EXPECT_TRUE(g->Idle());
}

TEST_F(Grenades, AGrenadeTouchingAnEnemyInFlightExplodesThereAndKnocksItAway) {
  AbilityGrenade* power = Give();
  Seconds(1.5);
  Punched();
  Combo();
  const float at = hero->Position().x + 4;
  Enemy* touched = Watched(at, 1);
  auto* collider = touched->gameObject().AddComponent<engine::BoxCollider>();
  AbilityGrenadeGrenade* first = power->grenades[0].Get();
  ASSERT_TRUE(first->launched);
  first->transform().SetPosition(engine::Vec3(at - 0.1f, 1, 0));
  first->OnTriggerEnter(*collider);
  EXPECT_FALSE(first->launched);
  Frames(2);
  EXPECT_FLOAT_EQ(Lost(touched), 20);
  EXPECT_EQ(first->explosions, 1);
  EXPECT_TRUE(first->canBeLaunched);
  Seconds(0.5);
  EXPECT_GT(touched->Position().x, at);
}

TEST_F(Grenades, AThrowWhileAllAreBusyMakesFreshOnesAndNoneOutliveThePower) {
  AbilityGrenade* power = Give();
  Seconds(1.5);
  power->Launch();
  power->Launch();
  EXPECT_EQ(power->grenades.size(), 6u);
  Frames(2);
  hero->RemoveAbility(*power);
  Seconds(5);
  EXPECT_EQ(InUse<AbilityGrenadeGrenade>(), 0);
}

TEST_F(Grenades, GrenadesNotInAThrowGoAtOnceWhenThePowerLeaves) {
  AbilityGrenade* power = Give();
  Seconds(0.5);  // still flying into the head
  hero->RemoveAbility(*power);
  Frames(1);
  EXPECT_EQ(InUse<AbilityGrenadeGrenade>(), 0);
}

}  // namespace
