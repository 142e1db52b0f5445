// The spheres on the kit's hero: the growing circle above the hero, strikes at its ends (once per pass, the same
// count at any frame rate), their damage share fixed when the set is made, and that hiding, showing and removal
// leave exactly one set or none.
#include <gtest/gtest.h>

#include "active_kit.hpp"
#include "engine/core/application.hpp"
#include "powers/ability_spheres.hpp"

namespace {

using activekit::kHealth;
using engine::json;
using Zolt::Data::AbilityItemID;

class Spheres : public activekit::ActiveKit {
 protected:
  void SetUp() override {
    ActiveKit::SetUp();
    Template("spheres/sphere", "AbilitySpheresSphere");
  }
  void TearDown() override {
    engine::Application::targetFrameRate = 0;
    ActiveKit::TearDown();
  }
  AbilitySpheres* Give(json more = json::object()) {
    json fields = {{"progression", {10, 50}}, {"_Template", {{"$asset", "spheres/sphere"}}}};
    for (auto& [k, v] : more.items()) fields[k] = v;
    return ActiveKit::Give<AbilitySpheres>("spheres/power" + std::to_string(++made), "AbilitySpheres", fields,
                                           AbilityItemID::SPHERES);
  }
  int made = 0;
};

TEST_F(Spheres, TheCircleStartsAboveTheHeroAndGrowsAtOneUnitPerSecond) {
  AbilitySpheres* power = Give();
  ASSERT_EQ(power->spheres.size(), 3u);
  AbilitySpheresSphere* first = power->spheres[0].Get();
  EXPECT_NEAR(first->transform().position().y, 1.5f, 1e-4);
  EXPECT_NEAR(first->transform().position().x, 0, 1e-4);
  Seconds(0.75);
  EXPECT_NEAR(first->radius, 0.75f, 0.02f);
  Seconds(1);
  EXPECT_FLOAT_EQ(first->radius, 1.5f);
  const engine::Vec3 centre = hero->Position() + engine::Vec3(0, 1.5f, 0);
  for (const auto& s : power->spheres)
    EXPECT_NEAR(engine::math::Distance(s->transform().position(), centre), 1.5f, 1e-3);
}

// Three spheres at three turns a second pass each end nine times a second; with the default window of 0.04 a
// sampled test would catch few of those passes, and fewer at a lower frame rate.
class SphereStrikes : public Spheres, public ::testing::WithParamInterface<int> {};

TEST_P(SphereStrikes, EveryPassOfAnEndStrikesAnEnemyStandingThereWhateverTheFrameRate) {
  engine::Application::targetFrameRate = GetParam();
  Give();
  Seconds(1.6);  // full radius
  Enemy* right = Watched(1.5f, 0);
  Enemy* left = Watched(-1.52f, 1);
  Enemy* between = Watched(1.3f, 2);
  Seconds(1);
  // Each strike is 10 % of the 40 rolled.
  EXPECT_NEAR(Lost(right), 9 * 4, 4.01f);
  EXPECT_NEAR(Lost(left), 9 * 4, 4.01f);
  EXPECT_FLOAT_EQ(Lost(between), 0);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, SphereStrikes, ::testing::Values(60, 30, 20));

TEST_F(Spheres, ALevelUpChangesTheDamageOnlyOfTheNextSet) {
  AbilitySpheres* power = Give();
  Give();  // level 2: 50 %
  ASSERT_EQ(power->Level(), 2);
  EXPECT_FLOAT_EQ(power->spheres[0]->damage, 4);
  hero->HideAbilities();
  hero->ShowAbilities();
  ASSERT_EQ(power->spheres.size(), 3u);
  EXPECT_FLOAT_EQ(power->spheres[0]->damage, 20);
}

TEST_F(Spheres, HidingFadesTheSetShowingMakesOneFreshSetAndRemovalLeavesNone) {
  AbilitySpheres* power = Give();
  Frames(2);
  hero->HideAbilities();
  Frames(1);
  EXPECT_EQ(InUse<AbilitySpheresSphere>(), 0);
  EXPECT_TRUE(power->spheres.empty());
  hero->ShowAbilities();
  power->Show(*hero);  // a second show, as a superpower's end gives it, replaces the set
  Frames(1);
  EXPECT_EQ(InUse<AbilitySpheresSphere>(), 3);
  hero->RemoveAbility(*power);
  Frames(1);
  EXPECT_EQ(InUse<AbilitySpheresSphere>(), 0);
}

TEST_F(Spheres, NoSpheresAskedForMakesNone) {
  AbilitySpheres* power = Give({{"spheresCont", 0}});
  Frames(1);
  EXPECT_TRUE(power->spheres.empty());
  EXPECT_EQ(InUse<AbilitySpheresSphere>(), 0);
}

}  // namespace
