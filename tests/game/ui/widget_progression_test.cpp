// The progression strip: headers, looks, icons and tints per level status, the next location's icon, the one-time
// level tooltips and the once-per-change location report. The database is a small fixture: three locations, and in
// the first one a normal, a hard normal, an ability, a normal before a bonus, a bonus and a boss level.
#include "ui/widget_progression.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bootstrap.hpp"
#include "data/db.hpp"
#include "engine/render/mesh.hpp"
#include "engine/serial/serial.hpp"
#include "engine/testing/fixture.hpp"
#include "engine/ui/ui.hpp"
#include "flow/ftue_utility.hpp"
#include "flow/runtime.hpp"
#include "save/inventory.hpp"
#include "ui/ui_manager.hpp"

namespace {

using engine::json;
using Zolt::UI::WidgetProgression;
using Zolt::UI::WidgetProgressionLevel;
using Status = WidgetProgressionLevel::Status;

json Asset(const char* type, json fields) {  // a small asset document
  return json{{"format", "zolt-asset/1"}, {"type", type}, {"fields", std::move(fields)}};
}

class ProgressionTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    zolt::app::RegisterGameTypes(engine::Engine::Types());
    Zolt::Data::DB::ResetInstance();
    Zolt::UI::UIManager::ResetInstance();
    Runtime::ResetInstance();
    FTUEUtility::ResetInstance();
    // These two are static and would carry over from the previous test. Cleared, they make the
    // first Fill of each test count as the first one ever, which the location report depends on.
    WidgetProgression::isInit = false;
    WidgetProgression::curLocation = 0;

    // the shipped database, with its locations, levels and tooltip texts replaced by the fixture's
    auto* db = Zolt::Data::DB::Instance();
    // A reference into the live database, not a copy: clearing and refilling it changes what the
    // strip reads.
    auto& locations = db->locations()->items;
    locations.clear();
    const char* titles[] = {"Downtown", "Harbour", "Factory"};
    for (int i = 0; i < 3; ++i) {
      AddAsset("t/icon" + std::to_string(i), Asset("engine.Sprite", {{"size", {8, 8}}}));
      Zolt::Data::LocationData row;
      row.itemId = static_cast<Zolt::Data::LocationItemID>(i);
      row.title = titles[i];
      row.icon = engine().Assets().Load<engine::Object>("t/icon" + std::to_string(i));
      locations.push_back(row);
    }
    using T = Zolt::Data::LevelType;
    // The two arrays run in parallel by level index: index 1 is the hard normal level. Indices 0
    // to 5 belong to the first location and index 6 to the second.
    const T types[] = {T::Normal, T::Normal, T::Ability, T::Normal, T::Bonus, T::Boss, T::Normal};
    const bool hard[] = {false, true, false, false, false, false, false};
    auto& levels = db->progression()->levels;
    levels.clear();
    for (int t = 0; t < 7; ++t) {
      Zolt::Data::LevelScript level;
      level.type = types[t];
      level.levelIndex = t;
      level.location = t < 6 ? 0 : 1;
      level.IsHard = hard[t];
      levels.push_back(level);
    }
    auto* shared = db->sharedGameData();
    shared->ftueAbilityLevelText = "Ability!";
    shared->ftueBossLevelText = "Boss!";
    shared->ftueBonusLevelText = "";
    // The tooltip test waits 2.1 s to see the tooltip disappear, so change both numbers together.
    shared->ftueProgressWidgetTiming = 2;

    runtime = Spawn<Runtime>("[Runtime]");
    runtime->SetEnabled(false);  // its level is never started here

