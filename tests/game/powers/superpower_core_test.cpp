// What every superpower leans on: the event timeline's firing rule, the enemies' slow motion (real time, ignored
// kinds, interrupted transitions, late spawns), the scene fade's self-restore, and the shared steps of a run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "active_kit.hpp"
#include "combat/character.hpp"
#include "enemies/enemy.hpp"
#include "engine/render/shader.hpp"
#include "flow/runtime.hpp"
#include "fx/eye.hpp"
#include "powers/superpower.hpp"

namespace {

// ---------------------------------------------------------------- timeline

struct Fired {
  // Holds the event names in the order their callbacks ran, so one comparison checks both the
  // order and the count.
  std::vector<std::string> names;
  void Add(ActionTimeline& t, const std::string& name, float position) {
    // The callback captures this, so the recorder must stay in place while the timeline is
    // evaluated. It reads the name when it fires, not when it is added, so naming the event on the
    // following line is early enough.
    ActionTimelineEvent& e =
        t.AddNormalizeEvent(position, [this](ActionTimelineEvent& ev) { names.push_back(ev.name); });
    e.name = name;
  }
};

// A forward step fires what lies between the old and the new position, ends included, except an
// event that the previous step already fired at the shared end. The step to 0.2 fires "start" at 0
// and "a" at 0.2; the step to 0.5 then fires "c" and "b" without repeating "a".
TEST(ActionTimelineTest, OnlyForwardStepsFireAndBothEndsCount) {
  ActionTimeline t(2);
  Fired fired;
  // List order differs from time order on purpose: a step that passes several fires them in list order.
  fired.Add(t, "c", 0.5f);
  fired.Add(t, "a", 0.2f);
  fired.Add(t, "late", 0.6f);
  fired.Add(t, "b", 0.3f);
  fired.Add(t, "start", 0);
  t.EvaluateNormalize(0.2f);
  EXPECT_EQ(fired.names, (std::vector<std::string>{"a", "start"}));
  fired.names.clear();
  t.EvaluateNormalize(0.5f);
  // "a" sits on the boundary of the two steps: it fires once.
  EXPECT_EQ(fired.names, (std::vector<std::string>{"c", "b"}));
  fired.names.clear();
  t.EvaluateNormalize(0.2f);  // backwards
  EXPECT_TRUE(fired.names.empty());
  // The step back ended exactly on "a", so its position is now the lower end of this step and it
  // fires a second time. "late" at 0.6 is still ahead and stays silent.
  t.EvaluateNormalize(0.5f);  // forwards again over what was stepped back past
  EXPECT_EQ(fired.names, (std::vector<std::string>{"c", "a", "b"}));
  fired.names.clear();
  t.Reset();
  EXPECT_TRUE(fired.names.empty());
  EXPECT_FLOAT_EQ(t.Normalize(), 0);
  // 5 s lies past the 2 s duration, so the position stops at 1. Starting from the reset position
  // 0, this single step covers all five events, "start" at 0 included.
  t.EvaluateClamp(5);  // seconds, clamped to the end
  EXPECT_TRUE(t.IsEnd());
  EXPECT_EQ(fired.names.size(), 5u);
}

TEST(ActionTimelineTest, DistancesAndTimes) {
  ActionTimeline t(2);
  // Both events have a null callback, and the evaluations at the end of this test reach their
  // positions, so an event without a callback must be harmless.
  t.AddEvent(0.5f, nullptr).name = "rise";  // seconds: position 0.25
  ActionTimelineEvent& last = t.AddNormalizeEvent(0.75f, nullptr);
  last.name = "hit";
  EXPECT_FLOAT_EQ(t._events[0].position, 0.25f);
  // Distances are in seconds, not positions: (0.75 - 0.25) x 2 s = 1 s. The last event has no
  // successor and measures to the end of the timeline instead, (1 - 0.75) x 2 s = 0.5 s.
  EXPECT_FLOAT_EQ(t.GetNextDistance(t._events[0]), 1.0f);
  EXPECT_FLOAT_EQ(t.GetNextDistance(last), 0.5f);
  ActionTimelineEvent stranger;
  // An event that is not in the timeline gives -1, which can't be mistaken for a distance; the
  // lookups by name below answer an unknown name with 0.
  EXPECT_FLOAT_EQ(t.GetNextDistance(stranger), -1);
  // The later event is named first and the result is still positive, so the order of the two names
  // does not matter.
  EXPECT_FLOAT_EQ(t.GetDistanceBetwen("hit", "rise"), 1.0f);
  EXPECT_FLOAT_EQ(t.GetDistanceBetwen("hit", "nothing"), 0);
  EXPECT_FLOAT_EQ(t.GetDistanceTo(t._events[0], "hit"), 1.0f);
  EXPECT_FLOAT_EQ(t.GetDistanceTo(t._events[0], "nothing"), 0);
  t.Evaluate(2.5f);  // wraps to 0.5 s
  EXPECT_FLOAT_EQ(t.GetTime(), 0.5f);
  // Advances by 1 s from the current 0.5 s; it does not set the time to 1 s.
  t.EvaluateClampSpeed(1);
  EXPECT_FLOAT_EQ(t.GetTime(), 1.5f);
}

TEST(ActionTimelineTest, ReadsAuthoredEvents) {
  ActionTimeline t;
  engine::Json::FromJsonOverwrite(R"({"_duration": 3, "_events": [{"name": "OnEnd", "position": 1}]})", t);
  EXPECT_FLOAT_EQ(t.Duration(), 3);
  ASSERT_NE(t.FindEvent("OnEnd"), nullptr);
  EXPECT_FLOAT_EQ(t.FindEvent("OnEnd")->position, 1);
}

// ---------------------------------------------------------------- in the fight kit

class SuperpowerCore : public activekit::ActiveKit {
 protected:
  // The fade shows up in a global shader value, so its progress can be read without drawing
  // anything: 1 is the unshaded scene, and 0.35 is the level the fade below settles at.
  static float Shade() { return engine::Shader::GetGlobalFloat(Runtime::GLOBAL_SHADE_R); }
};

TEST_F(SuperpowerCore, TimelinePlayRunsToTheEndAndFiresTheLastEvent) {
  ActionTimeline t(0.5f);
  int ends = 0;
  // An event at position 1 sits on the very end, which the tween has to reach exactly for it to
  // fire. The waits add up to 0.65 s against a duration of 0.5 s, and the count of 1 shows that
  // the end is not fired twice.
  t.AddNormalizeEvent(1, [&](ActionTimelineEvent&) { ++ends; });
  // The caller picks the easing of the returned tween.
  t.Play()->SetEase(engine::Ease::Linear);
  Seconds(0.25);
  EXPECT_EQ(ends, 0);
  EXPECT_NEAR(t.Normalize(), 0.5f, 0.05f);
  Seconds(0.4);
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(t.IsEnd());
}

TEST_F(SuperpowerCore, SlowMotionRunsOnRealTimeAndSparesIgnoredKinds) {
  Enemy* fighter = Watched(4, 0);
  Enemy* boss = Watched(6, 1);
  // The ignore list is matched against this key, so it has to be set before StartSlow.
  boss->Key = Zolt::Data::EnemyItemID::BigFighter;
  SuperpunchSlowmo slowmo;
  slowmo.slowmoTime = 0.25f;
  slowmo.slowmoTransitionCurve = engine::Curve::Linear(0, 0, 1, 1);
  slowmo.unslowTransitionCurve = engine::Curve::Linear(0, 0, 1, 1);
  slowmo.ignoringEnemies = {Zolt::Data::EnemyItemID::BigFighter};
  SetTimeScale(0.1f);  // the slow-down must not be slowed by the global scale
  slowmo.StartSlow();
  RealSeconds(0.5);
  // Half way through a linear transition from 1 to 0.25: 1 - 0.5 x 0.75 = 0.625. Under the global
  // scale of 0.1, a transition on scaled time would have moved by only a tenth of that.
  EXPECT_NEAR(fighter->SuperTimeScale(), 0.625f, 0.05f);
  EXPECT_FLOAT_EQ(boss->SuperTimeScale(), 1);
  RealSeconds(0.6);
  EXPECT_FLOAT_EQ(fighter->SuperTimeScale(), 0.25f);
  // Spawned once the slow-down is over: untouched until the return starts.
  Enemy* late = Watched(8, 2);
  RealSeconds(0.2);
  EXPECT_FLOAT_EQ(late->SuperTimeScale(), 1);
  slowmo.EndSlow();
  RealSeconds(0.5);
  // The return covers the ignored boss and the late spawn too, and runs from 0.25 for them as
  // well, which is why both read 0.625 half way although they stood at 1 before EndSlow.
  for (Enemy* e : {fighter, boss, late}) EXPECT_NEAR(e->SuperTimeScale(), 0.625f, 0.05f);
  RealSeconds(0.6);
  for (Enemy* e : {fighter, boss, late}) EXPECT_FLOAT_EQ(e->SuperTimeScale(), 1);
}

TEST_F(SuperpowerCore, AnEndDuringTheSlowDownJumpsToItsEndFirst) {
  Enemy* fighter = Watched(4, 0);
  SuperpunchSlowmo slowmo;
  slowmo.slowmoTime = 0.2f;
  slowmo.slowmoTransitionCurve = engine::Curve::Linear(0, 0, 1, 1);
  slowmo.unslowTransitionCurve = engine::Curve::Linear(0, 0, 1, 1);
  slowmo.unslowTransitionTime = 2;
  slowmo.StartSlow();
  RealSeconds(0.3);
  // Guards the setup: after 0.3 s the scale is about 1 - 0.3 x 0.8 = 0.76, well short of the
  // target, so the slow-down really is interrupted.
  ASSERT_GT(fighter->SuperTimeScale(), 0.5f);
  slowmo.EndSlow();
  Frames(1);
  // The return starts from slowmoTime, not from the 0.76 reached so far. One frame of a 2 s return
  // adds less than 0.01, so the value is still close to 0.2.
  EXPECT_NEAR(fighter->SuperTimeScale(), 0.2f, 0.02f);
  RealSeconds(2.1);
  EXPECT_FLOAT_EQ(fighter->SuperTimeScale(), 1);
}

TEST_F(SuperpowerCore, AFadeWithARestoreTimerRestoresItselfAndIgnoresThePowersCall) {
  SuperpunchFade fade;
  fade.fadeTime = 0.2f;
  fade.fadeCurve = engine::Curve::Linear(0, 0, 1, 1);
  fade.restoreTime = 0.2f;
  fade.restoreCurve = engine::Curve::Linear(0, 0, 1, 1);
  fade.hasRestoreTimer = true;
  fade.restoreTimer = 1;
  fade.FadeAllRuntime();
  Seconds(0.3);
  EXPECT_FLOAT_EQ(Shade(), 0.35f);
  // With a restore timer the fade owns its return, so this call must change nothing. The timer
  // counts from the start of the fade: 1 s plus the 0.2 s restore ends at 1.2 s, just before the
  // last check at 1.3 s.
  fade.RestoreAllRuntime();
  Seconds(0.3);
  EXPECT_FLOAT_EQ(Shade(), 0.35f);
  Seconds(0.7);
  EXPECT_FLOAT_EQ(Shade(), 1);

  // Without the timer the same call does restore the scene, and 0.3 s is enough for the 0.2 s
  // curve.
  fade.hasRestoreTimer = false;
  fade.FadeAllRuntime();
  Seconds(0.3);
  fade.RestoreAllRuntime();
  Seconds(0.3);
  EXPECT_FLOAT_EQ(Shade(), 1);
}

// A superpower made of the shared steps alone: a rise phase, then it removes itself and ends god mode later.
class StepsProbe : public Superpower {
  ENGINE_TYPE(StepsProbe, Superpower, "Test.StepsProbe")

