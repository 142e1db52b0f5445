// The tsunami superpower in the fight kit: started by the super-punch, its wave hits every enemy the front passes
// once, on every level of the playfield, carries them on its crest and lets them go when it is gone; the hero stays
// invulnerable a moment after the power has removed itself.
#include <functional>
#include <memory>

#include "combat/ragdoll.hpp"
#include "combat/super_punch_meter.hpp"
#include "data/db.hpp"
#include "enemies/ai.hpp"
#include "engine/physics/rigidbody.hpp"
#include "powers/superpower_tsunami.hpp"
#include "super_fight.hpp"
#include "ui/screen_controls.hpp"

namespace {

using engine::Vec3;
using Zolt::FX::FXType;

class Tsunami : public superfight::SuperFight {
 protected:
  Tsunami() { selected = Zolt::Data::SuperpowerItemID::TSUNAMI; }

  void SetUp() override {
    SuperFight::SetUp();
    // The kit's table does not count this id among the superpowers.
    Zolt::Data::DB::Instance()->superpowers()->superpowers.push_back(Zolt::Data::AbilityItemID::TSUNAMI);
    asset = engine().Assets().Load<SuperpowerTsunami>("data/superpowers/tsunami");
    ASSERT_NE(asset, nullptr);
    for (FXType t : {FXType::Tsunami_Flash, FXType::Tsunamy_Eyes, FXType::Tsunami_Puddles}) AddEffect(t);
  }
  // The row names the asset only now, so that a test may change the asset first.
  void FullMeterPress() {
    Zolt::Data::DB::Instance()->superpowers()->GetItem(Zolt::Data::SuperpowerItemID::TSUNAMI).so = asset;
    FillMeter();
    Frames(1);
    controls->DoSuperPunch();
  }
  SuperpowerTsunami* Running() const { return hero->HasAbility<SuperpowerTsunami>(); }
  static engine::Rigidbody* PelvisBody(Enemy* e) {
    ::Ragdoll::Bone* b = e->Ragdoll() ? e->Ragdoll()->GetBone(BoneType::Pelvis) : nullptr;
    return b ? b->Rigidbody() : nullptr;
  }
  // Time from the press to the wave.
  float ToWave() const { return asset->beginingTime + asset->waveDelay; }
  float Damage() const { return 40 * asset->damageMultiply; }

  SuperpowerTsunami* asset = nullptr;
};

TEST_F(Tsunami, TheSuperPunchRunsItWholeAndTheHeroFightsOnAfterwards) {
  Enemy* right = ShippedThug(3, 0);
  Enemy* left = ShippedThug(-4, 1);
  Enemy* beyond = ShippedThug(-24, 2);  // the front never reaches it
  FullMeterPress();
  SuperpowerTsunami* run = Running();
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->Busy);
  EXPECT_TRUE(hero->IsGod);
  EXPECT_TRUE(hero->UserInputIgnore);
  EXPECT_EQ(probe->hidden, 1);
  Tap(1);
  Frames(2);
  EXPECT_TRUE(!hero->GetCurrent() || !hero->GetCurrent()->InProcess()) << "taps are dropped";

  Seconds(ToWave() + asset->waweLifetime * 0.8f);
  ASSERT_NE(run->wave.Get(), nullptr);
  EXPECT_EQ(Effects(FXType::Tsunami_Flash), 1);
  EXPECT_EQ(Effects(FXType::Tsunamy_Eyes), 1);
  EXPECT_TRUE(run->HasAffactedEnemy(*right));
  EXPECT_TRUE(run->HasAffactedEnemy(*left));
  EXPECT_EQ(right->EnemyLayer, nullptr) << "a carried enemy is out of its lane";
  ASSERT_NE(PelvisBody(right), nullptr);
  EXPECT_TRUE(PelvisBody(right)->isKinematic());
  hero->AddDamage(50, nullptr, Zolt::RuntimeFlow::AttackType::NORMAL, false, false);
  EXPECT_FLOAT_EQ(hero->Health().CurrentValue(), hero->Health().Value());

