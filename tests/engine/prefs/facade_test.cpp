// The static Prefs facade over whichever store is installed.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/prefs/prefs.hpp"

namespace {

using engine::Prefs;

class PrefsFacadeTest : public ::testing::Test {
 protected:
  // Install receives a bare pointer, so store_ keeps ownership; TearDown takes it out of the
  // facade before the fixture destroys the store.
  void SetUp() override { Prefs::Install(store_.get()); }
  void TearDown() override { Prefs::Install(nullptr); }
  std::unique_ptr<engine::PrefsStore> store_ = engine::MemoryPrefs();
};

TEST_F(PrefsFacadeTest, MissingOrOtherTypedKeysGiveTheCallersDefault) {
  EXPECT_EQ(Prefs::GetString("none", "fallback"), "fallback");
  EXPECT_EQ(Prefs::GetString("none"), "");
  EXPECT_EQ(Prefs::GetInt("none", 42), 42);
  EXPECT_EQ(Prefs::GetInt("none"), 0);
  EXPECT_EQ(Prefs::GetFloat("none", 1.5f), 1.5f);

  Prefs::SetString("text", "12");
  Prefs::SetInt("int", 12);
  Prefs::SetFloat("float", 12.0f);
  // Stored types are not converted: the text "12" is no int and the int 12 is no float, so the
  // caller's defaults come back.
  EXPECT_EQ(Prefs::GetInt("text", -1), -1);
  EXPECT_EQ(Prefs::GetFloat("int", -1.0f), -1.0f);
  EXPECT_EQ(Prefs::GetString("float", "d"), "d");
}

TEST_F(PrefsFacadeTest, ForwardsToTheInstalledStore) {
  Prefs::SetString("s", "v");
  Prefs::SetInt("i", -3);
  Prefs::SetFloat("f", 0.25f);
  EXPECT_EQ(store_->GetString("s"), "v");
  EXPECT_EQ(store_->GetInt("i"), -3);
  EXPECT_EQ(store_->GetFloat("f"), 0.25f);

  // A change made directly in the store shows through the facade at once, so no stale copy may sit
  // in between.
  store_->SetString("s", "changed");
  EXPECT_EQ(Prefs::GetString("s"), "changed");
  EXPECT_TRUE(Prefs::HasKey("i"));

  Prefs::DeleteKey("i");
  EXPECT_FALSE(store_->HasKey("i"));
  Prefs::Save();
  Prefs::DeleteAll();
  EXPECT_TRUE(store_->Keys().empty());
}

TEST_F(PrefsFacadeTest, WithoutAStoreEveryCallThrows) {
  Prefs::Install(nullptr);
  try {
    Prefs::Store();
    FAIL() << "no throw";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "no preference store");
  }
  EXPECT_THROW(Prefs::GetString("k", "d"), std::runtime_error);
  EXPECT_THROW(Prefs::SetInt("k", 1), std::runtime_error);
  EXPECT_THROW(Prefs::Save(), std::runtime_error);

  // Installing again replaces the target for later calls; store_ still exists but no longer
  // receives the writes.
  auto other = engine::MemoryPrefs();
  Prefs::Install(other.get());
  Prefs::SetInt("k", 1);
  EXPECT_EQ(other->GetInt("k"), 1);
  EXPECT_FALSE(store_->HasKey("k"));
}

TEST_F(PrefsFacadeTest, TransactionGroupsTheInstalledStoresSaves) {
  Prefs::SetInt("kept", 1);
  try {
    auto tx = Prefs::Transaction();
    Prefs::SetInt("kept", 2);
    // Unwinding destroys tx while an exception is in flight, which discards the 2 and leaves 1.
    // The second block leaves its scope normally, so its 3 is kept.
    throw std::runtime_error("stop");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(store_->GetInt("kept"), 1);
  {
    auto tx = Prefs::Transaction();
    Prefs::SetInt("kept", 3);
  }
  EXPECT_EQ(store_->GetInt("kept"), 3);
}

}  // namespace
