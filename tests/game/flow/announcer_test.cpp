// The location announcer node on a real level: a location is introduced once, with its announcement handed to the
// HUD and "Out" after the real-time pause; an introduced location, or one without a saved record, goes straight on
// in the same frame and leaves the saved list as it was.
#include "combat/character.hpp"
#include "engine/core/time.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/sequence_hud.hpp"
#include "foundation/time_manager.hpp"
#include "fx/eye.hpp"
#include "level_fixture.hpp"
#include "save/inventory.hpp"

namespace levelkit {
namespace {

using Zolt::RuntimeFlow::SequenceHud;
using Record = InventoryRecords::LocationAnnouncerStatus;
using LocationID = Zolt::Data::LocationItemID;

class LocationAnnouncer : public LevelFlowTest {
 protected:
  void SetUp() override {
    LevelFlowTest::SetUp();
    // The hero's arrival leads both into the announcer and into a probe of its own, to time the node against.
    extraNodes = json::array(
        {json{{"id", 20}, {"type", "Zolt.RuntimeFlow.Announcer"}, {"fields", {{"postDelay", 1.5}, {"labelSpeed", 3}}}},
         json{{"id", 21}, {"type", "LevelKit.FlowProbe"}}, json{{"id", 22}, {"type", "LevelKit.FlowProbe"}}});
    extraConnections = json::array({json{{"from", 2}, {"out", "Out"}, {"to", 20}, {"in", "In"}},
                                    json{{"from", 20}, {"out", "Out"}, {"to", 21}, {"in", "In"}},
                                    json{{"from", 2}, {"out", "Out"}, {"to", 22}, {"in", "In"}}});
    SequenceHud::LocationAnnounced.Add([this](const SequenceHud::Announcement& a) {
      ++announced;
      speed = a.speed;
      announcedAt = engine::Time::unscaledTime;
      target = Eye::Instance()->GetTargetPosition(engine::Vec3(0, 0, -1));
      if (pauseOnAnnounce) TimeManager::Instance()->SetTimeScale("pause", 0);
    });
  }
  void TearDown() override {
    SequenceHud::LocationAnnounced.Clear();
    LevelFlowTest::TearDown();
  }
  // Starts the level with the saved records as `records` and runs until the hero has arrived.
  void Arrive(std::vector<Record> records) {
    StartLevel();
    inventory().locationAnnouncers = std::move(records);
    inventory().locationAnnouncers.Save();
    for (FlowProbe* p : location->GetAllNodesOfType<FlowProbe>()) {
      if (p->id() == 21) out = p;
      if (p->id() == 22) arrived = p;
    }
    ASSERT_NE(out, nullptr);
    ASSERT_NE(arrived, nullptr);
    ASSERT_TRUE(DriveUntil([&] { return arrived->calls > 0; }, 5));
  }
  std::vector<Record> Saved() const { return Inventory::Instance()->locationAnnouncers.Value(); }
  bool Shown() const {
    for (const auto& r : Saved())
      if (r.id == runtime->currentLocationID) return r.shown;
    return false;
  }
  void ExpectStraightOn(const std::vector<Record>& records) {
    Arrive(records);
    if (HasFatalFailure()) return;
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(out->calls, 1);
    EXPECT_EQ(out->atRealTime, arrived->atRealTime) << "in the same frame";
    ASSERT_EQ(Saved().size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(Saved()[i].shown, records[i].shown);
  }
  FlowProbe* out = nullptr;
  FlowProbe* arrived = nullptr;
  int announced = 0;
  float speed = 0;
  double announcedAt = -1;
  engine::Vec3 target{0};
  bool pauseOnAnnounce = false;
};

TEST_F(LocationAnnouncer, ALocationIsIntroducedOnceThenMarkedShown) {
  Arrive({{LocationID::LOCATION_1, false}, {LocationID::LOCATION_2, false}});
  if (HasFatalFailure()) return;
  ASSERT_EQ(announced, 1);
  EXPECT_FLOAT_EQ(speed, 3);
  EXPECT_EQ(out->calls, 0);
  EXPECT_FALSE(Shown());
  ASSERT_TRUE(DriveUntil([&] { return out->calls > 0; }, 3));
  EXPECT_NEAR(out->atRealTime - announcedAt, 1.5, 0.05);
  EXPECT_TRUE(Shown());
  EXPECT_FALSE(Saved()[1].shown) << "only the location played is marked";
}

TEST_F(LocationAnnouncer, AnIntroducedLocationGoesStraightOn) {
  ExpectStraightOn({{LocationID::LOCATION_1, true}, {LocationID::LOCATION_2, false}});
}

TEST_F(LocationAnnouncer, ALocationWithoutARecordGoesStraightOn) {
  ExpectStraightOn({{LocationID::LOCATION_2, false}});
}

class LocationAnnouncerCamera : public LocationAnnouncer {
 protected:
  void SetUp() override {
    LocationAnnouncer::SetUp();
    extraNodes[0]["fields"] = {{"postDelay", 0.5},
                               {"useCamera", true},
                               {"durationCameraMove", 1},
                               {"beginCameraPosition", {0, 4, -6}},
                               {"beginCameraRotation", {30, 0, 0}}};
  }
};

// The camera follows whatever leads it (here the proxy the hero's arrival left), so the flight is the leader's.
TEST_F(LocationAnnouncerCamera, ThePausedGameHoldsTheCamerasTurnButNotItsFlight) {
  pauseOnAnnounce = true;
  Arrive({{LocationID::LOCATION_1, false}});
  if (HasFatalFailure()) return;
  ASSERT_EQ(announced, 1);
  Eye* eye = Eye::Instance();
  engine::Transform* lead = eye->Proxy();
  ASSERT_NE(lead, nullptr);
  Frames(2);
  EXPECT_GT(glm::length(lead->position() - target), 3) << "the flight starts at its authored pose";
  ASSERT_TRUE(DriveUntil([&] { return out->calls > 0; }, 3));
  EXPECT_NEAR(out->atRealTime - announcedAt, 1.5, 0.05) << "the flight's second, then the pause";
  EXPECT_NEAR(glm::length(lead->position() - target), 0, 1e-3);
  EXPECT_NEAR(glm::length(eye->transform().position() - (lead->position() + eye->GetShake())), 0, 1e-3)
      << "the camera is where its leader is";
  const engine::Quat turned = engine::math::Euler(engine::Vec3(30, 0, 0));
  EXPECT_NEAR(std::abs(glm::dot(lead->rotation(), turned)), 1, 1e-4) << "the turn waits for the game";
  EXPECT_TRUE(Shown());
}

}  // namespace
}  // namespace levelkit
