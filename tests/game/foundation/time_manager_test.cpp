// Time-scale arbitration: the smallest request wins unless it is exactly 1, then the largest.
#include "foundation/time_manager.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/serial/serial.hpp"
#include "engine/testing/fixture.hpp"

namespace {

class TimeManagerTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    engine::Engine::Types().Register<TimeManager>();
    // Drops the registration left by an earlier test, so that Instance yields a manager belonging
    // to this test's engine.
    TimeManager::ResetInstance();
    tm = TimeManager::Instance();
  }
  // Leaves exactly the given requests.
  void Requests(const std::vector<std::pair<TimeOwner, float>>& requests) {
    // A new or reset manager already holds "standard" at 1, which would change some results. With
    // {1.5, 2} it would become the smallest at exactly 1, and the answer would be 2 instead of
    // 1.5.
    tm->RemoveOwner("standard");
    for (const auto& [owner, scale] : requests) tm->SetTimeScale(owner, scale);
  }
  TimeManager* tm = nullptr;
};

TEST_F(TimeManagerTest, ArbitrationTable) {
  engine::GameObject* popup = SpawnObject("Popup");
  engine::GameObject* superpower = SpawnObject("Superpower");
  struct Case {
    const char* what;
    std::vector<std::pair<TimeOwner, float>> requests;
    float scale;
  };
  // In the speed-up row the smallest is exactly 1, so the largest, 2, wins; in the slow-motion row
  // the smallest is 0.3 and wins outright. An empty set gives 0, not normal speed, which is why
  // the standard request matters.
  const std::vector<Case> cases = {
      {"standard only", {{"standard", 1}}, 1},
      {"a popup pauses", {{"standard", 1}, {popup, 0.001f}}, 0.001f},
      {"a speed-up with the smallest at exactly 1", {{"standard", 1}, {superpower, 2}}, 2},
      {"slow motion beats a speed-up", {{"slowmo", 0.3f}, {"speedup", 2}}, 0.3f},
      {"every request above 1: the smallest", {{"a", 1.5f}, {"b", 2}}, 1.5f},
      {"no requests at all", {}, 0},
      {"two pauses", {{"FTUE", 0}, {"PauseMenu", 0}, {"standard", 1}}, 0},
      {"values are stored unclamped", {{"standard", 1}, {"odd", -0.5f}}, -0.5f},
  };
  for (const Case& c : cases) {
    // Clears the requests of the previous case, since all cases share one manager.
    tm->Reset();
    Requests(c.requests);
    EXPECT_FLOAT_EQ(tm->TimeScale(), c.scale) << c.what;
  }
}

TEST_F(TimeManagerTest, OwnersAreTextsByContentAndObjectsByIdentity) {
  engine::GameObject* a = SpawnObject("Same");
  engine::GameObject* b = SpawnObject("Same");
  tm->SetTimeScale(std::string("FTUE"), 0.5f);
  // Replaces the 0.5 filed through a std::string: text owners match by content, whatever string
  // type carries them.
  tm->SetTimeScale("FTUE", 0.25f);
  EXPECT_FLOAT_EQ(tm->GetTimeScale(std::string_view("FTUE")), 0.25f) << "every \"FTUE\" is the same owner";
  tm->SetTimeScale(a, 0.1f);
  EXPECT_FLOAT_EQ(tm->GetTimeScale(b), 1) << "an object without a request reads 1, whatever its name";
  EXPECT_FLOAT_EQ(tm->GetTimeScale("Same"), 1) << "the text of a name is not the object";
  tm->RemoveOwner(a);
  EXPECT_FLOAT_EQ(tm->GetTimeScale(a), 1);
  tm->RemoveOwner("never filed");
  // Left are "standard" and "FTUE". The request of a was removed, reading b filed nothing, and
  // removing an unknown owner does nothing.
  EXPECT_EQ(tm->RequestCount(), 2u);
}

TEST_F(TimeManagerTest, ARequestOfADestroyedOwnerCountsUntilReset) {
  engine::GameObject* camera = SpawnObject("Camera");
  tm->SetTimeScale(camera, 0.5f);
  engine::Object::Destroy(camera);
  // Lets the destruction take effect first. The request still counts afterwards, so an owner must
  // withdraw it before it goes, or the scale stays at 0.5 until a reset.
  Frames(1);
  EXPECT_FLOAT_EQ(tm->TimeScale(), 0.5f);
  tm->Reset();
  EXPECT_FLOAT_EQ(tm->TimeScale(), 1);
}

