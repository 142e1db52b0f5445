#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "engine/routine/scheduler.hpp"
#include "engine/testing/fixture.hpp"

using namespace engine;

namespace {

class Host : public Behaviour {
  ENGINE_TYPE(Host, Behaviour, "Test.RoutineHost")
 public:
  std::vector<std::string> trace;
  int frameResumed = -1;
  double realResumed = -1;

  Routine WaitScaled(float s) {
    trace.push_back("begin");
    co_await Wait::Seconds(s);
    frameResumed = Time::frameCount;
    realResumed = Time::realtimeAsDouble;
    trace.push_back("end");
  }
  Routine WaitReal(float s) {
    co_await Wait::RealSeconds(s);
    realResumed = Time::realtimeAsDouble;
    trace.push_back("real");
  }
  Routine CountFixed(int* n) {
    for (;;) {
      co_await Wait::FixedStep();
      ++*n;
    }
  }
  Routine EndOfFrame() {
    co_await Wait::EndOfFrame();
    frameResumed = Time::frameCount;
  }
  Routine Ticker(int* n) {
    for (;;) {
      ++*n;
      co_await Wait::NextFrame();
    }
  }
  Routine StopAllInside() {
    trace.push_back("before");
    StopAllRoutines();
    trace.push_back("after stop, same step");
    co_await Wait::NextFrame();
    trace.push_back("never");
  }
  Routine Throws() {
    co_await Wait::NextFrame();
    throw std::runtime_error("routine failed");
  }
  Routine Child(int v) {
    trace.push_back("child " + std::to_string(v));
    co_await Wait::NextFrame();
    trace.push_back("child done " + std::to_string(v));
  }
  Routine Parent() {
    trace.push_back("parent");
    co_await Child(1);
    trace.push_back("parent after child");
  }
  Routine WaitUntil(std::function<bool()> condition) {
    co_await Wait::Until(std::move(condition));
    trace.push_back("until");
  }
  bool flag = false;
  Routine UntilOwnFlag(int* tests) {
    co_await Wait::Until([this, tests] {
      ++*tests;
      return flag;
    });
    trace.push_back("flag");
  }
  Routine AwaitOther(RoutineHandle h) {
    co_await h;
    trace.push_back("other finished");
  }
  // Next frame: starts `count` tickers and stops `victim`, then waits again.
  Routine Spawner(int count, int* ticks, RoutineHandle* victim, int* rounds) {
    co_await Wait::NextFrame();
    for (int i = 0; i < count; ++i) StartRoutine(Ticker(ticks));
    StopRoutine(*victim);
    for (;;) {
      ++*rounds;
      co_await Wait::NextFrame();
    }
  }
  Routine WaitingChild(int* n) {
    co_await Wait::FixedStep();
    ++*n;
    co_await Wait::EndOfFrame();
    ++*n;
    co_await Wait::NextFrame();
    ++*n;
  }
  Routine WaitingParent(int* n) {
    co_await WaitingChild(n);
    co_await Wait::NextFrame();
    ++*n;
  }
  // Logs its tag once per frame; the second time, first starts a routine logging `child`.
  Routine Tagged(std::string tag, std::vector<std::string>* log, std::string child) {
    log->push_back(tag);
    co_await Wait::NextFrame();
    log->push_back(tag);
    if (!child.empty()) StartRoutine(Tagged(child, log, ""));
    for (;;) {
      co_await Wait::NextFrame();
      log->push_back(tag);
    }
  }
  Routine TaggedAfter(bool* go, std::string tag, std::vector<std::string>* log) {
    co_await Wait::Until([go] { return *go; });
    for (;;) {
      log->push_back(tag);
      co_await Wait::NextFrame();
    }
  }
  // The frame of each resume, through waits of every kind in turn.
  Routine EveryKind(std::vector<int>* frames) {
    co_await Wait::NextFrame();
    frames->push_back(Time::frameCount);
    co_await Wait::Seconds(0.1f);
    frames->push_back(Time::frameCount);
    co_await Wait::NextFrame();
    frames->push_back(Time::frameCount);
    co_await Wait::EndOfFrame();
    frames->push_back(Time::frameCount);
    co_await Wait::FixedStep();
    frames->push_back(Time::inFixedTimeStep ? Time::frameCount : -1);
    co_await Wait::RealSeconds(0.05f);
    frames->push_back(Time::frameCount);
    co_await Wait::NextFrame();
    frames->push_back(Time::frameCount);
  }
  Routine DestroyNextFrame(GameObject* go) {
    co_await Wait::NextFrame();
    Object::Destroy(go);
  }
  Routine TickOn(WaitKind kind, int* n) {
    for (;;) {
      if (kind == WaitKind::NextFrame) co_await Wait::NextFrame();
      if (kind == WaitKind::Seconds) co_await Wait::Seconds(0);
      if (kind == WaitKind::FixedStep) co_await Wait::FixedStep();
      if (kind == WaitKind::EndOfFrame) co_await Wait::EndOfFrame();
      ++*n;
    }
  }
  // Logs its tag on each resume; on the second, starts a routine logging `child` on the same wait.
  Routine TaggedOn(WaitKind kind, std::string tag, std::vector<std::string>* log, std::string child) {
    for (int round = 0;; ++round) {
      if (kind == WaitKind::NextFrame) co_await Wait::NextFrame();
      if (kind == WaitKind::Seconds) co_await Wait::Seconds(0);
      if (kind == WaitKind::FixedStep) co_await Wait::FixedStep();
      if (kind == WaitKind::EndOfFrame) co_await Wait::EndOfFrame();
      log->push_back(tag);
      if (round == 1 && !child.empty()) StartRoutine(TaggedOn(kind, child, log, ""));
    }
  }
  Routine StopAtOnce(RoutineHandle* victim) {
    victim->Stop();
    co_return;
  }
  enum class StopBy { Itself, ItselfTwice, Other };
  // On its first resume it is stopped, by itself or by a routine it starts, and then waits again.
  Routine StoppedMidStep(WaitKind kind, StopBy by, RoutineHandle* self, std::vector<std::string>* log) {
    for (;;) {
      if (kind == WaitKind::NextFrame) co_await Wait::NextFrame();
      if (kind == WaitKind::Seconds) co_await Wait::Seconds(0);
      if (kind == WaitKind::FixedStep) co_await Wait::FixedStep();
      if (kind == WaitKind::EndOfFrame) co_await Wait::EndOfFrame();
      log->push_back("step");
      if (by == StopBy::Other) StartRoutine(StopAtOnce(self));
      if (by != StopBy::Other) self->Stop();
      if (by == StopBy::ItselfTwice) self->Stop();  // as a pooled object that stops its routines, then deactivates
      log->push_back("rest of the step");
    }
  }
  Routine AfterNextFrame(RoutineHandle other) {
    co_await Wait::NextFrame();
    co_await other;
  }
  // Destroys target at once on its first resume on that wait once armed.
  Routine DestroyOnceArmed(WaitKind kind, const bool* armed, Object* target) {
    for (;;) {
      if (kind == WaitKind::NextFrame) co_await Wait::NextFrame();
      if (kind == WaitKind::Seconds) co_await Wait::Seconds(0);
      if (kind == WaitKind::FixedStep) co_await Wait::FixedStep();
      if (kind == WaitKind::EndOfFrame) co_await Wait::EndOfFrame();
      if (*armed) {
        Object::DestroyImmediate(target);
        co_return;
      }
    }
  }
  Routine AfterChildOf(Host* other, int* ticks) {
    co_await other->Child(1);
    for (;;) {
      ++*ticks;
      co_await Wait::NextFrame();
    }
  }
};

class Routines : public engine::testing::EngineFixture {
 protected:
  Host* host = nullptr;
  void SetUp() override {
    EngineFixture::SetUp();
    host = Spawn<Host>("host");
    Frames(1);
  }
};

TEST_F(Routines, FirstStepRunsInsideStartRoutine) {
  auto h = host->StartRoutine(host->WaitScaled(1));
  EXPECT_EQ(host->trace, std::vector<std::string>{"begin"});
  EXPECT_TRUE(h.IsRunning());
}

TEST_F(Routines, SecondsAtHalfTimeScaleTakeTwiceTheRealTime) {
  SetTimeScale(0.5f);
  Frames(1);  // the new scale applies from the next frame's delta
  double start = Time::realtimeAsDouble;
  host->StartRoutine(host->WaitScaled(1));
  RealSeconds(1.95);
  EXPECT_EQ(host->trace.size(), 1u);
  RealSeconds(0.1);
  ASSERT_EQ(host->trace.size(), 2u);
  EXPECT_NEAR(host->realResumed - start, 2.0, 1.0 / 60 + 1e-6);
}

TEST_F(Routines, ZeroSecondsNeverResumesInTheStartingFrame) {
  int startFrame = Time::frameCount;
  host->StartRoutine(host->WaitScaled(0));
  EXPECT_EQ(host->frameResumed, -1);
  Frames(1);
  EXPECT_EQ(host->frameResumed, startFrame + 1);
}

TEST_F(Routines, RealSecondsRunAtTimeScaleZeroWhileScaledWaitsHold) {
  SetTimeScale(0);
  Frames(1);
  host->StartRoutine(host->WaitReal(0.5f));
  host->StartRoutine(host->WaitScaled(0.1f));
  RealSeconds(0.6);
  EXPECT_EQ(host->trace, (std::vector<std::string>{"begin", "real"}));
}

TEST_F(Routines, FixedStepsRunSeveralTimesPerFrameAndHaltAtTimeScaleZero) {
  int n = 0;
  host->StartRoutine(host->CountFixed(&n));
  Seconds(1.0);
  EXPECT_NEAR(n, 50, 1) << "one per fixed step of 0.02 s";
  SetTimeScale(0);
  Frames(1);
  int held = n;
  Frames(30);
  EXPECT_EQ(n, held);
  SetTimeScale(4);  // 4/60 s per frame: more than one fixed step per frame
  Frames(1);
  int before = n;
  Frames(1);
  EXPECT_GE(n - before, 3);
}

TEST_F(Routines, EndOfFrameResumesInTheSameFrame) {
  struct Starter : Behaviour {
    ENGINE_TYPE(Starter, Behaviour, "Test.EofStarter")
   public:
    Host* host = nullptr;
    int startedIn = -1;
    void Update() override {
      if (startedIn < 0) {
        startedIn = Time::frameCount;
        host->StartRoutine(host->EndOfFrame());
      }
    }
  };
  auto* s = Spawn<Starter>();
  s->host = host;
  Frames(2);
  EXPECT_EQ(host->frameResumed, s->startedIn);
}

TEST_F(Routines, DeactivationStopsButDisablingDoesNot) {
  int n = 0;
  auto h = host->StartRoutine(host->Ticker(&n));
  Frames(2);
  host->SetEnabled(false);
  Frames(2);
  EXPECT_EQ(n, 5) << "disabled host keeps running its routines";
  EXPECT_TRUE(h.IsRunning());
  host->gameObject().SetActive(false);
  EXPECT_FALSE(h.IsRunning());
  host->gameObject().SetActive(true);
  Frames(2);
  EXPECT_EQ(n, 5);
  EXPECT_TRUE(host->StartRoutine(host->Ticker(&n)).IsRunning()) << "a disabled but active host may start one";
}

TEST_F(Routines, StartOnInactiveObjectIsRefusedWithAWarning) {
  host->gameObject().SetActive(false);
  int n = 0;
  auto h = host->StartRoutine(host->Ticker(&n));
  EXPECT_FALSE(h);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(log().Contains("Coroutine couldn't be started because the game object 'host' is inactive!"));
}

TEST_F(Routines, StopAllFromInsideAStepFinishesThatStep) {
  int n = 0;
  auto other = host->StartRoutine(host->Ticker(&n));
  auto h = host->StartRoutine(host->StopAllInside());
  EXPECT_EQ(host->trace, (std::vector<std::string>{"before", "after stop, same step"}));
  EXPECT_FALSE(h.IsRunning());
  EXPECT_FALSE(other.IsRunning());
  Frames(3);
  EXPECT_EQ(n, 1);
}

TEST_F(Routines, AnExceptionEndsOnlyItsOwnRoutine) {
  int n = 0;
  auto bad = host->StartRoutine(host->Throws());
  auto good = host->StartRoutine(host->Ticker(&n));
  Frames(3);
  EXPECT_FALSE(bad.IsRunning());
  EXPECT_TRUE(good.IsRunning());
  EXPECT_EQ(n, 4);
  EXPECT_TRUE(log().Contains("routine of Test.RoutineHost 'host': routine failed"));
}

TEST_F(Routines, NestedChildRunsInlineAndHandlesAreAwaitable) {
  host->StartRoutine(host->Parent());
  EXPECT_EQ(host->trace, (std::vector<std::string>{"parent", "child 1"}));
  Frames(1);
  EXPECT_EQ(host->trace, (std::vector<std::string>{"parent", "child 1", "child done 1", "parent after child"}));

  host->trace.clear();
  Host* other = Spawn<Host>("other");
  auto waited = other->StartRoutine(other->WaitScaled(0.1f));
  host->StartRoutine(host->AwaitOther(waited));
  Seconds(0.2);
  EXPECT_EQ(host->trace, std::vector<std::string>{"other finished"});
}

TEST_F(Routines, DestroyingTheHostOrTheBoundObjectStopsTheRoutine) {
  int n = 0;
  auto h = host->StartRoutine(host->Ticker(&n));
  // a member routine of `bound` hosted by another behaviour stops when `bound` dies
  Host* bound = Spawn<Host>("bound");
  int m = 0;
  auto hb = host->StartRoutine(bound->Ticker(&m));
  Frames(1);
  Object::Destroy(&bound->gameObject());
  Frames(2);
  EXPECT_FALSE(hb.IsRunning());
  EXPECT_TRUE(h.IsRunning());
  Object::Destroy(&host->gameObject());
  Frames(1);
  EXPECT_FALSE(h.IsRunning());
}

// A host destroyed earlier in the frame (the destruction itself waits for the frame's end) resumes no more, on
// any wait.
TEST_F(Routines, AHostBeingDestroyedResumesNoMoreOnAnyWait) {
  for (WaitKind kind : {WaitKind::NextFrame, WaitKind::Seconds, WaitKind::FixedStep, WaitKind::EndOfFrame}) {
    SCOPED_TRACE(static_cast<int>(kind));
    Host* victim = Spawn<Host>("victim");
    int ticks = 0;
    host->StartRoutine(host->DestroyNextFrame(&victim->gameObject()));
    auto h = victim->StartRoutine(victim->TickOn(kind, &ticks));
    Frames(1);
    const int atDestroy = ticks;
    // the killer resumes first in the update pass; only the frame's fixed steps come before it
    if (kind == WaitKind::FixedStep) {
      EXPECT_GT(atDestroy, 0);
    } else {
      EXPECT_EQ(atDestroy, 0);
    }
    Frames(2);
    EXPECT_EQ(ticks, atDestroy);
    EXPECT_FALSE(h.IsRunning());
  }
}

// Takes `child` into its own object as it is destroyed: the child dies with it, though the destruction's stop of
// the dying routines has already passed it by.
class Adopter : public Behaviour {
  ENGINE_TYPE(Adopter, Behaviour, "Test.RoutineAdopter")
 public:
  GameObject* child = nullptr;

