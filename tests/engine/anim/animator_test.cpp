/*
 * Drives an Animator through small controllers and checks its states, hook calls, triggers, clip
 * events and parameters after a counted number of frames. Play and the cross-fades only leave a
 * request; the next frame's animation phase carries it out, and that frame leaves the entered
 * state at its start time. Expected frame counts are therefore often written as one entry frame
 * plus the steps that really advance. Most tests share the controller from Basic, while others
 * build one around a single rule, and the logs from the support header give the order of the
 * hooks.
 */
#include <cmath>

#include "anim_support.hpp"
#include "engine/serial/serial.hpp"

using namespace engine;
using namespace animtest;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Idle (1 s, loop, tag Calm) -> Run on Running (0.5 normalised), -> Attack on the Attack trigger;
// Run (0.5 s, loop) -> Idle when not Running; Attack (0.5 s) -> Combo on Attack, else Idle at its end;
// Combo (plays Attack, no transitions); any state -> Hit on the Hit trigger.
json Basic() {
  // Attack lists this transition before the timed one to Idle. It has no exit time, so the trigger
  // can move on to Combo at once, while attackEnd waits for the clip's end, 30 updates at 0.5 s.
  json attackToCombo = {{"to", "Combo"}, {"conditions", json::array({json::array({"Attack", "if"})})}};
  json attackEnd = {{"to", "Idle"}, {"hasExitTime", true}, {"exitTime", 1}};
  return Controller(
      json::array({{{"name", "Running"}, {"type", "bool"}},
                   {{"name", "Attack"}, {"type", "trigger"}},
                   {{"name", "Hit"}, {"type", "trigger"}},
                   {{"name", "Speed"}, {"type", "float"}, {"default", 1.5}}}),
      json::array(
          {Clip("Idle", 1.0f, true), Clip("Run", 0.5f, true), Clip("Attack", 0.5f, false), Clip("Hit", 0.25f, false)}),
      json::array(
          {{{"name", "Base"},
            {"default", "Idle"},
            {"states",
             json::array(
                 {State("Idle",
                        json::array({{{"to", "Run"},
                                      {"conditions", json::array({json::array({"Running", "if"})})},
                                      {"duration", 0.5}},
                                     {{"to", "Attack"}, {"conditions", json::array({json::array({"Attack", "if"})})}}}),
                        {{"tag", "Calm"}}),
                  State("Run", json::array({{{"to", "Idle"},
                                             {"conditions", json::array({json::array({"Running", "ifNot"})})},
                                             {"duration", 0.25}}})),
                  State("Attack", json::array({attackToCombo, attackEnd})),
                  State("Combo", json::array(), {{"clip", "Attack"}}), State("Hit")})},
            {"anyState", json::array({{{"to", "Hit"}, {"conditions", json::array({json::array({"Hit", "if"})})}}})}}}));
}

class AnimatorTest : public AnimFixture {
 protected:
  Animator* Hero() { return MakeAnimator(LoadController("animators/basic", Basic())); }
};

// Calls Play from Update and notes what the state info shows in Update and in LateUpdate of that frame.
class PlayFromUpdate : public Behaviour {
  ENGINE_TYPE(PlayFromUpdate, Behaviour, "Test.PlayFromUpdate")
 public:
  // Must be set before play is switched on, because Update dereferences it without a check.
  Animator* animator = nullptr;
  bool play = false;
  bool runInUpdate = false;
  bool runInLateUpdate = false;
  void Update() override {
    if (!play) return;
    animator->Play("Run");
    runInUpdate = animator->GetCurrentAnimatorStateInfo(0).IsName("Run");
  }
  void LateUpdate() override {
    if (!play) return;
    runInLateUpdate = animator->GetCurrentAnimatorStateInfo(0).IsName("Run");
    // Cleared only here, so Update and LateUpdate of one frame both take their reading and later
    // frames leave the results alone.
    play = false;
  }
};

