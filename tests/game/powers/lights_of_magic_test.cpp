// Lights of magic on the kit's hero: the chance and the cap of an arc, the sides of its slots, a full arc firing at
// the enemies in reach (or past the view's edges, harmlessly, with none), hiding and the level end, and that every
// light goes back to the pool.
#include <gtest/gtest.h>

#include "active_kit.hpp"
#include "engine/fx/particle_system.hpp"
#include "fx/fx_item.hpp"
#include "fx/fx_pool.hpp"
#include "powers/ability_lights_of_magic.hpp"

namespace {

using activekit::kHealth;
using engine::json;
using Light = AbilityLightsOfMagicLight;
using Zolt::Data::AbilityItemID;
using Zolt::FX::FXType;

class LightsOfMagic : public activekit::ActiveKit {
 protected:
  engine::GameObject* lightTemplate = nullptr;

  void SetUp() override {
    ActiveKit::SetUp();
    for (FXType t : {FXType::LightsOfMagic_Light, FXType::LightsOfMagic_Projectile, FXType::LightsOfMagic_Punch})
      AddEffect(t);
  }
  AbilityLightsOfMagic* Give(float chance, int maxLights, int perHit, float reach = 5, float fireDelay = 0) {
    Template("lights/light" + std::to_string(++made), "AbilityLightsOfMagicLight", {{"_fireDelay", fireDelay}});
    lightTemplate = Loaded("lights/light" + std::to_string(made));
    json level = {{"chance", chance},           {"damageMultiplier", 0.5},     {"speedToEnemy", 40},
                  {"maxEffectDistance", reach}, {"maxLightsCount", maxLights}, {"lightsCountCreatedByAttack", perHit}};
    return ActiveKit::Give<AbilityLightsOfMagic>(
        "lights/power" + std::to_string(made), "AbilityLightsOfMagic",
        {{"_lightTemplate", {{"$asset", "lights/light" + std::to_string(made)}}},
         {"_lightPlacementRadius", 1},
         {"progression", json::array({level})}},
        AbilityItemID::LIGHTS_OF_MAGIC);
  }
  int made = 0;
};

TEST_F(LightsOfMagic, AHitCallsUpOnlyTheLightsTheArcStillMissesAndAFullArcIsHandedOver) {
  AbilityLightsOfMagic* power = Give(100, 5, 2, 5, 10);
  Punched();
  Punch();
  EXPECT_EQ(power->_lights.size(), 2u);
  Punch();
  EXPECT_EQ(power->_lights.size(), 4u);
  Punch();
  EXPECT_TRUE(power->_lights.empty());
  ASSERT_EQ(power->_completedLights.size(), 5u);
  for (const auto& l : power->_completedLights) EXPECT_TRUE(l->_readyToFire);
  EXPECT_EQ(InUse<Light>(), 5);
}

TEST_F(LightsOfMagic, NoChanceNoLights) {
  AbilityLightsOfMagic* power = Give(0, 5, 2);
  Punched();
  Punch();
  EXPECT_TRUE(power->_lights.empty());
  EXPECT_EQ(InUse<Light>(), 0);
}

struct SidesCase {
  int maxLights;
  std::vector<Light::Side> sides;
};

class LightSides : public LightsOfMagic, public ::testing::WithParamInterface<SidesCase> {};

TEST_P(LightSides, TheMiddleLightOfAnOddArcGoesUpAndTheFirstHalfRight) {
  const SidesCase& c = GetParam();
  AbilityLightsOfMagic* power = Give(100, c.maxLights, c.maxLights, 5, 10);
  Punched();
  Punch();
  ASSERT_EQ(power->_completedLights.size(), c.sides.size());
  for (size_t i = 0; i < c.sides.size(); ++i) EXPECT_EQ(power->_completedLights[i]->_side, c.sides[i]) << i;
}

using S = Light::Side;
INSTANTIATE_TEST_SUITE_P(Arcs, LightSides,
                         ::testing::Values(SidesCase{5, {S::Right, S::Right, S::Top, S::Left, S::Left}},
                                           SidesCase{4, {S::Right, S::Right, S::Left, S::Left}},
                                           SidesCase{1, {S::Top}}));

// The slots run from `_angleOffset` + `_fullAngle` down to `_angleOffset`, turned to the hero's side; an arc of one
// light has nothing to divide and sits at `_angleOffset`.
TEST_F(LightsOfMagic, SlotsSpanTheArcAndASingleLightSitsAtTheOffsetAngle) {
  AbilityLightsOfMagic* power = Give(100, 3, 1);
  power->_fullAngle = 90;
  power->_angleOffset = 0;
  const engine::Vec3 first = power->SlotPosition(1, 3);
  const engine::Vec3 last = power->SlotPosition(3, 3);
  EXPECT_NEAR(first.y, 1, 1e-5);  // at 90 degrees: straight up
  EXPECT_NEAR(last.y, 0, 1e-5);
  EXPECT_NEAR(last.z, 1, 1e-5);  // at 0 degrees, turned a quarter about the vertical axis
  const engine::Vec3 single = power->SlotPosition(1, 1);
  EXPECT_TRUE(std::isfinite(single.x) && std::isfinite(single.y) && std::isfinite(single.z));
  EXPECT_NEAR(single.z, 1, 1e-5);
}

TEST_F(LightsOfMagic, AFullArcFiresAtEnemiesInReachAndEveryLightGoesBackToThePool) {
  Give(100, 3, 3, 3);
  Enemy* punched = Punched();
  Enemy* inReach = Watched(4, 1);
  Enemy* far = Watched(9, 2);
  Punch();
  Seconds(1);
  // The punch's 40, then three lights of 20 (half the special damage) shared between the two in reach.
  EXPECT_FLOAT_EQ(Lost(punched) + Lost(inReach), 40 + 3 * 20);
  EXPECT_FLOAT_EQ(Lost(far), 0);
  EXPECT_EQ(InUse<Light>(), 0);
  EXPECT_EQ(FreeIn(lightTemplate), 3);
}

TEST_F(LightsOfMagic, WithNoEnemyInReachTheLightsFlyOffTheViewAndHurtNoOne) {
  Give(100, 3, 3, 0.5f);
  Enemy* punched = Punched();
  Punch();
  Seconds(2);
  EXPECT_FLOAT_EQ(Lost(punched), 40);
  EXPECT_EQ(InUse<Light>(), 0);
  EXPECT_EQ(FreeIn(lightTemplate), 3);
}

TEST_F(LightsOfMagic, HidingPutsWaitingLightsAwayAndTheLevelEndReturnsThemToThePool) {
  AbilityLightsOfMagic* power = Give(100, 5, 2);
  Punched();
  Punch();
  ASSERT_EQ(InUse<Light>(), 2);
  hero->HideAbilities();
  EXPECT_EQ(InUse<Light>(), 0);
  hero->ShowAbilities();
  EXPECT_EQ(InUse<Light>(), 2);
  power->EndLevel(*hero);
  EXPECT_TRUE(power->_lights.empty());
  EXPECT_EQ(InUse<Light>(), 0);
  EXPECT_EQ(FreeIn(lightTemplate), 2);
}

// The light effect's system fades in through its alpha keys, and each fade-in puts back, after its time, the keys it
// replaced; a system gone before then is let be, and the next light still gets its fade-in and its restore.
TEST_F(LightsOfMagic, EachFadeInPutsBackTheAlphaKeysItReplacedAndASystemGoneMeanwhileIsLetBe) {
  using Keys = std::vector<engine::GradientAlphaKey>;
  const Keys authored{{1, 0.2f}, {0.5f, 1}};
  json keys = json::array();
  for (const auto& k : authored) keys.push_back(json{{"alpha", k.alpha}, {"time", k.time}});
  Template(
      "lights/fading",
      json::array(
          {json{{"type", "Zolt.FX.FXItem"}},
           json{{"type", "engine.ParticleSystem"},
                {"fields",
                 {{"main", {{"duration", 1}, {"playOnAwake", false}}},
                  {"colorOverLifetime", {{"enabled", true}, {"color", {{"gradient", {{"alphaKeys", keys}}}}}}}}}}}));
  Zolt::FX::FXPool::Container fading;
  fading.type = FXType::LightsOfMagic_Light;
  fading.template_ = Loaded("lights/fading");
  Zolt::FX::FXPool::Instance()->ChangeValueInContainer(fading);
  AbilityLightsOfMagic* power = Give(100, 5, 1, 5, 10);
  Punched();
  auto systemOf = [](Light& light) { return light._fxLight->gameObject().GetComponent<engine::ParticleSystem>(); };
  auto keysOf = [](engine::ParticleSystem* ps) { return ps->colorOverLifetime().color.gradient.alphaKeys; };

  Punch();
  ASSERT_EQ(power->_lights.size(), 1u);
  Light& first = *power->_lights[0];
  engine::ParticleSystem* ps = systemOf(first);
  ASSERT_NE(ps, nullptr);
  const Keys faded{{0, 0.2f}, {1, first._lightFadeIn}, {0.5f, 1}};
  EXPECT_EQ(keysOf(ps), faded);
  Frames(6);
  first.SetLightForm();  // a second fade-in over the first: it replaces the faded keys
  EXPECT_EQ(keysOf(ps).size(), 4u);
  // Each restore comes (fade-in + 0.1) x duration after its fade-in.
  Seconds((first._lightFadeIn + 0.1f) - 0.05f);
  EXPECT_EQ(keysOf(ps), authored) << "the first restore";
  Seconds(0.1f);
  EXPECT_EQ(keysOf(ps), faded) << "the second restore puts back what the second fade-in replaced";

  Punch();
  ASSERT_EQ(power->_lights.size(), 2u);
  engine::ParticleSystem* doomed = systemOf(*power->_lights[1]);
  engine::Object::Destroy(&doomed->gameObject());
  Seconds(1);
  Punch();
  ASSERT_EQ(power->_lights.size(), 3u);
  engine::ParticleSystem* next = systemOf(*power->_lights[2]);
  EXPECT_EQ(keysOf(next), faded);
  Seconds(1);
  EXPECT_EQ(keysOf(next), authored);
}

}  // namespace