 protected:
  void OnDestroy() override { child->transform().SetParent(&transform(), false); }
};

// However the host goes, its routine resumes no more and ends, on any wait: destroyed from a routine queued before it
// in the same pass or between frames, as a whole object or as a component, or deleted without the destruction's stop
// (taken into a dying object). So for a member routine of a dying object hosted by a live behaviour.
TEST_F(Routines, ADestroyedHostsRoutineResumesNoMoreHoweverItGoes) {
  enum class How { Object, Component, Adopted };
  struct Case {
    How how;
    bool midPass;
    bool member;  // the routine is the victim's, hosted by another behaviour
  };
  std::vector<Case> cases;
  for (How how : {How::Object, How::Component, How::Adopted})
    for (bool midPass : {true, false})
      for (bool member : {false, true}) cases.push_back({how, midPass, member});
  Host* keeper = Spawn<Host>("keeper");
  std::deque<int> counts;  // each case's own, as a routine that wrongly runs on would count into it later
  for (WaitKind kind : {WaitKind::NextFrame, WaitKind::Seconds, WaitKind::FixedStep, WaitKind::EndOfFrame})
    for (const Case& c : cases) {
      SCOPED_TRACE("wait kind " + std::to_string(static_cast<int>(kind)) + ", how " +
                   std::to_string(static_cast<int>(c.how)) + (c.midPass ? ", mid-pass" : ", between frames") +
                   (c.member ? ", member routine" : ""));
      Host* victim = Spawn<Host>("victim");
      Object* target = &victim->gameObject();
      if (c.how == How::Component) target = victim;
      if (c.how == How::Adopted) {
        auto* adopter = Spawn<Adopter>("adopter");
        adopter->child = &victim->gameObject();
        target = &adopter->gameObject();
      }
      bool armed = false;
      if (c.midPass) host->StartRoutine(host->DestroyOnceArmed(kind, &armed, target));  // queued first
      int& ticks = counts.emplace_back(0);
      Behaviour* runner = c.member ? static_cast<Behaviour*>(keeper) : victim;
      RoutineHandle routine = runner->StartRoutine(victim->TickOn(kind, &ticks));
      int& ownTicks = counts.emplace_back(0);
      keeper->StartRoutine(keeper->TickOn(kind, &ownTicks));
      Frames(3);
      ASSERT_GT(ticks, 0);
      const int atDestroy = ticks;
      if (c.midPass)
        armed = true;
      else
        Object::DestroyImmediate(target);
      Frames(3);
      EXPECT_EQ(ticks, atDestroy);
      EXPECT_FALSE(routine.IsRunning()) << "ended, its frame and slot freed";
      const int ownBefore = ownTicks;
      Frames(2);
      EXPECT_GT(ownTicks, ownBefore) << "the keeper's own routine runs on";
      keeper->StopAllRoutines();
      host->StopAllRoutines();
    }
}

// The queue holds a stopped routine's state until its next pass; a routine started meanwhile must not share its
// bookkeeping, or the stopped one would be kept for ever and the new one counted twice.
TEST_F(Routines, AStoppedWaitingRoutineIsFreedOnceTheQueuePassesItAndOthersRunOn) {
  int a = 0, b = 0, c = 0;
  std::weak_ptr<detail::RoutineState> first;
  {
    auto h = host->StartRoutine(host->Ticker(&a));
    first = h.State();
    host->StopRoutine(h);
  }
  EXPECT_FALSE(first.expired());  // its entry still waits in the queue
  auto second = host->StartRoutine(host->Ticker(&b));
  Frames(1);
  EXPECT_TRUE(first.expired());
  auto third = host->StartRoutine(host->Ticker(&c));
  std::weak_ptr<detail::RoutineState> secondState = second.State();
  host->StopRoutine(second);
  second = {};
  Frames(2);
  EXPECT_TRUE(secondState.expired());
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3);
  EXPECT_TRUE(third.IsRunning());
  EXPECT_EQ(Engine::Current().Routines().WaitingCount(), 1u);
}

