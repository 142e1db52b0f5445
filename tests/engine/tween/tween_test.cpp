/*
 * Checks the single tween: its clock, loops, delay, eases, callbacks and the ways it can end. Many
 * tests drive the fixture's value through Linear, step with Frames and compare with the value that
 * follows from the elapsed time, while Record collects callback names in calls so that their order
 * can be compared. Handles are used after their tween has ended, since a killed tween must stay
 * readable and do nothing. The fixtures near the end write a project file before the engine
 * starts, to test which ease new tweens get.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/testing/fixture.hpp"
#include "engine/tween/tw.hpp"

using namespace engine;
using engine::testing::EngineFixture;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Records what a late tween had written when LateUpdate ran.
struct LateProbe : Behaviour {
  ENGINE_TYPE(LateProbe, Behaviour, "Test.TweenLateProbe")
 public:
  // LateUpdate reads through this pointer, so it must be set before the next frame runs.
  float* watched = nullptr;
  float seenInLate = -1;
  void LateUpdate() override { seenInLate = *watched; }
};

class TweenTest : public EngineFixture {
 protected:
  float value = 0;
  std::vector<std::string> calls;

  // No start value is given: it is read from value when the tween starts, so a test sets value
  // first. With the linear ease the result is start + (to - start) * elapsed / duration.
  TweenRef Linear(float to, float duration) {
    auto t = tw::Value([this] { return value; }, [this](float v) { value = v; }, to, duration);
    t->SetEase(Ease::Linear);
    return t;
  }
  void Record(Tween& t) {
    t.OnStart([this] { calls.push_back("start"); })
        .OnUpdate([this] { calls.push_back("update"); })
        .OnStepComplete([this] { calls.push_back("step"); })
        .OnComplete([this] { calls.push_back("complete"); })
        .OnKill([this] { calls.push_back("kill"); });
  }
  // Calls recorded, without the updates (they come every frame).
  std::vector<std::string> Events() const {
    std::vector<std::string> out;
    for (auto& c : calls)
      if (c != "update") out.push_back(c);
    return out;
  }
};

TEST_F(TweenTest, StepsInTheTweenPhaseWithTheFrameDelta) {
  auto t = Linear(10, 1);
  Frames(30);
  EXPECT_NEAR(value, 5, 1e-3);
  EXPECT_NEAR(t->Elapsed(), 0.5f, 1e-4);
  // One frame more than the 60 needed, so rounding in the summed deltas cannot leave the tween
  // just short of its end. Other tests here use the same margin.
  Frames(31);
  EXPECT_EQ(value, 10) << "the end value is set exactly";
  EXPECT_TRUE(t->IsComplete());
  EXPECT_FALSE(t->IsActive()) << "auto-kill on completion";
}

TEST_F(TweenTest, LoopsOfEachKindOverTwoCycles) {
  struct Row {
    LoopType type;
    float at25, at50, at125, end;
  };
  // 0 -> 1 over one second, linear, two loops; sampled at 0.25 s, 0.5 s, 1.25 s and after the end.
  const Row rows[] = {
      {LoopType::Restart, 0.25f, 0.5f, 0.25f, 1},
      {LoopType::Yoyo, 0.25f, 0.5f, 0.75f, 0},
      {LoopType::Incremental, 0.25f, 0.5f, 1.25f, 2},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.type));
    value = 0;
    int steps = 0, completes = 0;
    auto t = Linear(1, 1);
    t->SetLoops(2, r.type).OnStepComplete([&] { ++steps; }).OnComplete([&] { ++completes; });
    Frames(15);
    EXPECT_NEAR(value, r.at25, 1e-3);
    Frames(15);
    EXPECT_NEAR(value, r.at50, 1e-3);
    Frames(45);
    // At 1.25 s the second loop is a quarter done: Restart is at 0.25 again, Yoyo has come back
    // from 1 to 0.75, and Incremental has gone on from 1 to 1.25.
    EXPECT_NEAR(value, r.at125, 1e-3);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(t->CompletedLoops(), 1);
    Frames(50);
    EXPECT_EQ(value, r.end);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(completes, 1);
  }
}

TEST_F(TweenTest, InfiniteLoopsNeverComplete) {
  int steps = 0;
  auto t = Linear(1, 0.5f);
  t->SetLoops(-1, LoopType::Yoyo).OnStepComplete([&] { ++steps; });
  Frames(60 * 5 + 15);  // 5.25 s: 10 loops done, the 11th (forward) a half through
  EXPECT_TRUE(t->IsPlaying());
  EXPECT_EQ(steps, 10);
  EXPECT_NEAR(value, 0.5f, 2e-3);
  EXPECT_TRUE(std::isinf(t->Duration()));
}

TEST_F(TweenTest, DelayRunsFirstAndStartValuesAreReadAfterIt) {
  auto t = Linear(10, 1);
  t->SetDelay(1);
  Record(*t);
  Frames(30);
  value = 5;  // moved by someone else while the tween waits
  // 59 frames in total, one short of the delay.
  Frames(29);
  EXPECT_EQ(value, 5);
  EXPECT_TRUE(calls.empty()) << "nothing fires during the delay";
  Frames(31);  // 1.5 s: half way from the value found when the delay ended
  // 5 + (10 - 5) * 0.5 = 7.5; a start value read at creation would give 5 instead.
  EXPECT_NEAR(value, 7.5f, 1e-3);
  EXPECT_EQ(calls.front(), "start");
  EXPECT_NEAR(t->Elapsed(), 0.5f, 1e-4) << "the delay is not part of the elapsed time";
}

TEST_F(TweenTest, DelayRunsOnceAcrossLoops) {
  auto t = Linear(1, 0.5f);
  t->SetDelay(0.5f).SetLoops(2);
  Frames(45);  // 0.25 s into loop one
  EXPECT_NEAR(value, 0.5f, 2e-3);
  Frames(30);  // 0.25 s into loop two: no second delay
  // A delay repeated before loop two would still be running at 1.25 s.
  EXPECT_NEAR(value, 0.5f, 2e-3);
  EXPECT_EQ(t->CompletedLoops(), 1);
}

TEST_F(TweenTest, UnscaledTweenAdvancesAtTimeScaleZeroWhileScaledHolds) {
  float scaled = 0, unscaled = 0;
  SetTimeScale(0);
  auto a = tw::Float(0, 1, 1, [&](float v) { scaled = v; });
  auto b = tw::Float(0, 1, 1, [&](float v) { unscaled = v; });
  a->SetEase(Ease::Linear);
  b->SetEase(Ease::Linear).SetUpdate(true);
  Frames(30);
  EXPECT_EQ(scaled, 0);
  EXPECT_NEAR(unscaled, 0.5f, 1e-3);
  SetTimeScale(0.5f);
  Frames(31);
  // 31 frames at half speed give about 0.26, and the earlier 30 frames at scale 0 give nothing.
  // The unscaled tween has had 61 full frames and is done.
  EXPECT_NEAR(scaled, 0.5f * 31 / 60, 1e-3);
  EXPECT_EQ(unscaled, 1);
}

TEST_F(TweenTest, PerTweenAndGlobalTimeScalesMultiply) {
  auto t = Linear(1, 1);
  t->timeScale = 2;
  tw::globalTimeScale = 0.5f;
  Frames(30);
  EXPECT_NEAR(value, 0.5f, 1e-3);
}

TEST_F(TweenTest, KillCompleteAndKillCompleteWithTheirCallbacks) {
  struct Row {
    const char* name;
    void (*act)(Tween&);
    bool autoKill;
    float value;
    std::vector<std::string> events;
    bool activeAfter;
  };
  // Each row acts at 0.5 s, when value is 5. Kill() leaves it there, the other calls jump to 10.
  // Complete(false) drops the complete callback but auto-kill still fires kill, and Kill(true)
  // kills even where auto-kill is off. The lambdas capture nothing, so they convert to plain
  // function pointers.
  const Row rows[] = {
      {"Kill()", [](Tween& t) { t.Kill(); }, true, 5, {"start", "kill"}, false},
      {"Complete()", [](Tween& t) { t.Complete(); }, true, 10, {"start", "complete", "kill"}, false},
      {"Kill(true)", [](Tween& t) { t.Kill(true); }, true, 10, {"start", "complete", "kill"}, false},
      {"Complete() without auto-kill", [](Tween& t) { t.Complete(); }, false, 10, {"start", "complete"}, true},
      {"Complete(false)", [](Tween& t) { t.Complete(false); }, true, 10, {"start", "kill"}, false},
      {"Kill(true) without auto-kill", [](Tween& t) { t.Kill(true); }, false, 10, {"start", "complete", "kill"}, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    value = 0;
    calls.clear();
    auto t = Linear(10, 1);
    t->SetAutoKill(r.autoKill);
    Record(*t);
    Frames(30);
    r.act(*t);
    EXPECT_NEAR(value, r.value, 1e-3);
    EXPECT_EQ(Events(), r.events);
    EXPECT_EQ(t->IsActive(), r.activeAfter);
    // A killed tween is inert: it neither moves nor calls back, whatever it is told.
    float held = value;
    size_t n = calls.size();
    t->Restart();
    t->Play();
    t->Complete();
    Frames(40);
    // The row that stays active is left out, since Restart and Complete may still act on it.
    if (!r.activeAfter) {
      EXPECT_EQ(value, held);
      EXPECT_EQ(calls.size(), n);
    }
  }
}

TEST_F(TweenTest, CallbackOrderWithinOneStep) {
  auto t = Linear(1, 0.5f);
  t->SetLoops(2);
  Record(*t);
  Frames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "update"}));
  calls.clear();
  Frames(31);  // past the end of the first loop
  EXPECT_EQ(Events(), std::vector<std::string>{"step"});
  calls.clear();
  Frames(31);
  // Guards the iterator arithmetic below: end() - 4 is valid only with four or more entries.
  ASSERT_GE(calls.size(), 4u);
  std::vector<std::string> last(calls.end() - 4, calls.end());
  EXPECT_EQ(last, (std::vector<std::string>{"update", "step", "complete", "kill"}));
}

TEST_F(TweenTest, ThrowingCallbackIsLoggedAndKillsItsTween) {
  auto t = Linear(1, 1);
  bool killed = false;
  t->OnUpdate([] { throw std::runtime_error("boom in update"); }).OnKill([&] { killed = true; });
  Frames(3);
  EXPECT_TRUE(log().ContainsSubstring("boom in update"));
  // One entry after three frames shows that the tween stopped at its first throw.
  EXPECT_EQ(log().Count(LogLevel::Exception), 1);
  EXPECT_FALSE(t->IsActive());
  EXPECT_TRUE(killed) << "OnKill still runs when another callback threw";
  float held = value;
  Frames(5);
  EXPECT_EQ(value, held);
  // Other tweens go on.
  auto u = Linear(1, 0.1f);
  Frames(10);
  EXPECT_EQ(value, 1);
}

TEST_F(TweenTest, TweensOfADestroyedTargetDieSilently) {
  GameObject* go = SpawnObject("Mover");
  Transform& tr = go->transform();
  int updates = 0, ends = 0;
  auto move = tw::Move(tr, Vec3(10, 0, 0), 1);
  move->OnUpdate([&] { ++updates; }).OnComplete([&] { ++ends; }).OnKill([&] { ++ends; });
  float held = 0;
  auto other = tw::Value([&] { return held; }, [&](float v) { held = v; }, 1, 1);
  // Its getter and setter touch only a local, so SetTarget is all that ties this tween to the
  // object.
  other->SetTarget(go);
  // Kept after completing, to be restarted later: it must not outlive its target in the runner either.
  float kept = 0;
  auto done = tw::Value([&] { return kept; }, [&](float v) { kept = v; }, 1, 0.05f);
  done->SetTarget(go).SetAutoKill(false);
  Frames(10);
  EXPECT_TRUE(tw::IsTweening(&tr));
  EXPECT_TRUE(done->IsComplete() && done->IsActive());
  Object::Destroy(go);
  Frames(1);  // destroyed at the end of this frame; it still tests present until then
  // Counted after the frame of destruction, in which an update may still run.
  int seen = updates;
  Frames(60);
  EXPECT_EQ(updates, seen);
  EXPECT_EQ(ends, 0) << "no callback runs for a dead target";
  EXPECT_FALSE(move->IsActive());
  EXPECT_FALSE(other->IsActive());
  EXPECT_FALSE(done->IsActive());
  EXPECT_EQ(log().Count(LogLevel::Exception) + log().Count(LogLevel::Error) + log().Count(LogLevel::Warning), 0);
}

TEST_F(TweenTest, KillAndCompleteByTarget) {
  Transform& a = SpawnObject("A")->transform();
  Transform& b = SpawnObject("B")->transform();
  auto a1 = tw::Move(a, Vec3(1, 0, 0), 1);
  auto a2 = tw::Scale(a, 2.0f, 1);
  auto b1 = tw::Move(b, Vec3(1, 0, 0), 1);
  Frames(6);
  // Kill returns how many tweens it hit: the move and the scale of a, then none on the second
  // call.
  EXPECT_EQ(tw::Kill(&a), 2);
  EXPECT_FALSE(a1->IsActive());
  EXPECT_FALSE(a2->IsActive());
  EXPECT_TRUE(b1->IsActive());
  EXPECT_EQ(tw::Kill(&a), 0);
  EXPECT_EQ(tw::Complete(&b), 1);
  EXPECT_EQ(b.position(), Vec3(1, 0, 0));
  auto b2 = tw::Move(b, Vec3(5, 0, 0), 1);
  // b2 has not had a frame yet; completing it still puts b on the end position.
  EXPECT_EQ(tw::Kill(&b, true), 1);
  EXPECT_EQ(b.position(), Vec3(5, 0, 0));
  EXPECT_FALSE(tw::IsTweening(&b));
}

TEST_F(TweenTest, ManualTweenMovesOnlyThroughManualUpdate) {
  auto t = Linear(1, 1);
  t->SetUpdate(UpdateType::Manual);
  Frames(60);
  EXPECT_EQ(value, 0);
  // The arguments are the scaled and the unscaled delta. The 99 sits in the one that must be
  // ignored: if it were used, the tween would run to its end at once.
  t->ManualUpdate(0.25f, 99);
  EXPECT_NEAR(value, 0.25f, 1e-6);
  t->timeScale = 2;  // its own time scale applies to manual steps too
  t->ManualUpdate(0.1f, 99);
  // 0.25 + 2 * 0.1 = 0.45; the unscaled step below adds 2 * 0.05 to reach 0.55.
  EXPECT_NEAR(value, 0.45f, 1e-6);
  t->SetUpdate(UpdateType::Manual, true);  // unscaled: the second argument counts
  t->ManualUpdate(99, 0.05f);
  EXPECT_NEAR(value, 0.55f, 1e-6);
  Frames(30);
  EXPECT_NEAR(value, 0.55f, 1e-6);
  t->Goto(0.9f);
  EXPECT_NEAR(value, 0.9f, 1e-6);
  // The tween above has no target set and is still active, yet a null target matches nothing.
  EXPECT_TRUE(tw::Kill(nullptr) == 0);
}

TEST_F(TweenTest, FixedAndLateUpdatesRunInTheirPhases) {
  float fixedV = 0, lateV = 0;
  auto f = tw::Float(0, 1, 1, [&](float v) { fixedV = v; });
  f->SetEase(Ease::Linear).SetUpdate(UpdateType::Fixed);
  auto l = tw::Float(0, 1, 1, [&](float v) { lateV = v; });
  l->SetEase(Ease::Linear).SetUpdate(UpdateType::Late);
  auto* probe = Spawn<LateProbe>();
  probe->watched = &lateV;
  Frames(30);
  // Fixed: whole fixed steps only, from the first one on.
  EXPECT_GT(Time::fixedTime, 0.45f);
  // A tween from 0 to 1 over 1 s has its elapsed time as its value, so it can be compared with
  // fixedTime directly.
  EXPECT_NEAR(fixedV, Time::fixedTime, 1e-4);
  float fixedHeld = fixedV;
  // Late tweens step after LateUpdate: it saw last frame's value.
  EXPECT_NEAR(lateV, 0.5f, 1e-3);
  EXPECT_NEAR(probe->seenInLate, 0.5f - kFrame, 1e-3);
  SetTimeScale(0);
  Frames(10);
  EXPECT_EQ(fixedV, fixedHeld) << "no fixed steps at time scale 0";
}

TEST_F(TweenTest, RelativeFromAndSpeedBased) {
  value = 2;
  auto rel = Linear(3, 1);
  // The 3 becomes a distance instead of a goal: 2 + 3 = 5.
  rel->SetRelative();
  Frames(61);
  EXPECT_EQ(value, 5);

  // From: the given value is applied at once and the tween runs back to the current one.
  value = 8;
  auto from = Linear(2, 1);
  from->SetDelay(1).From();
  EXPECT_EQ(value, 2);
  // 1 s of delay, then half of the way from 2 to 8.
  Frames(90);
  EXPECT_NEAR(value, 5, 1e-3);
  Frames(40);
  EXPECT_EQ(value, 8);

  // Speed-based: 4 units at 2 per second take 2 s, measured from the value found at start.
  value = 1;
  auto speed = Linear(5, 2);
  // The duration argument now means units per second; after 1 s value is 1 + 2 = 3.
  speed->SetSpeedBased();
  Frames(60);
  EXPECT_NEAR(speed->Duration(), 2, 1e-6);
  EXPECT_NEAR(value, 3, 1e-3);
}

TEST_F(TweenTest, ValueTypesInterpolate) {
  int i = 0;
  Color c = Color::Black();
  Quat q = math::Identity();
  Vec2 v2(0);
  auto ti = tw::Value([&] { return i; }, [&](int v) { i = v; }, 10, 1);
  auto tc = tw::Value([&] { return c; }, [&](Color v) { c = v; }, Color(1, 1, 1, 0), 1);
  auto tq = tw::Value([&] { return q; }, [&](Quat v) { q = v; }, math::Euler(0, 90, 0), 1);
  auto tv = tw::Value([&] { return v2; }, [&](Vec2 v) { v2 = v; }, Vec2(2, 4), 1);
  for (auto* t : {ti.get(), tc.get(), tq.get(), tv.get()}) t->SetEase(Ease::Linear);
  Frames(21);  // 0.35 s
  // 35% of the way to 10 is 3.5, which gives 4 where cutting off the fraction would give 3. The
  // other values are at 35% too: 31.5 of 90 degrees, and alpha down from 1 to 0.65.
  EXPECT_EQ(i, 4) << "rounded to the nearest";
  EXPECT_NEAR(c.r, 0.35f, 1e-3);
  EXPECT_NEAR(c.a, 0.65f, 1e-3);
  EXPECT_NEAR(math::Angle(math::Identity(), q), 31.5f, 0.05f);
  EXPECT_NEAR(v2.y, 1.4f, 1e-3);
  Frames(50);
  EXPECT_EQ(i, 10);
  EXPECT_EQ(c, Color(1, 1, 1, 0));
  EXPECT_NEAR(math::EulerAngles(q).y, 90, 1e-3);
}

TEST_F(TweenTest, CurveAndFunctionEases) {
  auto t = Linear(10, 1);
  t->SetEase(Curve{{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 1, 0, 0}});  // there by half time, then holds
  Frames(30);
  EXPECT_NEAR(value, 10, 1e-3);
  float v2 = 0;
  std::vector<std::pair<float, float>> seen;
  auto f = tw::Float(0, 1, 2, [&](float v) { v2 = v; });
  // The function gets elapsed time and duration in seconds, not a fraction from 0 to 1, and
  // returns the progress. This one jumps from 0 to 1 at 1 s.
  f->SetEase([&](float time, float duration) {
    seen.emplace_back(time, duration);
    return time < 1 ? 0.0f : 1.0f;
  });
  Frames(30);
  EXPECT_EQ(v2, 0);
  ASSERT_FALSE(seen.empty());
  EXPECT_NEAR(seen.back().first, 0.5f, 1e-4);
  EXPECT_EQ(seen.back().second, 2);
  Frames(31);
  EXPECT_EQ(v2, 1);
}

TEST_F(TweenTest, PauseRestartRewindAndBackwards) {
  auto t = Linear(1, 1);
  t->SetAutoKill(false);
  Frames(30);
  t->Pause();
  Frames(30);
  EXPECT_NEAR(value, 0.5f, 1e-3);
  t->PlayBackwards();
  Frames(15);
  EXPECT_NEAR(value, 0.25f, 1e-3);
  // The start is reached after 15 of these frames; the rest must leave value at 0.
  Frames(30);
  EXPECT_EQ(value, 0);
  EXPECT_FALSE(t->IsPlaying()) << "reaching the start pauses";
  t->Restart();
  Frames(15);
  EXPECT_NEAR(value, 0.25f, 1e-3);
  t->Rewind();
  EXPECT_EQ(value, 0);
  Frames(10);
  EXPECT_EQ(value, 0);
  // 2 lies beyond the 1 s duration, so the tween is held at its end and completes; without
  // auto-kill it stays active.
  t->Goto(2, true);
  EXPECT_EQ(value, 1);
  EXPECT_TRUE(t->IsComplete());
  EXPECT_TRUE(t->IsActive());
}

TEST_F(TweenTest, DelayHelperCallsBackOnceOnItsClock) {
  int fired = 0;
  SetTimeScale(0);
  tw::Delay(
      0.5f, [&] { ++fired; }, true);
  // Adds 10 so the two helpers can be told apart: this one is on the scaled clock and must not
  // fire at scale 0.
  tw::Delay(0.5f, [&] { fired += 10; });
  Frames(29);
  EXPECT_EQ(fired, 0);
  Frames(2);
  EXPECT_EQ(fired, 1);
  Frames(60);
  EXPECT_EQ(fired, 1);
}

TEST_F(TweenTest, EngineShutdownLeavesHandlesInert) {
  int kills = 0;
  TweenRef kept = Linear(1, 1);
  kept->OnKill([&] { ++kills; });
  Frames(2);
  // Destroys the engine while a handle is still held. OnKill must not run, and later calls on the
  // handle must do nothing.
  engine_.reset();
  EXPECT_FALSE(kept->IsActive());
  kept->Restart();
  kept->Complete();
  EXPECT_EQ(kills, 0);
}

// The default ease comes from the project file.
class DefaultEaseTest : public TweenTest {
 protected:
  std::filesystem::path dir;
  std::string easeName = "Linear";
  void Configure(EngineConfig& config) override {
    // The folder name holds the process id and the ease name, so test processes running side by
    // side do not share a project file.
    dir = std::filesystem::temp_directory_path() / ("zolt-ease-" + std::to_string(::getpid()) + "-" + easeName);
    std::filesystem::create_directories(dir);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the engine can read it.
    std::ofstream(dir / "project.json") << R"({"format": "zolt-project/1", "tween": {"defaultEase": ")" << easeName
                                        << R"("}})";
    config.assets = dir;
  }
  void TearDown() override {
    // The base goes down first, so the folder is not removed while the fixture still uses it.
    TweenTest::TearDown();
    std::filesystem::remove_all(dir);
  }
};

TEST_F(DefaultEaseTest, ProjectSettingIsUsedByNewTweens) {
  EXPECT_EQ(tw::defaultEase, Ease::Linear);
  auto t = tw::Value([this] { return value; }, [this](float v) { value = v; }, 1, 1);
  EXPECT_EQ(t->ease(), Ease::Linear);
  Frames(30);
  EXPECT_NEAR(value, 0.5f, 1e-3);
}

class UnknownEaseTest : public DefaultEaseTest {
 protected:
  void Configure(EngineConfig& config) override {
    // Set before the base Configure, which writes the name into the project file.
    easeName = "Wobbly";
    DefaultEaseTest::Configure(config);
  }
};

TEST_F(UnknownEaseTest, FallsBackToOutQuadWithAWarning) {
  EXPECT_EQ(tw::defaultEase, Ease::OutQuad);
  EXPECT_TRUE(log().Contains("project.json: unknown tween.defaultEase Wobbly; using OutQuad"));
}

TEST_F(TweenTest, BuiltInDefaultIsOutQuad) {
  auto t = tw::Value([this] { return value; }, [this](float v) { value = v; }, 1, 1);
  Frames(30);
  // OutQuad at half time: 1 - (1 - 0.5)^2 = 0.75.
  EXPECT_NEAR(value, 0.75f, 1e-3);
}

}  // namespace