 public:
  float phaseTime = 0.5f;
  std::string clip = "Punch_0";
  bool realTimeEnd = true;
  ENGINE_FIELDS(phaseTime, clip, realTimeEnd)

  void OnAdd(Character& hero, bool playAddFx) override {
    Ability::OnAdd(hero, playAddFx);
    BeginRun(hero);
    // The speed is stored under the key "Probe"; OnRemove has to remove that same key or the
    // hero's animator keeps the phase's speed.
    PhaseSpeed(hero, "Probe", ClipLength(hero, clip), phaseTime);
    StartHPBarFollow(hero);
    Busy = true;
    // The routine runs on the hero, so it depends on the hero's lifetime and not on a routine host
    // of the power's own.
    hero.StartRoutine(Run());
  }
  // Undoes by hand what OnAdd and BeginRun set up. Input comes back at once, while god mode is
  // left to a delayed end, so the hero is still untouchable for a moment after the power has gone.
  void OnRemove(Character& hero) override {
    Busy = false;
    StopHPBarFollow(hero);
    hero.RemoveAnimatorSpeedKey("Probe");
    hero.UserInputIgnore = false;
    EndGodModeLater(hero, realTimeEnd);
    Ability::OnRemove(hero);
  }

 private:
  engine::Routine Run() {
    co_await engine::Wait::Seconds(phaseTime);
    // Comes last because it leads to OnRemove; nothing of the power is used after it.
    RemoveSelf();
  }
};

TEST_F(SuperpowerCore, TheSharedStepsHoldForTheRunAndUndoAfterIt) {
  // The type must be registered before the asset is loaded, because the asset refers to it by
  // name.
  engine::Engine::Types().Register<StepsProbe>();
  AddAsset("test/steps_probe", kit::Asset("Test.StepsProbe", engine::json{{"abilityID", 100}}));
  auto* asset = engine().Assets().Load<StepsProbe>("test/steps_probe");
  ASSERT_NE(asset, nullptr);
  // Turned left beforehand so that the turn to the right at the start of the run can be seen.
  hero->Look(engine::Vec2Int(-1, 0));
  const size_t held = hero->Abilities().size();
  hero->AddAbility(*asset, asset->abilityID, false, -1);
  ASSERT_EQ(hero->Abilities().size(), held + 1);
  Frames(2);
  EXPECT_TRUE(hero->IsGod);
  EXPECT_TRUE(hero->UserInputIgnore);
  EXPECT_EQ(hero->DirectionLook(), engine::Vec2Int(1, 0));
  EXPECT_TRUE(hero->Abilities().back()->Busy);
  Seconds(0.6);
  EXPECT_EQ(hero->Abilities().size(), held);
  EXPECT_FALSE(hero->UserInputIgnore);
  EXPECT_TRUE(hero->IsGod) << "god mode ends after the post-removal delay";
  // The delay is waited out in real seconds because realTimeEnd is left at true.
  RealSeconds(0.25);
  EXPECT_FALSE(hero->IsGod);
}

// The camera's rise, then its landing asked for while the rise still runs (a power cut short).
class CameraProbe : public Superpower {
  ENGINE_TYPE(CameraProbe, Superpower, "Test.CameraProbe")

