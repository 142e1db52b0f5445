// Stored texts of saved values, byte for byte, and the wrappers' load, save, event and recovery rules.
#include "save/prefs_data.hpp"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "save/prefs_property.hpp"
#include "save_fixture.hpp"

namespace save_test {
namespace {

using ID = Inventory::AbilityID;

// Runs PrefsData and PrefsProperty against the engine's Prefs store. A test writes through a
// wrapper or seeds a raw text under a key, builds a wrapper on that key, and compares the value,
// the stored text, the log and the copy kept under the key plus ".corrupt". The store is shared by
// the wrappers of a test, so a second wrapper on the same key shows what really reached it. Loops
// that reuse a key seed it again in each pass and clear the log or the old copy where a leftover
// could satisfy a check.
class PrefsDataTest : public SaveFixture {};

// One row per value type: writes the value under "K", compares the stored text, then reads it back into a fresh
// wrapper and compares the texts again (so the reading side keeps every member).
template <class T>
std::function<void()> RoundTrip(T value, std::string expected) {
  // Value and text are captured by copy because the check runs later, from the case table, when
  // the arguments are gone. Running it there also puts a failure under the row's trace.
  return [value, expected] {
    {
      // The inner block ends the writer's life, so the second wrapper can get the value only from
      // the store.
      PrefsData<T> data("K", T{});
      data = value;
    }
    EXPECT_EQ(engine::Prefs::GetString("K"), expected);
    // The default T{} makes a failed read visible: for the int 20 the text would come out as
    // {"m_Value":0}.
    PrefsData<T> again("K", T{});
    EXPECT_EQ(again.StoredText(), expected);
  };
}

TEST_F(PrefsDataTest, StoredTextOfEveryValueType) {
  using R = InventoryRecords;
  struct Case {
    const char* type;
    std::function<void()> run;
  };
  // Several values are picked for their edges. The largest int64 would change if it passed through
  // a double, and 0.3f widened to double would print as 0.30000001192..., so the short text needs
  // float precision.
  std::vector<Case> cases = {
      {"int", RoundTrip<int>(20, R"({"m_Value":20})")},
      {"int negative", RoundTrip<int>(-1, R"({"m_Value":-1})")},
      {"int64 zero", RoundTrip<int64_t>(0, R"({"m_Value":0})")},
      {"int64 full range",
       RoundTrip<int64_t>(std::numeric_limits<int64_t>::max(), R"({"m_Value":9223372036854775807})")},
      {"flag", RoundTrip<bool>(false, R"({"m_Value":false})")},
      {"float", RoundTrip<float>(0.5f, R"({"m_Value":0.5})")},
      {"float shortest text", RoundTrip<float>(0.3f, R"({"m_Value":0.3})")},
      {"enum as number", RoundTrip<ID>(ID::NONE, R"({"m_Value":777})")},
      {"list of ints", RoundTrip<std::vector<int>>({0, 3, 7}, R"({"m_Value":[0,3,7]})")},
      {"list of enums", RoundTrip<std::vector<ID>>({ID::SHIELD, ID::ATTACK_DRONE}, R"({"m_Value":[2,25]})")},
      {"empty list", RoundTrip<std::vector<ID>>({}, R"({"m_Value":[]})")},
      {"list of texts", RoundTrip<std::vector<std::string>>({"q1", "q\"2"}, R"({"m_Value":["q1","q\"2"]})")},
      {"record",
       RoundTrip<R::Completion>({4, 0, 0.5f, R::LocationID::LOCATION_2},
                                R"({"m_Value":{"level":4,"wave":0,"superPunchFill":0.5,"lastUnlockedLocation":1}})")},
      {"list of records",
       RoundTrip<std::vector<R::TalentLevel>>({{R::TalentID::HEALTH, 2}, {R::TalentID::DAMAGE, 0}},
                                              R"({"m_Value":[{"talent":0,"level":2},{"talent":1,"level":0}]})")},
  };
  // The rows share the key "K" without clearing it, so a wrapper may first meet a text of another
  // type. The assignment in RoundTrip replaces it before anything is compared.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    c.run();
  }
}

TEST_F(PrefsDataTest, AbsentKeyGivesTheDefaultObjectAndWritesNothingUntilSaved) {
  PrefsData<std::vector<int>> list("L", {1, 2});
  EXPECT_EQ(list.Value(), (std::vector<int>{1, 2}));
  EXPECT_FALSE(engine::Prefs::HasKey("L"));
  list.Save();
  EXPECT_EQ(Stored("L"), R"({"m_Value":[1,2]})");
}

TEST_F(PrefsDataTest, EveryAssignmentWritesAndRaisesEvenWithoutChange) {
  PrefsData<int> coins("C", 0);
  std::vector<int> heard;
  coins.OnChange.Add([&](const int& v) { heard.push_back(v); });
  coins = 5;
  // Changes the store behind the wrapper's back. If assigning an equal value were skipped, this
  // text would survive and the listener would hear 5 only once.
  Seed("C", "overwritten elsewhere");
  coins = 5;
  EXPECT_EQ(Stored("C"), R"({"m_Value":5})");
  EXPECT_EQ(heard, (std::vector<int>{5, 5}));
}