// A body that starts routines grows the scheduler's own records while it runs; one that stops a routine queued
// behind it in the same pass leaves a stale entry there.
TEST_F(Routines, ARoutineThatStartsAndStopsOthersFromItsBodyKeepsItsOwnWait) {
  int victimTicks = 0, ticks = 0, rounds = 0;
  RoutineHandle victim;
  auto spawner = host->StartRoutine(host->Spawner(1000, &ticks, &victim, &rounds));
  victim = host->StartRoutine(host->Ticker(&victimTicks));
  Frames(1);
  EXPECT_EQ(ticks, 1000);  // each ran to its first wait inside the spawner's resume
  EXPECT_EQ(victimTicks, 1);
  EXPECT_FALSE(victim.IsRunning());
  EXPECT_EQ(rounds, 1);
  host->StopRoutine(spawner);  // not running now: it ends at once
  EXPECT_FALSE(spawner.IsRunning());
  Frames(2);
  EXPECT_EQ(ticks, 3000);
  EXPECT_EQ(victimTicks, 1);
  EXPECT_EQ(rounds, 1);
  EXPECT_EQ(Engine::Current().Routines().WaitingCount(), 1000u);
}

// An inline child's waits belong to its routine, not to whichever routine was started first.
TEST_F(Routines, AnInlineChildWaitsOnEveryQueueForItsOwnRoutine) {
  int first = 0, n = 0;
  const int startFrame = Time::frameCount;
  auto ticker = host->StartRoutine(host->Ticker(&first));
  auto parent = host->StartRoutine(host->WaitingParent(&n));
  Seconds(0.2);
  EXPECT_EQ(n, 4);
  EXPECT_FALSE(parent.IsRunning());
  EXPECT_EQ(first, 1 + Time::frameCount - startFrame);  // the ticker's own wait was never taken
  EXPECT_TRUE(ticker.IsRunning());
}

