// The deep freeze, from the super-punch press: two rays freeze the enemies of the hero's lanes on their own side,
// the clap waves hit every enemy this use froze with five punches' worth, and no ice or cold tint outlives the use,
// also on enemies the clap never reaches.
#include <gtest/gtest.h>

#include "active_kit.hpp"
#include "combat/affector_effects.hpp"
#include "combat/character.hpp"
#include "combat/super_punch_meter.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "fx/fx_pool.hpp"
#include "powers/superpower_deep_freeze.hpp"
#include "ui/screen_controls.hpp"

namespace {

using engine::json;
using Zolt::Data::AbilityItemID;
using Zolt::Data::SuperpowerItemID;
using Zolt::FX::FXType;

// A held power that counts being hidden and shown around the superpower.
class HiddenProbe : public Ability {
  ENGINE_TYPE(HiddenProbe, Ability, "Test.FreezeHiddenProbe")

 public:
  int hidden = 0, shown = 0;
  void Hide(Character&) override { ++hidden; }
  void Show(Character&) override { ++shown; }
};

class DeepFreeze : public activekit::ActiveKit {
 protected:
  void Tune(kit::KitOptions& o) override { o.superpower = SuperpowerItemID::DEEP_FREEZE; }
  void SetUp() override {
    ActiveKit::SetUp();
    engine::Engine::Types().Register<HiddenProbe>();
    for (FXType t :
         {FXType::DeepFreezeRay, FXType::DeepFreezeFrozen, FXType::DeepFreezeBlast, FXType::DeepFreezeKnockoff})
      AddEffect(t);
    auto* table = Zolt::Data::DB::Instance()->superpowers();
    table->superpowers.push_back(AbilityItemID::DEEP_FREEZE);
    asset = engine().Assets().Load<AbilityDeepFreeze>("data/superpowers/deep_freeze");
    ASSERT_NE(asset, nullptr);
    table->GetItem(SuperpowerItemID::DEEP_FREEZE).so = asset;
    controls = Spawn<Zolt::UI::ScreenControls>("Controls");
    meter = hero->_superPunchMeter;
    ASSERT_NE(meter, nullptr);
  }
  void Press() {
    meter->Freeze();
    meter->fill = meter->nextFill = 1;
    Frames(1);
    controls->DoSuperPunch();
  }
  AbilityDeepFreeze* Running() const { return hero->HasAbility<AbilityDeepFreeze>(); }
  // A body material that shows the cold tint.
  engine::Material* Tinted(Enemy& e) {
    AddAsset("freeze/body_material",
             json{{"format", "zolt-asset/1"},
                  {"type", "engine.Material"},
                  {"shader", "Zolt/Enemy"},
                  {"properties", {{"_Saturation", 1}, {"_ModR", 0}, {"_ModG", 0}, {"_ModB", 0}}}});
    auto* r = e.gameObject().AddComponent<engine::MeshRenderer>();
    r->SetSharedMaterials({engine().Assets().Load<engine::Material>("freeze/body_material")});
    e.Ragdoll()->SetLayer(0);  // collects the body's renderers
    return r->material();
  }
  static bool Stunned(const Enemy* e) { return e->HasAffector<Zolt::RuntimeFlow::AffectorStun>() != nullptr; }
  // Ice items per frozen enemy: the kit's bodies have a head and a pelvis of the shipped bones.
  static constexpr int kIcePerEnemy = 2;

