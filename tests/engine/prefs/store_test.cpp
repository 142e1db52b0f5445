// Behaviour every preference store shares, run against the map store and the SQLite store (in memory and on disk).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

#include "engine/log/log.hpp"
#include "engine/prefs/prefs.hpp"
#include "prefs_test_support.hpp"

namespace {

using engine::PrefType;
using prefs_test::kAllTypes;
using prefs_test::Read;
using prefs_test::SameValue;
using prefs_test::Value;
using prefs_test::Write;

// One kind of store to run the suite against. The name labels its tests, and make hands ownership
// of a new store to the fixture; only the on-disk kind uses the directory.
struct StoreFactory {
  const char* name;
  std::function<std::unique_ptr<engine::PrefsStore>(const prefs_test::TempDir&)> make;
};

// gtest finds this overload by argument-dependent lookup and prints the name in place of a dump of
// the object's bytes.
void PrintTo(const StoreFactory& f, std::ostream* os) { *os << f.name; }

class PrefsStoreTest : public ::testing::TestWithParam<StoreFactory> {
 protected:
  // gtest runs this before each test body, so every test starts with a store of its own.
  void SetUp() override { store_ = GetParam().make(dir_); }
  engine::PrefsStore& store() { return *store_; }

  prefs_test::TempDir dir_;
  // Declared after dir_ so that it is destroyed first: an open database file is closed before its
  // directory object goes.
  std::unique_ptr<engine::PrefsStore> store_;
};

// Values that a careless store would change: SQL and quotes in text, bytes that are not valid
// UTF-8, the int limits, negative zero and NaN bit patterns. The text with a NUL passes its
// length, 3 + 1 + 6 = 10, because the constructor without one would stop at "nul".
std::vector<Value> SampleValues() {
  std::string big(100 * 1024, 'x');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  return {
      Value(std::string()),
      Value(std::string(R"({"m_Value":3})")),
      Value(std::string("say \"hi\" and 'bye'; DROP TABLE prefs; --")),
      Value(std::string("中文テキスト한국어 ✓")),
      Value(std::string("nul\0inside", 10)),
      Value(std::string("\xff\xfe not utf-8")),
      Value(big),
      Value(0),
      Value(-1),
      Value(std::numeric_limits<int>::min()),
      Value(std::numeric_limits<int>::max()),
      Value(0.0f),
      Value(-0.0f),
      Value(0.1f),
      Value(-123.456f),
      Value(std::numeric_limits<float>::denorm_min()),
      Value(std::numeric_limits<float>::max()),
      Value(std::numeric_limits<float>::lowest()),
      Value(-std::numeric_limits<float>::infinity()),
      Value(prefs_test::FloatFromBits(0x7fc00001u)),  // quiet NaN with a payload
      Value(prefs_test::FloatFromBits(0xffc00000u)),  // negative NaN
  };
}

TEST_P(PrefsStoreTest, MissingKeyHasNoValueOfAnyType) {
  // With another key present, the lookups have to miss by key and not merely because the store is
  // empty.
  store().SetInt("other", 1);
  EXPECT_FALSE(store().HasKey("missing"));
  EXPECT_FALSE(store().TypeOf("missing"));
  EXPECT_FALSE(store().GetString("missing"));
  EXPECT_FALSE(store().GetInt("missing"));
  EXPECT_FALSE(store().GetFloat("missing"));
}

TEST_P(PrefsStoreTest, ValuesReadBackExactlyThroughTheirOwnTypeOnly) {
  for (const Value& v : SampleValues()) {
    SCOPED_TRACE(prefs_test::Describe(v));
    // The key is not deleted between rounds, so each value also overwrites the one before, at
    // times with another type.
    Write(store(), "k", v);
    const PrefType written = prefs_test::TypeOfValue(v);
    EXPECT_TRUE(store().HasKey("k"));
    EXPECT_EQ(store().TypeOf("k"), written);
    for (PrefType t : kAllTypes) {
      SCOPED_TRACE(std::string("read as ") + prefs_test::TypeName(t));
      if (t == written) {
        EXPECT_TRUE(SameValue(Read(store(), "k", t), v));
      } else {
        // Nothing is converted: an int 0 read as a float or a string gives no value, not 0.0f or
        // "0".
        EXPECT_FALSE(Read(store(), "k", t));
      }
    }
    store().Flush();
    // Flush may move data but must not change it, so the same exact comparison is repeated.
    EXPECT_TRUE(SameValue(Read(store(), "k", written), v)) << "after Flush";
  }
}

TEST_P(PrefsStoreTest, OverwritingWithAnotherTypeLeavesOnlyTheNewValue) {
  // One value of each type gives 3 * 3 = 9 ordered pairs, including a type overwritten by itself.
  const Value samples[] = {Value(std::string("text")), Value(7), Value(2.5f)};
  for (const Value& before : samples) {
    for (const Value& after : samples) {
      SCOPED_TRACE(prefs_test::Describe(before) + " then " + prefs_test::Describe(after));
      // Clears the previous pair, so that a stale value can only come from before.
      store().DeleteAll();
      Write(store(), "k", before);
      Write(store(), "k", after);
      const PrefType now = prefs_test::TypeOfValue(after);
      EXPECT_EQ(store().TypeOf("k"), now);
      for (PrefType t : kAllTypes) {
        if (t == now) {
          EXPECT_TRUE(SameValue(Read(store(), "k", t), after));
        } else {
          EXPECT_FALSE(Read(store(), "k", t)) << "stale " << prefs_test::TypeName(t);
        }
      }
      // Overwriting replaces the entry; a second row for the same key would show up here.
      EXPECT_EQ(store().Keys(), std::vector<std::string>{"k"});
    }
  }
}

TEST_P(PrefsStoreTest, KeysAreByteExactAndListedInByteOrder) {
  // Each differs from another by case, whitespace, normalisation or a prefix; none may collide.
  std::vector<std::string> keys = {"a", "A", "a ", " a", "ab", "", "\xC3\xA9", "e\xCC\x81", "键", "{\"k\":1}", "it's"};
  // Each key stores its own index, so if two keys collided, the earlier one would read back the
  // later one's number. "\xC3\xA9" and "e\xCC\x81" both display as é but are different bytes.
  for (size_t i = 0; i < keys.size(); ++i) store().SetInt(keys[i], static_cast<int>(i));
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(store().GetInt(keys[i]), static_cast<int>(i)) << "key '" << keys[i] << "'";
  }
  std::vector<std::string> sorted = keys;
  // std::string compares bytes as unsigned values, so "" comes first, "A" before "a", and the
  // multi-byte keys after all ASCII ones. A locale or case-insensitive order would fail.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(store().Keys(), sorted);
}

