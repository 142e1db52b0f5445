// The gauntlet superpower started from the controls with a full meter: the pose, the debris made after the wait
// and where it lands, what an impact hurts and throws, the input given back during the fall, the invulnerability
// that outlasts the power, and the clean end (enemies back at full speed, the hidden power shown, the pool's items
// back, the hero taking taps), all on real time.
#include <gtest/gtest.h>

#include "combat/ragdoll.hpp"
#include "engine/core/time.hpp"
#include "flow/tall_object.hpp"
#include "powers/superpower_debris.hpp"
#include "powers/superpower_hand_of_god.hpp"
#include "super_fight.hpp"

namespace {

using engine::json;
using Zolt::FX::FXType;

class HandOfGod : public superfight::SuperFight {
 protected:
  void SetUp() override {
    SuperFight::SetUp();
    AddPooledEffect(FXType::MeteorExplosion);
    AddPooledEffect(FXType::HandOfGod_ABGroup_1, true);
    Template("god/debris", "Debris");
  }
  // One piece 5 units above a point 2 units right of the hero, falling at 10 units a second once the 1 s wait is
  // over: it lands about 1.5 s after the start.
  static json Fields(json changes = json::object()) {
    json f = {
        {"_debrisTemplate", {{"$asset", "god/debris"}}},
        {"_debrisPositions", json::array({json::array({2, 5, 0})})},
        {"_debrisSpeedMin", 10},
        {"_debrisSpeedMax", 10},
        {"_debrisSizeMin", 1},
        {"_debrisSizeMax", 1},
        {"_waitDebris", 1},
        {"animationTime", 0.5},
        {"_userControlReleseDelay", 1.2},
        {"_delayDebrisDestory", 1},
        {"superpunchSlowmo",
         {{"slowmoTime", 0.35},
          {"slowmoTransitionTime", 0.2},
          {"slowmoTransitionCurve", {{"keys", json::array({json::array({0, 0, 1, 1}), json::array({1, 1, 1, 1})})}}},
          {"unslowTransitionTime", 0.2},
          {"unslowTransitionCurve", {{"keys", json::array({json::array({0, 0, 1, 1}), json::array({1, 1, 1, 1})})}}}}}};
    f.update(changes);
    return f;
  }
  SuperpowerHandOfGod_ABGroup_1& Power(json changes = json::object()) {
    return Select<SuperpowerHandOfGod_ABGroup_1>("god/power" + std::to_string(++made), "SuperpowerHandOfGod_ABGroup_1",
                                                 Fields(std::move(changes)));
  }
  int made = 0;
};

TEST_F(HandOfGod, TheDebrisHurtsAndThrowsWhatStandsUnderItAndTheHeroFightsOnAfterwards) {
  Power();
  Enemy* under = Watched(2, 0);
  Enemy* beside = Watched(2.6f, 1);  // 0.6 from the impact, less its radius: inside the reach of 1
  Enemy* past = Watched(4, 0);       // 2 from it, less its radius: outside
  Enemy* behind = Watched(-3, 0);

  ASSERT_TRUE(Press());
  EXPECT_TRUE(MeterSpent());
  auto* copy = hero->HasAbility<SuperpowerHandOfGod_ABGroup_1>();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->abilityID, Zolt::Data::AbilityItemID::MORVATH_GAUNTLET);
  EXPECT_TRUE(copy->Busy);
  EXPECT_TRUE(hero->IsGod);
  EXPECT_FALSE(TakesTaps());
  EXPECT_EQ(probe->hidden, 1);
  EXPECT_EQ(Playing(FXType::HandOfGod_ABGroup_1), 1) << "the hand burns";

  RealSeconds(0.5);
  EXPECT_NEAR(behind->SuperTimeScale(), 0.35f, 1e-4) << "every enemy is slowed";
  EXPECT_TRUE(engine::Object::FindObjectsOfType<Debris>().empty()) << "no debris before the wait is over";
  EXPECT_EQ(Lost(under), 0);

  RealSeconds(1.2);
  EXPECT_FLOAT_EQ(Lost(under), 80) << "the kit's punch of 40 times the multiplier of 2";
  EXPECT_FLOAT_EQ(Lost(beside), 80);
  EXPECT_EQ(Lost(past), 0);
  EXPECT_EQ(Lost(behind), 0);
  EXPECT_TRUE(under->Ragdoll()->ActiveRagdoll());
  EXPECT_TRUE(beside->Ragdoll()->ActiveRagdoll());
  EXPECT_FALSE(past->Ragdoll()->ActiveRagdoll());

  EXPECT_EQ(Running<SuperpowerHandOfGod_ABGroup_1>(), 0) << "the last piece has landed";
  EXPECT_FALSE(AnyBusy());
  EXPECT_FALSE(hero->UserInputIgnore);
  EXPECT_TRUE(hero->IsGod) << "invulnerable a little longer";
  EXPECT_EQ(probe->shown, 1);

  RealSeconds(0.5);
  EXPECT_FALSE(hero->IsGod);
  EXPECT_NEAR(behind->SuperTimeScale(), 1, 1e-5);
  EXPECT_NEAR(past->SuperTimeScale(), 1, 1e-5);
  EXPECT_EQ(Playing(FXType::HandOfGod_ABGroup_1), 0) << "the hand's item is back in the pool";
  Seconds(1);
  EXPECT_EQ(Playing(FXType::MeteorExplosion), 0) << "the explosion's item is back in the pool";
  for (Debris* d : engine::Object::FindObjectsOfType<Debris>()) EXPECT_TRUE(d->IsDestroying());
  EXPECT_TRUE(TakesTaps());
}

