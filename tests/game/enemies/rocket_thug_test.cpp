// The rocket thug: its launcher loop, how a rocket follows the hero and locks, what its blast does, the load check
// of its data and whole fights.
#include <algorithm>
#include <cmath>

#include "brawl_fixture.hpp"
#include "enemies/rocket_thug_ai.hpp"

namespace {

using brawl::BrawlKit;
using brawl::kRocketThug1;
using brawl::kRocketThug3;
using engine::Vec3;
using S = AI::State;

// Start has to run before Reach or any use of enemy and brain, which are null until then.
class RocketThug : public BrawlKit {
 protected:
  Enemy* enemy = nullptr;
  RocketThugAI* brain = nullptr;
  // Spawns the thug frozen in place, so only the rockets move in the tests that keep this setting;
  // the loop test turns it off again. The cast to RocketThugAI is unchecked, so kind must be one
  // that carries that brain.
  void Start(const enemykit::Kind& kind = kRocketThug1, float x = 7) {
    SpawnSturdyHero();
    enemy = SpawnKind(kind, x);
    enemy->FreezeMove = true;
    brain = static_cast<RocketThugAI*>(enemy->AI());
  }
  bool Reach(S s, int max = 900) {
    return Until([&] { return brain->AIState() == s; }, max);
  }
  // Collects the active rockets only, so one that has gone off and been switched off drops out of
  // the count. Sorting by x makes index 0 the leftmost rocket, whatever order the search returns.
  static std::vector<RocketThugRocket*> Live() {
    std::vector<RocketThugRocket*> live;
    for (auto* r : engine::Object::FindObjectsOfType<RocketThugRocket>())
      if (r->gameObject().activeInHierarchy()) live.push_back(r);
    std::sort(live.begin(), live.end(),
              [](auto* a, auto* b) { return a->transform().position().x < b->transform().position().x; });
    return live;
  }
};

struct LoopRow {
  const char* name;
  enemykit::Kind kind;
  bool tapping;
};

class RocketThugLoop : public RocketThug, public ::testing::WithParamInterface<LoopRow> {};

// The trace covers at most 600 frames, ten seconds at 60 a second, and ends early if the thug
// dies. In the tapping row a tap falls on every sixth frame, ten a second.
TEST_P(RocketThugLoop, FiresOnItsCooldownsWhetherTheHeroTapsOrNot) {
  const LoopRow& row = GetParam();
  Start(row.kind);
  enemy->FreezeMove = false;
  // The raised health lets the thug outlast ten seconds of taps. The figure is changed first and
  // filled second; the other way round it would be filled only to the old maximum.
  if (row.tapping) {
    enemy->Health().Change(1e5f);
    enemy->Health().SetToMaximum();
  }
  const float health = hero->Health().CurrentValue();
  const std::vector<S> trace = Trace(
      *brain, 60 * 10,
      [&](int frame) {
        if (row.tapping && frame % 6 == 0) Tap(1);
      },
      [&] { return enemy->IsDead(); });
  // The passive rows must show two full rounds and the start of a third, which proves the launcher
  // reloads. The tapping row asks only for the first attack.
  const std::vector<S> expected =
      row.tapping ? std::vector<S>{S::FindTarget, S::Move, S::Attack}
                  : std::vector<S>{S::FindTarget, S::Move, S::Attack, S::FindTarget, S::Move, S::Attack, S::FindTarget};
  EXPECT_TRUE(InOrder(trace, expected)) << Text(trace);
  // Each row checks the side that is sure to be hurt: the hero when passive, the thug when tapped.
  // Whether the tapping hero is hit as well is left open.
  if (!row.tapping) {
    EXPECT_LT(hero->Health().CurrentValue(), health);
  } else {
    EXPECT_LT(enemy->Health().CurrentValue(), enemy->Health().Value());
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, RocketThugLoop,
                         ::testing::Values(LoopRow{"OneRocketPassive", kRocketThug1, false},
                                           LoopRow{"ThreeRocketsPassive", kRocketThug3, false},
                                           LoopRow{"OneRocketTapping", kRocketThug1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A hero who stands still: the marker starts on the hero's point, locks after standing still, and the blast hits.
TEST_F(RocketThug, AMarkerUnderAStillHeroLocksSoonAndHits) {
  Start();
  // Asserted rather than expected, because Live()[0] on an empty list would be undefined
  // behaviour.
  ASSERT_TRUE(Until([&] { return !Live().empty(); }, 600));
  RocketThugRocket* rocket = Live()[0];
  EXPECT_NEAR(rocket->transform().position().x, hero->Position().x, 1e-4);
  EXPECT_EQ(RedAreaController::Areas().size(), 1u);
  const float health = hero->Health().CurrentValue();
  int frames = 0;
  // Counts the frames the rocket stays live. The cap of 300 ends the loop even if it never goes
  // off, and the time check then fails.
  while (!Live().empty() && frames < 300) {
    Frames(1);
    ++frames;
  }
  // One frame to start, then the still time, the second notice and the effect, added up. The
  // follow time is left out because a still hero cuts it short. The margin is four frames, about
  // 0.067 s.
  const float life =
      1.0f / 60 + rocket->_timeWithoutMovingToStop + rocket->_secondNotificationTime + rocket->_fxDuration;
  EXPECT_NEAR(frames / 60.0f, life, 4.0f / 60);
  EXPECT_FLOAT_EQ(hero->Health().CurrentValue(), health - enemy->Damage().Value());
  EXPECT_TRUE(RedAreaController::Areas().empty());
}

// A hero who keeps walking: the marker trails at no more than its top speed and locks when the follow time ends.
TEST_F(RocketThug, AMarkerTrailsAWalkingHeroAtItsTopSpeed) {
  Start();
  ASSERT_TRUE(Until([&] { return !Live().empty(); }, 600));
  RocketThugRocket* rocket = Live()[0];
  float last = rocket->transform().position().x;
  float fastest = 0;
  int frames = 0;
  // The hero is moved 0.2 a frame, which is 12 units a second. The marker's step in one frame
  // times 60 gives its speed, so a step of 0.1 counts as 6 units a second.
  while (rocket->timer < rocket->_firstNotificationTime && frames < 120) {
    hero->transform().SetPosition(hero->Position() - Vec3(0.2f, 0, 0));
    Frames(1);
    ++frames;
    fastest = std::max(fastest, std::fabs(rocket->transform().position().x - last) * 60);
    last = rocket->transform().position().x;
  }
  EXPECT_LE(fastest, rocket->_movingSpeed + 1e-3);
  // Without this lower bound a marker that hardly moved would pass the speed limit above.
  EXPECT_GT(fastest, rocket->_movingSpeed * 0.9f);
  EXPECT_NEAR(frames / 60.0f, rocket->_firstNotificationTime, 3.0f / 60);
  const float locked = rocket->transform().position().x;
  Frames(5);
  EXPECT_FLOAT_EQ(rocket->transform().position().x, locked);
}

TEST_F(RocketThug, ThreeRocketsFollowSideBySide) {
  Start(kRocketThug3);
  ASSERT_TRUE(Until([&] { return Live().size() == 3; }, 600));
  const auto live = Live();
  // Relies on Live sorting by x: indexes 0, 1 and 2 stand at minus one, zero and plus one offset
  // from the hero.
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(live[i]->transform().position().x, hero->Position().x + (i - 1) * brain->_xOffset, 1e-3) << i;
}

// The wave passes: the marker stops following at once and goes off without calling the hero's intake.
TEST_F(RocketThug, ARocketOfAPassedWaveGoesOffHarmlessly) {
  Start();
  ASSERT_TRUE(Until([&] { return !Live().empty(); }, 600));
  RocketThugRocket* rocket = Live()[0];
  // No frame runs between this call and the next check, so the rocket has to jump its timer past
  // the follow time inside the event itself.
  Enemy::OnWaveCleared.Invoke();
  EXPECT_GE(rocket->timer, rocket->_firstNotificationTime);
  // The -1 is a marker value. If it still reads -1 once the rocket is gone, nothing has written
  // the hero's damage in between.
  hero->currentDamage.Change(-1);
  ASSERT_TRUE(Until([&] { return Live().empty(); }, 240));
  EXPECT_FLOAT_EQ(hero->currentDamage.Value(), -1);
}

TEST_F(RocketThug, TheShotPlaysItsEffectsAndSounds) {
  Start();
  ASSERT_TRUE(Until([&] { return !Live().empty(); }, 600));
  Frames(1);
  EXPECT_EQ(Played("launcher_rocket"), 2);  // the shot, and the rocket's arming
}

using BadRocketThug = brawl::BadField;

class RocketThugData : public BrawlKit, public ::testing::WithParamInterface<BadRocketThug> {};

// The case name becomes part of the asset path, so each broken template loads under its own name,
// such as rocket_NoRocket, and the error can be matched to it.
TEST_P(RocketThugData, AnUnsoundTemplateFailsToLoadNamingItself) {
  const BadRocketThug& c = GetParam();
  ExpectLoadFails(std::string("test/enemies/rocket_") + c.name,
                  WithBrainField(kRocketThug1, "RocketThugAI", c.field, c.value), c.named);
}

INSTANTIATE_TEST_SUITE_P(Cases, RocketThugData,
                         ::testing::Values(BadRocketThug{"NoShotTime", "_durationAttack", 0, "_durationAttack is 0"},
                                           BadRocketThug{"NoRocket", "_rocketTemplate", nullptr,
                                                         "projectile template is missing"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
