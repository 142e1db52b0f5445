// The grenade thug: its launcher loop with the hero passive and tapping, its cooldowns, where its grenades land, what
// a blast does, the grenade's warning and throw ban, the load check of its data and whole fights.
#include <algorithm>
#include <cmath>

#include "brawl_fixture.hpp"
#include "enemies/grenade_thug_ai.hpp"

namespace {

using brawl::BrawlKit;
using brawl::kGrenadeThug1;
using brawl::kGrenadeThug3;
using engine::Vec3;
using S = AI::State;

class GrenadeThug : public BrawlKit {
 protected:
  Enemy* enemy = nullptr;
  GrenadeThugAI* brain = nullptr;
  void Start(const enemykit::Kind& kind = kGrenadeThug1, float x = 7) {
    SpawnSturdyHero();
    enemy = SpawnKind(kind, x);
    brain = static_cast<GrenadeThugAI*>(enemy->AI());
  }
  bool Reach(S s, int max = 900) {
    return Until([&] { return brain->AIState() == s; }, max);
  }
  static std::vector<GrenadeThugGrenade*> Live() {
    std::vector<GrenadeThugGrenade*> live;
    for (auto* g : engine::Object::FindObjectsOfType<GrenadeThugGrenade>())
      if (g->gameObject().activeInHierarchy()) live.push_back(g);
    return live;
  }
  static std::vector<float> LiveXs() {
    std::vector<float> xs;
    for (auto* g : Live()) xs.push_back(g->transform().position().x);
    std::sort(xs.begin(), xs.end());
    return xs;
  }
};

struct LoopRow {
  const char* name;
  enemykit::Kind kind;
  bool tapping;
  std::vector<S> expected;
};

const LoopRow kLoops[] = {
    {"OneGrenadePassive",
     kGrenadeThug1,
     false,
     {S::FindTarget, S::Move, S::Attack, S::FindTarget, S::Move, S::Attack, S::FindTarget}},
    {"ThreeGrenadesPassive",
     kGrenadeThug3,
     false,
     {S::FindTarget, S::Move, S::Attack, S::FindTarget, S::Move, S::Attack, S::FindTarget}},
    {"OneGrenadeTapping", kGrenadeThug1, true, {S::FindTarget, S::Move, S::Attack, S::FindTarget}},
};

class GrenadeThugLoop : public GrenadeThug, public ::testing::WithParamInterface<LoopRow> {};

TEST_P(GrenadeThugLoop, FiresOnItsCooldownsWhetherTheHeroTapsOrNot) {
  const LoopRow& row = GetParam();
  Start(row.kind);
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
  EXPECT_TRUE(InOrder(trace, row.expected)) << Text(trace);
  if (!row.tapping) {
    EXPECT_LT(hero->Health().CurrentValue(), health);
  } else {
    EXPECT_LT(enemy->Health().CurrentValue(), enemy->Health().Value());
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, GrenadeThugLoop, ::testing::ValuesIn(kLoops),
                         [](const auto& info) { return std::string(info.param.name); });

// Each wait in Move starts at a random head start of up to a second.
TEST_F(GrenadeThug, TheFirstAndLaterWaitsKeepTheirCooldownsLessTheHeadStart) {
  Start();
  for (float cooldown : {brain->_durationCooldownFirstAttack, brain->_durationCooldown}) {
    ASSERT_TRUE(Reach(S::Move));
    int frames = 0;
    while (brain->AIState() == S::Move && frames < 600) {
      Frames(1);
      ++frames;
    }
    EXPECT_EQ(brain->AIState(), S::Attack);
    EXPECT_LE(frames / 60.0f, cooldown + 2.0f / 60) << cooldown;
    EXPECT_GE(frames / 60.0f, cooldown - 1 - 2.0f / 60) << cooldown;
    ASSERT_TRUE(Reach(S::FindTarget));
  }
}

struct PlaceRow {
  const char* name;
  enemykit::Kind kind;
  float heroX;  // the thug stands at 4, frozen
  // Where the grenades land, from left to right, in steps of _xOffset from the first one, which lands on the hero
  // or, for a hero too close, just out of the thug's own blast on the hero's side.
  std::vector<float> steps;
  bool onHero;
};

const PlaceRow kPlaces[] = {
    {"OneFar", kGrenadeThug1, 0, {0}, true},
    {"ThreeFar", kGrenadeThug3, 0, {-1, 0, 1}, true},
    {"OneClose", kGrenadeThug1, 3.5f, {0}, false},
    {"ThreeCloseLeadAway", kGrenadeThug3, 3.5f, {-2, -1, 0}, false},
    // A hero right at the thug's x counts as standing on its left.
    {"ThreeOnTopGoLeft", kGrenadeThug3, 4, {-2, -1, 0}, false},
};

class GrenadeThugAim : public GrenadeThug, public ::testing::WithParamInterface<PlaceRow> {};

TEST_P(GrenadeThugAim, TheGrenadesLandOnOrAroundTheHeroOrLeadAwayFromTheThug) {
  const PlaceRow& row = GetParam();
  Start(row.kind, 4);
  hero->transform().SetPosition(Vec3(row.heroX, 0, 0));
  enemy->FreezeMove = true;
  // The spacing keeps the two apart; a wide blast keeps the hero too close all the same.
  if (!row.onHero) brain->_explosionRadius = 4;
  float heroX = 0, thugX = 0;
  ASSERT_TRUE(Until(
      [&] {
        if (!Live().empty()) return true;
        heroX = hero->Position().x;
        thugX = enemy->Position().x;
        return false;
      },
      600));
  const std::vector<float> xs = LiveXs();
  ASSERT_EQ(xs.size(), row.steps.size());
  const float reach = brain->_explosionRadius + enemy->Radius();
  const float first = row.onHero ? heroX : thugX - reach;
  for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], first + row.steps[i] * brain->_xOffset, 0.05) << i;
}

