// The game camera: following, proxies, stored pose, shakes and focuses.
#include "fx/eye.hpp"

#include <functional>
#include <utility>

#include "engine/physics/physics.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/serial/serial.hpp"
#include "flow/runtime.hpp"
#include "foundation/time_manager.hpp"
#include "fx_fixture.hpp"
#include "save/inventory.hpp"

namespace fx_test {
namespace {

using engine::Vec3;

// Runs a call from inside a frame's update, as game code does.
class CallInUpdate : public engine::Behaviour {
  ENGINE_TYPE(CallInUpdate, engine::Behaviour, "Test.CallInUpdate")
 public:
  std::function<void()> call;

 protected:
  void Update() override {
    // The exchange empties the member before the call runs, so it runs once, and the called code
    // may store a new call for a later frame without losing it.
    if (auto c = std::exchange(call, {})) c();
  }
};

// Builds a camera with an Eye and a hero at x = 2. With the Eye's default settings the follow
// position is the hero's plus (0, 0, 5), so (2, 0, 5) is the resting place many tests return to.
class EyeTest : public FxFixture {
 protected:
  void SetUp() override {
    FxFixture::SetUp();
    engine::GameObject* go = SpawnObject("Camera");
    go->AddComponent<engine::Camera>();
    eye = go->AddComponent<Eye>();
    hero = SpawnObject("Hero");
    hero->transform().SetPosition({2, 0, 0});
  }
  // A shake whose offset is (x, y, 0) × force for its whole run.
  static void Flat(Shake& s, float x, float y, float duration = 0.2f) {
    s._shakeCurveX = engine::Curve::Constant(x);
    s._shakeCurveY = engine::Curve::Constant(y);
    s._shakeDuration = duration;
  }
  // Compares addresses and wants exactly one hit. A shake listed twice gives false just like a
  // missing one, so a false result alone does not tell the two apart.
  static bool Listed(const Eye& e, const Shake& s) { return std::count(e.shakes.begin(), e.shakes.end(), &s) == 1; }
  // Compares by distance and prints both vectors on failure, as the bare distance would not show
  // which axis is off.
  static void ExpectNear(Vec3 a, Vec3 b, float tolerance = 1e-3f) {
    EXPECT_NEAR(glm::distance(a, b), 0, tolerance) << engine::text::ToText(a) << " vs " << engine::text::ToText(b);
  }
  Vec3 Position() const { return eye->transform().position(); }