TEST_F(AnimatorTest, PlayIsPendingUntilTheNextAnimationPhase) {
  Animator* a = Hero();
  EXPECT_TRUE(InState(*a, "Idle"));
  Frames(1);
  // The default state was current before this frame, but its Enter hook waited for it.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Idle.Enter"}));

  // Between frames: nothing changes until the next frame's animation phase.
  Calls().clear();
  a->Play("Run");
  EXPECT_TRUE(InState(*a, "Idle"));
  EXPECT_TRUE(Calls().empty());
  Frames(1);
  EXPECT_TRUE(InState(*a, "Run"));
  // The frame that carries out a Play enters the state without advancing it. This is the extra 1
  // in counts such as Frames(1 + 29) further down.
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Idle.Exit", "Run.Enter"}));

  // From Update: still the old state in Update, the new one by LateUpdate of the same frame.
  a->Play("Idle");
  Frames(1);
  // The probe is added while Idle is playing, so seeing Run in LateUpdate can only come from its
  // own Play call.
  auto* probe = a->gameObject().AddComponent<PlayFromUpdate>();
  probe->animator = a;
  probe->play = true;
  Frames(1);
  EXPECT_FALSE(probe->runInUpdate);
  EXPECT_TRUE(probe->runInLateUpdate);
}

TEST_F(AnimatorTest, TriggerIsConsumedByOneTransitionAndOtherwiseStaysSet) {
  Animator* a = Hero();
  Frames(2);
  a->SetTrigger("Attack");
  Frames(1);
  EXPECT_TRUE(InState(*a, "Attack"));
  EXPECT_FALSE(a->GetTrigger("Attack"));
  // Five frames are far fewer than the 30 Attack needs to reach its end, so the timed transition
  // to Idle cannot blur the result.
  Frames(5);  // Attack -> Combo also waits for Attack: the consumed trigger must not carry over
  EXPECT_TRUE(InState(*a, "Attack"));

  a->SetTrigger("Attack");
  Frames(1);
  EXPECT_TRUE(InState(*a, "Combo"));

  // No transition of Combo uses it: it stays set until a state that does comes along.
  a->SetTrigger("Attack");
  Frames(10);
  EXPECT_TRUE(a->GetTrigger("Attack"));
  a->Play("Idle");
  // The first frame only enters Idle, with the trigger still set. Idle's own transitions are
  // looked at in the next frame, which is when Attack starts and the trigger is used up.
  Frames(1);
  EXPECT_TRUE(InState(*a, "Idle"));
  Frames(1);
  EXPECT_TRUE(InState(*a, "Attack"));
  EXPECT_FALSE(a->GetTrigger("Attack"));

  // ResetTrigger clears it before any transition sees it.
  a->Play("Idle", 0, 0);
  Frames(2);
  a->SetTrigger("Attack");
  a->ResetTrigger("Attack");
  Frames(3);
  EXPECT_TRUE(InState(*a, "Idle"));
}

TEST_F(AnimatorTest, AnyStateTransitionsComeFirstAndConsumeOnlyTheirOwnTriggers) {
  Animator* a = Hero();
  Frames(2);
  // Both triggers would move Idle on: Attack through Idle's own transition, Hit through the
  // any-state one. Attack must survive because the transition taken does not name it, and the Hit
  // state has no transition that could use it later.
  a->SetTrigger("Attack");
  a->SetTrigger("Hit");
  Frames(1);
  EXPECT_TRUE(InState(*a, "Hit"));
  EXPECT_FALSE(a->GetTrigger("Hit"));
  EXPECT_TRUE(a->GetTrigger("Attack"));
}

