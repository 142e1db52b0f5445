#include "engine/render/video.hpp"

#include <gtest/gtest.h>

#include "engine/serial/serial.hpp"
#include "engine/testing/fixture.hpp"

using namespace engine;

namespace {

// Asks for a preparation from Update, the way the screens do, and notes the frame of each event.
class PrepareInUpdate : public Behaviour {
  ENGINE_TYPE(PrepareInUpdate, Behaviour, "Test.PrepareInUpdate")
 public:
  VideoPlayer* player = nullptr;
  int askAt = 0;
  int askedAt = -1;
  void Update() override {
    if (Time::frameCount == askAt) {
      askedAt = Time::frameCount;
      player->Prepare();
    }
  }
};

class VideoTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    AddAsset("videos/demo", {{"format", "zolt-asset/1"},
                             {"type", "engine.VideoClip"},
                             {"length", 1.0},
                             {"width", 320},
                             {"height", 180},
                             {"frameRate", 30}});
    player = Spawn<VideoPlayer>("Video");
    player->SetClip(engine().Assets().Load<VideoClip>("videos/demo"));
    player->prepareCompleted.Add([this](VideoPlayer&) { prepared.push_back(Time::frameCount); });
    player->loopPointReached.Add([this](VideoPlayer&) { ++loops; });
  }
  VideoPlayer* player = nullptr;
  std::vector<int> prepared;
  int loops = 0;
};

TEST_F(VideoTest, PrepareCompletesInTheNextFrameNeverInsideTheCall) {
  ASSERT_NE(player->clip(), nullptr);
  EXPECT_EQ(player->frameCount(), 30u);
  auto* asker = Spawn<PrepareInUpdate>("Asker");
  asker->player = player;
  asker->askAt = 3;
  Frames(3);
  EXPECT_EQ(asker->askedAt, 3);
  EXPECT_FALSE(player->isPrepared());  // not in the frame of the request
  EXPECT_TRUE(prepared.empty());
  Frames(1);
  EXPECT_TRUE(player->isPrepared());
  EXPECT_EQ(prepared, std::vector<int>{4});
  player->Prepare();  // already prepared: no second event
  Frames(2);
  EXPECT_EQ(prepared, std::vector<int>{4});
}

TEST_F(VideoTest, PlayPreparesFirstThenTimeRunsOnRealTimeAndLoops) {
  player->isLooping = true;
  player->Play();
  EXPECT_FALSE(player->isPlaying());
  SetTimeScale(0);  // the video runs on real time
  Frames(1);        // prepared in F5, playing from then on
  EXPECT_TRUE(player->isPrepared());
  EXPECT_TRUE(player->isPlaying());
  EXPECT_DOUBLE_EQ(player->time(), 0);  // started this frame
  Frames(30);
  EXPECT_NEAR(player->time(), 0.5, 1e-9);
  Frames(1);
  EXPECT_EQ(player->frame(), 15);  // 31/60 s at 30 frames per second
  Frames(35);                      // 1.1 s after the start: wrapped once
  EXPECT_NEAR(player->time(), 0.1, 1e-9);
  EXPECT_EQ(loops, 1);
  player->Pause();
  EXPECT_TRUE(player->isPaused());
  Frames(10);
  EXPECT_NEAR(player->time(), 0.1, 1e-9);
  player->Play();  // prepared: plays at once, from where it paused
  EXPECT_TRUE(player->isPlaying());
  Frames(6);
  EXPECT_NEAR(player->time(), 0.2, 1e-9);
}

TEST_F(VideoTest, NonLoopingPlayerStopsAtTheEnd) {
  player->Play();
  Frames(1 + 70);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_DOUBLE_EQ(player->time(), 1.0);
  EXPECT_EQ(loops, 1);
  player->Stop();
  EXPECT_FALSE(player->isPrepared());
  EXPECT_DOUBLE_EQ(player->time(), 0);
}

TEST_F(VideoTest, StalePreparationsAreDropped) {
  player->Prepare();
  player->SetClip(nullptr);  // the clip changed before the preparation arrived
  Frames(2);
  EXPECT_FALSE(player->isPrepared());
  EXPECT_TRUE(prepared.empty());
  EXPECT_NO_THROW(player->Prepare());  // nothing to prepare: a warning
  EXPECT_TRUE(log().ContainsSubstring("has no clip to prepare"));

  player->SetClip(engine().Assets().Load<VideoClip>("videos/demo"));
  player->Prepare();
  player->Stop();
  Frames(2);
  EXPECT_FALSE(player->isPrepared());
  EXPECT_TRUE(prepared.empty());

  // destroyed before its preparation arrives
  player->Prepare();
  Object::Destroy(&player->gameObject());
  Frames(2);
  EXPECT_TRUE(prepared.empty());
}

TEST_F(VideoTest, HiddenPlayerPausesButStaysPrepared) {
  player->Play();
  Frames(7);
  ASSERT_TRUE(player->isPlaying());
  double t = player->time();
  player->gameObject().SetActive(false);
  Frames(10);
  player->gameObject().SetActive(true);
  EXPECT_TRUE(player->isPrepared());
  EXPECT_FALSE(player->isPlaying());
  EXPECT_DOUBLE_EQ(player->time(), t);
  player->Play();
  EXPECT_TRUE(player->isPlaying());
}

}  // namespace
