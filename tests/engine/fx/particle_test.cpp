/*
 * Exercises particle systems and trails by building them in a running engine, stepping frames or
 * seconds and comparing counts, states and positions with worked-out values. Particle tests start
 * from MakeSystem, which returns an active but stopped system, then adjust its modules and call
 * Play before any time is stepped. Stop reports are gathered by a StopListener on the same object,
 * so a test can check both how often and in which frame they came. Expected counts follow from
 * rate, bursts, lifetime and elapsed time, so changing one of those numbers means working the
 * others out again.
 */
#include <gtest/gtest.h>

#include "engine/fx/fx.hpp"
#include "engine/serial/serial.hpp"
#include "engine/testing/fixture.hpp"

using namespace engine;

namespace {

// Counts the stopped notifications its object receives, with the frame of each.
class StopListener : public Behaviour {
  ENGINE_TYPE(StopListener, Behaviour, "Test.StopListener")
 public:
  // One entry per notification, so the size is the number of reports and the values tell their
  // timing.
  std::vector<int> frames;
  void OnParticleSystemStopped() override { frames.push_back(Time::frameCount); }
};

class ParticleTest : public engine::testing::EngineFixture {
 protected:
  // A system that makes `rate` particles a second, living `lifetime` seconds, not playing until asked.
  ParticleSystem* MakeSystem(const char* name, float rate, float lifetime, Transform* parent = nullptr) {
    // Speed 0 leaves particles where they were born unless a test sets another, and loop is left
    // alone, so these systems emit until stopped unless a test turns looping off.
    GameObject* go = GameObject::Create(name, parent);
    go->SetActive(false);  // a system added to an active object plays at once
    auto* ps = go->AddComponent<ParticleSystem>();
    // Has to come before SetActive(true) below, because activation is the moment at which play on
    // awake takes effect.
    ps->main().playOnAwake = false;
    ps->main().startLifetime = lifetime;
    ps->main().startSpeed = 0;
    ps->emission().rateOverTime = rate;
    go->SetActive(true);
    return ps;
  }
  // Steps frames until done() or the limit; returns the frames stepped.
  int FramesUntil(const std::function<bool()>& done, int limit = 1000) {
    // done() is asked before the first frame, so a condition that already holds returns 0.
    // Reaching the limit is not a failure here; the expectations after the call have to catch it.
    int n = 0;
    while (!done() && n < limit) {
      Frames(1);
      ++n;
    }
    return n;
  }
};

TEST_F(ParticleTest, EmittingOnlyStopNotifiesOnceAfterTheLastParticleOfTheFamilyDies) {
  // The root's particles live 0.5 s and the child's 1 s. After a common stop the root is therefore
  // empty about half a second before the child, and that gap is what the middle checks look into.
  ParticleSystem* root = MakeSystem("Effect", 30, 0.5f);
  ParticleSystem* child = MakeSystem("Sparks", 30, 1.0f, &root->transform());
  root->main().stopAction = ParticleSystemStopAction::Callback;
  auto* listener = root->gameObject().AddComponent<StopListener>();
  auto* childListener = child->gameObject().AddComponent<StopListener>();  // the child reports nothing: no action set

  root->Play();  // with children
  EXPECT_TRUE(child->isPlaying());
  Seconds(0.5);
  ASSERT_GT(root->particleCount(), 0);
  ASSERT_GT(child->particleCount(), 0);

  root->Stop();  // with children, emitting only
  EXPECT_TRUE(root->isPlaying());
  EXPECT_FALSE(root->isEmitting());
  EXPECT_FALSE(child->isEmitting());
  // One frame after the stop the root still holds particles, so stopping the emission has not
  // cleared them.
  Frames(1);
  int rootCountAfterStop = root->particleCount();
  EXPECT_GT(rootCountAfterStop, 0);  // the particles out there run out, none are added

  // Ends in the first frame where the root is empty. The child's youngest particles are then about
  // half way through their 1 s life.
  FramesUntil([&] { return root->particleCount() == 0; });
  EXPECT_GT(child->particleCount(), 0);
  EXPECT_TRUE(root->isPlaying());  // empty, but waiting for the child's particles
  EXPECT_TRUE(listener->frames.empty());

  // Stops stepping in the frame of the report, which lets the frame number be compared with the
  // current one below. If no report came, the limit ends the loop and the size assertion fails
  // before frames[0] is read.
  FramesUntil([&] { return !listener->frames.empty(); });
  ASSERT_EQ(listener->frames.size(), 1u);
  EXPECT_EQ(child->particleCount(), 0);
  EXPECT_TRUE(root->isStopped());
  EXPECT_TRUE(child->isStopped());
  EXPECT_EQ(listener->frames[0], Time::frameCount);  // in the frame the last particle died
  // Two quiet seconds are longer than either lifetime, so a second report for the same stop would
  // show up here.
  Seconds(2);
  EXPECT_EQ(listener->frames.size(), 1u);
  EXPECT_TRUE(childListener->frames.empty());

  // played again, it reports again
  root->Play();
  // Emission ends after 0.2 s and the child's last particle dies at most 1 s later, so 1.5 s is
  // enough for the second report.
  Seconds(0.2);
  root->Stop();
  Seconds(1.5);
  EXPECT_EQ(listener->frames.size(), 2u);
}

TEST_F(ParticleTest, StopAndClearReportsInTheNextEffectsPhaseNotInsideTheCall) {
  ParticleSystem* ps = MakeSystem("Effect", 30, 2);
  ps->main().stopAction = ParticleSystemStopAction::Callback;
  auto* listener = ps->gameObject().AddComponent<StopListener>();
  ps->Play();
  Seconds(0.3);
  // Unlike the emitting-only stop, this one empties the system within the call, so the state and
  // count are checked before any frame is stepped. Only the report is still to come.
  ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
  EXPECT_TRUE(ps->isStopped());
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(listener->frames.empty());
  // Taken before stepping: if the call was made in frame n, the report must carry n + 1.
  int frame = Time::frameCount;
  Frames(1);
  EXPECT_EQ(listener->frames, std::vector<int>{frame + 1});
  ps->Stop();  // already stopped: nothing more
  Frames(3);
  EXPECT_EQ(listener->frames.size(), 1u);
}

TEST_F(ParticleTest, DeactivationStopsAndClearsWithoutReportingAndActivationReplays) {
  ParticleSystem* ps = MakeSystem("Effect", 30, 2);
  // MakeSystem has already activated the object with this off, so setting it now acts only on the
  // next activation. That is why Play is called by hand below.
  ps->main().playOnAwake = true;
  ps->main().stopAction = ParticleSystemStopAction::Callback;
  auto* listener = ps->gameObject().AddComponent<StopListener>();
  ps->Play();
  Seconds(0.3);
  // With a lifetime of 2 s, particles are still alive after this stop, so the callback is pending
  // when the object is deactivated.
  ps->Stop();
  ps->gameObject().SetActive(false);  // a pool takes it back before its particles ran out
  EXPECT_TRUE(ps->isStopped());
  EXPECT_EQ(ps->particleCount(), 0);
  // Longer than the 2 s lifetime, so a report that was merely postponed by the deactivation would
  // have arrived by now.
  Seconds(3);
  EXPECT_TRUE(listener->frames.empty());
  ps->Play();  // inactive: nothing to play
  EXPECT_TRUE(ps->isStopped());
  ps->gameObject().SetActive(true);  // play on awake
  EXPECT_TRUE(ps->isEmitting());
  // Half a second at 30 a second gives new particles, so the replay really emits and does not just
  // change state.
  Seconds(0.5);
  EXPECT_GT(ps->particleCount(), 0);
}

// Emission lasts 1 s and particles live 0.25 s, so the system is done by about 1.25 s. The checks
// at 0.9, 1.1 and 1.6 s fall into the three stages: emitting, running out, and finished with the
// stop action applied.
TEST_F(ParticleTest, NonLoopingSystemEndsByItselfAndRunsItsStopAction) {
  struct Case {
    ParticleSystemStopAction action;
    bool activeAfter;
    bool aliveAfter;
  } cases[] = {
      {ParticleSystemStopAction::None, true, true},
      {ParticleSystemStopAction::Disable, false, true},
      {ParticleSystemStopAction::Destroy, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.action));
    ParticleSystem* ps = MakeSystem("Once", 20, 0.25f);
    ps->main().loop = false;
    ps->main().duration = 1;
    ps->main().stopAction = c.action;
    // Taken while the object lives, since the Destroy case removes it. The Ref then tests false,
    // and ps may be used only after that test, because it is a plain pointer.
    Ref<GameObject> go(&ps->gameObject());
    ps->Play();
    Seconds(0.9);
    EXPECT_TRUE(ps->isEmitting());
    Seconds(0.2);
    EXPECT_FALSE(ps->isEmitting());
    // At 1.1 s the emission is over, but a particle born close to 1.0 s lives until nearly 1.25 s,
    // which keeps the system playing.
    EXPECT_TRUE(ps->isPlaying());
    Seconds(0.5);
    EXPECT_EQ(bool(go), c.aliveAfter);
    if (go) {
      EXPECT_TRUE(ps->isStopped());
      EXPECT_EQ(go->activeSelf(), c.activeAfter);
    }
  }
}

