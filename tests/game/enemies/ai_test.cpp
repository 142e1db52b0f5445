// The brain framework: target choice along a lane, spacing, the waits at level borders, spot jumps and the hit
// reactions every brain shares.
#include <cstring>

#include "enemies/facing.hpp"
#include "enemies/target_cast.hpp"
#include "enemy_kit.hpp"
#include "flow/tall_object.hpp"

namespace {

using enemykit::EnemyKit;
using enemykit::RecordingBrain;
using engine::Vec3;
using Zolt::RuntimeFlow::AttackType;

class Brain : public EnemyKit {};

// ---------------------------------------------------------------- pose writes

// A brain's turn or step leaves a transform that already holds the pose alone, and otherwise stores exactly what the
// plain setters would, under a parent that is turned, moved and scaled too.
TEST_F(Brain, PoseWritesSkipOnlyWhatTheTransformAlreadyHolds) {
  struct Case {
    const char* name;
    bool parented;
  };
  for (const Case& c : {Case{"AtTheRoot", false}, Case{"UnderATurnedParent", true}}) {
    SCOPED_TRACE(c.name);
    engine::GameObject* parent = engine::GameObject::Create("Parent");
    parent->transform().SetPosition(Vec3(3, 1, -2));
    parent->transform().SetRotation(engine::math::Euler(Vec3(0, 90, 0)));
    parent->transform().SetLocalScale(Vec3(2, 2, 2));
    engine::GameObject* mover = engine::GameObject::Create("Mover");
    engine::GameObject* twin = engine::GameObject::Create("Twin");
    if (c.parented) {
      mover->transform().SetParent(&parent->transform(), false);
      twin->transform().SetParent(&parent->transform(), false);
    }
    engine::Transform& t = mover->transform();
    engine::Transform& plain = twin->transform();
    auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };

    // The world identity: under the parent that is a local turn, which a comparison of world against local values
    // would skip.
    const engine::Quat identity(1, 0, 0, 0);
    uint64_t before = t.poseVersion();
    EnemyFacing::SetRotation(t, identity);
    plain.SetRotation(identity);
    EXPECT_TRUE(same(t.localRotation(), plain.localRotation()));
    EXPECT_EQ(t.poseVersion() != before, c.parented);

    for (const Vec3 f : {Vec3(1, 0, 0), Vec3(-1, 0, 0)}) {
      before = t.poseVersion();
      EnemyFacing::Face(t, f);
      plain.SetRotation(EnemyFacing::LookAlong(f));
      EXPECT_TRUE(same(t.localRotation(), plain.localRotation()));
      EXPECT_NE(t.poseVersion(), before) << "a new facing is written";
      before = t.poseVersion();
      EnemyFacing::Face(t, f);
      EXPECT_EQ(t.poseVersion(), before) << "the same facing again is not";
    }

    for (const Vec3 p : {Vec3(0, 0, 0), Vec3(5.5f, 0.25f, 0), Vec3(-7, 0.25f, 0)}) {
      before = t.poseVersion();
      EnemyFacing::SetPosition(t, p);
      plain.SetPosition(p);
      EXPECT_TRUE(same(t.localPosition(), plain.localPosition()));
      EXPECT_TRUE(same(t.position(), plain.position()));
      before = t.poseVersion();
      EnemyFacing::SetPosition(t, p);
      EXPECT_EQ(t.poseVersion(), before) << "the same place again is not written";
    }
    before = t.poseVersion();
    EnemyFacing::SetPosition(t, t.position() + Vec3(0.5f, 0, 0));
    EXPECT_NE(t.poseVersion(), before);
  }
}

// ---------------------------------------------------------------- targets

TEST_F(Brain, TheFrontEnemyTakesTheHeroTheNextOneTheFrontThenTheHeroOnceTheFrontDies) {
  SpawnHero();
  Enemy* front = SpawnRecorded(4);
  Enemy* next = SpawnRecorded(7);
  Enemy* last = SpawnRecorded(10);
  EXPECT_EQ(front->AI()->FindTarget(), static_cast<ITarget*>(hero));
  EXPECT_EQ(next->AI()->FindTarget(), static_cast<ITarget*>(front));
  EXPECT_EQ(last->AI()->FindTarget(), static_cast<ITarget*>(next));
  front->AddDamage(1000, nullptr, AttackType::NORMAL, false, false);
  EXPECT_EQ(next->AI()->FindTarget(), static_cast<ITarget*>(hero));
}

