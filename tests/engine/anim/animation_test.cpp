/*
 * Plays clips by name on an Animation component, steps whole frames and compares the clip time,
 * the delivered events or the sampled curve with hand-computed values. The fixture loads a
 * half-second door clip with two events and a looping one-second spin clip with a curve, and Door
 * puts both on an object beside a Recorder. The expected times hold only while one frame advances
 * the clock by kFrame.
 */
#include "anim_support.hpp"
#include "engine/serial/serial.hpp"

using namespace engine;
using namespace animtest;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class LegacyAnimation : public AnimFixture {
 protected:
  void SetUp() override {
    AnimFixture::SetUp();
    // "Open" is named in its fields; "spin" takes its file's name.
    AddAsset("clips/door_open", {{"format", "zolt-asset/1"},
                                 {"type", "engine.AnimationClip"},
                                 {"fields",
                                  {{"name", "Open"},
                                   {"length", 0.5},
                                   {"events", json::array({{{"time", 0.5}, {"function", "OnOpened"}},
                                                           {{"time", 0}, {"function", "OnHit"}, {"arg", 1}}})}}}});
    // The glow curve runs straight from 0 to 1 over the one-second clip, so its sampled value
    // equals the clip time in seconds.
    AddAsset("clips/spin",
             {{"format", "zolt-asset/1"},
              {"type", "engine.AnimationClip"},
              {"fields",
               {{"length", 1.0},
                {"loop", true},
                {"parameterCurves",
                 {{"glow", {{"keys", json::array({json::array({0, 0, 1, 1}), json::array({1, 1, 1, 1})})}}}}}}}});
    open = engine().Assets().Load<AnimationClip>("clips/door_open");
    spin = engine().Assets().Load<AnimationClip>("clips/spin");
  }
  // Leaves the default clip unset, so nothing plays until a test asks for it. The Recorder is kept
  // in rec for checking the events afterwards.
  Animation* Door() {
    GameObject* go = SpawnObject("Door");
    rec = go->AddComponent<Recorder>();
    auto* anim = go->AddComponent<Animation>();
    anim->clips = {Ref<AnimationClip>(open), Ref<AnimationClip>(spin)};
    return anim;
  }
  AnimationClip* open = nullptr;
  AnimationClip* spin = nullptr;
  Recorder* rec = nullptr;
};

TEST_F(LegacyAnimation, PlaysOneClipAtATimeAndStopsNonLoopingClipsAtTheirEnd) {
  Animation* anim = Door();
  EXPECT_FALSE(anim->isPlaying());
  ASSERT_TRUE(anim->Play("Open"));
  EXPECT_TRUE(anim->IsPlaying("Open"));
  // Playback advances from the first frame after Play, so 29 frames are 29 steps and leave the 0.5
  // s clip one step short of its end.
  Frames(29);
  EXPECT_TRUE(anim->isPlaying());
  EXPECT_NEAR((*anim)["Open"].normalizedTime(), 29 * kFrame / 0.5f, 1e-5);
  Frames(1);  // the end: stopped and rewound, the last event delivered
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_FLOAT_EQ((*anim)["Open"].time(), 0.0f);
  // The clip lists its end event first, yet delivery goes by time.
  EXPECT_EQ(rec->got, (std::vector<std::string>{"OnHit:1", "OnOpened"}));  // the start's event too

  // A looping clip wraps; playing another stops and rewinds it.
  ASSERT_TRUE(anim->Play("spin"));
  // 75 frames are 1.25 s, one full loop and a quarter. Both times wrap to 0.25 here, whereas an
  // Animator's normalised time keeps counting past 1.
  Frames(75);
  EXPECT_TRUE(anim->IsPlaying("spin"));
  EXPECT_NEAR((*anim)["spin"].time(), 0.25f, 1e-4);
  EXPECT_NEAR((*anim)["spin"].normalizedTime(), 0.25f, 1e-4);
  anim->Play("Open");
  EXPECT_FALSE(anim->IsPlaying("spin"));
  EXPECT_FLOAT_EQ((*anim)["spin"].time(), 0.0f);
  EXPECT_TRUE(anim->IsPlaying("Open"));
  anim->Stop();
  EXPECT_FALSE(anim->isPlaying());
}

TEST_F(LegacyAnimation, StatesTakeSpeedAndTimeAndUnknownClipsAreReported) {
  Animation* anim = Door();
  EXPECT_EQ(anim->GetClipCount(), 2);
  AnimationState& s = (*anim)["spin"];
  EXPECT_FLOAT_EQ(s.length(), 1.0f);
  s.speed = 2;
  s.SetNormalizedTime(0.5f);
  anim->Play("spin");
  // Six frames at double speed add 0.2 s to the 0.5 s set before Play, which keeps a time set
  // beforehand.
  Frames(6);
  EXPECT_NEAR(s.time(), 0.5f + 6 * kFrame * 2, 1e-5);

  // Backwards from the end: events in reverse order, stopping at the start.
  AnimationState& o = (*anim)["Open"];
  o.speed = -1;
  o.SetTime(0.5f);
  anim->Play("Open");
  // Thirty steps at speed -1 cover the half second back to 0, so the start has been reached by the
  // 31st.
  Frames(31);
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_EQ(rec->got, (std::vector<std::string>{"OnOpened", "OnHit:1"}));

  // The three lookups fail differently: indexing throws, GetState returns null, and Play returns
  // false and logs a message.
  EXPECT_THROW((*anim)["Nope"], std::runtime_error);
  EXPECT_EQ(anim->GetState("Nope"), nullptr);
  EXPECT_FALSE(anim->Play("Nope"));
  EXPECT_TRUE(log().Contains("Animation Door: the clip Nope could not be played because it could not be found"));
}

TEST_F(LegacyAnimation, DefaultClipPlaysOnEnableAndCurvesAreSampled) {
  GameObject* go = SpawnObject("Lamp");
  // The object stays inactive while the component is set up, so the clip is already assigned when
  // activation enables it.
  go->SetActive(false);
  auto* anim = go->AddComponent<Animation>();
  anim->clip = spin;
  go->SetActive(true);
  EXPECT_TRUE(anim->IsPlaying("spin"));

  (*anim)["spin"].SetTime(0.25f);
  anim->Sample();  // evaluates without advancing
  EXPECT_NEAR(anim->SampledValue("glow"), 0.25f, 1e-5);
  EXPECT_FLOAT_EQ((*anim)["spin"].time(), 0.25f);
  Frames(30);
  EXPECT_NEAR(anim->SampledValue("glow"), 0.75f, 1e-4);

  anim->SetEnabled(false);  // frozen while disabled
  // Ten running frames would have moved the time on to about 0.917.
  Frames(10);
  EXPECT_NEAR((*anim)["spin"].time(), 0.75f, 1e-4);
  anim->Stop();
  EXPECT_NEAR(anim->SampledValue("glow"), 0.75f, 1e-4);  // the last sample stays, like a pose
}

}  // namespace