  Eye* eye = nullptr;
  engine::GameObject* hero = nullptr;
};

// ---------------------------------------------------------------- following and proxies

TEST_F(EyeTest, FollowsItsTargetFromTheOffsetAndAngleAndStoresThePose) {
  eye->Track(&hero->transform());
  Frames(1);
  ExpectNear(Position(), Vec3(2, 0, 5));
  EXPECT_NEAR(engine::math::Angle(eye->transform().rotation(), engine::math::Euler(1, 0, 0)), 0, 1e-3);
  ExpectNear(Eye::eyePosition, Vec3(2, 0, 5));
  hero->transform().SetPosition({4, 1, 0});
  // Adds to the normal offset instead of replacing it: (4, 1, 0) + (0, 0, 5) + (0, 2, 0) gives (4,
  // 3, 5).
  eye->additionalOffset = {0, 2, 0};
  Frames(1);
  ExpectNear(Position(), Vec3(4, 3, 5));
}

// With nothing to follow, a frame must write neither the transform nor the static pose. The two
// start from different values, so copying one to the other would show.
TEST_F(EyeTest, WithoutTargetOrProxyTheCameraAndStoredPoseStayPut) {
  eye->transform().SetPosition({9, 9, 9});
  Eye::eyePosition = Vec3(1, 1, 1);
  Frames(3);
  ExpectNear(Position(), Vec3(9, 9, 9));
  ExpectNear(Eye::eyePosition, Vec3(1, 1, 1));
}

TEST_F(EyeTest, EndProxyAtOnceHandsTheCameraBackOnTheNextFrame) {
  eye->Track(&hero->transform());
  Frames(1);
  engine::Transform* proxy = eye->BeginProxy();
  EXPECT_EQ(proxy->gameObject().Name(), "[Eye Proxy]");
  // The proxy starts at the camera's own position, so taking over causes no jump until someone
  // moves it.
  ExpectNear(proxy->position(), Position());
  proxy->SetPosition({0, 10, 0});
  Frames(1);
  ExpectNear(Position(), Vec3(0, 10, 0));
  // The call is made inside an update, before that frame's camera step, which decides when the
  // proxy's end becomes visible.
  Spawn<CallInUpdate>("Caller")->call = [this] { eye->EndProxy(0); };
  Frames(1);
  // The proxy is gone only after this frame's camera step.
  ExpectNear(Position(), Vec3(0, 10, 0));
  Frames(1);
  EXPECT_EQ(eye->Proxy(), nullptr);
  ExpectNear(Position(), Vec3(2, 0, 5));
}

// The return path aims at the follow pose taken when EndProxy was called, (2, 0, 5). The hero's
// later jump to x = 50 does not bend it; once the proxy is gone, normal following puts the camera
// at (50, 0, 5).
TEST_F(EyeTest, EndProxyMovesToThePoseComputedAtTheCall) {
  eye->Track(&hero->transform());
  Frames(1);
  eye->BeginProxy()->SetPosition({0, 10, 0});
  eye->EndProxy(1.0f);
  hero->transform().SetPosition({50, 0, 0});
  // Just short of the full second, so the proxy still exists and the camera has almost arrived,
  // hence the wider tolerance.
  Seconds(0.98);
  ASSERT_NE(eye->Proxy(), nullptr);
  ExpectNear(Position(), Vec3(2, 0, 5), 0.02f);
  Seconds(0.1);
  EXPECT_EQ(eye->Proxy(), nullptr);
  ExpectNear(Position(), Vec3(50, 0, 5));
}

TEST_F(EyeTest, NextLevelPositionFramesTheFollowPoseOrTheLobby) {
  UseTestDatabase();
  eye->lobbyCameraRotation = {20, 0, 0};
  eye->Track(&hero->transform());
  eye->ApplyNextLevelPosition(7);
  ExpectNear(Position(), Vec3(7, 0, 6));
  // The target has to be dropped, otherwise the next frame would follow the hero again and undo
  // the new position.
  EXPECT_EQ(eye->Target(), nullptr);

  // This flag switches to the lobby framing, which has its own position and takes its angle from
  // lobbyCameraRotation. The pose is also stored for the next scene.
  Inventory::Instance()->ftueStages.Value().firstTutorial = true;
  eye->ApplyNextLevelPosition(7);
  ExpectNear(Position(), Vec3(7, 3, -10));
  ExpectNear(Eye::eyePosition, Vec3(7, 3, -10));
  EXPECT_NEAR(engine::math::Angle(eye->transform().rotation(), engine::math::Euler(20, 0, 0)), 0, 1e-3);

  // The test arena keeps the follow framing.
  auto* runtime = Spawn<Runtime>("[Runtime]");
  runtime->SetEnabled(false);
  // The tutorial flag is still set, so this shows that isPolygon takes precedence over it.
  runtime->isPolygon = true;
  eye->ApplyNextLevelPosition(7);
  ExpectNear(Position(), Vec3(7, 0, 6));
}

TEST_F(EyeTest, AReloadedSceneStartsFromTheStoredPose) {
  // The stored pose is static and outlives the scene's objects, which is how a camera in a newly
  // loaded scene can pick it up.
  Eye::eyePosition = Vec3(7, 8, 9);
  Eye::eyeRotation = engine::math::Euler(0, 30, 0);
  json scene = {{"format", "zolt-scene/1"},
                {"objects", json::array({json{{"id", 1},
                                              {"name", "MenuCamera"},
                                              {"components", json::array({json{{"id", 2}, {"type", "engine.Camera"}},
                                                                          json{{"id", 3}, {"type", "Eye"}}})}}})}};
  LoadTestScene("Menu", scene);
  Eye* reloaded = engine::GameObject::Find("MenuCamera")->GetComponent<Eye>();
  // Makes sure the lookup found the camera of the loaded scene and not the one from SetUp.
  ASSERT_NE(reloaded, eye);
  ExpectNear(reloaded->transform().position(), Vec3(7, 8, 9));
  EXPECT_NEAR(engine::math::Angle(reloaded->transform().rotation(), Eye::eyeRotation), 0, 1e-3);
}

// ---------------------------------------------------------------- shakes

TEST_F(EyeTest, TheShippedCameraShakesTheLandingUpAndDownAndComesToRest) {
  json scene = {
      {"format", "zolt-scene/1"},
      {"objects", json::array({json{{"id", 1}, {"template", "templates/fx/[Eye]"}, {"name", "ShippedCamera"}}})}};
  LoadTestScene("Menu", scene);
  Eye* shipped = engine::GameObject::Find("ShippedCamera")->GetComponent<Eye>();
  ASSERT_NE(shipped, nullptr);
  ASSERT_NE(shipped->Camera(), nullptr);
  EXPECT_GT(shipped->FocusSettings().Duration(), 0);
  // Waits out the common gap between shakes, which runs on real time; a shake started too early
  // would be refused.
  RealSeconds(0.2);
  shipped->shake2.DoShake(1);
  float peak = 0;
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    // Keeps the largest swing in either direction, as the offset changes sign and is back at zero
    // by the end.
    peak = std::max(peak, std::abs(shipped->shake2.Position().y));
  }
  EXPECT_GT(peak, 0.05f);
  EXPECT_FALSE(shipped->shake2.IsRunning());
  EXPECT_NEAR(glm::length(shipped->shake2.Position()), 0, 1e-4);
}

TEST_F(EyeTest, TheStrongestRunningShakeIsAppliedAndTiesKeepTheFirst) {
  // Forced, because three shakes start at the same moment and the common gap would refuse the
  // later ones.
  for (Shake* s : {&eye->shake0, &eye->shake1, &eye->shake2}) s->_forceShake = true;
  Flat(eye->shake0, 1, 0);
  Flat(eye->shake1, 0, 2);
  Flat(eye->shake2, -2, 0);
  eye->shake0.DoShake(1);
  eye->shake1.DoShake(1);
  eye->shake2.DoShake(1);
  Frames(1);
  // shake1 and shake2 are equally strong: shake1 was added first.
  ExpectNear(eye->GetShake(), Vec3(0, 2, 0));
  eye->Track(&hero->transform());
  Frames(1);
  // The shake is added on top of the follow position: (2, 0, 5) + (0, 2, 0).
  ExpectNear(Position(), Vec3(2, 2, 5));
  // A stronger force on a later shake takes over.
  eye->shake2.DoShake(3);
  Frames(1);
  // Strength is the offset after the force is applied: (-2, 0, 0) × 3 has length 6 and beats
  // shake1's 2. Shakes are not added up; one wins.
  ExpectNear(eye->GetShake(), Vec3(-6, 0, 0));
  Seconds(0.3);
  EXPECT_TRUE(eye->shakes.empty());
  ExpectNear(eye->GetShake(), Vec3(0));
}

// The gap is shared by all shakes, also those outside the camera. A start 0.05 s after shake0 is
// refused, while at about 0.17 s shake2 is accepted. _forceShake skips the gap.
TEST_F(EyeTest, ShakesOfAnySourceAreSpacedByTheCommonGapUnlessForced) {
  Flat(eye->shake0, 1, 0);
  Flat(eye->shake2, 1, 0);
  Shake boss;  // a source outside the camera
  Flat(boss, 1, 0);
  RealSeconds(0.2);
  eye->shake0.DoShake(1);
  RealSeconds(0.05);
  eye->shake2.DoShake(1);
  boss.DoShake(1);
  EXPECT_TRUE(Listed(*eye, eye->shake0));
  EXPECT_FALSE(Listed(*eye, eye->shake2));
  EXPECT_FALSE(Listed(*eye, boss));
  boss._forceShake = true;
  boss.DoShake(1);
  EXPECT_TRUE(Listed(*eye, boss));
  RealSeconds(0.12);
  eye->shake2.DoShake(1);
  EXPECT_TRUE(Listed(*eye, eye->shake2));
}

TEST_F(EyeTest, ARestartedShakeStaysListedOnceAndLeavesWhenItsNewRunEnds) {
  Flat(eye->shake1, 1, 0, 0.2f);
  eye->shake1._forceShake = true;
  eye->shake1.DoShake(1);
  Seconds(0.1);
  eye->shake1.DoShake(2);
  EXPECT_EQ(eye->shakes.size(), 1u);
  // Now 0.25 s after the first start. The first run would have ended at 0.2 s, so a shake that is
  // still listed belongs to the second run, which lasts until 0.3 s. Its offset of 2 comes from
  // the new force.
  Seconds(0.15);
  EXPECT_TRUE(Listed(*eye, eye->shake1));
  ExpectNear(eye->GetShake(), Vec3(2, 0, 0));
  Seconds(0.1);
  EXPECT_TRUE(eye->shakes.empty());
}

// The list holds plain pointers, so a shake has to take itself out when it is destroyed; otherwise
// the following frames would read freed memory.
TEST_F(EyeTest, AShakeThatDiesWhileRunningLeavesTheList) {
  auto source = std::make_unique<Shake>();
  Flat(*source, 1, 0);
  source->_forceShake = true;
  source->DoShake(1);
  ASSERT_EQ(eye->shakes.size(), 1u);
  source.reset();
  EXPECT_TRUE(eye->shakes.empty());
  Frames(2);
}

// ---------------------------------------------------------------- focus

TEST_F(EyeTest, AFocusRunsOnRealTimeAndStepsPhysicsByHand) {
  engine::GameObject* body = SpawnObject("Body");
  auto* rb = body->AddComponent<engine::Rigidbody>();
  engine::GameObject* enemy = SpawnObject("Enemy");
  enemy->transform().SetPosition({6, 1, 0});

  SetTimeScale(0.5f);
  Eye::FocusTweener* focus = eye->Focus(&enemy->transform());
  ASSERT_NE(focus, nullptr);
  focus->SetDuration(1).Play(0.5f);
  Frames(1);
  ASSERT_TRUE(focus->IsPlaying());
  EXPECT_FALSE(engine::Physics::autoSimulation);
  // Taken after the first frame of the focus, so the step counter below starts from zero at the
  // same point.
  const float v0 = rb->velocity().y;
  int steps = 0;
  float lowest = 1;
  const double started = engine::Time::realtimeAsDouble;
  // The limit of 200 keeps a focus that does not end from hanging the test.
  while (focus->IsPlaying() && steps < 200) {
    Frames(1);
    ++steps;
    // Checked again because the focus may have ended within this frame and already handed physics
    // back.
    if (focus->IsPlaying()) {
      EXPECT_FALSE(engine::Physics::autoSimulation);
    }
    lowest = std::min(lowest, TimeManager::Instance()->GetTimeScale(focus->TimeOwnerKey()));
  }
  // Half a second of real time although the game runs at half speed.
  EXPECT_NEAR(engine::Time::realtimeAsDouble - started, 0.5 - 1.0 / 60, 1.5 / 60);
  // Each step moved physics by exactly 0.005 s, whatever the frame time.
  EXPECT_NEAR(rb->velocity().y - v0, -9.81f * 0.005f * static_cast<float>(steps), 1e-3);
  EXPECT_TRUE(engine::Physics::autoSimulation);
  // The slow motion dipped to 0.5 and its request stays at 1.
  EXPECT_NEAR(lowest, 0.5f, 0.01f);
  EXPECT_FLOAT_EQ(TimeManager::Instance()->GetTimeScale(focus->TimeOwnerKey()), 1);
}

TEST_F(EyeTest, TheCameraBlendsToTheFocusPoseAndBackPeakingAtHalfTime) {
  eye->Track(&hero->transform());
  Frames(1);
  engine::GameObject* enemy = SpawnObject("Enemy");
  enemy->transform().SetPosition({10, 0, 0});
  Eye::FocusTweener* focus = eye->Focus(&enemy->transform());
  focus->SetTrackPosition(Eye::FocusTweener::kAxisX).SetDuration(1).Play(1);
  RealSeconds(0.5);
  // At the peak the camera sits on the focus pose, which took the enemy's x and kept the camera's y and z.
  EXPECT_NEAR(focus->GetWaight(), 1, 0.05f);
  EXPECT_NEAR(Position().x, focus->GetPosition().x, 0.5f);
  // The camera starts at x = 2 and the enemy is at 10, so 6 is the midpoint; beyond it the focus
  // pose outweighs the follow pose.
  EXPECT_GT(Position().x, 6.0f);
  EXPECT_NEAR(focus->GetPosition().y, 0, 1e-3);
  EXPECT_NEAR(focus->GetPosition().z, 5, 1e-3);
  RealSeconds(0.6);
  EXPECT_FALSE(focus->IsPlaying());
  ExpectNear(Position(), Vec3(2, 0, 5));
}

TEST_F(EyeTest, AnXOnlyMaskTakesTheTargetsXAndKeepsTheCamerasYAndZ) {
  eye->transform().SetPosition({0, 4, -3});
  engine::GameObject* enemy = SpawnObject("Enemy");
  enemy->transform().SetPosition({5, 1, 2});
  Eye::FocusTweener* focus = eye->Focus(&enemy->transform());
  // A constant curve gives the position its full weight from the start, so the test need not wait
  // for the peak.
  focus->_curvePosition = engine::Curve::Constant(1);
  focus->SetTrackPosition(Eye::FocusTweener::kAxisX).SetOffset({1, 0, 0}).SetDuration(1).Play(1);
  Frames(2);
  // The offset is added to the tracked axis, 5 + 1 = 6, while y and z stay at the camera's 4 and
  // -3.
  ExpectNear(focus->GetPosition(), Vec3(6, 4, -3));
  EXPECT_FALSE(focus->HasRotation());
  EXPECT_TRUE(focus->HasPosition());
}

TEST_F(EyeTest, ATossFocusWithinTheCooldownIsRefusedAndCallsBackAtOnce) {
  eye->_tossFocusCooldown = 1;
  engine::GameObject* prop = SpawnObject("Prop");
  // A fresh focus counts as ended at start-up.
  EXPECT_EQ(eye->TossFocus(&prop->transform(), {}), nullptr);
  RealSeconds(1.1);
  int done = 0;
  Eye::FocusTweener* first = eye->TossFocus(&prop->transform(), [&] { ++done; });
  ASSERT_NE(first, nullptr);
  first->SetDuration(0.1f).Play(1);
  RealSeconds(0.2);
  EXPECT_EQ(done, 1);
  int refused = 0;
  // About 0.1 s after the first focus ended, well within the cooldown of 1 s. The callback still
  // runs, before the call returns, so a caller waiting for the end is not left hanging. An empty
  // callback, as in the other calls, is accepted too.
  EXPECT_EQ(eye->TossFocus(&prop->transform(), [&] { ++refused; }), nullptr);
  EXPECT_EQ(refused, 1);
  RealSeconds(1);
  EXPECT_NE(eye->TossFocus(&prop->transform(), {}), nullptr);
}

TEST_F(EyeTest, AKilledFocusCallsBackWithdrawsItsRequestAndRestoresPhysics) {
  engine::GameObject* enemy = SpawnObject("Enemy");
  int called = 0;
  Eye::FocusTweener* focus = eye->BossFocus(&enemy->transform(), [&] { ++called; });
  focus->SetDuration(1).Play(1);
  RealSeconds(0.3);
  ASSERT_FALSE(engine::Physics::autoSimulation);
  // Refocusing kills the running one: its callback runs, its request goes.
  Eye::FocusTweener* again = eye->Focus(&enemy->transform());
  // The Eye reuses one tweener, so a pointer kept from an earlier focus also refers to the new
  // one.
  EXPECT_EQ(again, focus);
  // The callback runs inside the Focus call, before the new focus has been played.
  EXPECT_EQ(called, 1);
  EXPECT_FALSE(focus->IsPlaying());
  EXPECT_TRUE(engine::Physics::autoSimulation);
  EXPECT_FLOAT_EQ(TimeManager::Instance()->GetTimeScale(focus->TimeOwnerKey()), 1);
  EXPECT_FLOAT_EQ(focus->GetWaight(), 0);
}

// The autoSimulation switch is global, so a camera that goes away during a focus has to turn it
// back on, or physics would stand still for everything that comes after.
TEST_F(EyeTest, ACameraDestroyedMidFocusGivesPhysicsBack) {
  engine::GameObject* enemy = SpawnObject("Enemy");
  eye->Focus(&enemy->transform())->SetDuration(1).Play(1);
  RealSeconds(0.3);
  ASSERT_FALSE(engine::Physics::autoSimulation);
  engine::Object::Destroy(&eye->gameObject());
  Frames(2);
  EXPECT_TRUE(engine::Physics::autoSimulation);
}

TEST_F(EyeTest, AFocusWithoutSlowedPhysicsLeavesStepsToTheEngine) {
  engine::GameObject* enemy = SpawnObject("Enemy");
  Eye::FocusTweener* focus = eye->Focus(&enemy->transform());
  focus->SetDuration(1).Play(1);
  Frames(2);
  EXPECT_FALSE(engine::Physics::autoSimulation);
  // Changed while the focus is running: the flag is read again as it plays, so the next frame
  // already returns the stepping to the engine.
  focus->_useSlowmotionPhysics = false;
  Frames(1);
  EXPECT_TRUE(engine::Physics::autoSimulation);
}

}  // namespace
}  // namespace fx_test