 public:
  void OnAdd(Character& hero, bool playAddFx) override {
    Ability::OnAdd(hero, playAddFx);
    CameraRise();
    hero.StartRoutine(Run());
  }

 private:
  engine::Routine Run() {
    co_await engine::Wait::Seconds(0.2f);
    // Asked for at 0.2 s of a 1 s rise, so both camera moves would overlap if the landing did not
    // stop the rise. The landing's 0.3 s then run on after the power has removed itself.
    CameraLand();
    RemoveSelf();
  }
};

TEST_F(SuperpowerCore, ALandingDuringTheRiseLeavesTheCameraDown) {
  engine::Engine::Types().Register<CameraProbe>();
  Eye* eye = Eye::Instance();
  AddAsset("test/camera_probe", kit::Asset("Test.CameraProbe", engine::json{{"abilityID", 101},
                                                                            {"CamOffsetUp", 2},
                                                                            {"CamOffsetBack", 1},
                                                                            {"CamRiseDuration", 1},
                                                                            {"CamLandingDuration", 0.3}}));
  auto* asset = engine().Assets().Load<CameraProbe>("test/camera_probe");
  ASSERT_NE(asset, nullptr);
  hero->AddAbility(*asset, asset->abilityID, false, -1);
  Seconds(0.1);
  EXPECT_GT(eye->additionalOffset.y, 0) << "rising";
  // Waits beyond 1 s, when an unstopped rise would have finished and left the offset at its raised
  // value; checking right after the landing at about 0.5 s could miss that.
  Seconds(1.5);
  EXPECT_NEAR(eye->additionalOffset.y, 0, 1e-4) << "the rise, which would have ended last, was stopped by the landing";
  EXPECT_NEAR(eye->additionalOffset.z, 0, 1e-4);
}

}  // namespace