    auto* root = engine::ui::NewObject("Canvas");
    root->AddComponent<engine::Canvas>();
    auto* stripObject = engine::ui::NewObject("Progression", &root->transform());
    stripObject->AddComponent<engine::CanvasGroup>();
    strip = stripObject->AddComponent<WidgetProgression>();
    // The list holds the addresses of the three header fields, so the loop can give each its own
    // object.
    for (auto* header : {&strip->_rootRegular, &strip->_rootBonus, &strip->_rootAmbush})
      *header = engine::ui::NewObject("Header", &stripObject->transform());
    strip->_currentLocationIcon =
        engine::ui::NewObject("Current", &stripObject->transform())->AddComponent<engine::Image>();
    strip->_nextLocationIcon = engine::ui::NewObject("Next", &stripObject->transform())->AddComponent<engine::Image>();
    strip->_levelContent = &engine::ui::NewObject("Content", &stripObject->transform())->transform();

    auto* item = engine::ui::NewObject("LevelTemplate", &stripObject->transform());
    auto* level = item->AddComponent<WidgetProgressionLevel>();
    level->_normalRoot = engine::ui::NewObject("Normal", &item->transform());
    level->_milestoneRoot = engine::ui::NewObject("Milestone", &item->transform());
    // Five icons, because the expected icon indices run from 0 to 4.
    for (int j = 0; j < 5; ++j) level->_icons.emplace_back(engine::ui::NewObject("Icon", &item->transform()));
    level->_graphics.emplace_back(item->AddComponent<engine::Image>());
    strip->_levelTemplate = level;
    // One frame lets the strip start up before a test touches it; the first test expects the
    // template to be inactive by then.
    Frames(1);
  }

  // The completion is the index of the current level: with 1, level 0 is passed, level 1 is
  // current and the rest are still to come.
  void FillAt(int completion) {
    ::Inventory::Instance()->SetCompletion(completion, 0, 0);
    strip->Fill();
  }
  // Uses at, so asking for an item the strip has not made throws instead of reading past the end.
  WidgetProgressionLevel* Item(int i) { return strip->Levels().at(static_cast<size_t>(i)).Get(); }
  int Logged(const std::string& text) {
    int n = 0;
    for (const auto& t : log().Texts()) n += t == text;
    return n;
  }

  Runtime* runtime = nullptr;
  WidgetProgression* strip = nullptr;
};

TEST_F(ProgressionTest, EachLevelOfTheLocationShowsItsStatusLookAndIcon) {
  EXPECT_FALSE(strip->_levelTemplate->gameObject().activeSelf()) << "the template is kept inactive";
  FillAt(1);
  ASSERT_EQ(strip->Levels().size(), 6u) << "the six levels of the first location";
  // The current level is the hard one, and that selects the ambush header instead of the regular
  // one.
  EXPECT_TRUE(strip->_rootAmbush->activeSelf());
  EXPECT_FALSE(strip->_rootRegular->activeSelf());

  struct Expect {
    Status status;
    bool milestone;
    int icon;
  };
  // A plain level has icon 0 and the normal look. The bonus level has icon 1, the ability level 2,
  // the boss 3 and the current hard level 4, all four with the milestone look.
  const Expect expected[] = {{Status::Passed, false, 0}, {Status::Current, true, 4}, {Status::Сoming, true, 2},
                             {Status::Сoming, false, 0}, {Status::Сoming, true, 1},  {Status::Сoming, true, 3}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    WidgetProgressionLevel* item = Item(i);
    EXPECT_EQ(item->status(), expected[i].status);
    EXPECT_EQ(item->_milestoneRoot->activeSelf(), expected[i].milestone);
    EXPECT_EQ(item->_normalRoot->activeSelf(), !expected[i].milestone);
    EXPECT_EQ(item->ActiveIcon(), expected[i].icon);
    EXPECT_EQ(item->Pulsing(), expected[i].status == Status::Current);
  }
  EXPECT_EQ(Item(0)->_graphics[0]->color, Item(0)->_passed);

  // the hard level once passed: the plain icon, no pulse, and its scale back at 1
  RealSeconds(0.3);
  FillAt(2);
  EXPECT_EQ(strip->Levels().size(), 6u) << "items are reused";
  EXPECT_EQ(Item(1)->ActiveIcon(), 0);
  EXPECT_FALSE(Item(1)->Pulsing());
  EXPECT_FLOAT_EQ(Item(1)->transform().localScale().y, 1);
  EXPECT_TRUE(strip->_rootRegular->activeSelf());
}