TEST_F(AnimatorTest, TransitionReportsCurrentAndNextAndFiresEnterThenExit) {
  Animator* a = Hero();
  Frames(2);
  // The first two frames have logged Idle.Enter, so both lists are emptied together and the
  // indexes below start with the transition.
  Calls().clear();
  HookLog::Infos().clear();
  a->SetBool("Running", true);
  Frames(1);
  ASSERT_TRUE(a->IsInTransition(0));
  EXPECT_TRUE(InState(*a, "Idle"));
  EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("Run"));
  EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("Base.Run"));
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Run.Enter"}));

  // 0.5 of Idle's 1 s = 30 updates; the destination plays meanwhile.
  Frames(29);
  ASSERT_TRUE(a->IsInTransition(0));
  // The starting frame enters Run at 0, so 30 frames give 29 steps: 29/60 s of a 0.5 s clip is
  // about 0.967.
  EXPECT_NEAR(a->GetNextAnimatorStateInfo(0).normalizedTime, 29 * kFrame / 0.5f, 1e-4);
  Frames(1);
  EXPECT_FALSE(a->IsInTransition(0));
  EXPECT_TRUE(InState(*a, "Run"));
  // With no transition running there is no next state, and the info reports this as a hash of 0.
  EXPECT_EQ(a->GetNextAnimatorStateInfo(0).shortNameHash, 0);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Run.Enter", "Idle.Exit"}));
  // Entry 0 is from Run.Enter and entry 1 from Idle.Exit; the size is asserted because the next
  // line indexes into the list.
  ASSERT_EQ(HookLog::Infos().size(), 2u);
  EXPECT_TRUE(HookLog::Infos()[1].IsTag("Calm"));  // the exit hook sees the source's own info

  // A Play without transition: exit then enter within one update.
  Calls().clear();
  a->Play("Attack");
  Frames(1);
  // The order is the reverse of the blended case above, where the destination is entered first and
  // the source left only once the blend ends.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Run.Exit", "Attack.Enter"}));
}

TEST_F(AnimatorTest, CrossFadesRunForTheirNormalisedOrFixedDuration) {
  Animator* a = Hero();
  Frames(2);
  a->SetBool("Running", true);  // keeps Run from heading back to Idle
  a->CrossFade("Run", 0.25f);   // of Idle's 1 s: 15 updates
  Frames(1);
  ASSERT_TRUE(a->IsInTransition(0));
  EXPECT_FLOAT_EQ(a->GetNextAnimatorStateInfo(0).normalizedTime, 0.0f);
  // One frame to start plus 14 steps leaves the fade one step short of its 15.
  Frames(14);
  EXPECT_TRUE(a->IsInTransition(0));
  Frames(1);
  EXPECT_TRUE(InState(*a, "Run"));

  a->CrossFadeInFixedTime("Attack", 0.1f);  // 6 updates whatever the source's length
  // The first of these frames starts the fade and five advance it, so the sixth step, which ends
  // it, falls in the next frame.
  Frames(6);
  EXPECT_TRUE(a->IsInTransition(0));
  Frames(1);
  EXPECT_FALSE(a->IsInTransition(0));
  EXPECT_TRUE(InState(*a, "Attack"));
}

TEST_F(AnimatorTest, NormalisedTimeGrowsPastOneOnANonLoopingState) {
  json doc = Controller(
      json::array(),
      json::array({Clip("Fall", 0.5f, false, {{"events", json::array({{{"time", 0.5}, {"function", "OnLanded"}}})}})}),
      json::array({{{"name", "Base"}, {"states", json::array({State("Fall")})}}}));
  Animator* a = MakeAnimator(LoadController("animators/fall", doc));
  auto* rec = a->gameObject().AddComponent<Recorder>();
  // Sixty steps are 1 s, twice the clip's 0.5 s, hence the normalised time of 2. The clip stands
  // at its end from half-way on, which must not deliver the end event again.
  Frames(1 + 60);  // entry, then one second
  AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
  EXPECT_NEAR(info.normalizedTime, 2.0f, 1e-4);
  EXPECT_FALSE(info.loop);
  EXPECT_FLOAT_EQ(info.length, 0.5f);
  EXPECT_EQ(rec->got, (std::vector<std::string>{"OnLanded"}));  // the end is passed once
}