INSTANTIATE_TEST_SUITE_P(Rows, GrenadeThugAim, ::testing::ValuesIn(kPlaces),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GrenadeThug, AGrenadeWarnsBansThrowsThenBlastsTheHeroWithinItsRadius) {
  Start(kGrenadeThug1, 7);
  enemy->FreezeMove = true;
  ASSERT_TRUE(Until([&] { return !Live().empty(); }, 600));
  GrenadeThugGrenade* grenade = Live()[0];
  EXPECT_EQ(RedAreaController::Areas().size(), 1u);
  EXPECT_FLOAT_EQ(grenade->_explosionRadius, brain->_explosionRadius);
  EXPECT_EQ(Played("grenade_launcher"), 1);
  const float health = hero->Health().CurrentValue();
  ASSERT_TRUE(Until([&] { return Live().empty(); }, 240));
  EXPECT_FLOAT_EQ(hero->Health().CurrentValue(), health - enemy->Damage().Value());
  EXPECT_TRUE(RedAreaController::Areas().empty());
  EXPECT_EQ(Played("launcher_explosion"), 1);
  // The copy went back to the pool and is handed out again for the next shot.
  ASSERT_TRUE(Until([&] { return !Live().empty(); }, 600));
  EXPECT_EQ(Live()[0], grenade);
}

TEST_F(GrenadeThug, ABlastOutsideItsRadiusMissesTheHero) {
  Start(kGrenadeThug1, 7);
  enemy->FreezeMove = true;
  ASSERT_TRUE(Until([&] { return !Live().empty(); }, 600));
  hero->transform().SetPosition(Vec3(-brain->_explosionRadius - 0.1f, 0, 0));
  const float health = hero->Health().CurrentValue();
  ASSERT_TRUE(Until([&] { return Live().empty(); }, 240));
  EXPECT_FLOAT_EQ(hero->Health().CurrentValue(), health);
}

// A wave that passes while a grenade still warns leaves it harmless: the hero does not even take a zero hit.
TEST_F(GrenadeThug, AGrenadeOfAPassedWaveGoesOffWithoutTouchingTheHero) {
  Start(kGrenadeThug1, 7);
  enemy->FreezeMove = true;
  ASSERT_TRUE(Until([&] { return !Live().empty(); }, 600));
  Enemy::OnWaveCleared.Invoke();
  hero->currentDamage.Change(-1);
  ASSERT_TRUE(Until([&] { return Live().empty(); }, 240));
  EXPECT_FLOAT_EQ(hero->currentDamage.Value(), -1);
}

using BadGrenadeThug = brawl::BadField;

class GrenadeThugData : public BrawlKit, public ::testing::WithParamInterface<BadGrenadeThug> {};

TEST_P(GrenadeThugData, AnUnsoundTemplateFailsToLoadNamingItself) {
  const BadGrenadeThug& c = GetParam();
  ExpectLoadFails(std::string("test/enemies/grenade_") + c.name,
                  WithBrainField(kGrenadeThug1, "GrenadeThugAI", c.field, c.value), c.named);
}

INSTANTIATE_TEST_SUITE_P(Cases, GrenadeThugData,
                         ::testing::Values(BadGrenadeThug{"NoShotTime", "_durationAttack", 0, "_durationAttack is 0"},
                                           BadGrenadeThug{"NeverFires", "_normalizeDamage", 1, "_normalizeDamage is 1"},
                                           BadGrenadeThug{"NoGrenade", "_grenadeTemplate", nullptr,
                                                          "projectile template is missing"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
