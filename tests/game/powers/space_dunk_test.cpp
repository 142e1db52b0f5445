// The space dunk, from the super-punch press: the hero is untouchable and deaf to taps while the meteor comes in, the
// slam hurts and flings what stands near the hero on every playfield level, and afterwards the game runs at its
// own speed again, with no time-scale request left behind, even when the level is torn down half way.
#include <gtest/gtest.h>

#include "active_kit.hpp"
#include "combat/character.hpp"
#include "combat/super_punch_meter.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "engine/log/log.hpp"
#include "foundation/time_manager.hpp"
#include "fx/fx_pool.hpp"
#include "powers/superpower_space_dunk.hpp"
#include "ui/screen_controls.hpp"

namespace {

using engine::json;
using Zolt::Data::SuperpowerItemID;
using Zolt::FX::FXType;

// A held power that counts being hidden and shown around the superpower.
class DunkHiddenProbe : public Ability {
  ENGINE_TYPE(DunkHiddenProbe, Ability, "Test.DunkHiddenProbe")

 public:
  int hidden = 0, shown = 0;
  void Hide(Character&) override { ++hidden; }
  void Show(Character&) override { ++shown; }
};

class SpaceDunk : public activekit::ActiveKit {
 protected:
  void Tune(kit::KitOptions& o) override { o.superpower = SuperpowerItemID::SPACE_DUNK; }
  void SetUp() override {
    ActiveKit::SetUp();
    engine::Engine::Types().Register<DunkHiddenProbe>();
    AddEffect(FXType::SpaceDunk_Meteor);
    AddEffect(FXType::SpaceDunk_Explosion);
    controls = Spawn<Zolt::UI::ScreenControls>("Controls");
    meter = hero->_superPunchMeter;
    ASSERT_NE(meter, nullptr);
    Select(engine().Assets().Load<SuperpowerSpaceDunk>("data/superpowers/space_dunk"));
  }
  void Select(Ability* asset) {
    ASSERT_NE(asset, nullptr);
    Zolt::Data::DB::Instance()->superpowers()->GetItem(SuperpowerItemID::SPACE_DUNK).so = asset;
  }
  // A shipped-like asset with some fields replaced.
  SuperpowerSpaceDunk* Authored(const std::string& path, json fields) {
    AddAsset(path, kit::Asset("SuperpowerSpaceDunk", std::move(fields)));
    return engine().Assets().Load<SuperpowerSpaceDunk>(path);
  }
  void Press() {
    meter->Freeze();
    meter->fill = meter->nextFill = 1;
    Frames(1);
    controls->DoSuperPunch();
  }
  SuperpowerSpaceDunk* Running() const { return hero->HasAbility<SuperpowerSpaceDunk>(); }
  // Real seconds until the copy is gone (at most limit); answers whether it went.
  bool UntilRemoved(double limit) {
    for (double t = 0; t < limit; t += 0.1) {
      if (!Running()) return true;
      RealSeconds(0.1);
    }
    return !Running();
  }
  static TimeManager& Time() { return *TimeManager::Instance(); }

  Zolt::UI::ScreenControls* controls = nullptr;
  SuperPunchMeter* meter = nullptr;
};

TEST_F(SpaceDunk, ThePressRunsTheSlamOnEveryEnemyNearTheHeroAndTheHeroFightsOnAfterwards) {
  AddTallObject(7, 1.5f, 3);                      // its top from x = 4, 1.5 up
  const float reach = 4 + hero->Radius() + 0.4f;  // the shipped reach, both radii added back
  struct Case {
    const char* what;
    float x;
    int lane;
    bool hit;
  };
  const Case cases[] = {
      {"right, lane 0", 2, 0, true},
      {"its neighbour in the same lane", 2.5f, 0, true},
      {"left, lane 1", -3, 1, true},
      {"just inside the reach", -(reach - 0.01f), 0, true},
      {"exactly at the reach", -reach, 1, false},
      {"on the tall object's level", 4.2f, 0, true},
      {"far right", 12, 1, false},
  };
  auto* probe = Give<DunkHiddenProbe>("dunk/probe", "Test.DunkHiddenProbe", json::object(),
                                      Zolt::Data::AbilityItemID::COMBO_BREAKER);
  ASSERT_NE(probe, nullptr);
  std::vector<Enemy*> enemies;
  // Radii of 0.4 and the hero's 0.6 add up to exactly 1, so the reach has an exact edge.
  for (const Case& c : cases) enemies.push_back(SpawnEnemy(c.x, activekit::kHealth, 0, c.lane, 0.4f));
  const size_t requestsBefore = Time().RequestCount();

  Press();
  SuperpowerSpaceDunk* power = Running();
  ASSERT_NE(power, nullptr) << "the press adds the selected superpower";
  EXPECT_FALSE(meter->interactable) << "the meter is being spent";
  EXPECT_TRUE(power->Busy);
  EXPECT_TRUE(hero->IsGod);
  EXPECT_TRUE(hero->UserInputIgnore);
  EXPECT_EQ(probe->hidden, 1) << "the other powers are hidden while it runs";
  EXPECT_EQ(Time().RequestCount(), requestsBefore + 1) << "the power slows the whole game";
  Frames(2);
  EXPECT_EQ(Effects(FXType::SpaceDunk_Meteor), 1);

  RealSeconds(1);
  Tap(1);
  Frames(5);
  EXPECT_LT(Time().TimeScale(), 1) << "the authored curve slows the game while the meteor comes in";
  for (Enemy* e : enemies) EXPECT_EQ(Lost(e), 0) << "a tap during the run does nothing; nothing is hit before the slam";
  EXPECT_LT(enemies[0]->SuperTimeScale(), 1) << "the enemies are slowed";

  // Read now: the copy is destroyed once it has removed itself.
  const float damage = 40 * power->damageMultiply;
  ASSERT_TRUE(UntilRemoved(8));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_FLOAT_EQ(Lost(enemies[i]), cases[i].hit ? damage : 0) << cases[i].what;
    EXPECT_EQ(enemies[i]->EnemyLayer == nullptr, cases[i].hit) << cases[i].what << ": a hit enemy is flung";
  }
  EXPECT_EQ(Time().RequestCount(), requestsBefore) << "no request is left behind";
  EXPECT_FLOAT_EQ(Time().TimeScale(), 1);
  EXPECT_FALSE(hero->UserInputIgnore);
  EXPECT_EQ(probe->shown, 1);
  EXPECT_TRUE(hero->IsGod) << "the hero stays untouchable a moment after the removal";

