// The audio switches and the small effect components: bone trails, the pulsing scale and animation events.
#include "engine/audio/audio.hpp"
#include "engine/serial/serial.hpp"
#include "foundation/time_manager.hpp"
#include "fx/audio_manager.hpp"
#include "fx/fx_components.hpp"
#include "fx_fixture.hpp"
#include "save/inventory.hpp"

namespace fx_test {
namespace {

using engine::AudioSystem;
using engine::Vec3;

class AudioManagerTest : public FxFixture {
 protected:
  void SetUp() override {
    FxFixture::SetUp();
    UseTestDatabase();
  }
  // Takes the music flag first, then the sound flag. Both are written before the one Save, and the
  // tests check the mutes straight after it, with no frame in between.
  void SetStatus(bool music, bool sound) {
    auto& status = Inventory::Instance()->audioStatus;
    status.Value().isMusicMuted = music;
    status.Value().isSoundMuted = sound;
    status.Save();
  }
};

// The flags are saved before a manager exists, so no later change can announce them; the manager
// has to read them itself during its setup. No frame is run before the checks.
TEST_F(AudioManagerTest, SavedMutesApplyAsSoonAsTheManagerIsSetUp) {
  SetStatus(true, true);
  // The shipped manager, as a scene places it: set up while the scene is built, before its first frame.
  LoadTestScene("Menu", json{{"format", "zolt-scene/1"},
                             {"objects", json::array({json{{"id", 1}, {"template", "templates/fx/[AudioManager]"}}})}});
  ASSERT_TRUE(AudioManager::HasInstance());
  EXPECT_TRUE(AudioSystem::ArePlaylistsMuted());
  EXPECT_TRUE(AudioSystem::IsBusMuted("[SOUND]"));
}

TEST_F(AudioManagerTest, EachSwitchReachesOnlyItsOwnTarget) {
  // Called for its effect: the manager must exist before SetStatus, or nobody would pass the saved
  // flags on to the audio system.
  AudioManager::Instance();
  EXPECT_FALSE(AudioSystem::ArePlaylistsMuted());
  EXPECT_FALSE(AudioSystem::IsBusMuted("[SOUND]"));
  SetStatus(false, true);
  EXPECT_TRUE(AudioSystem::IsBusMuted("[SOUND]"));
  EXPECT_FALSE(AudioSystem::ArePlaylistsMuted());
  EXPECT_FALSE(AudioSystem::IsBusMuted("[UI]"));
  // Swaps both flags in one save, so one target has to be muted and the other released by the same
  // change.
  SetStatus(true, false);
  EXPECT_TRUE(AudioSystem::ArePlaylistsMuted());
  EXPECT_FALSE(AudioSystem::IsBusMuted("[SOUND]"));
}

TEST_F(AudioManagerTest, WithTheSoundSwitchOffSoundsAreMutedAndMusicPlaysOn) {
  AudioManager::Instance();
  SetStatus(false, true);
  // Drops whatever was recorded during setup, since the test counts events exactly and reads them
  // by index.
  AudioSystem::ClearHistory();
  // Names of the shipped bank.
  AudioSystem::PlaySound("punch_hit");
  AudioSystem::ChangePlaylist("game");
  const auto& history = AudioSystem::History();
  // A muted sound is still recorded, with its muted flag set, so two events are expected and not
  // one. ASSERT protects the indexing below.
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].bus, "[SOUND]");
  EXPECT_TRUE(history[0].muted);
  EXPECT_EQ(history[1].kind, engine::AudioEventKind::Song);
  EXPECT_FALSE(history[1].muted);
}

TEST_F(AudioManagerTest, AManagerThatIsGoneNoLongerListens) {
  AudioManager* manager = AudioManager::Instance();
  engine::Object::Destroy(&manager->gameObject());
  // Destruction is carried out as the frame runs, so the manager still exists until then.
  Frames(1);
  SetStatus(true, true);
  EXPECT_FALSE(AudioSystem::ArePlaylistsMuted());
}

class ComponentsTest : public FxFixture {};