// Routines that wait again are queued in the order they waited, behind the ones still waiting; a routine started
// from a body is queued where it first waits, before the one that started it if that waits later.
TEST_F(Routines, QueueOrderHoldsThroughRoutinesThatWaitAgainStartOthersOrKeepWaiting) {
  std::vector<std::string> log;
  bool go = false;
  host->StartRoutine(host->Tagged("a", &log, ""));
  host->StartRoutine(host->TaggedAfter(&go, "w", &log));
  host->StartRoutine(host->Tagged("s", &log, "d"));
  host->StartRoutine(host->Tagged("b", &log, "e"));
  struct Frame {
    bool go;
    std::vector<std::string> log;
  };
  const std::vector<Frame> frames = {
      {false, {"a", "s", "d", "b", "e"}},  // d and e start inside the pass and are queued before their starters
      {false, {"a", "d", "s", "e", "b"}},
      {true, {"w", "a", "d", "s", "e", "b"}},  // w waited all along: it leads
      {true, {"w", "a", "d", "s", "e", "b"}},
  };
  log.clear();
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    go = frames[i].go;
    Frames(1);
    EXPECT_EQ(log, frames[i].log);
    log.clear();
  }
  EXPECT_EQ(Engine::Current().Routines().WaitingCount(), 6u);
}

