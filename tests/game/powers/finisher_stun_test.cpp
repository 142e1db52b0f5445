// The finisher stun: each punch hit on an enemy lights one more star above it; the hit that completes the row is
// stronger and stuns; a stunned enemy collects nothing until the stun ends; the rows go back to the pool.
#include "abilities_kit.hpp"
#include "powers/ability_finisher_stun.hpp"

namespace {

using namespace powers_test;
using Zolt::FX::FXType;
using Zolt::RuntimeFlow::AffectorStun;

// Fixture with a hero that already holds the finisher stun, a pool that can supply star rows, and
// helpers that land one punch and read the stars above an enemy.
class FinisherStun : public AbilitiesKit {
 protected:
  AbilityFinisherStun* stun = nullptr;

  // The order matters. The effect is in the pool before the power is given, because the add plays
  // it at once, and the stun template exists before the power's fields refer to it by path.
  void SetUp() override {
    AbilitiesKit::SetUp();
    AddStarRow();
    AddEffect(FXType::FinalPunchStunSelfBody);
    SpawnHero();
    // The stun lasts 1 second with a transition of 0.1, so the two seconds waited in the first
    // test outlast it.
    Template<AffectorStun>("stun", "Zolt.RuntimeFlow.AffectorStun", {{"_duration", 1}, {"_transitionDuration", 0.1}});
    stun = Give<AbilityFinisherStun>(
        "AbilityFinisherStun",
        {{"affector", AssetRef("abilities_kit/templates/stun")},
         {"fXSettings", json::array({json{{"fxClass", 1},
                                          {"fXType", static_cast<int>(FXType::FinalPunchStunSelfBody)},
                                          {"playTime", 1},
                                          {"spawnRoot", 1}}})}},
        AbilityItemID::STATIC_CHARGE, /*fromSave=*/true);
  }
  // The row of four stars, lit and unlit.
  void AddStarRow() {
    // Builds the scene as JSON: a root with id 1 that carries the effect item, a looping particle
    // system and the marker, plus eight children for the stars.
    json objects = json::array();
    json marker = {{"id", 4},
                   {"type", "AbilityFinisherStunStacksMarker"},
                   {"fields", {{"stars", json::array()}, {"emptyStarts", json::array()}}}};
    for (int i = 0; i < 4; ++i) {
      // Lit stars get even ids and unlit ones odd: i = 0 gives 10 and 11, i = 3 gives 16 and 17.
      // All stay clear of ids 1 to 4, which the root and its components use.
      const int lit = 10 + 2 * i, unlit = 11 + 2 * i;
      objects.push_back(json{{"id", lit}, {"name", "Star" + std::to_string(i)}, {"parent", 1}});
      objects.push_back(json{{"id", unlit}, {"name", "Empty" + std::to_string(i)}, {"parent", 1}});
      marker["fields"]["stars"].push_back(json{{"$ref", lit}});
      marker["fields"]["emptyStarts"].push_back(json{{"$ref", unlit}});
    }
    // The root goes in after the loop because its component list takes a copy of marker, which
    // must have its star references by then. It is inserted at the front, ahead of the children
    // that name it as parent.
    objects.insert(
        objects.begin(),
        json{
            {"id", 1},
            {"name", "StunStacks"},
            {"components",
             json::array({json{{"id", 2}, {"type", "Zolt.FX.FXItem"}, {"fields", {{"_particleSystem", {{"$ref", 3}}}}}},
                          json{{"id", 3}, {"type", "engine.ParticleSystem"}, {"fields", {{"main", {{"loop", true}}}}}},
                          marker})}});
    AddAsset("abilities_kit/fx/StunStacks", json{{"format", "zolt-scene/1"}, {"objects", objects}});
    Zolt::FX::FXPool::Container c;
    c.type = FXType::StunStacks;
    c.template_ = engine().Assets().Load<engine::GameObject>("abilities_kit/fx/StunStacks");
    Zolt::FX::FXPool::Instance()->_continers.push_back(c);
  }
  // Lands exactly one punch: tap, let a frame take the tap, wait for the hit, then wait until the
  // hero is idle so that the next tap is not held back by this attack.
  void Punch(Enemy* enemy) {
    Tap(1);
    Frames(1);
    UntilHit(enemy);
    UntilIdle();
  }
  // Reads the stars in order, true for lit. An enemy without a marker gives an empty list, so a
  // comparison with a row of four fails cleanly instead of reading through null.
  std::vector<bool> Lit(Enemy* enemy) {
    std::vector<bool> lit;
    auto* marker = dynamic_cast<AbilityFinisherStunStacksMarker*>(enemy->stacksMarker.Get());
    if (!marker) return lit;
    for (const auto& s : marker->stars) lit.push_back(s->activeSelf());
    return lit;
  }
};

TEST_F(FinisherStun, TheFourthHitCarriesTheBonusAndStuns) {
  // The health is far above the 174 dealt by the first four hits, so the enemy outlives the whole
  // test. Whole numbers of this size are exact in a float, which lets the differences below be
  // compared with plain equality.
  Enemy* enemy = SpawnEnemy(2.6f, 100000);
  std::vector<float> dealt;
  std::vector<std::vector<bool>> rows;
  for (int i = 0; i < 4; ++i) {
    const float before = enemy->Health().CurrentValue();
    Punch(enemy);
    dealt.push_back(before - enemy->Health().CurrentValue());
    rows.push_back(Lit(enemy));
  }
  // Three plain hits of 40, then the one that fills the row of four: 40 plus a bonus of 14.
  EXPECT_EQ(dealt, (std::vector<float>{40, 40, 40, 54}));
  EXPECT_EQ(rows[0], (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(rows[2], (std::vector<bool>{true, true, true, false}));
  EXPECT_NE(enemy->HasAffector<AffectorStun>(), nullptr);
  // The enemy's entry is dropped by the same hit that stuns, so a full row is never kept as four
  // stacks.
  EXPECT_EQ(stun->Entry(*enemy), nullptr);

  // Stunned: no stacks, no bonus.
  Punch(enemy);
  EXPECT_EQ(stun->Entry(*enemy), nullptr);
  // The stun ends and takes its star row with it; the count starts over.
  Seconds(2);
  // Asserted because the fresh count below is only meaningful once the stun has gone.
  ASSERT_EQ(enemy->HasAffector<AffectorStun>(), nullptr);
  EXPECT_EQ(enemy->stacksMarker.Get(), nullptr);
  EXPECT_EQ(ActiveEffects(FXType::StunStacks), 0);
  Punch(enemy);
  ASSERT_NE(stun->Entry(*enemy), nullptr);
  EXPECT_EQ(stun->Entry(*enemy)->Stacks(), 1);
}

// Both enemies stand at the same x and differ only in the last argument. Punch waits for the hit
// on a alone, and b must have collected the same two stacks.
TEST_F(FinisherStun, APunchOnTwoEnemiesAddsAStackToEach) {
  Enemy* a = SpawnEnemy(2.6f, 100000, 0, 0);
  Enemy* b = SpawnEnemy(2.6f, 100000, 0, 1);
  Punch(a);
  Punch(a);
  ASSERT_NE(stun->Entry(*a), nullptr);
  ASSERT_NE(stun->Entry(*b), nullptr);
  EXPECT_EQ(stun->Entry(*a)->Stacks(), 2);
  EXPECT_EQ(stun->Entry(*b)->Stacks(), 2);
  EXPECT_EQ(ActiveEffects(FXType::StunStacks), 2);
}

TEST_F(FinisherStun, OtherRollsGetNoBonusAndTheSilentAddStillShowsItsEffect) {
  // The power was given with fromSave true in SetUp, yet its body effect must be playing.
  EXPECT_EQ(ActiveEffects(FXType::FinalPunchStunSelfBody), 1);
  EXPECT_FLOAT_EQ(stun->DamageMult(Zolt::Data::DamageItemID::PUNCH_0), 0) << "no punch made yet";
  Enemy* enemy = SpawnEnemy(2.6f, 100000);
  // Three hits bring the row to the point where the next punch would carry the bonus, which is
  // when a leak into the base roll would show as 54 instead of 40.
  for (int i = 0; i < 3; ++i) Punch(enemy);
  // Power damage uses the base roll, which no ability raises.
  EXPECT_NEAR(Zolt::Data::DB::Instance()->damage()->GetBaseDamage(Zolt::Data::DamageItemID::PUNCH_0, hero->Abilities()),
              40, 1e-3f);
}

TEST_F(FinisherStun, RemovedWithTheLevelItTakesItsStarRowsBackToThePool) {
  Enemy* a = SpawnEnemy(2.6f, 100000, 0, 0);
  Enemy* b = SpawnEnemy(2.6f, 100000, 0, 1);
  // One punch gives both enemies a row, so the removal has two to return.
  Punch(a);
  ASSERT_EQ(ActiveEffects(FXType::StunStacks), 2);
  // The copy is destroyed after the frame, so stun must not be used past the next Frames call.
  hero->RemoveAbility(*stun);
  Frames(1);
  EXPECT_EQ(ActiveEffects(FXType::StunStacks), 0);
  EXPECT_EQ(a->stacksMarker.Get(), nullptr);
  EXPECT_EQ(b->stacksMarker.Get(), nullptr);
}

}  // namespace