TEST_F(Brain, NoTargetWithoutALaneADeadHeroOrDuringAnOwnJump) {
  SpawnHero();
  Enemy* e = SpawnRecorded(4);
  e->AI()->isFlying = true;
  EXPECT_EQ(e->AI()->FindTarget(), nullptr);
  e->AI()->isFlying = false;
  e->RemoveFromCharacterLayer();
  EXPECT_EQ(e->AI()->FindTarget(), nullptr);
  e->AddToCharacterLayer();
  hero->_isDead = true;
  EXPECT_EQ(e->AI()->FindTarget(), nullptr);
}

TEST_F(Brain, JoiningALaneMakesFollowersChooseAgainButKeepsTheHero) {
  SpawnHero();
  Enemy* front = SpawnRecorded(4);
  Enemy* follower = SpawnRecorded(8);
  front->AI()->SetTarget(hero);
  follower->AI()->SetTarget(front);
  Recorder(*follower).Force(AI::State::Move);
  SpawnRecorded(12);
  EXPECT_EQ(front->AI()->Target(), static_cast<ITarget*>(hero));
  EXPECT_EQ(follower->AI()->Target(), nullptr);
  EXPECT_EQ(follower->AI()->AIState(), AI::State::FindTarget);
}

// The brains' casts from a target answer what dynamic_cast answers: the hero and an enemy by their fixed offsets,
// a target of another class (here one that is no engine object) through dynamic_cast itself.
TEST_F(Brain, CastsFromATargetAgreeWithDynamicCast) {
  SpawnHero();
  Enemy* enemy = SpawnRecorded(4);
  struct Plain : ITarget {
    Vec3 Position() const override { return Vec3(0); }
    float ApproachDistance() const override { return 0; }
    float Radius() const override { return 0; }
    bool IsDead() const override { return false; }
    bool IsAllowAttack() const override { return false; }
    engine::GameObject& sceneObject() const override { throw std::logic_error("none"); }
    engine::Transform& transform() const override { throw std::logic_error("none"); }
  } plain;
  ITarget* targets[] = {hero, enemy, &plain, nullptr};
  for (ITarget* t : targets) {
    SCOPED_TRACE(t ? typeid(*t).name() : "null");
    EXPECT_EQ(EnemyCast::ObjectOf(t), dynamic_cast<const engine::Object*>(t));
    EXPECT_EQ(EnemyCast::EnemyOf(t), dynamic_cast<Enemy*>(t));
  }
  EXPECT_EQ(EnemyCast::ObjectOf(hero), static_cast<const engine::Object*>(hero));
  EXPECT_EQ(EnemyCast::EnemyOf(enemy), enemy);
}

// ---------------------------------------------------------------- spacing

TEST_F(Brain, AnEnemyTooCloseStepsBackFourFifthsAndPushesItsTargetOneFifth) {
  SpawnHero();
  Enemy* e = SpawnRecorded(2);
  e->AI()->SetTarget(hero);
  // Bound: the hero's approach distance (1.5) + the hero's radius (0.6) + the enemy's (0.5) = 2.6 from the hero.
  e->AI()->UpdatePosition(0);
  EXPECT_NEAR(e->Position().x, 2 + 0.8f * 0.6f, 1e-4);
  EXPECT_NEAR(hero->Position().x, -0.2f * 0.6f, 1e-4);
}

TEST_F(Brain, SpacingOnTheLeftSideMirrorsAndAnEnemyFarEnoughStaysPut) {
  SpawnHero();
  Enemy* left = SpawnRecorded(-2);
  left->AI()->SetTarget(hero);
  left->AI()->UpdatePosition(0);
  EXPECT_NEAR(left->Position().x, -2 - 0.8f * 0.6f, 1e-4);
  Enemy* far = SpawnRecorded(6);
  far->AI()->SetTarget(hero);
  far->AI()->UpdatePosition(0);
  EXPECT_FLOAT_EQ(far->Position().x, 6);
}