// On every queue, a routine started from a body and waiting on that queue is queued before its starter, and so
// is every routine that waits again after it in that pass.
TEST_F(Routines, ARoutineStartedInAPassIsQueuedBeforeItsStarterOnEveryQueue) {
  const WaitKind kinds[] = {WaitKind::NextFrame, WaitKind::Seconds, WaitKind::FixedStep, WaitKind::EndOfFrame};
  for (WaitKind kind : kinds) {
    SCOPED_TRACE("wait kind " + std::to_string(static_cast<int>(kind)));
    std::vector<std::string> log;
    auto a = host->StartRoutine(host->TaggedOn(kind, "a", &log, ""));
    auto s = host->StartRoutine(host->TaggedOn(kind, "s", &log, "d"));
    auto b = host->StartRoutine(host->TaggedOn(kind, "b", &log, ""));
    while (log.size() < 14) Frames(1);
    log.resize(14);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "s", "b", "a", "s", "b", "a", "d", "s", "b", "a", "d", "s", "b"}));
    host->StopAllRoutines();
  }
}

// A stop while the routine's step runs, from its own body (once or twice) or from a routine it starts, ends it
// once the step is done, whichever pass resumed it; the wait it makes after the stop never resumes.
TEST_F(Routines, AStopDuringAPassResumedStepEndsTheRoutineAfterThatStep) {
  const WaitKind kinds[] = {WaitKind::NextFrame, WaitKind::Seconds, WaitKind::FixedStep, WaitKind::EndOfFrame};
  for (WaitKind kind : kinds)
    for (Host::StopBy by : {Host::StopBy::Itself, Host::StopBy::ItselfTwice, Host::StopBy::Other}) {
      SCOPED_TRACE("wait kind " + std::to_string(static_cast<int>(kind)) + ", stop " +
                   std::to_string(static_cast<int>(by)));
      std::vector<std::string> log;
      int n = 0;
      auto behind = host->StartRoutine(host->TickOn(kind, &n));
      RoutineHandle h;
      h = host->StartRoutine(host->StoppedMidStep(kind, by, &h, &log));
      auto after = host->StartRoutine(host->TickOn(kind, &n));
      Frames(3);
      EXPECT_EQ(log, (std::vector<std::string>{"step", "rest of the step"}));
      EXPECT_FALSE(h.IsRunning());
      EXPECT_TRUE(behind.IsRunning());
      EXPECT_TRUE(after.IsRunning());
      host->StopAllRoutines();
    }
}