  RealSeconds(3.5);
  EXPECT_FALSE(hero->IsGod);
  EXPECT_EQ(Effects(FXType::SpaceDunk_Meteor), 0) << "the meteor is back in the pool";
  EXPECT_EQ(Effects(FXType::SpaceDunk_Explosion), 0) << "the explosion is back in the pool";
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_FLOAT_EQ(enemies[i]->SuperTimeScale(), 1) << cases[i].what;
    if (cases[i].hit) {
      EXPECT_NE(enemies[i]->EnemyLayer, nullptr) << cases[i].what << ": back in a lane after 3 s";
    }
  }
  auto lostInAll = [&] {
    float sum = 0;
    for (Enemy* e : enemies) sum += Lost(e);
    return sum;
  };
  const float lostBefore = lostInAll();
  Punch(1);
  EXPECT_GT(lostInAll(), lostBefore) << "the hero fights on";
}

TEST_F(SpaceDunk, AnAssetWithoutCurveKeysIsReportedAtLoadAndKeepsTheGameAtFullSpeed) {
  engine::LogCapture log;
  Select(Authored("test/dunk_without_curve", {{"abilityID", 110}}));
  EXPECT_TRUE(log.ContainsSubstring("test/dunk_without_curve"));
  EXPECT_TRUE(log.ContainsSubstring("slowmotionCurve"));

  Press();
  ASSERT_NE(Running(), nullptr);
  RealSeconds(0.5);
  EXPECT_FLOAT_EQ(Time().TimeScale(), 1);
  EXPECT_TRUE(UntilRemoved(4)) << "the sequence runs its 3 s";
}

TEST_F(SpaceDunk, ACurveThatStartsAtZeroIsHeldAtTheFloorAndTheGameDoesNotFreeze) {
  Select(
      Authored("test/dunk_from_zero",
               {{"abilityID", 110},
                {"slowmotionCurve", {{"keys", json::array({json::array({0, 0, 1, 1}), json::array({1, 1, 1, 1})})}}}}));
  Press();
  ASSERT_NE(Running(), nullptr);
  Frames(2);
  EXPECT_NEAR(Time().TimeScale(), SuperpowerSpaceDunk::kMinTimeScale, 0.01f) << "never below the floor";
  // A request of 0 would stop every scaled wait and the tween that should raise it again.
  EXPECT_TRUE(UntilRemoved(10));
  EXPECT_FLOAT_EQ(Time().TimeScale(), 1);
}

TEST_F(SpaceDunk, ALevelTornDownHalfWayLeavesNoTimeScaleRequestBehind) {
  const size_t requestsBefore = Time().RequestCount();
  Press();
  ASSERT_NE(Running(), nullptr);
  RealSeconds(1);
  ASSERT_EQ(Time().RequestCount(), requestsBefore + 1);
  // A scene reload takes the hero, its routines and the level runtime at once.
  engine::Object::Destroy(&hero->gameObject());
  engine::Object::Destroy(&runtime->gameObject());
  hero = nullptr;
  Frames(2);
  EXPECT_EQ(Time().RequestCount(), requestsBefore);
  EXPECT_FLOAT_EQ(Time().TimeScale(), 1);
}

}  // namespace