  ASSERT_TRUE(Until([&] { return !Running(); }));
  EXPECT_TRUE(hero->IsGod) << "the invulnerability outlasts the power a moment";
  EXPECT_FALSE(hero->UserInputIgnore);
  EXPECT_EQ(probe->shown, 1);
  Seconds(asset->_postTimeGodeModeOff + 0.05);
  EXPECT_FALSE(hero->IsGod);
  for (FXType t : {FXType::Tsunami_Flash, FXType::Tsunamy_Eyes, FXType::Tsunami_Puddles}) EXPECT_EQ(Effects(t), 0);

  // Each enemy the front passed lost the same damage once.
  EXPECT_NEAR(Lost(right), Damage(), 1e-3f);
  EXPECT_NEAR(Lost(left), Damage(), 1e-3f);
  EXPECT_EQ(Lost(beyond), 0);
  RealSeconds(asset->superpunchSlowmo.unslowTransitionTime + 0.1);
  for (Enemy* e : {right, left, beyond}) EXPECT_FLOAT_EQ(e->SuperTimeScale(), 1);

  // The survivors stand up 4 s after the hit and join a lane again; the hero fights on.
  ASSERT_TRUE(Until([&] { return right->EnemyLayer != nullptr && left->EnemyLayer != nullptr; }, 600));
  Enemy* next = Punched(1, 3);
  Frames(2);
  Punch(1);
  Frames(30);
  EXPECT_GT(Lost(next), 0) << "the hero fights on";
}

TEST_F(Tsunami, NeighboursInOneLaneAndEnemiesUpOnATallObjectAreAllHit) {
  ASSERT_NE(AddTallObject(8, 3, 2), nullptr);
  Enemy* a = ShippedThug(2.0f, 0);
  Enemy* b = ShippedThug(2.05f, 0);
  Enemy* up = ShippedThug(8, 0);
  FullMeterPress();
  ASSERT_TRUE(Until([&] { return !Running(); }));
  for (Enemy* e : {a, b, up}) EXPECT_NEAR(Lost(e), Damage(), 1e-3f) << e->gameObject().Name();
}

TEST_F(Tsunami, AnEnemyKilledByTheWaveIsCarriedAndThenLetGo) {
  Enemy* weak = ShippedThug(2, 0, 30);
  FullMeterPress();
  Seconds(ToWave() + asset->waweLifetime * 0.8f);
  ASSERT_TRUE(weak->IsDead());
  SuperpowerTsunami* run = Running();
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->HasAffactedEnemy(*weak));
  ASSERT_NE(PelvisBody(weak), nullptr);
  EXPECT_TRUE(PelvisBody(weak)->isKinematic()) << "the dead ride the crest too";
  ASSERT_TRUE(Until([&] { return run->wave.Get() == nullptr; }));
  EXPECT_FALSE(PelvisBody(weak)->isKinematic()) << "without the wave the body falls again";
}

TEST_F(Tsunami, RemovedMidWaveItLeavesNoWaveNoCarriedBodyAndNoInvulnerability) {
  Enemy* e = ShippedThug(2, 0);
  FullMeterPress();
  Seconds(ToWave() + asset->waweLifetime * 0.8f);
  SuperpowerTsunami* run = Running();
  ASSERT_NE(run, nullptr);
  engine::Ref<engine::GameObject> wave = run->wave;
  ASSERT_NE(wave.Get(), nullptr);
  hero->RemoveAbility(*run);
  Frames(2);
  EXPECT_EQ(wave.Get(), nullptr);
  EXPECT_FALSE(hero->IsGod);
  EXPECT_FALSE(hero->UserInputIgnore);
  EXPECT_FALSE(PelvisBody(e)->isKinematic());
  Seconds(asset->waweLifetime + asset->landingTime);
  EXPECT_FALSE(hero->IsGod);
  RealSeconds(asset->superpunchSlowmo.unslowTransitionTime + 0.1);
  EXPECT_FLOAT_EQ(e->SuperTimeScale(), 1);
  for (FXType t : {FXType::Tsunami_Flash, FXType::Tsunamy_Eyes}) EXPECT_EQ(Effects(t), 0);
}

}  // namespace