TEST_F(HandOfGod, NoTimeScaleSlowsTheSequenceNotEvenAStoppedClock) {
  Power();
  Enemy* under = Watched(2, 0);
  ASSERT_TRUE(Press());
  SetTimeScale(0);
  RealSeconds(1.7);
  EXPECT_FLOAT_EQ(Lost(under), 80);
  EXPECT_EQ(Running<SuperpowerHandOfGod_ABGroup_1>(), 0);
  RealSeconds(0.3);
  EXPECT_FALSE(hero->IsGod);
  SetTimeScale(1);
}

TEST_F(HandOfGod, InputComesBackOnceTheFallHasBegunWhileTheHeroStaysInvulnerableUntilTheEnd) {
  // The release is due before the debris; it waits for the fall. The piece falls 2 s.
  Power({{"_userControlReleseDelay", 0.5},
         {"_debrisPositions", json::array({json::array({2, 10, 0})})},
         {"_debrisSpeedMin", 5},
         {"_debrisSpeedMax", 5}});
  ASSERT_TRUE(Press());
  RealSeconds(0.8);
  EXPECT_TRUE(hero->UserInputIgnore) << "past the release delay, but nothing falls yet";
  RealSeconds(0.4);
  EXPECT_FALSE(hero->UserInputIgnore);
  EXPECT_TRUE(TakesTaps());
  EXPECT_EQ(Running<SuperpowerHandOfGod_ABGroup_1>(), 1) << "the piece still falls";
  EXPECT_TRUE(hero->IsGod);
  EXPECT_TRUE(AnyBusy());
  RealSeconds(1.9);
  EXPECT_EQ(Running<SuperpowerHandOfGod_ABGroup_1>(), 0);
  EXPECT_TRUE(hero->IsGod);
  RealSeconds(0.3);
  EXPECT_FALSE(hero->IsGod);
}

TEST_F(HandOfGod, WithoutDebrisThePowerEndsWhenTheWaitIsOver) {
  Power({{"_debrisPositions", json::array()}});
  Enemy* under = Watched(2, 0);
  ASSERT_TRUE(Press());
  RealSeconds(0.9);
  EXPECT_EQ(Running<SuperpowerHandOfGod_ABGroup_1>(), 1);
  RealSeconds(0.15);
  EXPECT_EQ(Running<SuperpowerHandOfGod_ABGroup_1>(), 0);
  EXPECT_EQ(Lost(under), 0);
  EXPECT_FALSE(hero->UserInputIgnore);
}

// Near the hero's depth a piece lands on the tall object under it; far in front of it, on the ground.
struct LandingCase {
  const char* name;
  float depth;
  float groundY;
};

class HandOfGodLanding : public HandOfGod, public ::testing::WithParamInterface<LandingCase> {};

TEST_P(HandOfGodLanding, APieceStopsJustBelowTheFloorUnderIt) {
  AddTallObject(6, 3, 2);
  Power({{"_debrisPositions", json::array({json::array({6, 5, GetParam().depth})})}});
  ASSERT_TRUE(Press());
  RealSeconds(1.6);
  const auto pieces = engine::Object::FindObjectsOfType<Debris>();
  ASSERT_EQ(pieces.size(), 1u);
  const float y = pieces[0]->transform().position().y;
  EXPECT_LT(y, GetParam().groundY);
  EXPECT_GT(y, GetParam().groundY - 0.2f) << "it stopped where it landed";
}

INSTANTIATE_TEST_SUITE_P(Depths, HandOfGodLanding,
                         ::testing::Values(LandingCase{"OnTheTallObject", 1, 3}, LandingCase{"InFront", 4, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The shipped gauntlet assets, as authored, run to their end in the kit and hurt an enemy next to the hero.
class ShippedGauntlet : public HandOfGod, public ::testing::WithParamInterface<const char*> {};

TEST_P(ShippedGauntlet, TheAuthoredAssetRunsToItsEndAndHurtsWhatStandsNextToTheHero) {
  auto* asset = engine().Assets().Load<SuperpowerHandOfGod_ABGroup_1>(GetParam());
  ASSERT_NE(asset, nullptr);
  EXPECT_FALSE(asset->_debrisPositions.empty());
  EXPECT_TRUE(asset->_debrisTemplate);
  EXPECT_FALSE(asset->superpunchSlowmo.slowmoTransitionCurve.keys.empty());
  EXPECT_FALSE(asset->superpunchSlowmo.unslowTransitionCurve.keys.empty());
  Zolt::Data::DB::Instance()->superpowers()->GetItem(selected).so = asset;
  Enemy* near = Watched(1.5f, 0);
  ASSERT_TRUE(Press());
  RealSeconds(6);
  EXPECT_EQ(Running<SuperpowerHandOfGod_ABGroup_1>(), 0);
  EXPECT_GT(Lost(near), 0);
  EXPECT_FALSE(hero->IsGod);
  EXPECT_FALSE(hero->UserInputIgnore);
}

INSTANTIATE_TEST_SUITE_P(Rows, ShippedGauntlet,
                         ::testing::Values("data/superpowers/hand_of_god", "data/superpowers/vip_hand_of_god"),
                         [](const auto& info) {
                           return std::string(info.param).find("vip") != std::string::npos ? std::string("Vip")
                                                                                           : std::string("Gauntlet");
                         });

}  // namespace