TEST_F(ComponentsTest, ATrailPullsEachBoneTowardsTheOneBeforeIt) {
  auto* trail = Spawn<Zolt::FX::FXTrailMeshController>("Trail");
  std::vector<engine::GameObject*> bones;
  for (int i = 0; i < 3; ++i) {
    bones.push_back(SpawnObject("Bone"));
    // Places the bones at x = 0, 3 and 6.
    bones.back()->transform().SetPosition({static_cast<float>(i) * 3, 0, 0});
    trail->bones.emplace_back(&bones.back()->transform());
  }
  trail->speedMult = 0.5f;
  // k = scale × speed × (n − i + 1) / n: 0.5 for bone 1, 1/3 for bone 2.
  EXPECT_FLOAT_EQ(trail->FollowShare(1, 1), 0.5f);
  EXPECT_FLOAT_EQ(trail->FollowShare(2, 1), 1.0f / 3);
  bones[0]->transform().SetRotation(engine::math::Euler(0, 90, 0));
  Frames(1);
  EXPECT_NEAR(bones[1]->transform().position().x, 1.5f, 1e-4);
  // Bone 2 follows the position bone 1 has already reached in this frame: from 6 towards 1.5 is
  // 4.5, and a third of that leaves it at 4.5. Measured against bone 1's old place at 3 it would
  // end at 5, so the bones must be updated from front to back.
  EXPECT_NEAR(bones[2]->transform().position().x, 6 - 4.5f / 3, 1e-4);
  // Rotation uses the same share: half of the root's 90 degrees.
  EXPECT_NEAR(engine::math::Angle(bones[1]->transform().rotation(), engine::math::Euler(0, 45, 0)), 0, 0.5f);

  // At time scale 0 the trail freezes.
  TimeManager::Instance()->SetTimeScale("FTUE", 0);
  // Taken after the time scale was set to 0, while the bones still have some way to go; any
  // movement in the next three frames would show.
  const Vec3 before = bones[2]->transform().position();
  Frames(3);
  EXPECT_EQ(bones[2]->transform().position(), before);
}

// The single bone has no predecessor to follow, so its position must stay exactly as set.
TEST_F(ComponentsTest, ATrailOfOneBoneDoesNothing) {
  auto* trail = Spawn<Zolt::FX::FXTrailMeshController>("Trail");
  engine::GameObject* bone = SpawnObject("Bone");
  bone->transform().SetPosition({1, 2, 3});
  trail->bones.emplace_back(&bone->transform());
  Frames(2);
  EXPECT_EQ(bone->transform().position(), Vec3(1, 2, 3));
}

TEST_F(ComponentsTest, APulsingObjectKeepsPulsingAndRestsWhenDisabled) {
  auto* pulse = Spawn<Continiously>("Pulse");
  bool grew = false;
  for (int i = 0; i < 90; ++i) {
    Frames(1);
    // Remembers a peak seen in any frame, because the scale swings back and may be at rest when
    // the loop ends.
    grew = grew || pulse->transform().localScale().x > 1.01f;
  }
  EXPECT_TRUE(grew);
  // Disabled mid-punch it is back at rest, and stays there.
  for (int guard = 0; guard < 120 && std::abs(pulse->transform().localScale().x - 1) < 0.01f; ++guard) Frames(1);
  // The loop above gives up after 120 frames. Without this check, disabling an object already at
  // rest would pass and prove nothing.
  ASSERT_GE(std::abs(pulse->transform().localScale().x - 1), 0.01f);
  // The scale must be back at 1 as soon as this call returns; no frame runs before the check.
  pulse->SetEnabled(false);
  EXPECT_EQ(pulse->transform().localScale(), Vec3(1));
  Frames(60);
  EXPECT_EQ(pulse->transform().localScale(), Vec3(1));
  // Enabled again it starts over.
  pulse->SetEnabled(true);
  bool again = false;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    again = again || pulse->transform().localScale().x != 1;
  }
  EXPECT_TRUE(again);
}

TEST_F(ComponentsTest, AnimationEventsReachTheHandler) {
  auto* handler = Spawn<AnimatorEventHandler>("Hero");
  std::vector<std::string> heard;
  handler->OnAction.Add([&](std::string name) { heard.push_back(name); });
  handler->gameObject().SendMessage("Action", std::string("Kick"));
  handler->gameObject().SendMessage("LandingEnd");
  // Only the named action arrives in OnAction; LandingEnd, sent after it, adds nothing to the
  // list.
  EXPECT_EQ(heard, std::vector<std::string>{"Kick"});
  EXPECT_TRUE(log().Contains("Kick"));

  handler->gameObject().SendMessage("EndPose");
  // The flag is set at once, whereas the height is checked a second later, when the object has to
  // be within 0.2 of y = 10.
  EXPECT_TRUE(handler->endPose);
  Seconds(1);
  EXPECT_NEAR(handler->transform().position().y, 10, 0.2f);
}

}  // namespace
}  // namespace fx_test
