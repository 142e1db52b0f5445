// Ground warnings: the registry of warning circles, the thug's wind-up strip and the hero's punch reading the circles.
#include "combat/punch_attack.hpp"
#include "enemy_kit.hpp"

namespace {

using enemykit::EnemyKit;
using engine::Quat;
using engine::Vec3;

class Warnings : public EnemyKit {};

// The registry is read straight after adding, disabling and enabling, with no frame between, so
// those changes must register at once. Only the destruction is given a frame to take effect.
TEST_F(Warnings, ACircleIsRegisteredExactlyWhileItsObjectIsEnabled) {
  engine::GameObject* circle = SpawnObject("Circle");
  circle->transform().SetLocalScale(Vec3(4, 1, 4));
  auto* tracker = circle->AddComponent<WarningCircleTracker>();
  EXPECT_TRUE(RedAreaController::Areas().contains(tracker));
  circle->SetActive(false);
  EXPECT_TRUE(RedAreaController::Areas().empty());
  circle->SetActive(true);
  EXPECT_TRUE(RedAreaController::Areas().contains(tracker));
  Frames(1);  // its Start adds it again: still once
  EXPECT_EQ(RedAreaController::Areas().size(), 1u);
  engine::Object::Destroy(circle);
  Frames(1);
  EXPECT_TRUE(RedAreaController::Areas().empty());
}

// The radius is half the x scale, so a scale of 4 at x 10 covers 8 to 12 with both ends left out.
// The circle's y of 5 and z of 3 play no part, as Contains takes an x alone.
TEST_F(Warnings, TheInsideTestIsStrictAndAlongXOnly) {
  engine::GameObject* circle = SpawnObject("Circle");
  circle->transform().SetPosition(Vec3(10, 5, 3));
  circle->transform().SetLocalScale(Vec3(4, 1, 1));
  auto* tracker = circle->AddComponent<WarningCircleTracker>();
  EXPECT_FLOAT_EQ(tracker->radius(), 2);
  EXPECT_TRUE(tracker->Contains(8.01f));
  EXPECT_TRUE(tracker->Contains(11.99f));
  EXPECT_FALSE(tracker->Contains(8));
  EXPECT_FALSE(tracker->Contains(12));
  EXPECT_TRUE(RedAreaController::Instance()->AnyContains(9));
}

TEST_F(Warnings, ALeftBehindStripStaysInTheWorldAndReturnsToItsPose) {
  engine::GameObject* thug = SpawnObject("Thug");
  engine::GameObject* markObject = engine::GameObject::Create("Aim", &thug->transform());
  markObject->transform().SetLocalPosition(Vec3(0, 0.05f, 1.2f));
  markObject->transform().SetLocalScale(Vec3(2, 1, 3));
  engine::GameObject* fx = engine::GameObject::Create("AimFX", &markObject->transform());
  // The effect starts inactive, so finding it active after BeginAim proves that the call switched
  // it on.
  fx->SetActive(false);
  auto* ps = fx->AddComponent<engine::ParticleSystem>();
  auto* aim = markObject->AddComponent<ThugAim>();
  aim->_particleSystem = ps;

  aim->BeginAim(thug->transform());
  EXPECT_TRUE(fx->activeSelf());
  EXPECT_TRUE(ps->isPlaying());
  // The world position is taken after BeginAim. If the mark were still a child of the thug, moving
  // the thug to x 5 would carry it along and the comparison would fail.
  const Vec3 left = markObject->transform().position();
  thug->transform().SetPosition(Vec3(5, 0, 0));
  EXPECT_EQ(markObject->transform().position(), left);

  // EndAim is given the thug to hang the mark back under. The authored local pose returns, not the
  // place where the strip was left, so the mark ends at world x 5 with the thug.
  aim->EndAim(thug->transform());
  EXPECT_FALSE(fx->activeSelf());
  EXPECT_EQ(markObject->transform().parent(), &thug->transform());
  EXPECT_EQ(markObject->transform().localPosition(), Vec3(0, 0.05f, 1.2f));
  EXPECT_EQ(markObject->transform().localScale(), Vec3(2, 1, 3));
}

TEST_F(Warnings, ShowingAStripAgainRestartsItsEffect) {
  engine::GameObject* fx = SpawnObject("AimFX");
  auto* ps = fx->AddComponent<engine::ParticleSystem>();
  ps->main().loop = true;
  ps->emission().rateOverTime = 20;
  auto* aim = SpawnObject("Aim")->AddComponent<ThugAim>();
  aim->_particleSystem = ps;
  aim->BeginAim();
  Seconds(0.5);
  // At 20 particles a second, half a second gives about ten. Some must exist here, or the zero
  // after the second BeginAim would prove nothing.
  ASSERT_GT(ps->particleCount(), 0);
  // There is no EndAim in between: a repeated BeginAim must itself clear the old particles and
  // start playing again.
  aim->BeginAim();
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isPlaying());
}