TEST_F(AnimatorTest, ExitTimesWaitForTheSourceTime) {
  Animator* a = Hero();
  Frames(2);
  a->Play("Attack");
  // 29 steps of the 30 that Attack's 0.5 s takes put the normalised time at about 0.967, just
  // short of the exit time.
  Frames(1 + 29);
  EXPECT_TRUE(InState(*a, "Attack"));
  Frames(1);  // normalised time reaches 1
  EXPECT_TRUE(InState(*a, "Idle"));

  // A looping state offers an exit time below 1 once per loop: a condition that turns true later waits for
  // the next loop's crossing.
  json doc = Controller(
      json::array({{{"name", "Go"}, {"type", "bool"}}}),
      json::array({Clip("Loop", 1.0f, true), Clip("Next", 1.0f, true)}),
      json::array(
          {{{"name", "Base"},
            {"states",
             json::array({State("Loop", json::array({{{"to", "Next"},
                                                      {"hasExitTime", true},
                                                      {"exitTime", 0.5},
                                                      {"conditions", json::array({json::array({"Go", "if"})})}}})),
                          State("Next")})}}}));
  Animator* b = MakeAnimator(LoadController("animators/loop_exit", doc), "Looper");
  // The exit time of 0.5 is passed at step 30 while Go is still false, so that chance is gone when
  // Go turns true at step 42.
  Frames(1 + 42);  // normalised 0.7
  b->SetBool("Go", true);
  Frames(47);  // 1.483: the crossing at 1.5 is still ahead
  EXPECT_TRUE(InState(*b, "Loop"));
  // These bring the count to 91 steps, or about 1.517, past the second crossing at 1.5.
  Frames(2);
  EXPECT_TRUE(InState(*b, "Next"));
}

TEST_F(AnimatorTest, ClipEventsCallTheirMethodOnEveryComponentAcrossLoopWraps) {
  // The events are listed out of time order, and Nobody and Boom fall between the two recorded
  // ones. OnTrail at 0.4 therefore arrives only if neither a missing receiver nor an exception
  // stops the rest.
  json doc =
      Controller(json::array(),
                 json::array({Clip("Swing", 0.5f, true,
                                   {{"events", json::array({{{"time", 0.4}, {"function", "OnTrail"}, {"arg", "left"}},
                                                            {{"time", 0.1}, {"function", "OnHit"}, {"arg", 3}},
                                                            {{"time", 0.2}, {"function", "Nobody"}},
                                                            {{"time", 0.3}, {"function", "Boom"}}})}})}),
                 json::array({{{"name", "Base"}, {"states", json::array({State("Swing")})}}}));
  // The controller is stored as an asset first because the scene's Animator names it by path. Here
  // the animator gets it from the scene data and not from SetController.
  AddAsset("animators/swing", doc);
  json scene = {
      {"format", "zolt-scene/1"},
      {"objects",
       json::array({{{"id", 1},
                     {"name", "Hero"},
                     {"components", json::array({{{"id", 2},
                                                  {"type", "engine.Animator"},
                                                  {"fields", {{"controller", {{"$asset", "animators/swing"}}}}}},
                                                 {{"id", 3}, {"type", "Test.Recorder"}},
                                                 {{"id", 4}, {"type", "Test.Recorder"}}})}}})}};
  LoadTestScene("Swing", scene);
  auto recs = GameObject::Find("Hero")->GetComponents<Recorder>();
  ASSERT_EQ(recs.size(), 2u);
  // Sixty steps cover 1 s, two rounds of the 0.5 s clip, and bring the animator back to a loop
  // boundary for the long step below.
  Frames(1 + 60);  // two loops
  const std::vector<std::string> want{"OnHit:3", "OnTrail:left", "OnHit:3", "OnTrail:left"};
  EXPECT_EQ(recs[0]->got, want);
  EXPECT_EQ(recs[1]->got, want);
  EXPECT_TRUE(log().Contains("Animation event Nobody of clip Swing has no receiver on Hero"));
  EXPECT_EQ(log().Count(LogLevel::Exception), 4);  // Boom throws twice on each recorder; the others still ran

  // One long step passes every occurrence, over more than one wrap, in time order.
  recs[0]->got.clear();
  // From the loop boundary 0.75 s reaches half-way into the second round: OnHit at 0.1, OnTrail at
  // 0.4 and OnHit again at 0.6. The next OnTrail would come at 0.9.
  GameObject::Find("Hero")->GetComponent<Animator>()->Advance(0.75f);
  EXPECT_EQ(recs[0]->got, (std::vector<std::string>{"OnHit:3", "OnTrail:left", "OnHit:3"}));
}