// A routine that waits on a handle is not running once its step is over: a wait condition tested later in the
// same pass stops it at once.
TEST_F(Routines, ARoutineThatWaitsOnAHandleStopsAtOnceFromALaterConditionInThePass) {
  Host* other = Spawn<Host>("other");
  auto awaited = other->StartRoutine(other->WaitScaled(10));
  auto waiter = host->StartRoutine(host->AfterNextFrame(awaited));
  int tested = 0;
  bool stoppedAtOnce = false;
  host->StartRoutine(host->WaitUntil([&] {
    if (++tested == 2) {  // the pass after the waiter's step
      waiter.Stop();
      stoppedAtOnce = !waiter.IsRunning();
    }
    return false;
  }));
  Frames(2);
  EXPECT_EQ(tested, 3);
  EXPECT_TRUE(stoppedAtOnce);
  EXPECT_TRUE(awaited.IsRunning());
}

// One routine through every kind of wait: each resumes when its own kind says, whatever the wait before it was.
TEST_F(Routines, EachWaitInTurnResumesOnItsOwnTerms) {
  std::vector<int> frames;
  const int start = Time::frameCount;
  auto h = host->StartRoutine(host->EveryKind(&frames));
  Seconds(0.5);
  ASSERT_EQ(frames.size(), 7u);
  EXPECT_EQ(frames[0], start + 1);
  EXPECT_EQ(frames[1], frames[0] + 6) << "Seconds(0.1) at 60 frames a second";
  EXPECT_EQ(frames[2], frames[1] + 1);
  EXPECT_EQ(frames[3], frames[2]) << "end of the same frame";
  EXPECT_GT(frames[4], frames[3]) << "in a later fixed step";
  EXPECT_EQ(frames[5], frames[4] + 3) << "RealSeconds(0.05)";
  EXPECT_EQ(frames[6], frames[5] + 1);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(Engine::Current().Routines().WaitingCount(), 0u);
}