TEST_F(Warnings, LineAndCircleMarks) {
  engine::GameObject* line = SpawnObject("Line");
  auto* ps = engine::GameObject::Create("FX", &line->transform())->AddComponent<engine::ParticleSystem>();
  auto* lineAim = line->AddComponent<LineAim>();
  lineAim->_particleSystem = ps;
  // The length goes into the z scale of the particle system's object alone; x and y stay at 1.
  lineAim->SetLenght(7);
  EXPECT_FLOAT_EQ(lineAim->Lenght(), 7);
  EXPECT_EQ(ps->transform().localScale(), Vec3(1, 1, 7));
  lineAim->EndAim();
  // Ending a line mark destroys its whole object. The Ref is what makes this testable, as it reads
  // as empty once the object is gone, where the raw pointer would dangle.
  engine::Ref<engine::GameObject> gone(line);
  Frames(1);
  EXPECT_FALSE(gone);

  engine::GameObject* circle = SpawnObject("Circle");
  engine::GameObject* root = engine::GameObject::Create("Root", &circle->transform());
  // The odd height of 0.3 shows that SetRadius writes x and z and leaves y as it was.
  root->transform().SetLocalScale(Vec3(1, 0.3f, 1));
  auto* radius = circle->AddComponent<RadiusAim>();
  radius->_radiusRoot = &root->transform();
  radius->SetRadius(2.5f);
  EXPECT_EQ(root->transform().localScale(), Vec3(2.5f, 0.3f, 2.5f));
}

// The hero looks away from a winding-up thug behind it; the thug's circle covers the hero.
TEST_F(Warnings, AThugsCircleShowsWhileItWindsUpAndTheHeroBacksOffInsideIt) {
  SpawnHero();
  // The hero's health is raised so that the thug's blow, which lands before the last check, cannot
  // kill it.
  hero->Health().Change(1e6f);
  hero->Health().SetToMaximum();
  Enemy* thug = SpawnKind(enemykit::kThug, -2.7f);
  thug->FirstDelayAttack().Change(0);
  auto* brain = static_cast<ThugAI*>(thug->AI());
  // The long wind-up leaves room for the turn, the 0.2 s wait and the tap while the circle is
  // still showing.
  brain->_durationCharger = 3;
  EXPECT_TRUE(RedAreaController::Areas().empty());
  ASSERT_TRUE(Until([&] { return brain->AIState() == AI::State::Charge; }));
  ASSERT_EQ(RedAreaController::Areas().size(), 1u);
  EXPECT_TRUE(RedAreaController::Instance()->AnyContains(hero->Position().x));

  hero->Look(engine::Vec2Int(1, 0));
  Seconds(0.2);
  Tap(1);  // nothing to punch on the right
  Frames(2);
  // GetCurrent can be null when no attack is running, so it is checked before its state is read.
  ASSERT_NE(hero->GetCurrent(), nullptr);
  EXPECT_EQ(hero->GetCurrent()->State(), AttackState::BackOff);

  // By Cooldown the blow is over, and the registry must be empty again.
  ASSERT_TRUE(Until([&] { return brain->AIState() == AI::State::Cooldown; }));
  EXPECT_TRUE(RedAreaController::Areas().empty());
}

// The counterpart of the test above: same look, wait and tap but no thug, so the change from
// BackOff to Move comes from the circle's absence.
TEST_F(Warnings, WithoutACircleTheSameTapStepsForward) {
  SpawnHero();
  hero->Look(engine::Vec2Int(1, 0));
  Seconds(0.2);
  Tap(1);
  Frames(2);
  ASSERT_NE(hero->GetCurrent(), nullptr);
  EXPECT_EQ(hero->GetCurrent()->State(), AttackState::Move);
}

}  // namespace
