// The bandits' leader: its loop against a passive and a tapping hero, the attack cycle with each attack's rest, hit
// moments and area, its way back to the fight after a blocked path or a shared reset, its effects, and its data.
#include <algorithm>

#include "brain_fixture.hpp"
#include "enemies/boss_bandits_leader_ai.hpp"
#include "fx/fx_item.hpp"
#include "fx/fx_pool.hpp"

namespace {

using brainkit::BrainKit;
using brainkit::Transition;
using S = AI::State;

// The key finds the boss's row in the enemies table, and the path finds its template; the
// shipped-data test below checks that the two agree.
const enemykit::Kind kBoss{"BanditsLeader", "templates/enemies/boss_bandits_leader",
                           Zolt::Data::EnemyItemID::BossBanditLeader};

// Spawns the boss beside a hero and keeps its brain, already cast, so that tests can read the
// state, the attack index and the attack list directly.
class BanditsLeader : public BrainKit {
 protected:
  Enemy* boss = nullptr;
  Boss_BanditsLeader_AI* brain = nullptr;

  // Both sides get far more health than a test uses up, so a long run is not cut short by a death.
  // The loop test compares the boss with 1e5, so that number and the one here must change
  // together.
  void Start(float x = 5) {
    SpawnHero();
    hero->Health().Change(1e6f);
    hero->Health().SetToMaximum();
    boss = SpawnKind(kBoss, x);
    boss->Health().Change(1e5f);
    boss->Health().SetToMaximum();
    // The cast is unchecked, so it holds only while the template of kBoss carries this brain
    // class.
    brain = static_cast<Boss_BanditsLeader_AI*>(boss->AI());
  }
  // The limit is in frames: the default 1200 is 20 seconds at 60 frames a second. A false result
  // means that the state was not seen in that time.
  bool Reach(S s, int max = 1200) {
    return Until([&] { return brain->AIState() == s; }, max);
  }
};

class BanditsLeaderLoop : public BanditsLeader, public ::testing::WithParamInterface<bool> {};

TEST_P(BanditsLeaderLoop, StatesFollowTheirExits) {
  const bool tapping = GetParam();
  Start();
  // The moves that are allowed. The three that involve Wait are listed here but not demanded
  // below, because only the boss and the hero are spawned and nothing has to block the way.
  const std::set<Transition> exits{{S::FindTarget, S::Move}, {S::Move, S::Charge},        {S::Move, S::Wait},
                                   {S::Wait, S::Move},       {S::Wait, S::FindTarget},    {S::Charge, S::Attack},
                                   {S::Attack, S::Cooldown}, {S::Cooldown, S::FindTarget}};
  const float start = hero->Health().CurrentValue();
  const auto seen = Transitions(*boss, 60 * 15, tapping);
  // A step into FindTarget is accepted from any state, since a shared reset can put the brain
  // there at any moment.
  for (const Transition& t : seen)
    EXPECT_TRUE(exits.count(t) || t.second == S::FindTarget)
        << engine::EnumText(t.first) << " -> " << engine::EnumText(t.second);
  // The main cycle has to appear in full, otherwise a boss that stood still would pass the check
  // above with an empty list.
  for (const Transition& t : std::vector<Transition>{{S::FindTarget, S::Move},
                                                     {S::Move, S::Charge},
                                                     {S::Charge, S::Attack},
                                                     {S::Attack, S::Cooldown},
                                                     {S::Cooldown, S::FindTarget}})
    EXPECT_NE(std::find(seen.begin(), seen.end(), t), seen.end())
        << "never " << engine::EnumText(t.first) << " -> " << engine::EnumText(t.second);
  EXPECT_LT(hero->Health().CurrentValue(), start);
  if (tapping) {
    EXPECT_LT(boss->Health().CurrentValue(), 1e5f);
  }
}

INSTANTIATE_TEST_SUITE_P(Hero, BanditsLeaderLoop, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Tapping" : "Passive"); });

// The wind-ups run the attacks in order and wrap; each rest is the attack's own; each moment may hit once.
TEST_F(BanditsLeader, TheAttackCycleWithItsOwnRestsAndHitMoments) {
  Start(4);
  ASSERT_EQ(brain->attacks.size(), 3u);
  std::vector<int> cycle;
  std::vector<int> restFrames;
  std::vector<float> hits;
  for (int round = 0; round < 4; ++round) {
    ASSERT_TRUE(Reach(S::Charge));
    cycle.push_back(brain->currentAttack);
    // The index is kept from the wind-up, so the damage below is divided by the attack that was
    // wound up even if currentAttack has moved on by the rest.
    const int made = brain->currentAttack;
    const float before = hero->Health().CurrentValue();
    ASSERT_TRUE(Reach(S::Cooldown));
    // Health lost divided by the damage of one hit gives the number of hits. An attack that took
    // 30 at 15 a hit gives 2, which must equal its count of damageOffsets.
    hits.push_back((before - hero->Health().CurrentValue()) /
                   (boss->Damage().Value() * brain->attacks[made].damageMul));
    int frames = 0;
    // The rest is measured by stepping single frames. The cap of 600 ends the count if the boss
    // never leaves its rest.
    while (brain->AIState() == S::Cooldown && frames < 600) {
      Frames(1);
      ++frames;
    }
    restFrames.push_back(frames);
  }
  // Three attacks need a fourth round to show the wrap from 2 back to 0.
  EXPECT_EQ(cycle, (std::vector<int>{0, 1, 2, 0}));
  for (int i = 0; i < 3; ++i) {
    // Frames become seconds at 60 a second, with three frames (0.05 s) of slack. A rest of 1.5 s
    // should count between 87 and 93 frames.
    EXPECT_NEAR(restFrames[i] / 60.0f, brain->attacks[i].cooldown, 3 / 60.0f) << "rest after attack " << i;
    EXPECT_NEAR(hits[i], static_cast<float>(brain->attacks[i].damageOffsets.size()), 0.01f) << "attack " << i;
  }
}

// Three rounds take the boss once through its three attacks. For each one the forbidden range must
// match hasArea in the wind-up and in the attack, and be gone at the rest whichever attack it was.
TEST_F(BanditsLeader, OnlyAnAttackWithAnAreaForbidsThrowsFromItsWindUpToItsEnd) {
  Start(4);
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(Reach(S::Charge));
    const bool area = brain->attacks[brain->currentAttack].hasArea;
    // The range is asked for one frame into the wind-up, not at the moment the state is first
    // seen.
    Frames(1);
    EXPECT_EQ(brain->TossForbiddenRange().has_value(), area) << round;
    ASSERT_TRUE(Reach(S::Attack));
    EXPECT_EQ(brain->TossForbiddenRange().has_value(), area) << round;
    ASSERT_TRUE(Reach(S::Cooldown));
    EXPECT_FALSE(brain->TossForbiddenRange()) << round;
  }
}

// A shared reset (a stun's end) moves the state number back to FindTarget; the boss must still go on fighting.
TEST_F(BanditsLeader, AfterASharedResetDuringItsRestItFightsOn) {
  Start(4);
  ASSERT_TRUE(Reach(S::Cooldown));
  // The reset is called directly, without a stun, so only the brain's own recovery is tested.
  // Reaching Charge again proves that it found the hero and moved, not merely that the state
  // number changed.
  brain->ResetState();
  EXPECT_TRUE(Reach(S::Charge, 600)) << "stuck in " << engine::EnumText(brain->AIState());
}

// The scene is built by hand instead of with Start, so that the blocker already stands in the way
// when the boss appears behind it. The boss must first be seen in Wait, or killing the blocker
// would prove nothing.
TEST_F(BanditsLeader, AWayClearedAgainTakesItOutOfWaitingBackToTheHero) {
  SpawnHero();
  hero->Health().Change(1e6f);
  hero->Health().SetToMaximum();
  Enemy* blocker = SpawnEnemy(3, 1e5f);
  boss = SpawnKind(kBoss, 5);
  brain = static_cast<Boss_BanditsLeader_AI*>(boss->AI());
  ASSERT_TRUE(Reach(S::Wait, 600));
  blocker->AddDamage(1e6f, hero, Zolt::RuntimeFlow::AttackType::NORMAL, false, true);
  EXPECT_TRUE(Reach(S::Charge, 900)) << "stuck in " << engine::EnumText(brain->AIState());
}

// An attack's effect returns to the pool after its lifetime and may be handed to someone else; a knock-down that
// ends the boss's effects must leave that one alone.
TEST_F(BanditsLeader, EndingItsEffectsSparesAnItemTheyNoLongerOwn) {
  Start(4);
  auto& slam = brain->attacks[2];
  ASSERT_FALSE(slam.effects.empty());
  // At 0.05 s an effect lives about three frames, so the ten frames waited below outlast it while
  // the boss still remembers having played it.
  for (auto& fx : slam.effects) fx.lifetime = 0.05f;
  // The slam is third in the cycle, so two whole attacks with their rests come first, hence the
  // long limit of 2400 frames.
  ASSERT_TRUE(Until([&] { return brain->currentAttack == 2 && brain->AIState() == S::Attack; }, 2400));
  ASSERT_TRUE(Until([&] { return !brain->swingsFX.empty(); }, 120));
  Frames(10);  // its lifetime is over: back in the pool
  // Asking for the same type gives the pool the chance to hand out the very item that the slam has
  // just given back.
  Zolt::FX::FXItem* other = Zolt::FX::FXPool::Play(slam.effects[0].type, engine::Vec3(0), engine::Quat(1, 0, 0, 0));
  ASSERT_NE(other, nullptr);
  boss->TransitionToRagdoll(engine::Vec3(0));
  EXPECT_TRUE(other->gameObject().activeSelf()) << "the knock-down took another user's effect";
}

// One way to spoil the template: edit changes the fields of the brain component, and named is the
// text that the load error must contain.
struct BadBoss {
  const char* name;
  std::function<void(engine::json&)> edit;
  const char* named;
};

class BadBossTemplate : public BrainKit, public ::testing::WithParamInterface<BadBoss> {};

TEST_P(BadBossTemplate, FailsToLoadNamingTheTemplate) {
  // The document is copied and stored under a new path, so the shipped template stays as it was
  // for other tests.
  engine::json doc = *engine().Assets().Document(kBoss.path);
  for (auto& component : doc["objects"][0]["components"])
    if (component["type"] == "Boss_BanditsLeader_AI") GetParam().edit(component["fields"]);
  const std::string path = std::string("test/enemies/boss_") + GetParam().name;
  AddAsset(path, doc);
  try {
    engine().Assets().Load<engine::GameObject>(path);
    FAIL() << "loaded";
  } catch (const engine::AssetError& e) {
    const std::string text = e.what();
    // Only the last part of the path is looked for, for example boss_NoAttacks, so the message may
    // name the template with or without its folders.
    EXPECT_NE(text.find(path.substr(path.rfind('/') + 1)), std::string::npos) << text;
    EXPECT_NE(text.find(GetParam().named), std::string::npos) << text;
  }
}

// The edits hit different indices, 1 for the moments and 0 for the wind-up, so the message must
// carry the index of the attack at fault.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadBossTemplate,
    ::testing::Values(
        BadBoss{"NoAttacks", [](engine::json& f) { f["attacks"] = engine::json::array(); }, "attacks is empty"},
        BadBoss{"NoMoments", [](engine::json& f) { f["attacks"][1]["damageOffsets"] = engine::json::array(); },
                "attacks[1].damageOffsets is empty"},
        BadBoss{"NoWindUp", [](engine::json& f) { f["attacks"][0]["chargeDuration"] = 0; },
                "attacks[0].chargeDuration is 0"}),
    [](const auto& info) { return std::string(info.param.name); });

