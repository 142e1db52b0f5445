/*
 * Drives the static debug panel through a small options object whose properties and actions are
 * lambdas over its own members. Each test starts with that object installed by SetUp, then reads,
 * sets or invokes entries by display name or by "category/name" and compares the result with the
 * members. The panel's revision counter is the second thing observed: it has to rise on accepted
 * changes and on notices from the current options, and stay put otherwise.
 */
#include "engine/debug/options.hpp"
#include "engine/testing/fixture.hpp"

namespace {

using engine::debug::ActionInfo;
using engine::debug::Panel;
using engine::debug::PropertyInfo;
using engine::debug::Value;

class GameOptions : public engine::debug::Options {
 public:
  int volume = 5;
  double speed = 1;
  bool godMode = false;
  std::string name = "hero";
  int coins = 100;
  std::vector<std::string> invoked;

  // Entries are listed out of order on purpose, with the third value giving the place inside a
  // category. The getters and setters capture this, so a PropertyInfo is usable only while the
  // options object lives. Coins has an empty setter, which makes it read-only.
  std::vector<PropertyInfo> Properties() override {
    return {
        {"Cheats",
         "God mode",
         2,
         {},
         [this] { return Value{godMode}; },
         [this](Value v) { godMode = std::get<bool>(v); }},
        {"Audio", "Volume", 0, std::pair{0.0, 10.0}, [this] { return Value{volume}; },
         [this](Value v) { volume = std::get<int>(v); }},
        {"Cheats", "Speed", 1, std::pair{0.5, 4.0}, [this] { return Value{speed}; },
         [this](Value v) { speed = std::get<double>(v); }},
        {"Cheats", "Coins", 0, {}, [this] { return Value{coins}; }, {}},
        {"Audio", "Name", 1, {}, [this] { return Value{name}; }, [this](Value v) { name = std::get<std::string>(v); }},
    };
  }
  // "Reset" exists in two categories, so the bare name is ambiguous and has to be settled by panel
  // order, not by the order of this list.
  std::vector<ActionInfo> Actions() override {
    return {
        {"Game", "Reset", 0, [this] { invoked.push_back("Game/Reset"); }},
        {"Cheats", "Reset", 5, [this] { invoked.push_back("Cheats/Reset"); }},
        {"Cheats", "Add coins", 1, [this] { coins += 1000; }},
    };
  }
};

class PanelTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Panel::SetOptions(options_);
  }
  // The test keeps its own reference, so the members can still be read and the old event still
  // raised after the panel has been given other options.
  std::shared_ptr<GameOptions> options_ = std::make_shared<GameOptions>();
};

TEST_F(PanelTest, EntriesComeInPanelOrder) {
  std::vector<std::string> props, actions;
  for (const auto& p : Panel::Properties()) props.push_back(p.category + "/" + p.displayName);
  for (const auto& a : Panel::Actions()) actions.push_back(a.category + "/" + a.displayName);
  // Categories sort by name and entries by their order number within them: Coins 0, Speed 1, God
  // mode 2.
  EXPECT_EQ(props, (std::vector<std::string>{"Audio/Volume", "Audio/Name", "Cheats/Coins", "Cheats/Speed",
                                             "Cheats/God mode"}));
  EXPECT_EQ(actions, (std::vector<std::string>{"Cheats/Add coins", "Cheats/Reset", "Game/Reset"}));
}

TEST_F(PanelTest, InvokeRunsTheNamedAction) {
  EXPECT_TRUE(Panel::Invoke("Add coins"));
  EXPECT_EQ(options_->coins, 1100);
  EXPECT_TRUE(Panel::Invoke("Reset"));  // first in panel order
  EXPECT_TRUE(Panel::Invoke("Game/Reset"));
  EXPECT_EQ(options_->invoked, (std::vector<std::string>{"Cheats/Reset", "Game/Reset"}));
  EXPECT_FALSE(Panel::Invoke("Missing"));
  EXPECT_FALSE(Panel::Invoke("Volume"));  // a property, not an action
  Panel::SetOptions(nullptr);
  EXPECT_EQ(Panel::Current(), nullptr);
  EXPECT_FALSE(Panel::Invoke("Add coins"));
  // Still 1100, not 2100: the refused call did not reach the action of the options that were taken
  // out.
  EXPECT_EQ(options_->coins, 1100);
}

TEST_F(PanelTest, SetConvertsToThePropertysTypeAndClampsToItsRange) {
  struct Case {
    const char* name;
    Value value;
    bool accepted;
    const char* property;  // read back afterwards
    Value after;
  };
  // The cases run in sequence on one object, so each starts from what the earlier ones left.
  // Volume goes 5, 7, 10 (99 clamped), 0 (-3 clamped), 3, and the two refused values after that
  // must leave the 3 in place. A whole double such as 3.0 fits an int, 2.5 does not, and a number
  // is not taken for a bool.
  const Case cases[] = {
      {"Volume", 7, true, "Volume", 7},
      {"Audio/Volume", 99, true, "Volume", 10},
      {"Volume", -3, true, "Volume", 0},
      {"Volume", 3.0, true, "Volume", 3},
      {"Volume", 2.5, false, "Volume", 3},
      {"Volume", std::string("4"), false, "Volume", 3},
      {"Speed", 2, true, "Speed", 2.0},
      {"Speed", 0.1, true, "Speed", 0.5},
      {"God mode", 1, false, "God mode", false},
      {"Cheats/God mode", true, true, "God mode", true},
      {"Name", std::string("老王"), true, "Name", std::string("老王")},
      {"Coins", 5, false, "Coins", 100},
      {"Missing", 1, false, "Coins", 100},
      {"Audio/Speed", 3.0, false, "Speed", 0.5},  // wrong category
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " = " + engine::debug::ValueText(c.value));
    uint64_t before = Panel::Revision();
    EXPECT_EQ(Panel::Set(c.name, c.value), c.accepted);
    // Holds in both directions: a refused value must not move the revision either.
    EXPECT_EQ(Panel::Revision() > before, c.accepted);
    auto now = Panel::Get(c.property);
    ASSERT_TRUE(now.has_value());
    EXPECT_EQ(*now, c.after);
  }
  EXPECT_TRUE(log().Contains("debug panel: Volume does not take the value 2.5"));
  EXPECT_FALSE(Panel::Get("Missing").has_value());
}

TEST_F(PanelTest, PropertyChangedBumpsTheRevisionUntilTheOptionsAreReplaced) {
  uint64_t r0 = Panel::Revision();
  options_->PropertyChanged.Invoke("Volume");
  uint64_t r1 = Panel::Revision();
  EXPECT_GT(r1, r0);
  auto other = std::make_shared<GameOptions>();
  Panel::SetOptions(other);
  EXPECT_EQ(Panel::Current(), other.get());
  // Read after the replacement, so a bump made by SetOptions itself cannot be mistaken for one
  // caused by the events below.
  uint64_t r2 = Panel::Revision();
  options_->PropertyChanged.Invoke("Volume");  // the old options no longer reach the panel
  EXPECT_EQ(Panel::Revision(), r2);
  other->PropertyChanged.Invoke("Speed");
  EXPECT_GT(Panel::Revision(), r2);
}

}  // namespace