TEST_F(ParticleTest, RateBurstsAndDelayMakeTheExpectedCounts) {
  struct Case {
    const char* what;
    float rate;
    // Read in order, a Burst here holds time, count, cycles, interval and the chance to fire. {0,
    // 5, 3, 0.1, 1} fires 5 at 0, 0.1 and 0.2 s, so 15 exist at 0.25 s but only 10 at 0.15 s.
    std::vector<Burst> bursts;
    // The delay uses up part of the measured time: with 0.5 s of delay, a rate of 10 over 1 s
    // leaves 0.5 s of emission, so 5 particles.
    float delay;
    double seconds;
    int expected;
  } cases[] = {
      {"rate over one second", 10, {}, 0, 1.0, 10},
      {"rate over half a second", 10, {}, 0, 0.5, 5},
      {"burst at the start", 0, {Burst{0, 5, 1, 0.01f, 1}}, 0, 0.1, 5},
      {"three cycles of a burst", 0, {Burst{0, 5, 3, 0.1f, 1}}, 0, 0.25, 15},
      {"cycles after the first", 0, {Burst{0, 5, 3, 0.1f, 1}}, 0, 0.15, 10},
      {"later burst not yet", 0, {Burst{0.5f, 7, 1, 0.01f, 1}}, 0, 0.4, 0},
      {"later burst", 0, {Burst{0.5f, 7, 1, 0.01f, 1}}, 0, 0.6, 7},
      {"burst that never happens", 0, {Burst{0, 5, 1, 0.01f, 0}}, 0, 0.5, 0},
      {"delay holds the emission", 10, {}, 0.5f, 1.0, 5},
      {"random count between two", 0, {Burst{0, MinMaxCurve(3, 3), 1, 0.01f, 1}}, 0, 0.1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A lifetime of 100 s means nothing dies during a case, so the particle count equals the
    // number emitted.
    ParticleSystem* ps = MakeSystem("Counter", c.rate, 100);
    ps->emission().bursts = c.bursts;
    ps->main().startDelay = c.delay;
    ps->Play();
    Seconds(c.seconds);
    EXPECT_EQ(ps->particleCount(), c.expected);
    Object::Destroy(&ps->gameObject());
  }
}

TEST_F(ParticleTest, BurstsRepeatEveryLoopAndMaxParticlesCaps) {
  ParticleSystem* ps = MakeSystem("Looping", 0, 100);
  ps->main().duration = 0.5f;
  ps->emission().bursts = {Burst{0, 4, 1, 0.01f, 1}};
  ps->Play();
  Seconds(1.2);  // cycles starting at 0, 0.5 and 1.0
  EXPECT_EQ(ps->particleCount(), 12);
  // Two below what the next loop would reach: the burst at 1.5 s would bring 12 to 16, but only 2
  // of its 4 particles fit.
  ps->main().maxParticles = 14;
  Seconds(0.5);
  EXPECT_EQ(ps->particleCount(), 14);
}

TEST_F(ParticleTest, SimulationRunsOnScaledOrUnscaledTimeTimesItsSpeed) {
  ParticleSystem* scaled = MakeSystem("Scaled", 10, 100);
  ParticleSystem* fast = MakeSystem("Fast", 10, 100);
  ParticleSystem* unscaled = MakeSystem("Unscaled", 10, 100);
  // Speed multiplies the system's own time, so one second counts as two and a rate of 10 gives 20
  // particles.
  fast->main().simulationSpeed = 2;
  unscaled->main().useUnscaledTime = true;
  for (auto* ps : {scaled, fast, unscaled}) ps->Play();
  Seconds(1);
  EXPECT_EQ(scaled->particleCount(), 10);
  EXPECT_EQ(fast->particleCount(), 20);
  EXPECT_EQ(unscaled->particleCount(), 10);
  // With game time standing still, the speed factor of the fast system multiplies zero. Only the
  // unscaled system gains another 10 in the real second that follows.
  SetTimeScale(0);
  RealSeconds(1);
  EXPECT_EQ(scaled->particleCount(), 10);
  EXPECT_EQ(fast->particleCount(), 20);
  EXPECT_EQ(unscaled->particleCount(), 20);
}

TEST_F(ParticleTest, ParticlesLiveInTheirSimulationSpace) {
  GameObject* anchor = SpawnObject("Anchor");
  struct Case {
    const char* what;
    ParticleSystemSimulationSpace space;
    Vec3 expectedAfterMove;  // where the particle born at the origin appears once everything has moved by 5
  } cases[] = {
      {"local: moves with the system", ParticleSystemSimulationSpace::Local, {5, 0, 0}},
      {"world: stays where it was born", ParticleSystemSimulationSpace::World, {0, 0, 0}},
      {"custom: moves with the anchor", ParticleSystemSimulationSpace::Custom, {0, 5, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case left the anchor at (0, 5, 0), so it goes back to the origin before the
    // next particle is born.
    anchor->transform().SetPosition({0, 0, 0});
    ParticleSystem* ps = MakeSystem("Emitter", 0, 100);
    // Without a shape the particle is born exactly at the emitter's position, which the expected
    // values rely on.
    ps->shape().enabled = false;
    ps->main().simulationSpace = c.space;
    // Set in every case, so the local and world cases also show that it has no effect unless the
    // space is Custom.
    ps->main().customSimulationSpace = &anchor->transform();
    ps->Play();
    ps->Emit(1);
    ASSERT_EQ(ps->particleCount(), 1);
    // The emitter moves along x and the anchor along y, so following the wrong one gives a
    // different position. No frame is stepped before the read, so WorldPosition has to use the
    // transforms as they are now.
    ps->transform().SetPosition({5, 0, 0});
    anchor->transform().SetPosition({0, 5, 0});
    Vec3 p = ps->WorldPosition(ps->particles()[0]);
    EXPECT_NEAR(p.x, c.expectedAfterMove.x, 1e-5f);
    EXPECT_NEAR(p.y, c.expectedAfterMove.y, 1e-5f);
    EXPECT_NEAR(p.z, c.expectedAfterMove.z, 1e-5f);
    Object::Destroy(&ps->gameObject());
    Frames(1);
  }
}

TEST_F(ParticleTest, PauseFreezesPlayResumesClearEmpties) {
  ParticleSystem* ps = MakeSystem("Effect", 10, 100);
  // Particles must move here; at speed 0 the position check during the pause would pass even if
  // nothing were frozen.
  ps->main().startSpeed = 1;
  ps->Play();
  Seconds(0.5);
  ps->Pause();
  EXPECT_TRUE(ps->isPaused());
  EXPECT_FALSE(ps->isEmitting());
  int count = ps->particleCount();
  Vec3 first = ps->WorldPosition(ps->particles()[0]);
  Seconds(1);
  EXPECT_EQ(ps->particleCount(), count);
  EXPECT_EQ(ps->WorldPosition(ps->particles()[0]), first);
  ps->Play();
  EXPECT_TRUE(ps->isEmitting());
  // Half a second before the pause and half a second after it make 1 s of emission, so 10
  // particles. The paused second adds none.
  Seconds(0.5);
  EXPECT_EQ(ps->particleCount(), 10);
  // Clear removes the particles but leaves the state alone, so emission carries on without another
  // Play.
  ps->Clear();
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isEmitting());
}

TEST_F(ParticleTest, EmissionSwitchedOffKeepsTheSystemPlaying) {
  // an effect whose emission is turned off lets its smoke fade; its owner returns it later, so it must not report
  ParticleSystem* ps = MakeSystem("Smoke", 20, 0.3f);
  ps->main().stopAction = ParticleSystemStopAction::Callback;
  auto* listener = ps->gameObject().AddComponent<StopListener>();
  ps->Play();
  Seconds(0.5);
  ps->emission().enabled = false;
  // Longer than the 0.3 s lifetime, so every particle has died; with Stop in place of the switch,
  // this is when the callback would have come.
  Seconds(1);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_TRUE(listener->frames.empty());
  // Emission resumes on the switch alone, with no Play, because the system never left the playing
  // state.
  ps->emission().enabled = true;
  Seconds(0.2);
  EXPECT_GT(ps->particleCount(), 0);
}

TEST_F(ParticleTest, RunsRepeatWithTheSameSeed) {
  // Lifetime, speed and the sphere shape all draw random values, so the positions after 1 s depend
  // on the whole sequence of draws. They are copied out by value, which lets the first run's
  // result outlive its engine.
  auto run = [this] {
    ParticleSystem* ps = MakeSystem("Sparks", 40, 1);
    ps->main().startLifetime = MinMaxCurve(0.5f, 1.5f);
    ps->main().startSpeed = MinMaxCurve(1, 3);
    ps->shape().shapeType = ParticleSystemShapeType::Sphere;
    ps->Play();
    Seconds(1);
    std::vector<Vec3> out;
    for (const auto& p : ps->particles()) out.push_back(ps->WorldPosition(p));
    return out;
  };
  auto first = run();
  // Rules out two empty runs comparing as equal and guards the indexing of first[0] and first[1]
  // at the end.
  ASSERT_GT(first.size(), 10u);
  // a fresh engine with the same seed and the same creation order
  engine_.reset();
  EngineConfig config;
  config.assets = engine::testing::AssetsRoot();
  engine_ = std::make_unique<Engine>(config);
  engine_->Scenes().CreateEmpty("Test");
  auto second = run();
  EXPECT_EQ(first, second);
  // and the particles differ from one another
  EXPECT_NE(first[0], first[1]);
}

TEST_F(ParticleTest, AuthoredFieldsLoadFromASceneAndCopyWithInstantiate) {
  // A two-number array gives a range, a single number a constant, and enums are stored as numbers:
  // space 2 loads as Custom and action 3 as Callback. The $ref names the id of an object, yet it
  // fills a Transform field with that object's transform.
  json scene = json::parse(R"({
    "format": "zolt-scene/1",
    "objects": [
      {"id": 1, "name": "Space"},
      {"id": 2, "name": "FX", "components": [{"id": 3, "type": "engine.ParticleSystem", "fields": {
        "main": {"duration": 2, "loop": false, "startLifetime": [0.5, 0.75], "startColor": [1, 0, 0, 0.5],
                 "simulationSpace": 2, "customSimulationSpace": {"$ref": 1}, "playOnAwake": false, "stopAction": 3},
        "emission": {"rateOverTime": 0, "bursts": [{"time": 0.1, "count": 6}]},
        "colorOverLifetime": {"enabled": true,
                              "color": {"gradient": {"alphaKeys": [{"alpha": 1, "time": 0}, {"alpha": 0, "time": 1}]}}}
      }}]}
    ]})");
  LoadTestScene("FX", scene);
  auto* ps = GameObject::Find("FX")->GetComponent<ParticleSystem>();
  ASSERT_NE(ps, nullptr);
  const MainModule& m = ps->main();
  EXPECT_FLOAT_EQ(m.duration, 2);
  EXPECT_FALSE(m.loop);
  EXPECT_EQ(m.startLifetime, MinMaxCurve(0.5f, 0.75f));
  EXPECT_EQ(m.startColor.color, Color(1, 0, 0, 0.5f));
  EXPECT_EQ(m.simulationSpace, ParticleSystemSimulationSpace::Custom);
  EXPECT_EQ(m.customSimulationSpace.Get(), &GameObject::Find("Space")->transform());
  EXPECT_EQ(m.stopAction, ParticleSystemStopAction::Callback);
  ASSERT_EQ(ps->emission().burstCount(), 1);
  EXPECT_EQ(ps->emission().bursts[0].count, MinMaxCurve(6));
  EXPECT_TRUE(ps->isStopped());  // playOnAwake off

  // With a rate of 0, the burst at 0.1 s is the only source, so 0.2 s of play gives exactly 6
  // particles.
  ps->Play();
  Seconds(0.2);
  ASSERT_EQ(ps->particleCount(), 6);
  for (const auto& p : ps->particles()) {
    EXPECT_GE(p.startLifetime, 0.5f);
    EXPECT_LE(p.startLifetime, 0.75f);
    // The start colour's alpha of 0.5 is multiplied by the gradient. A particle 0.1 s old with a
    // life of 0.5 s is a fifth of the way through, so its alpha is about 0.5 * 0.8 = 0.4.
    EXPECT_LT(ps->CurrentColor(p).a, 0.5f);  // alpha fades over the lifetime
  }

  ParticleSystem* copy = Object::Instantiate(*ps);
  EXPECT_EQ(copy->main().startLifetime, m.startLifetime);
  EXPECT_TRUE(copy->colorOverLifetime().enabled);
  EXPECT_EQ(copy->colorOverLifetime().color, ps->colorOverLifetime().color);
  EXPECT_EQ(copy->main().customSimulationSpace.Get(), m.customSimulationSpace.Get());  // outside the copy: kept
  EXPECT_EQ(copy->particleCount(), 0);                                                 // particles are run-time state

  // Differs from the scene that loaded in a single field, so the error can only come from the text
  // given where a number or range belongs.
  json bad = scene;
  bad["objects"][1]["components"][0]["fields"]["main"]["startLifetime"] = "long";
  EXPECT_THROW(LoadTestScene("BadFX", bad), AssetError);
}

// ---------------------------------------------------------------- trails

class TrailTest : public engine::testing::EngineFixture {};

TEST_F(TrailTest, PointsAreLaidWhileMovingAndExpireAfterTheTrailTime) {
  auto* trail = Spawn<TrailRenderer>("Swing");
  // The ten moving frames take far less than half a second, so no point expires while the points
  // are being laid.
  trail->time = 0.5f;
  trail->minVertexDistance = 0.5f;
  Frames(1);
  EXPECT_EQ(trail->positionCount(), 1);  // where it starts
  for (int i = 1; i <= 10; ++i) {
    trail->transform().SetPosition({0.2f * static_cast<float>(i), 0, 0});
    Frames(1);
  }
  // 2 units in steps of 0.2: a point every 0.6
  EXPECT_EQ(trail->positionCount(), 4);
  EXPECT_FLOAT_EQ(trail->GetPosition(1).x, 0.6f);
  // Four points have indices 0 to 3, so 4 is the first one out of range.
  EXPECT_THROW(trail->GetPosition(4), std::runtime_error);

  trail->emitting = false;
  Seconds(0.6);
  EXPECT_EQ(trail->positionCount(), 0);  // all expired, none laid
  trail->emitting = true;
  // One frame is enough to lay a point even though the object has not moved, since an empty trail
  // has no last point to measure from.
  Frames(1);
  EXPECT_EQ(trail->positionCount(), 1);
  trail->Clear();
  EXPECT_EQ(trail->positionCount(), 0);
  EXPECT_EQ(trail->bounds().size(), Vec3(0));
}

}  // namespace