TEST_F(Brain, AnEnemyWhoseTargetGoesLimpChoosesAgainAtOnce) {
  SpawnHero();
  Enemy* front = SpawnRecorded(4);
  Enemy* follower = SpawnRecorded(8);
  follower->AI()->SetTarget(front);
  front->TransitionToRagdoll(Vec3(0));
  follower->AI()->UpdatePosition(20);
  EXPECT_EQ(follower->AI()->Target(), nullptr);
  EXPECT_EQ(follower->AI()->AIState(), AI::State::FindTarget);
}

// ---------------------------------------------------------------- walking and borders

TEST_F(Brain, MovingTowardADeadTargetAnswersFalseAndStays) {
  SpawnHero();
  Enemy* e = SpawnRecorded(8);
  e->AI()->SetTarget(hero);
  hero->_isDead = true;
  EXPECT_FALSE(e->AI()->MoveToTarget(0));
  EXPECT_FLOAT_EQ(e->Position().x, 8);
}

// Two ground levels meeting at x = 10 with no tall object: the border without a jump spot.
class Border : public EnemyKit {
 protected:
  std::shared_ptr<WorldVerticalDomain> near, far;

  void SetUp() override {
    EnemyKit::SetUp();
    world->_verticalDomains.clear();
    near = std::make_shared<WorldVerticalDomain>();
    near->leftBound = -1000;
    far = std::make_shared<WorldVerticalDomain>();
    far->leftBound = 10;
    world->_verticalDomains = {near, far};
  }

  // Whether the enemy took a step toward the hero.
  bool Walks(Enemy& e) {
    e.AI()->SetTarget(hero);
    const float before = e.Position().x;
    e.AI()->MoveToTarget(0);
    return e.Position().x < before - 1e-6f;
  }
};

struct BorderCase {
  const char* name;
  float x;           // the walker, facing left toward the hero at 0
  bool behindOther;  // another enemy ahead of it in its lane
  bool otherLane;    // an enemy in a second lane of its level
  float beyondAt;    // an enemy in the level beyond the border, 0 for none
  int beyondSide;    // that enemy's lane side: +1 the walker's own side of the hero, -1 the far side
  bool walks;
};

class BorderWait : public Border, public ::testing::WithParamInterface<BorderCase> {};

TEST_P(BorderWait, FollowsTheRules) {
  const BorderCase& c = GetParam();
  SpawnHero();
  if (c.beyondAt != 0) {
    Enemy* beyond = SpawnRecorded(c.beyondAt);
    if (c.beyondSide < 0) {
      // Turned to face away from the hero: its lane is keyed as one of the hero's left side.
      beyond->RemoveFromCharacterLayer();
      beyond->AddToCharacterLayer(Vec3(1, 0, 0), true);
    }
    ASSERT_EQ(beyond->ActiveDomain, near);
    ASSERT_EQ(beyond->EnemyLayer->direction, c.beyondSide);
  }
  if (c.otherLane) SpawnRecorded(c.x + 5, 40, 1);
  if (c.behindOther) SpawnRecorded(c.x - 0.5f);
  Enemy* walker = SpawnRecorded(c.x);
  if (c.x >= 10) {
    ASSERT_EQ(walker->ActiveDomain, far);
  }
  EXPECT_EQ(Walks(*walker), c.walks);
}