TEST_F(TimeManagerTest, LevelRequestsAreDroppedAtTeardownAndTheOthersKept) {
  engine::GameObject* power = SpawnObject("Power");
  tm->SetTimeScale("PauseMenu", 0.5f);
  tm->SetLevelTimeScale(power, 0.3f);
  tm->SetLevelTimeScale("slowmo", 0.4f);
  // The smallest of 1, 0.5, 0.3 and 0.4.
  EXPECT_FLOAT_EQ(tm->TimeScale(), 0.3f);
  // Removal also clears the mark that ties the owner to the level. Filed again through
  // SetTimeScale, "slowmo" therefore survives RemoveLevelOwners below.
  tm->RemoveOwner("slowmo");
  tm->SetTimeScale("slowmo", 0.45f);
  EXPECT_FALSE(tm->IsLevelOwner("slowmo")) << "a removed owner filed again as a plain request is not the level's";

  tm->RemoveLevelOwners();
  EXPECT_FLOAT_EQ(tm->GetTimeScale(power), 1) << "the level's request is gone";
  EXPECT_FLOAT_EQ(tm->GetTimeScale("PauseMenu"), 0.5f);
  EXPECT_FLOAT_EQ(tm->GetTimeScale("slowmo"), 0.45f);
  EXPECT_FLOAT_EQ(tm->GetTimeScale("standard"), 1);
  // "standard", "PauseMenu" and "slowmo"; only the request of power was dropped.
  EXPECT_EQ(tm->RequestCount(), 3u);
}

TEST_F(TimeManagerTest, ResetLeavesStandardAndSetsTheEngineScaleAtOnce) {
  tm->SetTimeScale("FTUE", 0);
  tm->SetTimeScale("PauseMenu", 0);
  // Set by hand so that the last check means something. No frame runs between Reset and that
  // check, so Reset itself must write the engine's scale.
  engine::Time::timeScale = 0;
  tm->Reset();
  EXPECT_EQ(tm->RequestCount(), 1u);
  EXPECT_FLOAT_EQ(tm->GetTimeScale("standard"), 1);
  EXPECT_FLOAT_EQ(tm->TimeScale(), 1);
  EXPECT_FLOAT_EQ(engine::Time::timeScale, 1);
}

TEST_F(TimeManagerTest, ANewManagerStartsAtNormalSpeedAndSurvivesSceneLoads) {
  EXPECT_FLOAT_EQ(tm->TimeScale(), 1) << "set up with the standard request, so a first frame never freezes";
  EXPECT_EQ(tm->gameObject().Name(), "[TimeManager]");
  AddAsset("scenes/Next", engine::json{{"format", "zolt-scene/1"}, {"objects", engine::json::array()}});
  engine::SceneManager::LoadScene("Next");
  Frames(2);
  EXPECT_EQ(TimeManager::Instance(), tm);
}

TEST_F(TimeManagerTest, TimeTexts) {
  // The two largest units are shown and the rest is cut: 3725 is 1 h, 2 min and 5 s and gives "1H
  // 2M". Hours do not roll over into days, and a negative value takes the plain seconds form.
  const std::pair<int64_t, const char*> cases[] = {{0, "0S"},       {59, "59S"},     {-5, "-5S"},
                                                   {60, "1M 0S"},   {125, "2M 5S"},  {3599, "59M 59S"},
                                                   {3600, "1H 0M"}, {3725, "1H 2M"}, {100 * 3600 + 300, "100H 5M"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(TimeManager::TimeToString(seconds), text) << seconds;
}

TEST_F(TimeManagerTest, DeviceSecondsFollowTheWallClock) {
  const int64_t before = TimeManager::getTimeSecondsNow();
  // The difference of two truncated times is 3 when the start falls in the first half of a second;
  // a later start would give 4.
  RealSeconds(3.5);
  EXPECT_EQ(TimeManager::getTimeSecondsNow() - before, 3) << "whole seconds, the fraction cut off";
  EXPECT_EQ(tm->CurrentDeviceTimestamp(), TimeManager::getTimeSecondsNow());
}

}  // namespace
