// The shark-head boss: its appearance with the hero locked, the loop of run, crouch, slam, line warning, rush and
// rest against a passive and a tapping hero, what cuts the appearance short, where it rises, and its data.
#include <algorithm>
#include <cmath>
#include <memory>

#include "brain_fixture.hpp"
#include "combat/ragdoll.hpp"
#include "enemies/boss_shark_head_ai.hpp"
#include "flow/chunk.hpp"
#include "flow/tall_object.hpp"
#include "flow/world.hpp"
#include "powers/ability_tornado.hpp"
#include "powers/flying_body_trajectory.hpp"

namespace {

using brainkit::BrainKit;
using brainkit::Transition;
using S = AI::State;
using Phase = BossSharkHeadAI::AttackState;

const enemykit::Kind kShark{"SharkHead", "templates/enemies/boss_shark_head", Zolt::Data::EnemyItemID::BossSharkHead};

// Adds to the kit the shark's effects, its typed brain, and small questions about what the player
// would notice: whether the body shows and whether the hero is locked.
class Shark : public BrainKit {
 protected:
  Enemy* boss = nullptr;
  BossSharkHeadAI* brain = nullptr;

  void SetUp() override {
    // The base set-up has to come first, because AddEffects looks for the effect pool in the level
    // and fails if there is none.
    BrainKit::SetUp();
    AddEffects({Zolt::FX::FXType::SharkHeadStrike, Zolt::FX::FXType::SharkHeadJumpWater,
                Zolt::FX::FXType::SharkHeadTeeth, Zolt::FX::FXType::SharkHeadJumpHit});
  }
  // A hero that is already there is kept, so a test can place the hero and the bridges first. The
  // boss comes last because it picks its place as it spawns, from what is already in the level.
  void Start(float x = 8, float heroHealth = 1e6f) {
    if (!hero) SpawnHero();
    hero->Health().Change(heroHealth);
    hero->Health().SetToMaximum();
    boss = SpawnKind(kShark, x);
    boss->Health().Change(1e5f);
    boss->Health().SetToMaximum();
    brain = static_cast<BossSharkHeadAI*>(boss->AI());
  }
  bool Reach(S s, int max = 1800) {
    return Until([&] { return brain->AIState() == s; }, max);
  }
  // Wait alone is ambiguous: the brain uses it for the crouch before the slam (isPreJumped), after
  // the slam (isJumped) and for the rest after the rush (isTeeth). The phase in isJumped tells
  // them apart.
  bool Reach(S s, Phase p, int max = 1800) {
    return Until([&] { return brain->AIState() == s && brain->isJumped == p; }, max);
  }
  // Both the skin and the animator must be on. A boss with no body renderer counts as hidden.
  bool Visible() const {
    const engine::SkinnedMeshRenderer* body = boss->Ragdoll()->bodyMeshRenderer.Get();
    return body && body->enabled() && boss->Animator()->enabled();
  }
  // The two flags work apart: one keeps damage off the hero and the other drops taps, so a lock
  // needs both and a release must clear both.
  bool Locked() const { return hero->IsGod && hero->UserInputIgnore; }
  // Builds the least the boss needs to find a bridge: a piece listed in the world's environments
  // whose markup points at a child transform placed at x.
  void AddBridge(float x) {
    engine::GameObject* piece = SpawnObject("Piece");
    auto* env = piece->AddComponent<EnvironmentPiece>();
    engine::GameObject* bridge = engine::GameObject::Create("Bridge", &piece->transform());
    bridge->transform().SetPosition(engine::Vec3(x, 0, 0));
    piece->AddComponent<Location02Markup>()->Bridge = &bridge->transform();
    world->_enviroments.emplace_back(env);
  }
};

class SharkLoop : public Shark, public ::testing::WithParamInterface<bool> {};

TEST_P(SharkLoop, StatesFollowTheirExits) {
  const bool tapping = GetParam();
  Start();
  // The appearance starts with the spawn itself, before a single frame has run.
  EXPECT_EQ(brain->AIState(), S::Appear);
  // One full turn is Move, Wait (crouch), SuperAttack, Wait, Attack, Wait and Move again. The
  // moves back to Move are allowed but not demanded below.
  const std::set<Transition> exits{{S::Appear, S::Appearing}, {S::Appearing, S::Move},   {S::Move, S::Wait},
                                   {S::Wait, S::SuperAttack}, {S::SuperAttack, S::Wait}, {S::Wait, S::Attack},
                                   {S::Attack, S::Wait},      {S::Wait, S::Move},        {S::WaitLanding, S::Move}};
  const float start = hero->Health().CurrentValue();
  const auto seen = Transitions(*boss, 60 * 30, tapping);
  for (const Transition& t : seen)
    EXPECT_TRUE(exits.count(t) || t.second == S::WaitLanding)
        << engine::EnumText(t.first) << " -> " << engine::EnumText(t.second);
  for (const Transition& t : std::vector<Transition>{{S::Appear, S::Appearing},
                                                     {S::Appearing, S::Move},
                                                     {S::Move, S::Wait},
                                                     {S::Wait, S::SuperAttack},
                                                     {S::SuperAttack, S::Wait},
                                                     {S::Wait, S::Attack},
                                                     {S::Attack, S::Wait}})
    EXPECT_NE(std::find(seen.begin(), seen.end(), t), seen.end())
        << "never " << engine::EnumText(t.first) << " -> " << engine::EnumText(t.second);
  EXPECT_LT(hero->Health().CurrentValue(), start);
  if (tapping) {
    EXPECT_LT(boss->Health().CurrentValue(), 1e5f);
  }
}

INSTANTIATE_TEST_SUITE_P(Hero, SharkLoop, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Tapping" : "Passive"); });

TEST_F(Shark, TheHeroIsLockedAndTheBossHiddenAndOutOfLanesUntilTheAppearanceEnds) {
  Start();
  EXPECT_TRUE(Locked());
  EXPECT_FALSE(Visible());
  // Without a layer the boss holds no place in the lanes while it is hidden; it must have one by
  // the time it starts to run.
  EXPECT_EQ(boss->EnemyLayer, nullptr);
  const float health = hero->Health().CurrentValue();
  const float x = hero->Position().x;
  bool shownBeforeTheEnd = false;
  while (brain->AIState() == S::Appear || brain->AIState() == S::Appearing) {
    ASSERT_TRUE(Locked());
    // Each frame the hero is hit for 10 and told to step. Unchanged health and position afterwards
    // prove that both halves of the lock held for the whole appearance.
    hero->AddDamage(10, boss, Zolt::RuntimeFlow::AttackType::NORMAL, false, true);
    Tap(1);
    Frames(1);
    // Remembers whether the body was seen on any frame so far, since it starts hidden and shows
    // only from some point of the leap.
    shownBeforeTheEnd = shownBeforeTheEnd || Visible();
  }
  EXPECT_TRUE(shownBeforeTheEnd) << "the body shows while it leaps out";
  EXPECT_EQ(hero->Health().CurrentValue(), health);
  EXPECT_EQ(hero->Position().x, x) << "taps were not ignored";
  EXPECT_EQ(brain->AIState(), S::Move);
  EXPECT_FALSE(hero->IsGod);
  EXPECT_FALSE(hero->UserInputIgnore);
  EXPECT_TRUE(Visible());
  EXPECT_NE(boss->EnemyLayer, nullptr);
}

// Whatever ends the appearance early, the hero gets its controls back and the boss comes back visible to fight.
struct CutShort {
  // One interruption: the state it strikes in and what strikes.
  const char* name;
  S during;
  int how;  // 0 knock-down, 1 death, 2 tornado
};

class SharkCutShort : public Shark, public ::testing::WithParamInterface<CutShort> {};

TEST_P(SharkCutShort, ReleasesTheHero) {
  Start();
  // Kept until the end of the test, because Fly takes the tornado by reference and the boss is in
  // its hold for many frames.
  std::unique_ptr<AbilityTornado> tornado = std::make_unique<AbilityTornado>();
  ASSERT_TRUE(Reach(GetParam().during));
  // One second into Appearing puts the boss in the middle of its leap. The next check makes sure
  // that the leap has not ended in that time, so the case still tests what its name says.
  if (GetParam().during == S::Appearing) Frames(60);
  ASSERT_EQ(brain->AIState(), GetParam().during);
  ASSERT_TRUE(Locked());
  switch (GetParam().how) {
    case 0:
      // Down and up again without a frame between, so the brain gets no update while it lies there
      // and the release cannot depend on one.
      boss->TransitionToRagdoll(engine::Vec3(0));
      boss->TransitionToAnimation(1.0f);
      break;
    case 1:
      // The damage is a hundred times the health set in Start, so the boss dies at once.
      boss->AddDamage(1e7f, hero, Zolt::RuntimeFlow::AttackType::NORMAL, false, false);
      break;
    default: {
      tornado->_character = hero;
      AbilityTornado::damage = 1;
      FlyingBodyTrajectory orbit;
      orbit.height = 2;
      orbit.radius = 2;
      orbit.orbitalSpeed = 120;
      boss->Fly(*tornado, boss->Position(), 0.5f, orbit);
      // Thirty frames are half a second in the air before the body is let go.
      Frames(30);
      boss->DropBody();
    }
  }
  Frames(1);
  EXPECT_FALSE(hero->IsGod);
  EXPECT_FALSE(hero->UserInputIgnore);
  // In the tornado the ragdoll carries the body; it shows again once down.
  if (GetParam().how != 2) {
    EXPECT_TRUE(Visible());
  }
  // A dead boss has no fight to return to, so the rest is for the other two cases.
  if (GetParam().how == 1) return;
  // Reaching the crouch means that the boss has run at the hero again, which shows more than
  // merely leaving the appearance.
  EXPECT_TRUE(Reach(S::Wait, Phase::isPreJumped, 60 * 20)) << "stuck in " << engine::EnumText(brain->AIState());
  EXPECT_TRUE(Visible());
  EXPECT_NE(boss->EnemyLayer, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, SharkCutShort,
                         ::testing::Values(CutShort{"KnockedDownBeforeTheSpray", S::Appear, 0},
                                           CutShort{"KnockedDownMidLeap", S::Appearing, 0},
                                           CutShort{"KilledBeforeTheSpray", S::Appear, 1},
                                           CutShort{"KilledMidLeap", S::Appearing, 1},
                                           CutShort{"LiftedMidLeap", S::Appearing, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Bridges are listed in the order they are added, which matters for a tie. The expected place is
// for a hero at 0 and a boss spawned at 7.
struct Rising {
  const char* name;
  std::vector<float> bridges;
  float expectedX;
};

class SharkRises : public Shark, public ::testing::WithParamInterface<Rising> {};

TEST_P(SharkRises, BesideTheNearestBridge) {
  SpawnHero(0);
  for (float x : GetParam().bridges) AddBridge(x);
  Start(7);
  EXPECT_FLOAT_EQ(boss->Position().x, GetParam().expectedX);
  // The sign of the scale turns the boss by the side of the hero it rises on: 1 to the right, -1
  // to the left.
  EXPECT_FLOAT_EQ(boss->transform().localScale().x, GetParam().expectedX > 0 ? 1.0f : -1.0f);
}

// Nearest is measured from the hero at 0, not from the spawn point: of 9, -6, 5.5 and 6 it takes
// 5.5, although 6 is closer to 7. A bridge too near the hero is passed by 2 on the far side, so 2
// gives 4 and -2.5 gives -4.5, while 5 is far enough to be used as it is. At equal distance the
// one added first wins.
INSTANTIATE_TEST_SUITE_P(Cases, SharkRises,
                         ::testing::Values(Rising{"NoBridgeAtItsSpawnPoint", {}, 7}, Rising{"FarBridgeOnIt", {5}, 5},
                                           Rising{"NearBridgeRightBeyondIt", {2}, 4},
                                           Rising{"NearBridgeLeftBeyondIt", {-2.5f}, -4.5f},
                                           Rising{"TheNearestOfSeveral", {9, -6, 5.5f, 6}, 5.5f},
                                           Rising{"ATieKeepsTheFirst", {-5, 5}, -5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Shark, AFarBossIsPulledToTheCameraDistanceOnceTheFocusEnds) {
  Start(20);
  EXPECT_FLOAT_EQ(boss->Position().x, 20);
  // The wait ends on the first frame that finds the boss away from 20, so the check below also
  // requires the pull to be done in one step and not as a slow slide.
  ASSERT_TRUE(Until([&] { return boss->Position().x < 19.9f; }, 600));
  EXPECT_NEAR(boss->Position().x - hero->Position().x, brain->_distanceCamera, 1e-3f);
}

// The circle creeps toward the hero in the crouch and jumps half its gap at take-off; the boss lands 0.06 short of
// it and the slam hurts only within its reach.
TEST_F(Shark, TheSlamLandsShortOfTheCircleAndHurtsOnlyWithinItsReach) {
  Start();
  ASSERT_TRUE(Reach(S::Wait, Phase::isPreJumped));
  // The circle is looked at one frame into the crouch, when it must exist.
  Frames(1);
  ASSERT_TRUE(brain->currentWarning);
  const float heroX = hero->Position().x;
  const float before = brain->currentWarning->position().x;
  Frames(1);
  const float after = brain->currentWarning->position().x;
  // In the crouch the circle covers a fifth of its remaining gap each frame: with a gap of 2 it
  // moves 0.4, then 0.32 of the 1.6 left.
  EXPECT_NEAR(after - before, (heroX - before) / 5, 1e-4f);
  ASSERT_TRUE(Reach(S::SuperAttack));
  // Read one frame after take-off, when the circle has made its last jump, so this is the place
  // the boss aims for.
  Frames(1);
  ASSERT_TRUE(brain->currentWarning);
  const float circle = brain->currentWarning->position().x;
  // Short means on the boss's own side. Coming from the right to a circle at 1 it lands at 1.06,
  // coming from the left at 0.94.
  const float shortOf = boss->Position().x > circle ? 0.06f : -0.06f;
  const float health = hero->Health().CurrentValue();
  ASSERT_TRUE(Reach(S::Wait, Phase::isJumped, 300));
  EXPECT_NEAR(boss->Position().x, circle + shortOf, 0.02f);
  EXPECT_FALSE(brain->currentWarning) << "the circle goes when the slam lands";
  const bool within = boss->DistanceTo(hero) < brain->_jumpDamageRadius;
  EXPECT_EQ(hero->Health().CurrentValue() < health, within);
  // The check above would also hold for a miss that does no harm, so this one makes sure that the
  // hit really took place.
  EXPECT_TRUE(within) << "a standing hero is under the slam";
}

// With the defaults the bites fall at 0, 0.2, 0.45, 0.7 and 0.95 s of the rush; a stun stops the run and the bites
// but not the clock.
TEST_F(Shark, TheRushBitesOnItsBeatAndAStunHaltsItButNotItsClock) {
  Start();
  ASSERT_TRUE(Reach(S::Attack));
  std::vector<float> bites;
  int last = brain->_attackTeeth;
  for (int i = 0; i < 60 && brain->AIState() == S::Attack; ++i) {
    Frames(1);
    // A bite is noticed by its counter changing. The timer has already moved on by this frame's
    // step, so the step is taken off again and the first bite reads 0.
    if (brain->_attackTeeth != last) bites.push_back(brain->Timer() - boss->DeltaTime());
    last = brain->_attackTeeth;
  }
  // Must stop the test here, because the loop below reads five entries.
  ASSERT_GE(bites.size(), 5u);
  const float expected[] = {0, 0.2f, 0.45f, 0.7f, 0.95f};
  // The slack is one and a half frames, since a bite can fall only on a frame.
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(bites[i], expected[i], 1.5f / 60) << "bite " << i;
  ASSERT_EQ(brain->AIState(), S::Attack);
  // Stands in for a stun. For the next 30 frames the position and the bite count must not change,
  // while the timer gains about half a second, checked as more than 0.4.
  boss->FreezeMove = true;
  const float x = boss->Position().x;
  const int teeth = brain->_attackTeeth;
  const float timer = brain->Timer();
  Frames(30);
  EXPECT_EQ(boss->Position().x, x);
  EXPECT_EQ(brain->_attackTeeth, teeth);
  EXPECT_GT(brain->Timer(), timer + 0.4f);
  boss->FreezeMove = false;
  EXPECT_TRUE(Reach(S::Wait, Phase::isTeeth, 600));
  EXPECT_FALSE(brain->currentAim) << "the line warning goes with the rush";
}

TEST_F(Shark, AKnockDownMidLeapLosesTheSlamAndItsWarningsAndItRunsAgain) {
  Start();
  ASSERT_TRUE(Reach(S::SuperAttack));
  // Ten frames after take-off the boss is in the air, with its circle on the ground and the slam
  // still to come.
  Frames(10);
  const float health = hero->Health().CurrentValue();
  boss->TransitionToRagdoll(engine::Vec3(0));
  boss->TransitionToAnimation(1.0f);
  Frames(1);
  EXPECT_EQ(brain->AIState(), S::WaitLanding);
  EXPECT_FALSE(brain->currentWarning);
  // The phase is set as if the rush were over, so the next turn starts with a run and a crouch
  // instead of going on from the lost slam.
  EXPECT_EQ(brain->isJumped, Phase::isTeeth);
  ASSERT_TRUE(Reach(S::Wait, Phase::isPreJumped, 60 * 10)) << "it runs at the hero again";
  EXPECT_EQ(hero->Health().CurrentValue(), health) << "no slam after a knock-down";
}

TEST_F(Shark, SettingTheSameStateKeepsItsClockAndEntryFlag) {
  Start();
  ASSERT_TRUE(Reach(S::Appear));
  Frames(5);
  const float timer = brain->Timer();
  // Called only to clear the entry flag. The false expected after setting the same state then
  // proves that the flag was not raised again.
  brain->isStartedStateAction();
  brain->SetStateAction(S::Appear);
  EXPECT_EQ(brain->Timer(), timer);
  EXPECT_FALSE(brain->isStartedStateAction());
  // A different state does the opposite: the clock starts from 0 and the flag is up for exactly
  // one reading.
  brain->SetStateAction(S::Move);
  EXPECT_EQ(brain->Timer(), 0);
  EXPECT_TRUE(brain->isStartedStateAction());
  EXPECT_FALSE(brain->isStartedStateAction()) << "reading clears the entry flag";
}

// Like the bandits' cases, but edit also gets the animator's controller, so a case can spoil
// either of the two documents.
struct BadShark {
  const char* name;
  std::function<void(engine::json& brain, engine::json& controller)> edit;
  const char* named;
};

class BadSharkTemplate : public BrainKit, public ::testing::WithParamInterface<BadShark> {};

TEST_P(BadSharkTemplate, FailsToLoadNamingTheTemplate) {
  engine::json doc = *engine().Assets().Document(kShark.path);
  engine::json controller = *engine().Assets().Document("animators/enemies/boss_shark_head");
  const std::string path = std::string("test/enemies/shark_") + GetParam().name;
  for (auto& component : doc["objects"][0]["components"]) {
    if (component["type"] == "BossSharkHeadAI") GetParam().edit(component["fields"], controller);
    // The copy is pointed at its own controller, stored beside it, so an edit to the controller
    // reaches only this template.
    if (component["type"] == "engine.Animator") component["fields"]["controller"] = {{"$asset", path + "_controller"}};
  }
  AddAsset(path + "_controller", controller);
  AddAsset(path, doc);
  try {
    engine().Assets().Load<engine::GameObject>(path);
    FAIL() << "loaded";
  } catch (const engine::AssetError& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find(path.substr(path.rfind('/') + 1)), std::string::npos) << text;
    EXPECT_NE(text.find(GetParam().named), std::string::npos) << text;
  }
}

// The last case makes the flight time 3 s, longer than the jump clip that has to contain it; the
// others set to 0 a value the brain needs above it.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSharkTemplate,
    ::testing::Values(
        BadShark{"StillLeap", [](engine::json& f, engine::json&) { f["_flyJumpSpeed"] = 0; }, "_flyJumpSpeed is 0"},
        BadShark{"NoBites", [](engine::json& f, engine::json&) { f["_teethFrequencyMesh"] = 0; },
                 "_teethFrequencyMesh is 0"},
        BadShark{"NoRush", [](engine::json& f, engine::json&) { f["_distanceAttack"] = 0; }, "_distanceAttack is 0"},
        BadShark{"LongFlight", [](engine::json& f, engine::json&) { f["_timeFlyJumpAnim"] = 3; },
                 "less than _timeFlyJumpAnim"}),
    [](const auto& info) { return std::string(info.param.name); });

class ShippedShark : public Shark {};

TEST_F(ShippedShark, TheTableNamesItsTemplateAndAnnouncerAndItsAnimatorHasItsStates) {
  auto* table = engine().Assets().Load<Zolt::Data::TableEnemies>("data/group0/enemies");
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(table->GetItem(kShark.key).Template);
  EXPECT_EQ(table->GetItem(kShark.key).Template->AssetPath(), kShark.path);
  ASSERT_TRUE(table->bossAnouncers.count(kShark.key));
  EXPECT_TRUE(table->bossAnouncers.at(kShark.key));
  Start();
  EXPECT_TRUE(boss->IsBoss());
  for (const char* s : {"Run", "Idle", "JumpSit", "JumpAttack", "Damage", "State"})  // "State": the shared reset's
    EXPECT_TRUE(boss->Animator()->HasState(0, engine::Animator::StringToHash(s))) << s;
  // The clip must outlast the flight, the same rule that the LongFlight case breaks.
  EXPECT_GT(brain->animationLengths.at("SharkHeadJumpAttack"), brain->_timeFlyJumpAnim);
  ASSERT_TRUE(brain->_headTransform);
  ASSERT_TRUE(brain->_headTransform->sharedMesh);
  // A blend shape is needed on the head and on the body mesh alike, since the jaws are moved
  // through it.
  EXPECT_GE(brain->_headTransform->sharedMesh->blendShapeCount(), 1);
  EXPECT_GE(boss->Ragdoll()->bodyMeshRenderer->sharedMesh->blendShapeCount(), 1) << "every skin keeps the jaws";
}

class SharkFight : public Shark {};

// SpawnWave leaves health as the data gives it, so this also shows that the shipped boss can beat
// a hero who does nothing.
TEST_F(SharkFight, APassiveHeroIsBeatenTheSameWayTwice) {
  ExpectRepeats([this] {
    SpawnWave(kShark, {8});
    std::vector<float> trace = Fight(false, 180);
    EXPECT_TRUE(hero->IsDead());
    return trace;
  });
}

TEST_F(SharkFight, ATappingHeroBeatsItTheSameWayTwice) {
  ExpectRepeats([this] {
    SpawnWave(kShark, {8});
    // The tapping fight gets a longer limit, four minutes, because here it is the boss's health
    // that has to run out.
    std::vector<float> trace = Fight(true, 240);
    EXPECT_EQ(Alive(), 0);
    EXPECT_FALSE(hero->IsDead());
    return trace;
  });
}

}  // namespace