TEST_F(ProgressionTest, TheNextLocationIconWrapsBeforeTheLastRow) {
  auto* db = Zolt::Data::DB::Instance();
  auto sprite = [&](int row) { return dynamic_cast<engine::Sprite*>(db->locations()->items[row].Icon()); };
  FillAt(0);
  EXPECT_EQ(strip->_currentLocationIcon->sprite, sprite(0));
  EXPECT_EQ(strip->_nextLocationIcon->sprite, sprite(1));
  // The location shown comes from the runtime and does not follow from the completion, so the test
  // has to set both.
  runtime->currentLocationID = Zolt::Data::LocationItemID::LOCATION_2;  // the second-to-last row
  FillAt(6);
  EXPECT_EQ(strip->_currentLocationIcon->sprite, sprite(1));
  // With three rows, row 0 is followed by row 1, but row 1 goes back to row 0 instead of on to row
  // 2.
  EXPECT_EQ(strip->_nextLocationIcon->sprite, sprite(0)) << "the last row is never shown as next";
}

TEST_F(ProgressionTest, ABonusLevelShowsItsHeaderOnly) {
  FillAt(4);
  EXPECT_TRUE(strip->_rootBonus->activeSelf());
  EXPECT_FALSE(strip->_rootRegular->activeSelf());
  // The strip of level items is not filled for a bonus level, although its location has six
  // levels.
  EXPECT_TRUE(strip->Levels().empty());
}

TEST_F(ProgressionTest, EachTooltipIsMarkedShownOncePerPlayerEvenWithoutText) {
  // A reference to the live player data, so the flags that Fill sets can be read here without
  // fetching them again.
  auto& stages = ::Inventory::Instance()->ftueStages.Value();
  FillAt(2);  // the ability level is current
  auto* ftue = FTUEUtility::Instance();
  EXPECT_TRUE(ftue->toolTipShown);
  EXPECT_EQ(ftue->toolTipText, "Ability!");
  // The tooltip points at the item of the current level, index 2, not at the strip as a whole.
  EXPECT_EQ(ftue->toolTipTarget.Get(), &Item(2)->transform());
  EXPECT_TRUE(stages.abilityLevelToolTip);
  Seconds(2.1);
  EXPECT_FALSE(ftue->toolTipShown) << "hidden after the table's timing";

  // The same completion again: the flag set by the first fill must keep the tooltip from coming
  // back.
  FillAt(2);
  EXPECT_FALSE(ftue->toolTipShown) << "once per player";

  FillAt(3);  // a normal level before a bonus level, and the table has no text for it
  EXPECT_TRUE(stages.bonusLevelToolTip);
  EXPECT_FALSE(ftue->toolTipShown);

  FillAt(5);
  EXPECT_TRUE(stages.bossLevelToolTip);
  EXPECT_EQ(ftue->toolTipText, "Boss!");
}

TEST_F(ProgressionTest, ALocationChangeIsReportedOnceAfterTheFirstFill) {
  // The first fill only notes the location, and the second stays in it, so neither may report
  // anything.
  FillAt(0);
  FillAt(1);
  runtime->currentLocationID = Zolt::Data::LocationItemID::LOCATION_2;
  FillAt(6);
  // Filled twice in the new location: the first call reports the change and remembers it, so the
  // second stays silent.
  FillAt(6);
  EXPECT_EQ(Logged("--OnUnlockMap Harbour"), 1);
  EXPECT_EQ(Logged("--OnUnlockMap Downtown"), 0);
}

}  // namespace