TEST_F(AnimatorTest, ControllerSwapKeepsParametersOfEqualNameAndType) {
  Animator* a = Hero();
  Frames(2);
  a->SetBool("Running", true);
  a->SetFloat("Speed", 4);
  a->Play("Attack");
  Frames(1);
  // The new controller covers three cases: Speed keeps its type and so its value, Running changes
  // from bool to int, and Fresh is new. Its default state is the second one listed, so a swap that
  // simply took the first state would show.
  json other = Controller(
      json::array({{{"name", "Speed"}, {"type", "float"}},
                   {{"name", "Running"}, {"type", "int"}},
                   {{"name", "Fresh"}, {"type", "int"}, {"default", 7}}}),
      json::array({Clip("Stand", 1.0f, true), Clip("Walk", 1.0f, true)}),
      json::array({{{"name", "Base"}, {"default", "Walk"}, {"states", json::array({State("Stand"), State("Walk")})}}}));
  Calls().clear();
  a->SetController(LoadController("animators/other", other));
  EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 4.0f);
  EXPECT_EQ(a->GetInteger("Running"), 0);  // same name, other type: the new default
  EXPECT_EQ(a->GetInteger("Fresh"), 7);
  EXPECT_TRUE(InState(*a, "Walk"));
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
  Frames(1);
  // The swap itself runs no Exit hook for the old Attack state; only the new state's Enter is
  // logged, with the next frame.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Walk.Enter"}));
}

TEST_F(AnimatorTest, SpeedZeroHoldsWhilePlayWithATimeScrubs) {
  Animator* a = Hero();
  a->speed = 0;
  Frames(3);
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
  // Run goes back to Idle when Running is false, so the flag must be set for Run to stay current
  // while its time is checked.
  a->SetBool("Running", true);
  a->Play("Run", 0, 0.25f);
  Frames(3);
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
  // Run is already playing, but an explicit time makes Play jump there even at speed 0.
  a->Play("Run", 0, 0.75f);
  Frames(3);
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f);
  a->speed = 2;
  Frames(1);
  // One frame at double speed adds 2/60 s, which is about 0.067 of the 0.5 s clip, giving roughly
  // 0.817.
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f + 2 * kFrame / 0.5f, 1e-5);
}

TEST_F(AnimatorTest, UnscaledModeRunsAtTimeScaleZero) {
  AnimatorController* c = LoadController("animators/basic", Basic());
  // Both animators share one controller asset, so this also relies on playback time being held by
  // each animator.
  Animator* scaled = MakeAnimator(c, "Scaled");
  Animator* unscaled = MakeAnimator(c, "Unscaled");
  unscaled->updateMode = AnimatorUpdateMode::UnscaledTime;
  SetTimeScale(0);
  // After the entry frame, 30 steps of real time are half of Idle's 1 s; the scaled animator gets
  // steps of zero length.
  Frames(1 + 30);
  EXPECT_FLOAT_EQ(scaled->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
  EXPECT_NEAR(unscaled->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4);
}

TEST_F(AnimatorTest, DisablingFreezesAndReenablingRebindsTheBones) {
  GameObject* go = SpawnObject("Ragdoll");
  GameObject* arm = GameObject::Create("Arm", &go->transform());
  // This is the pose that re-enabling must bring back, so it has to be in place before the
  // animator binds.
  arm->transform().SetLocalPosition({0, 1, 0});
  auto* a = go->AddComponent<Animator>();
  a->SetController(LoadController("animators/basic", Basic()));
  Frames(1 + 12);
  const float before = a->GetCurrentAnimatorStateInfo(0).normalizedTime;
  a->SetEnabled(false);
  arm->transform().SetLocalPosition({5, 5, 5});
  Frames(30);
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, before);
  a->SetEnabled(true);
  // Checked before any frame runs: the bone is restored by enabling itself. The playback time is
  // not reset, as the last check continues from the value noted before.
  EXPECT_EQ(arm->transform().localPosition(), Vec3(0, 1, 0));
  Frames(1);
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, before + kFrame, 1e-5);
}

