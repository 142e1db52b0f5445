/*
 * Drives the input API from scripts tied to frame numbers or real time, then checks what game code
 * sees through Input. Each test queues its steps with Scripted(), advances the engine with Frames
 * and reads key, touch or gyroscope state, either directly or through a probe behaviour. Frame
 * numbers are exact, so a script must be queued before the frame it names is stepped. The last
 * fixture replaces the scripted source with its own to check how a configured source is polled.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/scripted_input.hpp"
#include "engine/testing/fixture.hpp"

using namespace engine;
using engine::input::FrameInput;
using engine::input::Scripted;

namespace {

// Records, per frame, what Update and LateUpdate saw of one key.
class KeyProbe : public Behaviour {
  ENGINE_TYPE(KeyProbe, Behaviour, "Test.KeyProbe")
 public:
  KeyCode key = KeyCode::Space;
  std::vector<std::string> seen;  // "frame:D/H/U" with only the flags that are set
  bool lateAgrees = true;

  // Notes the flags for this frame and keeps them in last_, so that LateUpdate can compare against
  // them later in the same frame.
  void Update() override {
    seen.push_back(std::to_string(Time::frameCount) + ":" + Flags());
    last_ = Flags();
  }
  // Once false it stays false, so a single check at the end of a test covers every frame.
  void LateUpdate() override { lateAgrees = lateAgrees && Flags() == last_; }

 private:
  // Returns an empty string when no flag is set, so such a frame's entry ends with the colon.
  // NonEmpty relies on that.
  std::string Flags() const {
    std::string s;
    if (Input::GetKeyDown(key)) s += "D";
    if (Input::GetKey(key)) s += "H";
    if (Input::GetKeyUp(key)) s += "U";
    return s;
  }
  std::string last_;
};

using InputTest = engine::testing::EngineFixture;

// Adds one for each frame in which the key goes down and never finishes by itself. It writes
// through the pointer on every resume, so the counter must live as long as the routine runs.
Routine CountReturnDowns(int* seen) {
  for (;;) {
    *seen += Input::GetKeyDown(KeyCode::Return);
    co_await Wait::NextFrame();
  }
}

std::vector<std::string> NonEmpty(const std::vector<std::string>& seen) {
  std::vector<std::string> out;
  for (const auto& s : seen)
    if (s.back() != ':') out.push_back(s);
  return out;
}

TEST_F(InputTest, ScriptedKeyIsDownInExactlyOneFrameAndHeldUntilReleased) {
  struct Case {
    const char* name;
    // Kept as a function and called only after SetUp, because a script queued while the table is
    // built would go to an engine that is torn down before the case runs.
    std::function<void()> script;
    std::vector<std::string> expected;
  };
  // Hold(key, 3) at frame 2 keeps the key down in frames 2, 3 and 4 and shows the release in frame
  // 5. A Release at frame 6 likewise shows only U, not H, in that frame.
  std::vector<Case> cases = {
      {"press then release",
       [] { Scripted().AtFrame(3).Press(KeyCode::Space).AtFrame(6).Release(KeyCode::Space); },
       {"3:DH", "4:H", "5:H", "6:U"}},
      {"hold for three frames", [] { Scripted().AtFrame(2).Hold(KeyCode::Space, 3); }, {"2:DH", "3:H", "4:H", "5:U"}},
      // Down and up reported within one frame: the press still shows for a whole frame.
      {"down and up in one poll",
       [] {
         Scripted().AtFrame(4).Do([](FrameInput& f) {
           f.KeyDown(KeyCode::Space);
           f.KeyUp(KeyCode::Space);
         });
       },
       {"4:DH", "5:U"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh engine, so frame numbers start again and no key is left held by the
    // case before.
    TearDown();
    SetUp();
    auto* probe = Spawn<KeyProbe>();
    c.script();
    // Runs past the last expected release in frame 6, so flags that linger or repeat would appear
    // as extra entries.
    Frames(9);
    EXPECT_EQ(NonEmpty(probe->seen), c.expected);
    EXPECT_TRUE(probe->lateAgrees) << "edges changed within a frame";
  }
}

TEST_F(InputTest, KeyEdgesHoldInFixedStepsAndRoutinesOfTheSameFrame) {
  struct Fixed : Behaviour {
    ENGINE_TYPE(Fixed, Behaviour, "Test.FixedKeyProbe")
   public:
    int downs = 0;
    void FixedUpdate() override { downs += Input::GetKeyDown(KeyCode::Return); }
  };
  auto* fixed = Spawn<Fixed>();
  // 1/60 s frames against 0.02 s fixed steps: frame 6 runs one fixed step (frame 5 runs none).
  Scripted().AtFrame(6).Press(KeyCode::Return);
  int seenInRoutine = 0;
  fixed->StartRoutine(CountReturnDowns(&seenInRoutine));
  Frames(10);
  // The edge counts once in fixed steps and once in the routine, although both keep asking during
  // all ten frames.
  EXPECT_EQ(fixed->downs, 1);
  EXPECT_EQ(seenInRoutine, 1);
  EXPECT_TRUE(Input::GetKey(KeyCode::Return));
}

TEST_F(InputTest, TapAndDragGoThroughTouchPhasesWithTouchZeroAsTheMouse) {
  // The steps follow on from one another: the tap takes frames 2 and 3, the drag begins in frame
  // 4, moves in 5, 6 and 7 and ends in 8.
  Scripted().AtFrame(2).Tap({100, 200}).Drag({10, 10}, {40, 70}, 3);
  std::vector<std::string> phases;
  std::vector<Vec2> deltas;
  int mouseDowns = 0, mouseUps = 0, mouseHeld = 0;
  for (int f = 1; f <= 10; ++f) {
    Frames(1);
    mouseDowns += Input::GetMouseButtonDown(0);
    mouseUps += Input::GetMouseButtonUp(0);
    mouseHeld += Input::GetMouseButton(0);
    if (Input::touchCount() == 0) {
      phases.push_back("-");
      continue;
    }
    ASSERT_EQ(Input::touchCount(), 1);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(Vec2(Input::mousePosition()), t.position);
    // Indexed by the numeric value of the phase, so the order must match the enumerators of
    // TouchPhase.
    static const char* names[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
    phases.push_back(names[static_cast<int>(t.phase)]);
    deltas.push_back(t.deltaPosition);
  }
  EXPECT_EQ(phases,
            (std::vector<std::string>{"-", "Began", "Ended", "Began", "Moved", "Moved", "Moved", "Ended", "-", "-"}));
  // Frames without a touch add no delta, so the indices run from frame 2: deltas[3] belongs to
  // frame 5 and deltas[6] to frame 8.
  EXPECT_EQ(deltas[3], Vec2(10, 20));  // first move of the drag: a third of (30, 60)
  EXPECT_EQ(deltas[5], Vec2(10, 20));
  EXPECT_EQ(deltas[6], Vec2(0, 0));  // released where the last move ended
  EXPECT_EQ(mouseDowns, 2);
  EXPECT_EQ(mouseUps, 2);
  EXPECT_EQ(mouseHeld, 5);                                // Began frames and Moved frames; never on the Ended frame
  EXPECT_EQ(Vec2(Input::mousePosition()), Vec2(40, 70));  // stays where the last touch 0 ended
  EXPECT_THROW(Input::GetTouch(0), std::out_of_range);
}

TEST_F(InputTest, MultiTouchOffReportsOnlyTheFirstTouch) {
  Scripted().AtFrame(1).TouchDown({1, 1}, 0).AtFrame(1).TouchDown({2, 2}, 1);
  Frames(2);
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  // Takes effect without stepping a frame: the count drops from 2 to 1 between two reads, and
  // index 1 becomes out of range.
  Input::multiTouchEnabled = false;
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_THROW(Input::GetTouch(1), std::out_of_range);
}

TEST_F(InputTest, StepsAtRealTimeRunWhileTheGameIsPaused) {
  SetTimeScale(0);
  Scripted().AtTime(0.5).Press(KeyCode::P);
  int pressedOnFrame = -1;
  // The limit of 60 frames ends the loop if the press never arrives, leaving -1 to fail the check
  // below.
  for (int f = 0; f < 60 && pressedOnFrame < 0; ++f) {
    Frames(1);
    if (Input::GetKeyDown(KeyCode::P)) pressedOnFrame = Time::frameCount;
  }
  EXPECT_EQ(pressedOnFrame, 30);  // 30 frames of 1/60 s reach 0.5 s
  EXPECT_TRUE(Scripted().Idle());
}

TEST_F(InputTest, QueuedCallbacksRunOnePerFrameAndAScriptStartsOnTheNextFrame) {
  Frames(3);
  std::vector<int> frames;
  // All three are queued at once after frame 3, yet they run in frames 4, 5 and 6. The key press
  // queued after them does not wait for them and also lands in frame 4.
  for (int i = 0; i < 3; ++i) Scripted().Queue([&](FrameInput&) { frames.push_back(Time::frameCount); });
  Scripted().Press(KeyCode::A);  // no AtFrame: the next frame, 4
  Frames(1);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
  Frames(4);
  EXPECT_EQ(frames, (std::vector<int>{4, 5, 6}));
  // A step placed in the past starts on the next frame, keeping its spacing.
  Scripted().AtFrame(2).Tap({5, 5});
  // Eight frames have passed, so the tap asked for at frame 2 begins in frame 9 and ends in frame
  // 10.
  Frames(1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  Frames(1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(InputTest, GyroscopeIsStillUntilScriptedAndKeepsTheGamesSwitch) {
  Frames(1);
  EXPECT_EQ(Input::gyro().userAcceleration, Vec3(0));
  // Set by the game before the script supplies readings; the check after the next frame shows that
  // a scripted reading leaves this flag alone.
  Input::gyro().enabled = true;
  Quat tilt = math::Euler(10, 0, 0);
  Scripted().Gyro(tilt, {0, 0.5f, 0});
  Frames(1);
  EXPECT_TRUE(Input::gyro().enabled);
  EXPECT_EQ(Input::gyro().userAcceleration, Vec3(0, 0.5f, 0));
  EXPECT_EQ(Input::gyro().attitude, tilt);
  Frames(3);
  EXPECT_EQ(Input::gyro().attitude, tilt);  // readings stay until changed
}

// A source of the front end's own: polled every frame; the scripted accessor refuses it.
class CountingSource : public input::InputSource {
 public:
  int polls = 0;
  void Poll(FrameInput& f) override {
    ++polls;
    // The press comes with the second poll and is never released, so its edge can be seen only
    // after exactly two frames.
    if (polls == 2) f.KeyDown(KeyCode::Escape);
  }
};

class CustomSourceTest : public engine::testing::EngineFixture {
 protected:
  void Configure(EngineConfig& c) override { c.input = source; }
  // Shared between the test and the engine's configuration, so the poll count can be read while
  // the engine uses the source.
  std::shared_ptr<CountingSource> source = std::make_shared<CountingSource>();
};

TEST_F(CustomSourceTest, ConfiguredSourceIsPolledOncePerFrame) {
  Frames(2);
  EXPECT_EQ(source->polls, 2);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_THROW(Scripted(), std::runtime_error);
}

}  // namespace
