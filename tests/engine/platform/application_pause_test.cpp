/*
 * Checks how a pause request travels through the engine: SetApplicationPaused only queues the
 * change, and the next frame passes it to OnApplicationPause and updates ApplicationPaused.
 * Pausable writes each callback with its frame number into a vector held by the fixture, so one
 * list comparison covers frame, receiver and order.
 */
#include <gtest/gtest.h>

#include "engine/testing/fixture.hpp"

using namespace engine;

namespace {

class Pausable : public Behaviour {
  ENGINE_TYPE(Pausable, Behaviour, "Test.Pausable")
 public:
  std::string label;
  std::vector<std::string>* seen = nullptr;
  void OnApplicationPause(bool paused) override {
    seen->push_back(std::to_string(Time::frameCount) + " " + label + (paused ? " paused" : " resumed"));
  }
};

class ApplicationPause : public engine::testing::EngineFixture {
 protected:
  std::vector<std::string> seen;
  Pausable* Add(const char* label) {
    auto* p = Spawn<Pausable>(label);
    p->label = label;
    // OnApplicationPause uses this pointer without a check, so it has to be set before a pause can
    // be delivered.
    p->seen = &seen;
    return p;
  }
};

TEST_F(ApplicationPause, ReachesBehavioursOfActiveObjectsInTheNextPlatformPhase) {
  Add("A");
  // A disabled behaviour is still told; it is the inactive object that keeps its behaviour from
  // hearing.
  Add("disabled")->SetEnabled(false);
  Add("inactive")->gameObject().SetActive(false);
  Frames(1);
  const std::string next = std::to_string(Time::frameCount + 1);
  engine().SetApplicationPaused(true);
  EXPECT_TRUE(seen.empty()) << "delivered inside the call";
  EXPECT_FALSE(engine().ApplicationPaused());
  Frames(1);
  EXPECT_EQ(seen, (std::vector<std::string>{next + " A paused", next + " disabled paused"}));
  EXPECT_TRUE(engine().ApplicationPaused());
}

TEST_F(ApplicationPause, EachChangeIsDeliveredOnceAndInOrder) {
  Add("A");
  Frames(1);
  const std::string next = std::to_string(Time::frameCount + 1);
  engine().SetApplicationPaused(false);  // no change
  engine().SetApplicationPaused(true);
  engine().SetApplicationPaused(true);   // no change
  engine().SetApplicationPaused(false);  // back before the next frame: both still count
  Frames(2);
  EXPECT_EQ(seen, (std::vector<std::string>{next + " A paused", next + " A resumed"}));
  EXPECT_FALSE(engine().ApplicationPaused());
}

}  // namespace