  AbilityDeepFreeze* asset = nullptr;
  Zolt::UI::ScreenControls* controls = nullptr;
  SuperPunchMeter* meter = nullptr;
};

TEST_F(DeepFreeze, TheRaysFreezeEachSideAndTheClapHitsWhatTheyFrozeThenEverythingIsAsBefore) {
  auto* probe =
      Give<HiddenProbe>("freeze/probe", "Test.FreezeHiddenProbe", json::object(), AbilityItemID::COMBO_BREAKER);
  ASSERT_NE(probe, nullptr);
  struct Case {
    const char* what;
    float x;
    int lane;
    bool frozen;
  };
  const Case cases[] = {
      {"right, lane 0", 3, 0, true},      {"right, lane 1", 6, 1, true}, {"left, lane 0", -4, 0, true},
      {"beyond the reach", 21, 0, false}, {"invulnerable", 8, 0, false},
  };
  std::vector<Enemy*> enemies;
  for (const Case& c : cases) enemies.push_back(Watched(c.x, c.lane));
  enemies[4]->IsGod = true;
  engine::Material* body = Tinted(*enemies[0]);

  Press();
  AbilityDeepFreeze* power = Running();
  ASSERT_NE(power, nullptr) << "the press adds the selected superpower";
  EXPECT_FALSE(meter->interactable) << "the meter is being spent";
  EXPECT_TRUE(power->Busy);
  EXPECT_TRUE(hero->IsGod);
  EXPECT_TRUE(hero->UserInputIgnore);
  EXPECT_EQ(probe->hidden, 1);

  Seconds(1);
  Enemy* late = Watched(2, 0);  // joins after the right sweep has passed its place
  Tap(1);
  Seconds(1);
  EXPECT_EQ(Effects(FXType::DeepFreezeRay), 2);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Stunned(enemies[i]), cases[i].frozen) << cases[i].what;
  EXPECT_FALSE(Stunned(late));
  EXPECT_EQ(Effects(FXType::DeepFreezeFrozen), 3 * kIcePerEnemy);
  EXPECT_NEAR(body->GetFloat("_Saturation"), asset->_frozenSaturation, 1e-3);
  EXPECT_NEAR(body->GetFloat("_ModB"), asset->_frozenModB, 1e-3);
  for (Enemy* e : enemies) EXPECT_EQ(Lost(e), 0) << "taps are dropped and nothing is hit before the clap";
  EXPECT_EQ(Lost(late), 0);

  Seconds(0.6);
  EXPECT_EQ(Effects(FXType::DeepFreezeRay), 0) << "the clap returns the rays";
  Seconds(1.5);
  EXPECT_EQ(Running(), nullptr) << "removed 3.83 s after the start";
  EXPECT_FALSE(hero->UserInputIgnore);
  EXPECT_EQ(probe->shown, 1);
  Seconds(1.5);  // the clap waves run on past the removal
  const float clap = 40 * asset->_clapWaveDamageMultiplier;
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_FLOAT_EQ(Lost(enemies[i]), cases[i].frozen ? clap : 0) << cases[i].what;
  EXPECT_EQ(Lost(late), 0) << "an enemy this use never froze is not hit";
  EXPECT_EQ(Effects(FXType::DeepFreezeFrozen), 0);
  EXPECT_NEAR(body->GetFloat("_Saturation"), 1, 1e-3);
  EXPECT_NEAR(body->GetFloat("_ModB"), 0, 1e-3);
  EXPECT_FALSE(hero->IsGod);
  for (Enemy* e : enemies) EXPECT_FLOAT_EQ(e->SuperTimeScale(), 1);

  const float before = Lost(late);
  Punch(1);
  EXPECT_GT(Lost(late), before) << "the hero fights on";
}

TEST_F(DeepFreeze, FrozenEnemiesTheClapMissesGetTheirIceAndTintBackOnDeathAndAtTheEndOfTheUse) {
  Enemy* killed = Watched(3, 0);
  Enemy* moved = Watched(5, 1);
  engine::Material* movedBody = Tinted(*moved);
  Press();
  Seconds(1.5);
  ASSERT_TRUE(Stunned(killed) && Stunned(moved));
  ASSERT_EQ(Effects(FXType::DeepFreezeFrozen), 2 * kIcePerEnemy);

  killed->AddDamage(10 * activekit::kHealth, nullptr, Zolt::RuntimeFlow::AttackType::NORMAL, false, true);
  ASSERT_TRUE(killed->IsDead());
  Frames(2);
  EXPECT_EQ(Effects(FXType::DeepFreezeFrozen), kIcePerEnemy) << "a frozen enemy that dies gives its ice back";

  moved->TransitionToRagdoll(engine::Vec3(0));  // out of its lane: no clap wave will find it
  Seconds(5);
  EXPECT_EQ(Running(), nullptr);
  EXPECT_EQ(Lost(moved), 0);
  EXPECT_EQ(Effects(FXType::DeepFreezeFrozen), 0) << "no ice outlives the use";
  EXPECT_NEAR(movedBody->GetFloat("_Saturation"), 1, 1e-3) << "nor the cold tint";
}

}  // namespace