INSTANTIATE_TEST_SUITE_P(Cases, BorderWait,
                         ::testing::Values(BorderCase{"NoBorderAhead", 20, false, false, 0, 1, true},
                                           BorderCase{"AloneAtTheBorder", 11, false, false, 0, 1, true},
                                           BorderCase{"NotTheFrontOfItsLane", 11.5f, true, false, 0, 1, false},
                                           BorderCase{"AnotherLaneOfItsLevelIsBusy", 11, false, true, 0, 1, false},
                                           BorderCase{"TheLaneBeyondEndsTooClose", 11, false, false, 9, 1, false},
                                           BorderCase{"TheLaneBeyondKeepsItsGap", 11, false, false, 7, 1, true},
                                           BorderCase{"ALaneOfTheHerosOtherSideHoldsNobody", 11, false, false, 9, -1,
                                                      true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Border, AnEnemyNeverWalksOffThePlayfield) {
  SpawnHero(20);
  world->_verticalDomains = {far};  // nothing left of x = 10
  Enemy* e = SpawnRecorded(11);
  e->AI()->SetTarget(hero);
  e->Direction = Vec3(-1, 0, 0);
  const float before = e->Position().x;
  e->AI()->MoveToTarget(0);
  EXPECT_FLOAT_EQ(e->Position().x, before);
}

// ---------------------------------------------------------------- spot jumps

class Jumps : public EnemyKit {
 protected:
  TallObject* tall = nullptr;
  void SetUp() override {
    EnemyKit::SetUp();
    tall = AddTallObject(20);  // top [17, 23) at height 3; the left enemy spot runs from x = 14 to 16.5
  }
  // An enemy at the left foot walking right toward a hero standing on the tall object.
  Enemy* Climber(float x) {
    Enemy* e = SpawnRecorded(x);
    e->Direction = Vec3(1, 0, 0);
    e->AI()->SetTarget(hero);
    return e;
  }
};

TEST_F(Jumps, TheFirstAtTheSpotJumpsTheSecondWaitsFrozenAndJumpsOnceTheSlotFrees) {
  SpawnHero(0);
  hero->transform().SetPosition(Vec3(21, 3, 0));
  Enemy* first = Climber(14.5f);
  Enemy* second = Climber(14.2f);
  first->AI()->MoveToTarget(0);
  EXPECT_TRUE(first->AI()->isFlying);
  EXPECT_EQ(tall->leftSpotEnemy.upperSpotEnemy.Get(), first);
  EXPECT_EQ(tall->leftSpotEnemy.enemyFly.Get(), first);

  second->AI()->MoveToTarget(0);
  EXPECT_FALSE(second->AI()->isFlying);
  EXPECT_TRUE(second->AI()->waitFlying);
  EXPECT_TRUE(second->FreezeMove);
  EXPECT_EQ(tall->leftSpotEnemy.groundSpotEnemy.Get(), second);

  Seconds(1.1);
  EXPECT_FALSE(first->AI()->isFlying);
  EXPECT_FALSE(first->FreezeMove);
  EXPECT_FALSE(first->OnGround);
  EXPECT_NEAR(first->Position().y, 3, 1e-3);
  EXPECT_EQ(first->AI()->AIState(), AI::State::Move);
  EXPECT_EQ(first->AI()->Target(), nullptr);
  EXPECT_EQ(tall->leftSpotEnemy.enemyFly.Get(), nullptr);

  // The top is still held by the first until it walks away from the spot's end.
  second->AI()->MoveToTarget(0);
  EXPECT_TRUE(second->AI()->waitFlying);
  hero->transform().SetPosition(Vec3(22.9f, 3, 0));
  first->transform().SetPosition(Vec3(19, 3, 0));
  first->AI()->SetTarget(hero);
  first->AI()->MoveToTarget(0);
  EXPECT_EQ(tall->leftSpotEnemy.upperSpotEnemy.Get(), nullptr);
  second->AI()->MoveToTarget(0);
  EXPECT_TRUE(second->AI()->isFlying);
}

TEST_F(Jumps, ARagdollDuringAJumpEndsTheJumpStateSoTheEnemyFightsOnAfterwards) {
  SpawnHero(0);
  hero->transform().SetPosition(Vec3(21, 3, 0));
  Enemy* e = Climber(14.5f);
  e->AI()->MoveToTarget(0);
  ASSERT_TRUE(e->AI()->isFlying);
  Seconds(0.3);
  e->TransitionToRagdoll(Vec3(0));
  EXPECT_FALSE(e->AI()->isFlying);
  EXPECT_FALSE(e->AI()->waitFlying);
  EXPECT_FALSE(e->FreezeMove);
  EXPECT_EQ(e->AI()->jumpTweener, nullptr);
  EXPECT_EQ(tall->leftSpotEnemy.upperSpotEnemy.Get(), nullptr);
  EXPECT_EQ(tall->leftSpotEnemy.enemyFly.Get(), nullptr);
  e->TransitionToAnimation();
  EXPECT_NE(e->AI()->FindTarget(), nullptr);
}

TEST_F(Jumps, AnEnemyKilledInTheAirLandsInNoLaneSoTheHeroPunchesTheLivingBehindIt) {
  SpawnHero(0);
  hero->transform().SetPosition(Vec3(21, 3, 0));
  Enemy* e = Climber(14.5f);
  e->AI()->MoveToTarget(0);
  ASSERT_TRUE(e->AI()->isFlying);
  Seconds(0.5);
  e->AddDamage(1000, nullptr, AttackType::NORMAL, false, false);
  ASSERT_TRUE(e->IsDead());
  Seconds(0.7);  // the path ends on the top, at x = 17.5
  ASSERT_FALSE(e->AI()->isFlying);
  EXPECT_EQ(e->EnemyLayer, nullptr);
  Enemy* living = SpawnRecorded(17.2f, 1000);
  ASSERT_FALSE(living->OnGround);
  Tap(-1);
  UntilIdle();
  EXPECT_EQ(Recorder(*living).damages.size(), 1u);
}

TEST_F(Jumps, AnEnemyAboveItsLevelWithASpotJumpsDown) {
  SpawnHero(0);
  Enemy* e = SpawnRecorded(15);
  e->AI()->SetTarget(hero);
  e->AI()->activeTall = tall;
  e->AI()->activeSpot = &tall->leftSpotEnemy;
  e->transform().SetPosition(Vec3(15, 0.6f, 0));
  e->AI()->UpdatePosition(0);
  EXPECT_TRUE(e->AI()->isFlying);
  EXPECT_EQ(tall->leftSpotEnemy.groundSpotEnemy.Get(), e);
}

// The shipped brains' own knock-down and death hooks keep the base's spot bookkeeping: knocked out of a jump, the
// enemy is free to walk again and the spot is free; killed while waiting at the foot, it gives up its slot.
class KindJumps : public Jumps, public ::testing::WithParamInterface<enemykit::Kind> {
 protected:
  Enemy* KindClimber(float x) {
    Enemy* e = SpawnKind(GetParam(), x);
    e->Direction = Vec3(1, 0, 0);
    e->AI()->SetTarget(hero);
    return e;
  }
};

TEST_P(KindJumps, AKnockDownMidJumpFreesTheEnemyAndTheSpot) {
  SpawnHero(0);
  hero->transform().SetPosition(Vec3(21, 3, 0));
  Enemy* e = KindClimber(14.5f);
  e->AI()->MoveToTarget(0);
  ASSERT_TRUE(e->AI()->isFlying);
  e->TransitionToRagdoll(Vec3(0));
  EXPECT_FALSE(e->AI()->isFlying);
  EXPECT_FALSE(e->FreezeMove);
  EXPECT_EQ(e->AI()->jumpTweener, nullptr);
  EXPECT_EQ(e->AI()->activeSpot, nullptr);
  EXPECT_EQ(tall->leftSpotEnemy.upperSpotEnemy.Get(), nullptr);
  EXPECT_EQ(tall->leftSpotEnemy.enemyFly.Get(), nullptr);
}

TEST_P(KindJumps, DeathWhileWaitingAtTheFootFreesTheSlot) {
  SpawnHero(0);
  hero->transform().SetPosition(Vec3(21, 3, 0));
  Climber(14.5f)->AI()->MoveToTarget(0);  // takes the top and the air
  Enemy* waiting = KindClimber(14.2f);
  waiting->AI()->MoveToTarget(0);
  ASSERT_EQ(tall->leftSpotEnemy.groundSpotEnemy.Get(), waiting);
  waiting->AddDamage(1e6f, nullptr, AttackType::NORMAL, false, false);
  ASSERT_TRUE(waiting->IsDead());
  EXPECT_EQ(tall->leftSpotEnemy.groundSpotEnemy.Get(), nullptr);
  EXPECT_EQ(waiting->AI()->activeSpot, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindJumps, ::testing::Values(enemykit::kThug, enemykit::kBandit, enemykit::kGangster),
                         [](const auto& info) { return std::string(info.param.name); });

// Brains whose own set-up replaces the base one still load the jump settings from the data: without them one left
// above its level at a spot could never jump down.
class SetupJumps : public Jumps, public ::testing::WithParamInterface<enemykit::Kind> {};

TEST_P(SetupJumps, AKindLeftAboveItsLevelAtASpotJumpsDown) {
  Zolt::Data::DB::Instance()->A_B_Groups[0].enemySpotJumpSettings = jumps.get();
  SpawnHero(0);
  auto* tmpl = engine().Assets().Load<engine::GameObject>(GetParam().path);
  ASSERT_NE(tmpl, nullptr);
  engine::GameObject* go = engine::Object::Instantiate(*tmpl, &runtime->transform(), false);
  go->transform().SetPosition(Vec3(15, 0, 0));
  auto* e = go->GetComponent<Enemy>();
  location->Enemies().emplace_back(e);
  e->Setup(location, GetParam().key, 0, nullptr);
  runtime->CurrentEnemies += 1;
  EXPECT_EQ(e->AI()->enemySpotJumpSettings, jumps.get());
  e->AI()->SetTarget(hero);
  e->AI()->activeTall = tall;
  e->AI()->activeSpot = &tall->leftSpotEnemy;
  e->transform().SetPosition(Vec3(15, 0.6f, 0));
  e->AI()->UpdatePosition(0);
  EXPECT_TRUE(e->AI()->isFlying);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SetupJumps,
                         ::testing::Values(enemykit::kArmedBandit, enemykit::kShieldBandit,
                                           enemykit::Kind{"BanditsLeader", "templates/enemies/boss_bandits_leader",
                                                          Zolt::Data::EnemyItemID::BossBanditLeader}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- reactions

// Attackers named like the status effects and the clone whose hits show no damage animation.
class FakeFire : public engine::Behaviour, public Zolt::RuntimeFlow::IAttacker {
  ENGINE_TYPE(FakeFire, engine::Behaviour, "Test.AffectorFire")

 public:
  engine::Transform& transform() const override { return Component::transform(); }
};
class FakeStrongFire : public FakeFire {
  ENGINE_TYPE(FakeStrongFire, FakeFire, "Test.StrongFire")
};
class FakeClone : public engine::Behaviour, public Zolt::RuntimeFlow::IAttacker {
  ENGINE_TYPE(FakeClone, engine::Behaviour, "Test.AbilityDefensiveCloneClone")

 public:
  engine::Transform& transform() const override { return Component::transform(); }
};

TEST_F(Brain, NoDamageAnimationInWindUpsAndHitsNorForBurningAcidOrCloneAttackers) {
  SpawnHero();
  Enemy* e = SpawnRecorded(6, 10000, 0, "animators/enemies/bandit");
  engine::Animator* a = e->Animator();
  auto hitShowsDamage = [&](Zolt::RuntimeFlow::IAttacker* attacker) {
    a->Play("State", 0, 0);
    Frames(1);
    e->AddDamage(1, attacker, AttackType::NORMAL, false, true);
    Frames(1);
    return a->GetCurrentAnimatorStateInfo(0).IsName("Damage") || a->GetNextAnimatorStateInfo(0).IsName("Damage");
  };
  EXPECT_TRUE(hitShowsDamage(hero));
  EXPECT_TRUE(hitShowsDamage(nullptr));
  EXPECT_FALSE(hitShowsDamage(SpawnObject("Fire")->AddComponent<FakeFire>()));
  EXPECT_FALSE(hitShowsDamage(SpawnObject("Fire2")->AddComponent<FakeStrongFire>()));
  EXPECT_FALSE(hitShowsDamage(SpawnObject("Clone")->AddComponent<FakeClone>()));
  for (AI::State s : {AI::State::Charge, AI::State::Attack}) {
    Recorder(*e).Force(s);
    EXPECT_FALSE(hitShowsDamage(hero)) << engine::EnumText(s);
  }
  Recorder(*e).Force(AI::State::Cooldown);
  EXPECT_TRUE(hitShowsDamage(hero));
}

}  // namespace
