// The game's own tween library: the easing formulas, a tween's run from its authored fields (self-start, delay,
// loops, zero duration, end states), groups that mirror their timing backward, the composite's routing, and the
// concrete tweens' clamping, default targets and add-and-start helpers.
#include "ui/tweens.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "bootstrap.hpp"
#include "engine/anim/animation.hpp"
#include "engine/core/time.hpp"
#include "engine/serial/serial.hpp"
#include "engine/testing/fixture.hpp"
#include "ui/tween_components.hpp"

namespace {

using engine::json;
using engine::Vec3;
using namespace Zolt::Tweens;

// Each row carries its own label, so one loop can check every formula and still name the row that
// fails. The values are easy to redo by hand when a formula changes.
TEST(TweensEasing, FormulasMatchTheirPublishedValues) {
  struct Case {
    const char* what;
    float got;
    float want;
  };
  // Out quadratic at 0.25 is 1 - 0.75 * 0.75 = 0.4375. In-out cubic is 4 * 0.25^3 = 0.0625 in the
  // first half and the mirrored 1 - 0.0625 in the second. A half acceleration at 0.5 averages
  // linear 0.5 and ease-in 0.25 into 0.375.
  const Case cases[] = {
      {"out quadratic", Easing::EaseOut(0.25, EasingType::Quadratic), 0.4375f},
      {"in step at half", Easing::EaseIn(0.5, EasingType::Step), 1},
      {"in step below half", Easing::EaseIn(0.49, EasingType::Step), 0},
      {"in-out cubic first half", Easing::EaseInOut(0.25, EasingType::Cubic), 0.0625f},
      {"in-out cubic second half", Easing::EaseInOut(0.75, EasingType::Cubic), 0.9375f},
      {"in-out quartic second half", Easing::EaseInOut(0.75, EasingType::Quartic), 0.96875f},
      {"out cubic (odd sign)", Easing::EaseOut(0.5, EasingType::Cubic), 0.875f},
      {"in quintic", Easing::EaseIn(0.5, EasingType::Quintic), 0.03125f},
      {"in sine", Easing::EaseIn(0.5, EasingType::Sine), 1 - 0.70710678f},
      {"out sine", Easing::EaseOut(0.5, EasingType::Sine), 0.70710678f},
      {"in-out sine", Easing::EaseInOut(0.25, EasingType::Sine), 0.14644661f},
      {"linear", Easing::EaseInOut(0.3, EasingType::Linear), 0.3f},
      {"split in-out below half uses the in type", Easing::EaseInOut(0.25, EasingType::Cubic, EasingType::Linear),
       0.0625f},
      {"split in-out from half uses the out type", Easing::EaseInOut(0.75, EasingType::Cubic, EasingType::Linear),
       0.75f},
      {"half acceleration lies halfway to ease-in", Easing::Ease(0.5, 0.5f, EasingType::Quadratic), 0.375f},
      {"negative acceleration eases out", Easing::Ease(0.5, -1, EasingType::Quadratic), 0.75f},
      {"no acceleration is linear", Easing::Ease(0.3, 0, EasingType::Cubic), 0.3f},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.got, c.want, 1e-5) << c.what;
  // The casts make one value above and one below the real easing types. Both must throw instead of
  // returning some number, and through both the one-sided and the in-out entry point.
  EXPECT_THROW(Easing::EaseIn(0.5, static_cast<EasingType>(42)), std::logic_error);
  EXPECT_THROW(Easing::EaseInOut(0.5, static_cast<EasingType>(-1)), std::logic_error);
}

class Tweens : public engine::testing::EngineFixture {
 protected:
  // Load names its component by a type string, so the game's types have to be registered before a
  // test loads its first scene.
  void SetUp() override {
    EngineFixture::SetUp();
    zolt::app::RegisterGameTypes(engine::Engine::Types());
  }
  // One object holding the component of type `type` with these fields, loaded as a scene so that it wakes with them.
  template <class T>
  T* Load(const char* type, json fields, bool enabled = true) {
    // The enabled flag is part of the loaded document and is not changed afterwards, so a tween
    // loaded disabled has no enabled moment in which it could start by itself.
    json comp{{"id", 2}, {"type", type}, {"enabled", enabled}, {"fields", std::move(fields)}};
    json obj{{"id", 1}, {"name", "Tweened"}, {"active", true}, {"components", json::array({comp})}};
    LoadTestScene("Tweens", json{{"format", "zolt-scene/1"}, {"objects", json::array({obj})}});
    engine::GameObject* go = engine::GameObject::Find("Tweened");
    // Null when the object or the component did not come out of the load. Callers check for it
    // with ASSERT_NE before they use the pointer.
    return go ? go->GetComponent<T>() : nullptr;
  }
};

TEST_F(Tweens, AnEnabledTweenPlaysOnceFromBeginToEndByItself) {
  auto* t = Load<TweenPosition>(
      "Zolt.Tweens.TweenPosition",
      {{"duration", 1}, {"delay", 0.25}, {"startPosition", {0, 0, 0}}, {"endPosition", {10, 0, 0}}});
  ASSERT_NE(t, nullptr);
  int ended = 0, began = 0;
  // The listeners are attached after the scene has woken, so the counters cover only what happens
  // from here on. The tween starts at its begin state, and that must not count as reaching it:
  // began stays 0 through the forward run.
  t->OnEndStateSet.AddListener([&] { ++ended; });
  t->OnBeginStateSet.AddListener([&] { ++began; });
  EXPECT_EQ(t->target.Get(), &t->transform()) << "its own transform is the default target";
  Seconds(0.2);
  EXPECT_FLOAT_EQ(t->transform().localPosition().x, 0) << "waits its delay at the begin state";
  // 0.75 s have passed, 0.25 of them delay, so the tween is 0.5 s into its 1 s and x is near 5.
  // The tolerance of 0.3 absorbs the frame steps.
  Seconds(0.55);
  EXPECT_NEAR(t->transform().localPosition().x, 5, 0.3);
  // 1.35 s in total, past the 1.25 s that delay and duration need. From here the end value must be
  // exact, not merely close, and the component has switched itself off.
  Seconds(0.6);
  EXPECT_FLOAT_EQ(t->transform().localPosition().x, 10);
  EXPECT_FALSE(t->enabled());
  EXPECT_TRUE(t->IsInEndState());
  EXPECT_FALSE(t->IsInBeginState());
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(began, 0);

  // backward to the begin state, through the same duration
  t->SetBeginState(0, 0.5f);
  // The call passes 0.5, so 0.6 s is enough for the way back although the authored duration is 1
  // s.
  Seconds(0.6);
  EXPECT_FLOAT_EQ(t->transform().localPosition().x, 0);
  EXPECT_TRUE(t->IsInBeginState());
  EXPECT_EQ(began, 1);
}

TEST_F(Tweens, ADisabledTweenWaitsForItsWiring) {
  auto* t = Load<TweenPosition>("Zolt.Tweens.TweenPosition", {{"duration", 0.5}, {"endPosition", {4, 0, 0}}}, false);
  ASSERT_NE(t, nullptr);
  Seconds(1);
  EXPECT_FLOAT_EQ(t->transform().localPosition().x, 0);
  // Called without arguments it uses the authored 0.5 s, and it has to start a component that was
  // loaded disabled. The second that passed before must not count towards the run.
  t->SetEndState();
  Seconds(0.6);
  EXPECT_FLOAT_EQ(t->transform().localPosition().x, 4);
}

TEST_F(Tweens, AStoppedTweenFreezesAndResumesFromWhereItStood) {
  auto* t = Load<TweenPosition>("Zolt.Tweens.TweenPosition", {{"duration", 1}, {"endPosition", {10, 0, 0}}});
  ASSERT_NE(t, nullptr);
  Seconds(0.5);
  t->Stop();
  // About 5, but the exact value depends on the frame steps, so it is read here and compared with
  // itself after the pause.
  const float at = t->transform().localPosition().x;
  Seconds(0.5);
  EXPECT_FLOAT_EQ(t->transform().localPosition().x, at);
  t->Resume();
  // Resuming continues at 0.5 s and reaches about 8 after 0.3 s. A restart from zero would stand
  // near 3 and fail the check against the stopped position.
  Seconds(0.3);
  EXPECT_GT(t->transform().localPosition().x, at);
  EXPECT_LT(t->transform().localPosition().x, 10) << "it goes on, not over again";
  // The running time is now 1.1 s without the pause, past the 1 s duration. A tween that had
  // started over would be only 0.6 s in.
  Seconds(0.3);
  EXPECT_FLOAT_EQ(t->transform().localPosition().x, 10);
  EXPECT_TRUE(t->IsInEndState());
}

TEST_F(Tweens, PingPongCompletesEveryTurnWithoutSettling) {
  auto* t = Load<TweenCanvasGroup>("Zolt.Tweens.TweenCanvasGroup", {{"duration", 0.2}, {"looping", 2}}, false);
  ASSERT_NE(t, nullptr);
  int completes = 0, settled = 0;
  // The completion action is a single function assigned to the tween, while the end and begin
  // events take listeners. The two are counted apart because a turn raises the first and must not
  // raise the others.
  t->OnCompleteAction = [&] { ++completes; };
  t->OnEndStateSet.AddListener([&] { ++settled; });
  t->OnBeginStateSet.AddListener([&] { ++settled; });
  t->SetEndState();
  // 1.05 s hold five full turns of 0.2 s. Each turn can end a little late on a frame boundary, so
  // four is accepted too, but a sixth never fits.
  Seconds(1.05);
  EXPECT_GE(completes, 4);
  EXPECT_LE(completes, 5);
  EXPECT_EQ(settled, 0);
  EXPECT_TRUE(t->enabled()) << "still turning";
}

TEST_F(Tweens, AZeroDurationTweenEndsOnTheFirstFrameAfterItsDelay) {
  auto* t =
      Load<TweenPosition>("Zolt.Tweens.TweenPosition", {{"duration", 0}, {"delay", 0.1}, {"endPosition", {3, 0, 0}}});
  ASSERT_NE(t, nullptr);
  // Half of the 0.1 s delay: a zero duration shortens the run, not the wait, so the tween is still
  // enabled and at its begin state.
  Seconds(0.05);
  EXPECT_TRUE(t->enabled());
  EXPECT_FLOAT_EQ(t->transform().localPosition().x, 0);
  Seconds(0.1);
  EXPECT_FALSE(t->enabled());
  EXPECT_FLOAT_EQ(t->transform().localPosition().x, 3);
  // zero time over zero duration passes either ratio test: the direction alone tells the two ends apart
  EXPECT_TRUE(t->IsInEndState());
  EXPECT_FALSE(t->IsInBeginState());
  // Time and duration are both still zero here and only the direction changes, so the two answers
  // have to swap.
  t->SetBeginStateImmediately();
  EXPECT_TRUE(t->IsInBeginState());
  EXPECT_FALSE(t->IsInEndState());
}

TEST_F(Tweens, AnOvershootingCurveCarriesPositionsPastTheEndButNotColours) {
  // Loaded disabled so that the curve can be replaced before the run starts.
  auto* pos = Load<TweenPosition>("Zolt.Tweens.TweenPosition",
                                  {{"duration", 0.2}, {"easingMethod", 1}, {"endPosition", {10, 0, 0}}}, false);
  ASSERT_NE(pos, nullptr);
  // The curve ends at 1.5 instead of 1, so the position finishes at 0 + 10 * 1.5 = 15.
  pos->curve = engine::Curve::Linear(0, 0, 1, 1.5f);
  auto* colour = pos->gameObject().AddComponent<TweenColor>();
  auto* graphic = pos->gameObject().AddComponent<engine::Image>();
  colour->uiGraphicElement = graphic;
  colour->startColor = engine::Color::Black();
  colour->endColor = engine::Color::White();
  colour->easingMethod = EasingMethod::Curve;
  // The same overshoot on black to white would give 1.5 per channel. The colour must stop at 1,
  // both on the graphic and in the value the tween reports.
  colour->curve = engine::Curve::Linear(0, 0, 1, 1.5f);
  pos->SetEndState(0, 0.2f);
  colour->SetEndState(0, 0.2f);
  Seconds(0.3);
  EXPECT_FLOAT_EQ(pos->transform().localPosition().x, 15);
  EXPECT_FLOAT_EQ(graphic->color.r, 1);
  EXPECT_FLOAT_EQ(colour->Color().g, 1);
}

TEST_F(Tweens, AGroupPlaysForwardWithDelaysAndMirrorsItBackward) {
  engine::GameObject* root = SpawnObject("Root");
  auto* group = SpawnObject("Group")->AddComponent<TweenGroup>();
  auto make = [&](const char* name) {
    auto* t = SpawnObject(name)->AddComponent<TweenPosition>();
    t->endPosition = {1, 0, 0};
    t->duration = 0.2f;
    return t;
  };
  TweenPosition* a = make("A");
  TweenPosition* b = make("B");
  group->rootToDeactivate = root;
  // Each entry holds a tween, its delay inside the group and a flag. The flag is false here, so
  // both tweens also play backward; the forward-only test sets it to true.
  group->tweens = {{a, 0, false}, {b, 0.3f, false}};
  int ended = 0, began = 0;
  group->OnEndStateSet.AddListener([&] { ++ended; });
  group->OnBeginStateSet.AddListener([&] { ++began; });
  // Both listeners are already attached, yet began must be 1 at the end of the test. So this jump
  // and the animated return further down raise the event only once between them.
  group->SetBeginStateImmediately();
  EXPECT_FALSE(root->activeSelf());
  EXPECT_TRUE(group->IsInBeginState());

  group->SetEndState(0);
  EXPECT_TRUE(root->activeSelf());
  // At 0.25 s A has finished its 0.2 s while B is still inside its 0.3 s delay, so one check tells
  // a delayed start from a common one.
  Seconds(0.25);
  EXPECT_FLOAT_EQ(a->transform().localPosition().x, 1) << "A has no delay";
  EXPECT_FLOAT_EQ(b->transform().localPosition().x, 0) << "B waits its 0.3 s";
  // 0.6 s in total. The group lasts as long as its latest member: A ends at 0.2 s and B at 0.3 +
  // 0.2 = 0.5 s, which is the total duration checked below.
  Seconds(0.35);
  EXPECT_TRUE(group->IsInEndState());
  EXPECT_EQ(ended, 1);
  EXPECT_FLOAT_EQ(group->TotalDuration(), 0.5f);

  // backward: B, the last forward, goes first; A waits 0.5 - 0.2 = 0.3 s
  group->SetBeginState(0);
  // B has used its 0.2 s and is back at the start, while A has not begun to move. Reusing the
  // forward delays would show the opposite picture.
  Seconds(0.25);
  EXPECT_FLOAT_EQ(b->transform().localPosition().x, 0);
  EXPECT_FLOAT_EQ(a->transform().localPosition().x, 1);
  Seconds(0.35);
  EXPECT_FLOAT_EQ(a->transform().localPosition().x, 0);
  EXPECT_EQ(began, 1);
  EXPECT_FALSE(root->activeSelf()) << "a settled begin state hides the root";
  EXPECT_FALSE(group->IsAnimationRunning());

  // The scale is handed on to each member tween. It comes last because a scale of 2 would double
  // the run times that the checks above rely on.
  group->SetDurationScale(2);
  EXPECT_FLOAT_EQ(a->durationScale, 2);
  EXPECT_FLOAT_EQ(b->durationScale, 2);
}

TEST_F(Tweens, AForwardOnlyGroupJumpsBackAndSettlesOnTheNextFrame) {
  auto* group = SpawnObject("Group")->AddComponent<TweenGroup>();
  auto* t = SpawnObject("T")->AddComponent<TweenScale>();
  t->startScale = Vec3(0);
  t->endScale = Vec3(2);
  t->duration = 0.3f;
  group->tweens = {{t, 0, true}};
  // The tween is put at its end first; otherwise it would already be at its begin scale and the
  // jump back would show nothing.
  group->SetEndStateImmediately();
  EXPECT_FLOAT_EQ(t->transform().localScale().x, 2);
  int began = 0;
  group->OnBeginStateSet.AddListener([&] { ++began; });
  // The scale must be back at 0 when this call returns, before a frame has run. Only the begin
  // event and its state wait for the next frame.
  group->SetBeginState(0);
  EXPECT_FLOAT_EQ(t->transform().localScale().x, 0);
  Frames(1);
  EXPECT_EQ(began, 1);
  EXPECT_TRUE(group->IsInBeginState());
}

TEST_F(Tweens, TheCompositeShowsWithOneGroupAndHidesWithTheOther) {
  auto* show = SpawnObject("Show")->AddComponent<TweenGroup>();
  auto* hide = SpawnObject("Hide")->AddComponent<TweenGroup>();
  auto* composite = SpawnObject("Composite")->AddComponent<TweenGroupComposite>();
  composite->showAnim = show;
  composite->hideAnim = hide;
  // No frame runs in this test, so even these groups without tweens still count as running
  // straight after the call.
  composite->SetEndState(0);
  EXPECT_TRUE(show->IsAnimationRunning());
  EXPECT_FALSE(hide->IsAnimationRunning());
  EXPECT_TRUE(composite->IsAnimationRunning());
  // The addresses are compared, not the contents: the composite hands out the groups' own events,
  // the end event from the show group and the begin event from the hide group. A listener added
  // through the composite therefore sits on that group.
  EXPECT_EQ(&composite->OnEndStateSetEvent(), &show->OnEndStateSet);
  EXPECT_EQ(&composite->OnBeginStateSetEvent(), &hide->OnBeginStateSet);
  composite->SetBeginState(0);
  EXPECT_TRUE(hide->IsAnimationRunning());
  // The composite reports the running state of its groups and refuses to have one set on itself.
  EXPECT_THROW(composite->SetIsAnimationRunning(false), std::logic_error);

  // an unwired composite logs and does nothing
  auto* bare = SpawnObject("Bare")->AddComponent<TweenGroupComposite>();
  bare->SetEndState(0);
  EXPECT_FALSE(bare->IsInEndState());
  EXPECT_TRUE(log().ContainsSubstring("showAnim is not set"));
}

TEST_F(Tweens, MoveToAddsTheTweenAndRestartsFromWhereTheObjectIs) {
  engine::GameObject* go = SpawnObject("Mover");
  ASSERT_EQ(go->GetComponent<TweenPosition>(), nullptr);
  TweenPosition& t = TweenPosition::MoveTo(*go, {10, 0, 0}, 1);
  EXPECT_EQ(go->GetComponent<TweenPosition>(), &t);
  Seconds(0.5);
  const float halfway = go->transform().localPosition().x;
  EXPECT_NEAR(halfway, 5, 0.3);
  // The second call comes in the middle of the first run. It must take the present position as its
  // new start, since keeping the old start of 0 would make the object jump.
  TweenPosition& again = TweenPosition::MoveTo(*go, {0, 0, 0}, 1);
  EXPECT_EQ(&again, &t) << "the same component, not a second one";
  EXPECT_FLOAT_EQ(t.startPosition.x, halfway);
  Seconds(1.1);
  EXPECT_FLOAT_EQ(go->transform().localPosition().x, 0);

  // The duration is 0.2 s and the delay 0.3 s. After 0.2 s the scale is still its initial 1, and
  // after 0.6 s the run, which ends at 0.5 s, is over.
  TweenScale& s = TweenScale::ScaleTo(go->transform(), Vec3(3), 0.2f, 0.3f);
  Seconds(0.2);
  EXPECT_FLOAT_EQ(go->transform().localScale().x, 1) << "the delayed scale waits";
  Seconds(0.4);
  EXPECT_FLOAT_EQ(s.Scale().x, 3);
}

TEST_F(Tweens, TheClipVariantPlaysAClipPerStateAndJumpsToAClipsLastFrame) {
  // Builds a 0.4 s clip with a single alpha curve of two keys, each starting with its time and
  // value. The two clips run in opposite directions, so the sampled alpha tells which one was
  // applied.
  auto clip = [&](const char* path, const char* name, float from, float to) {
    AddAsset(
        path,
        {{"format", "zolt-asset/1"},
         {"type", "engine.AnimationClip"},
         {"fields",
          {{"name", name},
           {"length", 0.4},
           {"parameterCurves",
            {{"alpha", {{"keys", json::array({json::array({0, from, 0, 0}), json::array({0.4, to, 0, 0})})}}}}}}}});
    return engine().Assets().Load<engine::AnimationClip>(path);
  };
  engine::AnimationClip* show = clip("clips/show", "Show", 0, 1);
  engine::AnimationClip* hide = clip("clips/hide", "Hide", 1, 0);
  engine::GameObject* go = SpawnObject("Panel");
  auto* anim = go->AddComponent<engine::Animation>();
  anim->clips = {engine::Ref<engine::AnimationClip>(show), engine::Ref<engine::AnimationClip>(hide)};
  auto* t = go->AddComponent<TweenAnimationClip>();
  t->anim = anim;
  t->setEndStateClip = show;
  t->setBeginStateClip = hide;

  t->SetEndState(0.2f);
  Seconds(0.1);
  EXPECT_FALSE(t->IsAnimationRunning()) << "waits its delay";
  // 0.3 s after the call, 0.2 of them delay, so the clip is 0.1 s into its 0.4 s. The next wait
  // reaches 0.8 s, past its end at 0.6 s.
  Seconds(0.2);
  EXPECT_TRUE(t->IsAnimationRunning());
  EXPECT_TRUE(anim->IsPlaying("Show"));
  Seconds(0.5);
  EXPECT_FALSE(t->IsAnimationRunning());
  EXPECT_TRUE(t->IsInEndState());
  EXPECT_FALSE(t->IsInBeginState());

  t->SetBeginStateImmediately();
  EXPECT_TRUE(t->IsInBeginState());
  EXPECT_TRUE(t->IsInEndState()) << "the jump leaves the other flag as it was";
  // The hide clip runs from 1 to 0, so 0 can only be its last frame; its first would give 1. The
  // jump also has to leave the animation stopped.
  EXPECT_NEAR(anim->SampledValue("alpha"), 0, 1e-4) << "the hide clip's last frame";
  EXPECT_FALSE(anim->isPlaying());
  t->SetEndStateImmediately();
  EXPECT_NEAR(anim->SampledValue("alpha"), 1, 1e-4) << "the show clip's last frame";

  t->anim = nullptr;
  t->SetBeginState(0);
  EXPECT_TRUE(log().ContainsSubstring("no animation or clip to play"));
}

TEST(TweensSprites, FourSpritesSplitTheFactorInQuartersAndWrapAtTheEnd) {
  struct Case {
    float f;
    int index;
  };
  // The index is the whole part of f times 4: 0.24 gives 0.96 and so 0, 0.75 gives 3. From 1
  // upwards the result is 0 and not a remainder: 1.3 gives 5, which modulo 4 would be 1.
  for (Case c : {Case{0, 0}, Case{0.24f, 0}, Case{0.25f, 1}, Case{0.5f, 2}, Case{0.75f, 3}, Case{0.99f, 3}, Case{1, 0},
                 Case{1.3f, 0}})
    EXPECT_EQ(TweenSpriteAnimation::SpriteIndex(c.f, 4), c.index) << "f = " << c.f;
  EXPECT_EQ(TweenSpriteAnimation::SpriteIndex(0.5f, 0), -1) << "no sprites, nothing";
}

}  // namespace
