// Named-placeholder formatting, week arithmetic and the small helpers other subsystems lean on.
#include "foundation/utilities.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>

#include "engine/anim/animator.hpp"
#include "engine/anim/controller.hpp"
#include "engine/serial/serial.hpp"
#include "engine/testing/fixture.hpp"
#include "foundation/date_time_extensions.hpp"
#include "foundation/engine_utilities.hpp"

namespace {

using Zolt::DateTimeExtensions;
using Zolt::DayOfWeek;
using Zolt::StringUtility;

// The returned source owns its copy of the values but only borrows lookups, so the counter must
// outlive it. A missing name yields nullopt, which keeps it distinct from a property that is
// present but empty.
StringUtility::PropertySource Props(std::map<std::string, std::string> values, int* lookups = nullptr) {
  return [values = std::move(values), lookups](std::string_view name) -> std::optional<std::string> {
    if (lookups) ++*lookups;
    // A std::map with the default comparator cannot be searched by string_view, hence the
    // temporary string.
    auto it = values.find(std::string(name));
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

TEST(StringUtilityTest, FormatTable) {
  const auto props = Props({{"Name", "Ann"}, {"Level", "7"}});
  // Doubled braces stand for one literal brace, so in "{{{Level}}}" the outer pairs become { and }
  // and the inner single pair is the placeholder, giving "{7}". An empty pair is copied as it
  // stands; looked up as a name, it would fail as not found.
  const std::pair<const char*, const char*> cases[] = {
      {"Hi {Name}!", "Hi Ann!"},
      {"{{Name}}", "{Name}"},
      {"{{{Level}}}", "{7}"},
      {"LVL {Level} of {Name}, {Level}", "LVL 7 of Ann, 7"},
      {"no placeholders", "no placeholders"},
      {"{}", "{}"},
      {"", ""},
  };
  for (const auto& [pattern, expected] : cases) EXPECT_EQ(StringUtility::Format(pattern, props), expected) << pattern;
}

TEST(StringUtilityTest, FormatFailures) {
  const auto props = Props({{"Name", "Ann"}});
  // Turns the outcome into text so that each case compares the exact message. An exception of
  // another type is not caught here and fails the test.
  auto message = [&](const char* pattern) {
    try {
      StringUtility::Format(pattern, props);
    } catch (const std::invalid_argument& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  // One opening brace against two closing ones; the next case is the reverse. Either way one brace
  // has no partner once the doubled ones are paired off.
  EXPECT_EQ(message("{Name}}"), "Unbalanced braces");
  EXPECT_EQ(message("{{Name}"), "Unbalanced braces");
  EXPECT_EQ(message("{Missing}"), "Not found: Missing");
  // The cast selects the overload that takes an object pointer, whose null must be reported as an
  // exception rather than dereferenced.
  EXPECT_THROW(StringUtility::Format("{Name}", static_cast<const engine::Serializable*>(nullptr)),
               std::invalid_argument);
}

TEST(StringUtilityTest, EachNameIsLookedUpOncePerCall) {
  int lookups = 0;
  // A occurs three times and B once, yet the source is asked only twice: a value is kept for the
  // rest of the call once it has been found.
  EXPECT_EQ(StringUtility::Format("{A}{A}{B}{A}", Props({{"A", "x"}, {"B", "y"}}, &lookups)), "xxyx");
  EXPECT_EQ(lookups, 2);
}

// The fields listed in the macro become the placeholder names when a pointer to the object is
// passed to Format. Values are written as text, the bool as "True" with a capital.
struct Card : engine::Serializable {
  int Level = 12;
  std::string Title = "Brawler";
  bool Locked = true;
  ENGINE_STRUCT_FIELDS(Level, Title, Locked)
  void WriteFields(engine::json& out, engine::WriteContext& ctx) const override { EngineWriteFields(out, ctx); }
};

TEST(StringUtilityTest, AnObjectsAuthoredFieldsServeAsItsProperties) {
  Card card;
  EXPECT_EQ(StringUtility::Format("{Title} reaches {Level} ({Locked})", &card), "Brawler reaches 12 (True)");
}

TEST(StringUtilityTest, TruncateCutsOnlyLongerTexts) {
  EXPECT_EQ(StringUtility::Truncate("abcdef", 3), "abc");
  EXPECT_EQ(StringUtility::Truncate("ab", 3), "ab");
  EXPECT_EQ(StringUtility::Truncate("", 0), "");
}

// Hour and minute default to midnight, the form in which the week helpers return their days.
engine::DateTime At(int y, int mo, int d, int h = 0, int mi = 0) {
  return engine::DateTime::FromFields(y, mo, d, h, mi);
}

// The result is the latest given weekday on or before the date, with the time of day dropped. From
// Wednesday the 15th that is two days back to Monday the 13th, or five days back to Friday the
// 10th. A Monday stays on its own date, and a Sunday goes back six days.
TEST(DateTimeExtensionsTest, StartOfWeek) {
  // 2024-05-15 is a Wednesday.
  EXPECT_EQ(DateTimeExtensions::StartOfWeek(At(2024, 5, 15, 15), DayOfWeek::Monday), At(2024, 5, 13));
  EXPECT_EQ(DateTimeExtensions::StartOfWeek(At(2024, 5, 13, 8), DayOfWeek::Monday), At(2024, 5, 13));
  EXPECT_EQ(DateTimeExtensions::StartOfWeek(At(2024, 5, 19, 23, 59), DayOfWeek::Monday), At(2024, 5, 13));
  EXPECT_EQ(DateTimeExtensions::StartOfWeek(At(2024, 5, 15, 15), DayOfWeek::Friday), At(2024, 5, 10));
  EXPECT_EQ(DateTimeExtensions::StartOfWeek(At(2024, 1, 2), DayOfWeek::Monday), At(2024, 1, 1));
  EXPECT_EQ(DateTimeExtensions::StartOfWeek(At(2023, 1, 1), DayOfWeek::Monday), At(2022, 12, 26)) << "across a year";
}

// Sunday is 6 here, not 0 as in the common Sunday-first numbering.
TEST(DateTimeExtensionsTest, DayOfWeekIndexIsMondayBased) {
  EXPECT_EQ(DateTimeExtensions::DayOfWeekIndex(DayOfWeek::Monday), 0);
  EXPECT_EQ(DateTimeExtensions::DayOfWeekIndex(DayOfWeek::Saturday), 5);
  EXPECT_EQ(DateTimeExtensions::DayOfWeekIndex(DayOfWeek::Sunday), 6);
}

class CurrentWeekTest : public engine::testing::EngineFixture {
 protected:
  void Configure(engine::EngineConfig& c) override {
    // 22:00 UTC plus 120 minutes is 00:00 on Monday 20 May. The UTC week would be 13 to 19 May and
    // the local one is 20 to 26 May, so using the wrong clock shifts every expected date by seven
    // days.
    c.wallClockEpoch = At(2024, 5, 19, 22).ToUnix(0);  // a Sunday evening, UTC
    c.utcOffsetMinutes = 120;                          // already Monday 00:00 locally
  }
};

TEST_F(CurrentWeekTest, DayOfCurrentWeekUsesTheLocalMondayBasedWeekAndIgnoresItsArgument) {
  const engine::DateTime ignored = At(1999, 1, 1);
  EXPECT_EQ(DateTimeExtensions::DayOfCurrentWeek(ignored, DayOfWeek::Monday), At(2024, 5, 20));
  EXPECT_EQ(DateTimeExtensions::DayOfCurrentWeek(ignored, DayOfWeek::Friday), At(2024, 5, 24));
  EXPECT_EQ(DateTimeExtensions::DayOfCurrentWeek(ignored, DayOfWeek::Sunday), At(2024, 5, 26)) << "ends the week";
}

class UtilityEngineTest : public engine::testing::EngineFixture {};

TEST_F(UtilityEngineTest, ShufflesKeepEveryElementAndGetRandomNeedsOne) {
  // With 20 distinct elements the chance that a fair shuffle leaves the order unchanged is 1 in
  // 20!, so the inequality checks below are in practice reliable.
  std::vector<int> list(20);
  std::iota(list.begin(), list.end(), 0);
  std::vector<int> a = list, b = list;
  Zolt::ListExtension::Shuffle(a);
  Zolt::ArrayUtil::Shuffle(b);
  EXPECT_NE(a, list);
  EXPECT_NE(b, list);
  // Sorting back to the original list shows that no element was lost or duplicated, which the
  // inequality checks cannot tell.
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(a, list);
  EXPECT_EQ(b, list);
  std::vector<int> one{5};
  EXPECT_EQ(Zolt::ListExtension::GetRandom(one), 5);
  EXPECT_THROW(Zolt::ListExtension::GetRandom(std::vector<int>{}), std::out_of_range);
  EXPECT_EQ(Zolt::ListExtension::Clone(list), list);
}

TEST_F(UtilityEngineTest, ResetAllPutsAnObjectBackAtItsParentsOrigin) {
  engine::GameObject* parent = SpawnObject("Parent");
  // The offset separates a local reset from a world one: the child must end at (5, 0, 0), on its
  // parent, and not at the world origin.
  parent->transform().SetPosition({5, 0, 0});
  engine::GameObject* child = engine::GameObject::Create("Child", &parent->transform());
  child->transform().SetLocalPosition({1, 2, 3});
  child->transform().SetLocalEulerAngles({10, 20, 30});
  child->transform().SetLocalScale({2, 2, 2});
  Zolt::TransformExtention::ResetAll(child->transform());
  EXPECT_EQ(child->transform().position(), engine::Vec3(5, 0, 0));
  EXPECT_EQ(child->transform().localScale(), engine::Vec3(1));
  // The identity rotation, with w given first.
  EXPECT_EQ(child->transform().localRotation(), engine::Quat(1, 0, 0, 0));
}

TEST_F(UtilityEngineTest, GameManagerFixesTheFrameRate) {
  // Starts from another value, so the 60 below can only have been set by spawning the GameManager.
  engine::Application::targetFrameRate = 30;
  Spawn<GameManager>("GameManager");
  EXPECT_EQ(engine::Application::targetFrameRate, 60);
}

TEST_F(UtilityEngineTest, AnimatorClipsAreFoundByExactName) {
  using engine::json;
  auto clip = [](const char* name, float length) { return json{{"name", name}, {"length", length}, {"loop", false}}; };
  auto state = [](const char* name) { return json{{"name", name}, {"clip", name}}; };
  AddAsset("animators/utility_test",
           {{"format", "zolt-asset/1"},
            {"type", "engine.AnimatorController"},
            {"parameters", json::array()},
            {"clips", json::array({clip("Idle", 1.0f), clip("Toss", 0.7f)})},
            {"layers", json::array({{{"name", "Base"}, {"states", json::array({state("Idle"), state("Toss")})}}})}});
  auto* animator = SpawnObject("Hero")->AddComponent<engine::Animator>();
  // Asked before a controller is assigned: the lookup returns null instead of failing, as it does
  // further down for a null animator and for a name in different case.
  EXPECT_EQ(Zolt::AnimatorExtention::GetAnimationClipFromAnimatorByName(animator, "Toss"), nullptr) << "no controller";
  animator->SetController(engine().Assets().Load<engine::AnimatorController>("animators/utility_test"));
  const engine::AnimationClip* toss = Zolt::AnimatorExtention::GetAnimationClipFromAnimatorByName(animator, "Toss");
  ASSERT_NE(toss, nullptr);
  EXPECT_FLOAT_EQ(toss->length, 0.7f);
  EXPECT_EQ(Zolt::AnimatorExtention::GetAnimationClipFromAnimatorByName(animator, "toss"), nullptr) << "case counts";
  EXPECT_EQ(Zolt::AnimatorExtention::GetAnimationClipFromAnimatorByName(nullptr, "Toss"), nullptr);
}

TEST_F(UtilityEngineTest, InvokeCallsOnceAfterItsScaledDelayUnlessKilled) {
  int called = 0, killedCalls = 0;
  SetTimeScale(0.5f);
  Zolt::GenericUtility::Invoke([&] { ++called; }, 1.0f);
  engine::TweenRef killed = Zolt::GenericUtility::Invoke([&] { ++killedCalls; }, 1.0f);
  // 1.9 real seconds are 0.95 scaled ones, so both calls are still pending and the Kill below
  // comes in time. The next 0.2 s brings the total to 1.05, past the delay of 1.
  RealSeconds(1.9f);
  EXPECT_EQ(called, 0) << "one scaled second takes two real seconds at half speed";
  killed->Kill();
  RealSeconds(0.2f);
  EXPECT_EQ(called, 1);
  // Another full scaled second, in which a repeating call would have fired again.
  RealSeconds(2.0f);
  EXPECT_EQ(called, 1);
  EXPECT_EQ(killedCalls, 0);
}

TEST(MathUtilTest, Formulas) {
  // The angle is in radians and comes before the radius: a quarter turn at radius 2 points
  // straight up, to (0, 2).
  const engine::Vec2 p = Zolt::MathUtil::RadialToCartesian(3.14159265f / 2, 2);
  EXPECT_NEAR(p.x, 0, 1e-5);
  EXPECT_NEAR(p.y, 2, 1e-5);
  // Angles above 180 come down by a full turn: 270 - 360 = -90 and 540 - 360 = 180. An angle of
  // -190 is left as it is, not turned into 170.
  EXPECT_FLOAT_EQ(Zolt::MathUtil::ClampAngle(270, 0, 0), -90);
  EXPECT_FLOAT_EQ(Zolt::MathUtil::ClampAngle(-190, 0, 0), -190) << "keeps its sign below 0";
  EXPECT_FLOAT_EQ(Zolt::MathUtil::ClampAngle(540, 0, 0), 180);
  EXPECT_EQ(Zolt::VectorExtention::InvertedX(engine::Vec3(1, 2, 3)), engine::Vec3(-1, 2, 3));
  // The height is 2 * distance * tan(angle / 2), here 2 * 10 * tan 45° = 20. The width multiplies
  // that by the aspect ratio, which is passed before the distance: 20 * 0.5 = 10.
  EXPECT_NEAR(Zolt::CameraExtension::GetFrustrumHeight(90, 10), 20, 1e-4);
  EXPECT_NEAR(Zolt::CameraExtension::GetFrustrumWidth(90, 0.5f, 10), 10, 1e-4);
  std::map<std::string, int> dict{{"a", 1}};
  EXPECT_EQ(Zolt::DictionaryExtension::Get(dict, std::string("a")), 1);
  // A missing key gives the value type's default, so a caller cannot tell it from a stored 0.
  EXPECT_EQ(Zolt::DictionaryExtension::Get(dict, std::string("b")), 0);
}

}  // namespace