TEST_F(PrefsDataTest, InPlaceEditReachesTheStoreOnlyOnSave) {
  {
    PrefsData<std::vector<int>> list("L", {});
    list = std::vector<int>{1};
    // Value() gives access to the held list itself, so this changes memory alone: no write, and
    // none when the wrapper is destroyed. The store still holds [1] afterwards.
    list.Value().push_back(2);
  }
  EXPECT_EQ(PrefsData<std::vector<int>>("L", {}).Value(), (std::vector<int>{1}));
  PrefsData<std::vector<int>> list("L", {});
  list.Value().push_back(2);
  list.Save();
  EXPECT_EQ(PrefsData<std::vector<int>>("L", {}).Value(), (std::vector<int>{1, 2}));
}

// The single event comes from the assignment of 9; Dispose raises none. The later wrapper gets its
// own default 42 rather than 0, so the reset value was not stored either.
TEST_F(PrefsDataTest, DisposeEmptiesTheKeySoTheNextLoadTakesItsDefault) {
  PrefsData<int> v("V", 0);
  int events = 0;
  v.OnChange.Add([&](const int&) { ++events; });
  v = 9;
  v.Dispose();
  EXPECT_EQ(v.Value(), 0);
  EXPECT_EQ(events, 1);
  EXPECT_EQ(PrefsData<int>("V", 42).Value(), 42);
}

TEST_F(PrefsDataTest, MissingRecordMembersTakeTheRecordDefaultsNotTheWrapperDefault) {
  SeedValue("A", R"({"loseCount":3})");
  InventoryRecords::Analytics fallback;
  // 99 differs from the record's own default of -2, so the check below can tell which of the two
  // filled the missing member.
  fallback.lastLevelAnalyticsSent = 99;
  PrefsData<InventoryRecords::Analytics> a("A", fallback);
  EXPECT_EQ(a.Value().loseCount, 3);
  EXPECT_EQ(a.Value().lastLevelAnalyticsSent, -2);
}