// A routine stops when the object of an inline child dies while the child runs, not once the child is done; and
// an object's life given back by an ended routine does not stop another object's routine.
TEST_F(Routines, AChildsObjectStopsTheRoutineOnlyWhileTheChildRuns) {
  for (bool childDone : {false, true}) {
    SCOPED_TRACE(childDone ? "child done" : "child waiting");
    Host* other = Spawn<Host>("other");
    int ticks = 0;
    auto h = host->StartRoutine(host->AfterChildOf(other, &ticks));
    if (childDone) Frames(1);
    Object::Destroy(&other->gameObject());
    Frames(2);
    EXPECT_EQ(h.IsRunning(), childDone);
    EXPECT_EQ(ticks, childDone ? 3 : 0);
    host->StopRoutine(h);
  }
  Host* x = Spawn<Host>("x");
  Host* y = Spawn<Host>("y");
  int xt = 0, yt = 0;
  host->StopRoutine(host->StartRoutine(x->Ticker(&xt)));
  Frames(1);
  auto hy = host->StartRoutine(y->Ticker(&yt));
  Object::Destroy(&x->gameObject());
  Frames(2);
  EXPECT_TRUE(hy.IsRunning()) << "stopped with x, which it does not belong to";
  Object::Destroy(&y->gameObject());
  Frames(2);
  EXPECT_FALSE(hy.IsRunning());
}