TEST_P(PrefsStoreTest, EmptyViewsAreEmptyTextsNotMissingValues) {
  // A default string_view has a null data pointer. SQLite binds a null text pointer as NULL, which
  // would make the key or the text vanish, so the store has to turn it into an empty text.
  store().SetString(std::string_view(), std::string_view());
  EXPECT_TRUE(store().HasKey(""));
  EXPECT_EQ(store().GetString(""), std::string());
  EXPECT_EQ(store().TypeOf(std::string_view()), PrefType::String);
}

TEST_P(PrefsStoreTest, DeleteKeyRemovesOnlyThatKey) {
  store().SetString("a", "1");
  store().SetInt("b", 2);
  store().SetFloat("c", 3.0f);
  store().DeleteKey("b");
  // Deleting a key that was never set is allowed and changes nothing.
  store().DeleteKey("never-set");
  EXPECT_FALSE(store().HasKey("b"));
  EXPECT_FALSE(store().GetInt("b"));
  EXPECT_EQ(store().GetString("a"), "1");
  EXPECT_EQ(store().GetFloat("c"), 3.0f);
  EXPECT_EQ(store().Keys(), (std::vector<std::string>{"a", "c"}));
}

TEST_P(PrefsStoreTest, DeleteAllEmptiesTheStoreWhichStaysUsable) {
  store().SetString("a", "1");
  store().SetInt("b", 2);
  store().SetFloat("c", 3.0f);
  store().DeleteAll();
  EXPECT_TRUE(store().Keys().empty());
  for (const char* k : {"a", "b", "c"}) EXPECT_FALSE(store().HasKey(k)) << k;
  // Deleting from a store that is already empty must work too.
  store().DeleteAll();
  store().SetInt("b", 5);
  EXPECT_EQ(store().GetInt("b"), 5);
  EXPECT_EQ(store().Keys(), std::vector<std::string>{"b"});
}

