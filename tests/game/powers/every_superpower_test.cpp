// Every shipped superpower row, started from the controls with a full meter against a wave: the meter is spent, the
// hero is untouchable and deaf to taps while it runs, the wave is hurt, and when it is over nothing of it is left on
// the hero, the enemies or the clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "super_fight.hpp"

namespace {

using Zolt::Data::AbilityItemID;
using Zolt::Data::SuperpowerItemID;

// One test parameter: a superpower id and the path of the asset that its row in the superpowers
// table is pointed at.
struct Row {
  SuperpowerItemID id;
  const char* asset;
};

// Runs the body below once per Row, on top of the SuperFight fixture that supplies the hero, the
// meter, the controls and the probe ability.
class EverySuperpower : public superfight::SuperFight, public ::testing::WithParamInterface<Row> {
 protected:
  // The id is written to selected before the base Tune runs, so the base already sees this row's
  // power.
  void Tune(kit::KitOptions& o) override {
    selected = GetParam().id;
    SuperFight::Tune(o);
  }
  void SetUp() override {
    SuperFight::SetUp();
    auto& ids = Zolt::Data::DB::Instance()->superpowers()->superpowers;
    // Adds only the ids that the table does not list yet, so none appears twice. ids is a
    // reference, so the loaded table itself is changed.
    for (int id : {100, 101, 102, 103, 104, 110, 120, 132, 400, 401, 402})
      if (std::find(ids.begin(), ids.end(), static_cast<AbilityItemID>(id)) == ids.end())
        ids.push_back(static_cast<AbilityItemID>(id));
  }
};

TEST_P(EverySuperpower, StartsFromTheControlsHurtsTheWaveAndLeavesNothingBehind) {
  Ability* asset = engine().Assets().Load<Ability>(GetParam().asset);
  ASSERT_NE(asset, nullptr);
  Zolt::Data::DB::Instance()->superpowers()->GetItem(selected).so = asset;
  std::vector<Enemy*> wave = {ShippedThug(2.5f, 0), ShippedThug(-2.5f, 1), ShippedThug(4, 0)};

  // The start is asserted, since every later check would mean nothing if the power had not begun.
  ASSERT_TRUE(Press());
  EXPECT_TRUE(MeterSpent());
  Frames(2);
  EXPECT_TRUE(hero->IsGod);
  EXPECT_TRUE(hero->UserInputIgnore);
  EXPECT_FALSE(TakesTaps());
  EXPECT_TRUE(AnyBusy());
  EXPECT_GE(probe->hidden, 1);

  // Compares abilityID and not the pointer, because the hero holds its own copy and never the
  // asset itself.
  auto running = [&] {
    for (Ability* a : hero->Abilities())
      if (a->abilityID == asset->abilityID) return true;
    return false;
  };
  int frames = 0;
  // Waits for both the copy to leave the hero and IsGod to drop, since either may come last. The
  // cap is 60 * 30 = 1800 frames; a power that never ends leaves frames at 1800 and fails the
  // upper bound below instead of hanging the test.
  for (; frames < 60 * 30 && (running() || hero->IsGod); ++frames) Frames(1);
  EXPECT_GT(frames, 30) << "a superpower plays a sequence of a few seconds";
  EXPECT_LT(frames, 60 * 30) << "it never ended";
  Seconds(3);  // the returns to normal speed and colour run on after the power itself

  EXPECT_FALSE(running());
  EXPECT_FALSE(AnyBusy());
  EXPECT_FALSE(hero->IsGod);
  EXPECT_FALSE(hero->UserInputIgnore);
  EXPECT_GE(probe->shown, 1);
  EXPECT_FLOAT_EQ(engine::Time::timeScale, 1);
  // Damage is summed over the three thugs, so one hurt enemy is enough; a power need not reach
  // them all.
  float lost = 0;
  for (Enemy* e : wave) {
    lost += activekit::kHealth - e->Health().CurrentValue();
    // Only survivors must be back at normal speed; a thug killed by the power is left out of this
    // check.
    if (!e->IsDead()) {
      EXPECT_FLOAT_EQ(e->SuperTimeScale(), 1) << e->gameObject().Name();
    }
  }
  EXPECT_GT(lost, 0) << "the wave was not hurt";
  EXPECT_TRUE(TakesTaps());
}

// The last argument names each case by the text of its id. gtest needs these names to be unique,
// so an id may appear in only one row.
INSTANTIATE_TEST_SUITE_P(Shipped, EverySuperpower,
                         ::testing::Values(Row{SuperpowerItemID::DEBRIS, "data/superpowers/debris"},
                                           Row{SuperpowerItemID::GAUNTLET, "data/superpowers/hand_of_god"},
                                           Row{SuperpowerItemID::LASER_EYES, "data/superpowers/laser_eyes"},
                                           Row{SuperpowerItemID::DEEP_FREEZE, "data/superpowers/deep_freeze"},
                                           Row{SuperpowerItemID::TORNADO, "data/superpowers/tornado"},
                                           Row{SuperpowerItemID::TSUNAMI, "data/superpowers/tsunami"},
                                           Row{SuperpowerItemID::SPACE_DUNK, "data/superpowers/space_dunk"},
                                           Row{SuperpowerItemID::BLINK, "data/superpowers/blink"},
                                           Row{SuperpowerItemID::VIP_HAND_OF_GOD, "data/superpowers/vip_hand_of_god"},
                                           Row{SuperpowerItemID::VIP_DEEP_FREEZE, "data/superpowers/vip_deep_freeze"},
                                           Row{SuperpowerItemID::VIP_TORNADO, "data/superpowers/vip_tornado"}),
                         [](const auto& info) { return std::string(engine::EnumText(info.param.id)); });

}  // namespace