TEST_F(AnimatorTest, PlayFindsTheLayerAndKeepsTimeOnlyWhenAskedTo) {
  // Upper's Rest plays the clip Idle but is not named so, which leaves Base as the only layer with
  // a state called Idle. Names given to Play are looked up among states, not clips.
  json doc = Controller(
      json::array(), json::array({Clip("Idle", 1.0f, true), Clip("Wave", 1.0f, true)}),
      json::array(
          {{{"name", "Base"}, {"states", json::array({State("Idle")})}},
           {{"name", "Upper"}, {"states", json::array({State("Rest", {}, {{"clip", "Idle"}}), State("Wave")})}}}));
  Animator* a = MakeAnimator(LoadController("animators/layers", doc));
  EXPECT_EQ(a->GetLayerIndex("Upper"), 1);
  EXPECT_TRUE(a->HasState(1, Animator::StringToHash("Upper.Wave")));
  // The plain name is looked up in layer 0 alone; HasState does not go on to other layers.
  EXPECT_FALSE(a->HasState(0, Animator::StringToHash("Wave")));
  Frames(1 + 30);
  Calls().clear();

  a->Play("Wave");  // layer -1: the first layer holding it
  // Resolves to layer 0 and so does not replace the pending request for Wave on layer 1.
  a->Play("Idle");  // the state already playing, kKeep: it just goes on
  Frames(1);
  EXPECT_TRUE(InState(*a, "Wave", 1));
  EXPECT_TRUE(InState(*a, "Idle", 0));
  // 30 steps before and one now: the time went on, and the call list below has no Idle entry.
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 31 * kFrame, 1e-5);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Rest.Exit", "Wave.Enter"}));

  Calls().clear();
  a->Play("Idle", -1, 0);  // re-entered from 0
  a->Play("Upper.Rest");   // full path
  // Finds no state and only logs, leaving the two requests before it in force.
  a->Play("Nowhere");
  Frames(1);
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
  EXPECT_TRUE(InState(*a, "Rest", 1));
  // The hooks run layer by layer, with Base finished before Upper starts.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Idle.Exit", "Idle.Enter", "Wave.Exit", "Rest.Enter"}));
  EXPECT_TRUE(log().Contains("Animator Hero: state 'Nowhere' could not be found"));
}

TEST_F(AnimatorTest, ParameterCurvesWriteFloatParametersAndDriveStateSpeed) {
  // Both keys have slope 0.5, so speedMP follows a straight line from 1 at the start to 1.5 at the
  // end of the clip. Mult, at 0.5, halves the state's speed.
  json doc = Controller(
      json::array({{{"name", "speedMP"}, {"type", "float"}}, {{"name", "Mult"}, {"type", "float"}, {"default", 0.5}}}),
      json::array(
          {Clip("Combo", 1.0f, false,
                {{"parameterCurves",
                  {{"speedMP",
                    {{"keys", json::array({json::array({0, 1, 0.5, 0.5}), json::array({1, 1.5, 0.5, 0.5})})}}}}}})}),
      json::array({{{"name", "Base"}, {"states", json::array({State("Combo", {}, {{"speedParameter", "Mult"}})})}}}));
  Animator* a = MakeAnimator(LoadController("animators/combo", doc));
  // Even the entry frame samples the curve, so speedMP is already 1 before the state has advanced.
  Frames(1);
  EXPECT_FLOAT_EQ(a->GetFloat("speedMP"), 1.0f);
  Frames(60);  // one second at half speed: half the clip
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4);
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).speedMultiplier, 0.5f);
  // The curve is read at the clip's own time of 0.5 s, not at the 1 s that has passed: 1 + 0.5 *
  // 0.5 = 1.25.
  EXPECT_NEAR(a->GetFloat("speedMP"), 1.25f, 1e-4);
}

TEST_F(AnimatorTest, ParameterAccessWarnsOnUnknownNamesAndTypeMismatches) {
  Animator* a = Hero();
  EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 1.5f);  // authored default
  // A write of the wrong type is reported and dropped, so Running still reads false below.
  a->SetFloat("Running", 2);
  a->SetBool("Ghost", true);
  EXPECT_FALSE(a->GetBool("Running"));
  EXPECT_TRUE(log().Contains("Animator Hero: parameter 'Running' is a bool, not a float"));
  EXPECT_TRUE(log().Contains("Animator Hero: parameter 'Ghost' does not exist"));
}

}  // namespace