class ShippedBanditsLeader : public BrainKit {};

TEST_F(ShippedBanditsLeader, TheTableNamesItsTemplateAndItsAnnouncer) {
  auto* table = engine().Assets().Load<Zolt::Data::TableEnemies>("data/group0/enemies");
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(table->GetItem(kBoss.key).Template);
  EXPECT_EQ(table->GetItem(kBoss.key).Template->AssetPath(), kBoss.path);
  ASSERT_TRUE(table->bossAnouncers.count(kBoss.key));
  EXPECT_TRUE(table->bossAnouncers.at(kBoss.key));
  SpawnHero();
  Enemy* e = SpawnKind(kBoss, 5);
  EXPECT_TRUE(e->IsBoss());
  auto* brain = static_cast<Boss_BanditsLeader_AI*>(e->AI());
  // These states are needed whatever the attacks are; the loop adds two more for each attack, so
  // an attack added to the data is checked without touching this test.
  std::vector<std::string> states{"Idle", "Walk", "Damage", "State"};  // "State": the shared brain reset's
  for (const auto& a : brain->attacks) {
    states.push_back(a.attackStateName);
    states.push_back(a.chargeStateName);
  }
  for (const auto& s : states) EXPECT_TRUE(e->Animator()->HasState(0, engine::Animator::StringToHash(s))) << s;
}

// Here the boss and the hero keep their ordinary health, unlike in Start, because these fights
// must end in a real defeat.
class BanditsLeaderFight : public BrainKit {};

TEST_F(BanditsLeaderFight, APassiveHeroIsBeatenTheSameWayTwice) {
  ExpectRepeats([this] {
    SpawnWave(kBoss, {6});
    // The second number is a limit in seconds. A fight that runs out of time leaves the hero alive
    // and fails the check below.
    std::vector<float> trace = Fight(false, 120);
    EXPECT_TRUE(hero->IsDead());
    return trace;
  });
}

TEST_F(BanditsLeaderFight, ATappingHeroBeatsItTheSameWayTwice) {
  ExpectRepeats([this] {
    SpawnWave(kBoss, {6});
    std::vector<float> trace = Fight(true, 180);
    EXPECT_EQ(Alive(), 0);
    EXPECT_FALSE(hero->IsDead());
    return trace;
  });
}

}  // namespace