TEST_F(Routines, UntilAndWhileTestAtOnce) {
  bool flag = true;
  struct W : Behaviour {
    ENGINE_TYPE(W, Behaviour, "Test.UntilHost")
   public:
    int done = 0;
    Routine R(bool* f) {
      co_await Wait::Until([f] { return *f; });
      ++done;
      co_await Wait::While([f] { return *f; });
      ++done;
    }
  };
  auto* w = Spawn<W>();
  w->StartRoutine(w->R(&flag));
  EXPECT_EQ(w->done, 1) << "Until already satisfied: no suspension";
  Frames(3);
  EXPECT_EQ(w->done, 1);
  flag = false;
  Frames(1);
  EXPECT_EQ(w->done, 2);
}

TEST_F(Routines, AThrowingWaitConditionEndsOnlyItsRoutine) {
  bool armed = false;
  auto bad = host->StartRoutine(host->WaitUntil([&armed] {
    if (armed) throw std::runtime_error("condition failed");
    return false;
  }));
  int n = 0;
  auto good = host->StartRoutine(host->Ticker(&n));  // queued behind the failing one
  armed = true;
  EXPECT_NO_THROW(Frames(1));
  EXPECT_FALSE(bad.IsRunning());
  EXPECT_TRUE(good.IsRunning());
  EXPECT_EQ(n, 2) << "the routine queued behind the failing condition still resumed";
  EXPECT_TRUE(log().Contains("wait condition of Test.RoutineHost 'host': condition failed"));
}

TEST_F(Routines, AWaitConditionIsNotTestedOnceItsBoundObjectDied) {
  Host* bound = Spawn<Host>("bound");
  int tests = 0;
  auto h = host->StartRoutine(bound->UntilOwnFlag(&tests));  // the condition reads bound
  Frames(1);
  Object::Destroy(&bound->gameObject());
  Frames(1);  // still present in the frame of the call
  int before = tests;
  Frames(2);
  EXPECT_EQ(tests, before) << "the condition ran on a dead object";
  EXPECT_FALSE(h.IsRunning());
}

TEST_F(Routines, InvokeCountsScaledTimeAndCancels) {
  struct Inv : Behaviour {
    ENGINE_TYPE(Inv, Behaviour, "Test.Invoker")
    ENGINE_MESSAGES(Inv, Ping)
   public:
    int* pings = nullptr;
    void Ping() { ++*pings; }
  };
  int pings = 0;
  auto* i = Spawn<Inv>();
  i->pings = &pings;
  i->InvokeRepeating("Ping", 0.5f, 0.25f);
  i->SetEnabled(false);  // keeps running while disabled
  Seconds(1.01);
  EXPECT_EQ(pings, 3);
  EXPECT_TRUE(i->IsInvoking("Ping"));
  i->CancelInvoke("Ping");
  Seconds(1);
  EXPECT_EQ(pings, 3);
  i->Invoke("Ping", 0.1f);
  Object::Destroy(i);
  Seconds(0.5);
  EXPECT_EQ(pings, 3);
}

// Two timers due in the same frame: the first one's cancel must hold for the second.
TEST_F(Routines, CancelInvokeFromATimerStopsAnotherDueInTheSameFrame) {
  struct Canceller : Behaviour {
    ENGINE_TYPE(Canceller, Behaviour, "Test.CancellingInvoker")
    ENGINE_MESSAGES(Canceller, First, Second)
   public:
    std::vector<std::string> calls;
    bool all = false;
    void First() {
      calls.push_back("First");
      if (all)
        CancelInvoke();
      else
        CancelInvoke("Second");
    }
    void Second() { calls.push_back("Second"); }
  };
  for (bool all : {false, true}) {
    SCOPED_TRACE(all ? "CancelInvoke()" : "CancelInvoke(\"Second\")");
    auto* c = Spawn<Canceller>();
    c->all = all;
    c->Invoke("First", 0.1f);
    c->InvokeRepeating("Second", 0.1f, 0.1f);
    Seconds(0.5);
    EXPECT_EQ(c->calls, std::vector<std::string>{"First"});
    EXPECT_FALSE(c->IsInvoking("Second"));
  }
}

}  // namespace