TEST_F(PrefsDataTest, UnreadableTextFallsBackToTheDefaultAndIsKeptAside) {
  struct Case {
    const char* why;
    std::string text;
  };
  // The last row is well-formed JSON with balanced brackets, so its depth alone makes it
  // unreadable. It has to stay last, because the log is cleared in each pass and the depth message
  // is looked up after the loop.
  std::vector<Case> cases = {
      {"not JSON", "{\"m_Value\":"},
      {"no wrapper", "[1,2]"},
      {"no m_Value", "{}"},
      {"wrong type", R"({"m_Value":"twenty"})"},
      {"nested 50,000 deep", "{\"m_Value\":" + std::string(50000, '[') + std::string(50000, ']') + "}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Seed("T", c.text);
    log().Clear();
    PrefsData<std::vector<InventoryRecords::TalentLevel>> rows("T", {{InventoryRecords::TalentID::DAMAGE, 4}});
    ASSERT_EQ(rows.Value().size(), 1u);
    EXPECT_EQ(rows.Value()[0].level, 4);
    EXPECT_EQ(Stored("T.corrupt"), c.text);
    EXPECT_EQ(Stored("T"), c.text) << "the key keeps its text until the value is saved";
    EXPECT_TRUE(log().ContainsSubstring("\"T\"")) << "the log names the key";
  }
  EXPECT_TRUE(log().ContainsSubstring("nested deeper than 256 levels"));
  // Narrowed to 32 bits, 4294967297 would become 1 and -2147483649 would become 2147483647, while
  // 2.5 would be cut to 2. Each must give the default 20 instead.
  for (const char* text :
       {R"({"m_Value":"twenty"})", R"({"m_Value":4294967297})", R"({"m_Value":-2147483649})", R"({"m_Value":2.5})"}) {
    SCOPED_TRACE(text);
    Seed("N", text);
    Store().DeleteKey("N.corrupt");
    EXPECT_EQ(PrefsData<int>("N", 20).Value(), 20) << "never wrapped into range";
    EXPECT_EQ(Stored("N.corrupt"), text);
  }
}

TEST_F(PrefsDataTest, PartlyUnreadableTextKeepsWhatReads) {
  using R = InventoryRecords;
  struct Case {
    const char* what;
    std::string text;
    std::function<void(const std::string&)> check;  // loads "P" and checks what it holds
  };
  std::vector<Case> cases = {
      // Kept with a default id, the row would pass for the talent HEALTH.
      {"a row with a bad member is left out whole",
       R"({"m_Value":[{"talent":"x","level":5},{"talent":2,"level":3},7]})",
       [](const std::string& key) {
         PrefsData<std::vector<R::TalentLevel>> v(key, {});
         // "x" is no talent id, so its row goes together with the readable level 5, and the bare 7
         // is no record. One of three elements remains.
         ASSERT_EQ(v.Value().size(), 1u);
         EXPECT_EQ(v.Value()[0].talent, R::TalentID::ATTACK_SPEED);
         EXPECT_EQ(v.Value()[0].level, 3);
         EXPECT_TRUE(v.LostParts());
       }},
      {"elements out of range or unknown are left out", R"({"m_Value":[2,99999,25,4294967298]})",
       [](const std::string& key) {
         PrefsData<std::vector<ID>> v(key, {});
         // 99999 matches no ability, and 4294967298 is 2^32 + 2, which would pass for SHIELD (2)
         // if cut to 32 bits.
         EXPECT_EQ(v.Value(), (std::vector<ID>{ID::SHIELD, ID::ATTACK_DRONE}));
       }},
      {"a bad record member keeps its default", R"({"m_Value":{"level":"x","wave":2,"superPunchFill":0.5}})",
       [](const std::string& key) {
         PrefsData<R::Completion> v(key, {});
         // Unlike a row in a list, a single record is not dropped for one bad member: level falls
         // back to 0 while wave and superPunchFill keep their stored values.
         EXPECT_EQ(v.Value().level, 0);
         EXPECT_EQ(v.Value().wave, 2);
         EXPECT_EQ(v.Value().superPunchFill, 0.5f);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Seed("P", c.text);
    log().Clear();
    c.check("P");
    EXPECT_EQ(Stored("P.corrupt"), c.text);
    EXPECT_TRUE(log().ContainsSubstring("saved value \"P\" is partly unreadable (P: ")) << log().Texts().back();
  }
  SeedValue("P", "[2,25]");
  // The ".corrupt" copy from the loop is still in the store here, so LostParts tells about this
  // wrapper's own load and not about an earlier copy.
  EXPECT_FALSE(PrefsData<std::vector<ID>>("P", {}).LostParts());
}

// Rows that hold no text are written by other programs; they are reported like unreadable texts, and the copy
// keeps the row as it was.
TEST_F(PrefsDataTest, ARowThatHoldsNoTextIsReportedAndKeptAside) {
  Store().SetInt("I", 12);
  Store().SetFloat("F", 0.5f);
  // The row's 12 would fit an int, yet the default 20 is taken: a value counts only when stored as
  // text. The copy keeps the row's type, hence GetInt and GetFloat below.
  EXPECT_EQ(PrefsData<int>("I", 20).Value(), 20);
  EXPECT_EQ(PrefsData<float>("F", 1.0f).Value(), 1.0f);
  EXPECT_EQ(Store().GetInt("I.corrupt"), 12);
  EXPECT_EQ(Store().GetFloat("F.corrupt"), 0.5f);
  EXPECT_TRUE(log().ContainsSubstring("saved value \"I\" is unreadable (its row holds an integer, not a text)"));
  EXPECT_TRUE(log().ContainsSubstring("saved value \"F\" is unreadable (its row holds a float, not a text)"));

  Store().SetInt("FLAG", 1);
  PrefsProperty<bool> flag("FLAG");
  // The integer 1 is not taken for true.
  EXPECT_FALSE(flag.Value());
  EXPECT_EQ(Store().GetInt("FLAG.corrupt"), 1);
}

TEST_F(PrefsDataTest, PropertyFlagReadsOnFirstUseAndWritesTrueFalse) {
  PrefsProperty<bool> flag("IS_INVULNERABLE");
  EXPECT_FALSE(flag.Value());
  flag = true;
  EXPECT_EQ(Stored("IS_INVULNERABLE"), "True");

  struct Case {
    const char* text;
    bool value;
    bool corrupt;
  };
  // Letter case is ignored when reading, though writing gives "True". Any other word, such as
  // "yes", reads as false and is kept aside.
  for (Case c :
       {Case{"True", true, false}, Case{"FALSE", false, false}, Case{"true", true, false}, Case{"yes", false, true}}) {
    SCOPED_TRACE(c.text);
    Seed("F", c.text);
    Store().DeleteKey("F.corrupt");
    PrefsProperty<bool> f("F");
    EXPECT_EQ(f.Value(), c.value);
    EXPECT_EQ(Store().HasKey("F.corrupt"), c.corrupt);
  }
}

TEST_F(PrefsDataTest, PropertyWriteDoesNotMarkLoadedSoTheFirstReadSeesTheStore) {
  PrefsProperty<int> p("P");
  p = 3;
  Seed("P", "8");
  // The assignment stored 3 but did not count as a load, so this first read goes to the store and
  // finds 8. From then on the store is not consulted, and the 9 goes unseen.
  EXPECT_EQ(p.Value(), 8);
  Seed("P", "9");
  EXPECT_EQ(p.Value(), 8) << "later reads keep the loaded value";
}

}  // namespace
}  // namespace save_test