TEST_P(PrefsStoreTest, CopyGivesTheSameValueOfTheSameType) {
  const Value samples[] = {Value(std::string(R"({"m_Value":[1,2]})")), Value(-7), Value(-0.0f)};
  for (const Value& v : samples) {
    SCOPED_TRACE(prefs_test::Describe(v));
    Write(store(), "from", v);
    // The target already holds a text, so Copy has to replace both the value and the type.
    store().SetString("to", "old");
    store().Copy("from", "to");
    EXPECT_EQ(store().TypeOf("to"), prefs_test::TypeOfValue(v));
    EXPECT_TRUE(SameValue(Read(store(), "to", prefs_test::TypeOfValue(v)), v));
  }
  // A missing source creates no target. "to2" is a fresh name, since "to" still holds the last
  // copy.
  store().Copy("missing", "to2");
  EXPECT_FALSE(store().HasKey("to2"));
}

// Nested scopes form one group. The inner one is left by an exception, which marks the whole group
// as failed, and the rollback covers writes made before, inside and after it.
TEST_P(PrefsStoreTest, AGroupLeftByAnExceptionIsRolledBackWholeAndLogged) {
  store().SetInt("a", 1);
  // Created before the group starts, so that the message about abandoning it is captured.
  engine::LogCapture log;
  try {
    // There is no commit call: how the scopes are left decides whether the writes stay.
    engine::PrefsTransaction outer(store());
    store().SetInt("a", 2);
    try {
      engine::PrefsTransaction inner(store());
      store().SetInt("b", 3);
      // Unwinding destroys inner before the handler runs, which is how the group learns of the
      // failure although the exception is swallowed right here.
      throw std::runtime_error("half way");
    } catch (const std::runtime_error&) {
    }
    // The outer scope carries on, but the group is already incomplete.
    store().SetFloat("c", 4.0f);
  } catch (...) {
    // outer ends normally, and it must drop the group without throwing.
    ADD_FAILURE() << "nothing escapes the outer scope";
  }
  // Back to the value from before the group, not the 2 written in the outer scope.
  EXPECT_EQ(store().GetInt("a"), 1);
  EXPECT_FALSE(store().HasKey("b"));
  EXPECT_FALSE(store().HasKey("c"));
  EXPECT_TRUE(log.ContainsSubstring("a group of saves was abandoned")) << ::testing::PrintToString(log.Texts());
  EXPECT_TRUE(log.ContainsSubstring("\"b\"")) << "the log names the keys";

  // The store is usable afterwards, in and out of groups.
  {
    // This scope ends without an exception, so its write stays.
    engine::PrefsTransaction tx(store());
    store().SetInt("b", 5);
  }
  store().SetInt("d", 6);
  EXPECT_EQ(store().GetInt("b"), 5);
  EXPECT_EQ(store().Keys(), (std::vector<std::string>{"a", "b", "d"}));
}

// Runs each test once per store. ":memory:" is SQLite's name for a database that lives only as
// long as its connection. The last lambda supplies the test name suffix, which gtest requires to
// be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Stores, PrefsStoreTest,
    ::testing::Values(
        StoreFactory{"Memory", [](const prefs_test::TempDir&) { return engine::MemoryPrefs(); }},
        StoreFactory{"SqliteInMemory", [](const prefs_test::TempDir&) { return engine::OpenSqlitePrefs(":memory:"); }},
        StoreFactory{"SqliteFile",
                     [](const prefs_test::TempDir& d) { return engine::OpenSqlitePrefs(d.File("prefs.db")); }}),
    [](const ::testing::TestParamInfo<StoreFactory>& info) { return std::string(info.param.name); });

}  // namespace
