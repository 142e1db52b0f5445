// The combo counter on the hero: counting only on the main HUD, the display from the fourth hit, milestones with
// their colours and announcer, resets on hits taken and idle time, and the freeze and grace time around waves.
#include "powers_kit.hpp"

namespace {

using namespace powers_test;
using Zolt::UI::Composition;

// Drives the counter the hero already carries, with its milestones replaced by two at 10 and 25
// hits so that the expected numbers do not hang on the authored ones. Most tests raise the count
// straight through the setter and read the result from the counter, the display and the announcer;
// the last one lands real punches instead.
class Combo : public PowersKit {
 protected:
  AbilityComboCounter* counter = nullptr;

  void SetUp() override {
    PowersKit::SetUp();
    SpawnHero();
    counter = hero->ComboCounter();
    ASSERT_NE(counter, nullptr);
    engine::VertexGradient red;
    red.topLeft = engine::Color(1, 0, 0, 1);
    engine::VertexGradient blue;
    blue.topLeft = engine::Color(0, 0, 1, 1);
    AbilityComboCounter::ComboCounterProgression ten;
    ten.hitsCount = 10;
    ten.gradient = red;
    AbilityComboCounter::ComboCounterProgression twentyFive;
    twentyFive.hitsCount = 25;
    twentyFive.gradient = blue;
    // Only the second milestone announces, so the flights tell the two apart: none at 10 hits, one
    // at 25.
    twentyFive.hasAnnouncer = true;
    twentyFive.announcer.text = "UNSTOPPABLE";
    counter->progression = {ten, twentyFive};
  }
  // Reads the count back before each step, so every call offers a changed value. Where the counter
  // refuses to count, the value stays at 0 instead of piling up here.
  void Hits(int n) {
    for (int i = 0; i < n; ++i) counter->SetCurrentHitsCount(counter->CurrentHitsCount() + 1);
  }
  // Goes through the hero's own damage path, so a defence ability can cut the damage to nothing
  // before the counter decides on a reset.
  void TakeHit(float damage) { hero->AddDamage(damage, nullptr, Zolt::RuntimeFlow::AttackType::NORMAL, false, false); }
};

TEST_F(Combo, TheDisplayShowsAtTheFourthHitAndFollowsEveryHitAfter) {
  Hits(3);
  EXPECT_EQ(counter->CurrentHitsCount(), 3);
  EXPECT_FALSE(display->Shown());
  EXPECT_EQ(display->Count(), 0) << "hits one to three change only the count";
  Hits(1);
  EXPECT_TRUE(display->Shown());
  EXPECT_EQ(display->Count(), 4);
  EXPECT_EQ(display->MaxHits(), 25);
  Hits(2);
  EXPECT_EQ(display->Count(), 6);
}

TEST_F(Combo, MilestonesRaiseTheComboIndexRecolourAndAnnounce) {
  Hits(9);
  EXPECT_EQ(counter->CountCombo(), 0);
  Hits(1);
  EXPECT_EQ(counter->CountCombo(), 1);
  EXPECT_EQ(display->TextSizeSteps(), 1);
  EXPECT_EQ(display->Gradient().topLeft, engine::Color(1, 0, 0, 1));
  EXPECT_EQ(announcer->Flights(), 0) << "the first milestone has no announcer";
  // 10 + 15 lands exactly on the second milestone; a milestone counts when it is reached, not when
  // it is passed.
  Hits(15);
  EXPECT_EQ(counter->CountCombo(), 2);
  EXPECT_EQ(display->TextSizeSteps(), 2);
  EXPECT_EQ(display->Gradient().topLeft, engine::Color(0, 0, 1, 1));
  EXPECT_EQ(announcer->Flights(), 1);
  EXPECT_EQ(announcer->Info().text, "UNSTOPPABLE");
  EXPECT_EQ(counter->MaxHits(), 25);
}

TEST_F(Combo, OnlyTheMainHudCountsAndAnUnchangedValueIsNoHit) {
  Zolt::UI::UIManager::Instance()->currentComposition = Composition::META_MAIN;
  Hits(5);
  EXPECT_EQ(counter->CurrentHitsCount(), 0);
  Zolt::UI::UIManager::Instance()->currentComposition = Composition::GAME_HUD_MAIN;
  Hits(4);
  counter->SetCurrentHitsCount(4);
  EXPECT_EQ(display->Count(), 4);
  EXPECT_EQ(counter->CurrentHitsCount(), 4);
}

TEST_F(Combo, AHitTakenResetsTheComboUnlessItCameToNothing) {
  // The probe takes 20 off each hit, so the first hit of 20 comes to 0 and the same hit after its
  // removal comes through whole.
  hero->AddAbility(Make("powers/block", "Test.ProbeDefence", {{"reset", true}, {"minus", 20}}),
                   AbilityItemID::SHIELD_STEALTHY, true, -1);
  Hits(6);
  TakeHit(20);  // absorbed whole
  EXPECT_EQ(counter->CurrentHitsCount(), 6);
  EXPECT_TRUE(display->Shown());
  hero->RemoveAbility(*hero->Abilities().back());
  TakeHit(20);
  EXPECT_EQ(counter->CurrentHitsCount(), 0);
  EXPECT_EQ(counter->CountCombo(), 0);
  EXPECT_FALSE(display->Shown());
  EXPECT_FLOAT_EQ(display->PunchStrength(), 0);
  Hits(3);
  EXPECT_FALSE(display->Shown()) << "the next combo starts hidden again";
}

TEST_F(Combo, AnIdleComboIsDroppedAfterTheGraceAndDiscardTimes) {
  Hits(5);
  Seconds(3.9);  // 2 s of grace, then 1.9 s of the 2 s discard time
  EXPECT_EQ(counter->CurrentHitsCount(), 5);
  Hits(1);  // a hit restarts the discard time only
  Seconds(1.9);
  EXPECT_EQ(counter->CurrentHitsCount(), 6);
  // 1.9 + 0.3 = 2.2 s since the last hit, past the 2 s discard time. Had that hit renewed the
  // grace as well, the combo would still stand here.
  Seconds(0.3);
  EXPECT_EQ(counter->CurrentHitsCount(), 0);
  EXPECT_FALSE(display->Shown());
}

TEST_F(Combo, TheTimersStandStillWhileTheHeroIgnoresInput) {
  Hits(5);
  hero->UserInputIgnore = true;
  // Far longer than the 4 s of grace and discard together, so a timer that kept running would have
  // dropped the combo.
  Seconds(10);
  EXPECT_EQ(counter->CurrentHitsCount(), 5);
  hero->UserInputIgnore = false;
  Seconds(4.2);
  EXPECT_EQ(counter->CurrentHitsCount(), 0);
}

TEST_F(Combo, AComboSurvivesThePauseBetweenWavesAndGetsItsGraceAgain) {
  Hits(6);
  // 2 s of grace and 1 s of discard time are spent, which leaves 1 s. Without a new grace the
  // combo would be gone before the 2.5 s check after the wave begins.
  Seconds(3);  // the grace is used up
  AbilityHooks::EndWave(*hero);
  Seconds(10);
  EXPECT_EQ(counter->CurrentHitsCount(), 6) << "frozen between waves";
  AbilityHooks::BeginWave(*hero);
  Seconds(2.5);  // not dropped within the new grace, though the last hit is long ago
  EXPECT_EQ(counter->CurrentHitsCount(), 6);
  Seconds(2);
  EXPECT_EQ(counter->CurrentHitsCount(), 0);
}

TEST_F(Combo, AResetDuringTheWaveGraceKeepsTheGraceRunning) {
  AbilityHooks::BeginWave(*hero);
  Hits(2);
  Seconds(1.5);
  // The 1.5 s already counted must stay counted. A grace restarted here would keep the combo past
  // the last check, and a grace ended here would drop it before the first one.
  TakeHit(5);  // reset while the grace is being counted
  Hits(2);
  Seconds(2.1);  // 0.5 s of grace left, then 1.6 s of discard time
  EXPECT_EQ(counter->CurrentHitsCount(), 2);
  Seconds(0.6);
  EXPECT_EQ(counter->CurrentHitsCount(), 0);
}

TEST_F(Combo, PunchesCountOncePerBlowThatReachesItsHitMoment) {
  // Enough health to outlive all four punches, so each blow has a target to reach.
  SpawnEnemy(2.6f, 10000);
  for (int i = 0; i < 4; ++i) {
    Tap(1);
    UntilIdle();
  }
  EXPECT_EQ(counter->CurrentHitsCount(), 4);
  EXPECT_TRUE(display->Shown());
}

}  // namespace

namespace {

using namespace powers_test;

// Leaves the hero's milestones as they are authored, unlike the fixture above, so these checks
// guard the data rather than the counting.
class ShippedCounter : public PowersKit {};

TEST_F(ShippedCounter, TheHeroCarriesMilestonesThatEndInItsMaximum) {
  SpawnHero();
  AbilityComboCounter* counter = hero->ComboCounter();
  ASSERT_NE(counter, nullptr);
  ASSERT_FALSE(counter->progression.empty());
  EXPECT_EQ(counter->MaxHits(), counter->progression.back().hitsCount);
  EXPECT_EQ(counter->hitsToShow, 4);
  // Strictly rising counts also rule out two milestones at the same hit.
  for (size_t i = 1; i < counter->progression.size(); ++i)
    EXPECT_LT(counter->progression[i - 1].hitsCount, counter->progression[i].hitsCount) << "milestones in hit order";
  bool announces = false;
  // One milestone with a non-empty text is enough; the others may stay silent.
  for (const auto& m : counter->progression) announces |= m.hasAnnouncer && !m.announcer.text.empty();
  EXPECT_TRUE(announces);
  EXPECT_NE(counter->progression.front().gradient.topLeft, engine::Color::White()) << "gradients are authored";
}

}  // namespace
