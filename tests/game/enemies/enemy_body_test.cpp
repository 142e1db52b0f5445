// The enemy body: hit intake, death and what follows it, status effects, pushes and the ragdoll switches.
#include "combat/affector.hpp"
#include "data/db.hpp"
#include "data/level_format.hpp"
#include "data/tables_world.hpp"
#include "enemy_kit.hpp"
#include "engine/log/log.hpp"
#include "engine/serial/serial.hpp"
#include "save/inventory.hpp"

namespace {

using enemykit::EnemyKit;
using enemykit::RecordingBrain;
using engine::Vec3;
using Zolt::RuntimeFlow::AttackType;

// Adds nothing to the kit; it only gives these tests a suite name of their own.
class EnemyBody : public EnemyKit {};

// ---------------------------------------------------------------- setup

TEST_F(EnemyBody, TheStatsAreListedForTheSpawnCommandInTheirFixedOrder) {
  SpawnHero();
  Enemy* e = SpawnKind(enemykit::kThug, 5);
  std::vector<ParametrType> order;
  for (Parametr* p : e->Parametrs()) order.push_back(p->ParametrType());
  // Comparing the whole list pins the number of stats as well as their order, so a stat added to
  // the enemy has to be entered here too.
  EXPECT_EQ(order,
            (std::vector<ParametrType>{ParametrType::Health, ParametrType::Speed, ParametrType::Damage,
                                       ParametrType::SpeedAttack, ParametrType::DelayAttack,
                                       ParametrType::FirstDelayAttack, ParametrType::Armor, ParametrType::Scale}));
}

// The thug template has health 40, damage 20 and speed 2.5.
struct SpawnCase {
  const char* name;
  bool hardLevel;
  bool overridesThug;  // the wave overrides the thug's health (300) and damage (7); otherwise only the punk's
  float health, damage, speed;
};

// Passes a thug through the wave's spawn command with the level's hard flag and the override set
// independently.
class SpawnCommand : public EnemyKit, public ::testing::WithParamInterface<SpawnCase> {};

TEST_P(SpawnCommand, RewritesTheStatsOfItsKindForTheWave) {
  const SpawnCase& c = GetParam();
  // A reference into the shared tables: the multipliers are written into the row that the spawn
  // reads.
  auto& row = Zolt::Data::DB::Instance()->enemies()->GetItem(Zolt::Data::EnemyItemID::Fighter);
  row.hardLevelParameters = {{ParametrType::Health, 1.5f}, {ParametrType::Damage, 1.25f}, {ParametrType::Speed, 2}};
  Zolt::Data::LevelScript level;
  level.IsHard = c.hardLevel;
  runtime->LevelData = &level;
  Zolt::Data::WaveScript wave;
  Zolt::Data::EnemyModificator mod;
  // When the thug is not overridden, the same numbers are filed under the other kind, which shows
  // that a modificator is matched by its enemy.
  mod.enemy = c.overridesThug ? Zolt::Data::EnemyItemID::Fighter : Zolt::Data::EnemyItemID::BigFighter;
  mod.parametrModificators = {{ParametrType::Health, 300, 0}, {ParametrType::Damage, 7, 0}};
  wave.modificators = {mod};
  Zolt::RuntimeFlow::NodeSpawnGroupEnemy command(&wave);

  SpawnHero();
  Enemy* e = SpawnKind(enemykit::kThug, 5, 0, &command);
  EXPECT_FLOAT_EQ(e->Health().Value(), c.health);
  // The current health has to follow the rewritten maximum, or an enemy raised from 40 to 300
  // would start out wounded.
  EXPECT_FLOAT_EQ(e->Health().CurrentValue(), c.health);
  EXPECT_FLOAT_EQ(e->Damage().Value(), c.damage);
  EXPECT_FLOAT_EQ(e->Speed().Value(), c.speed);
  // The level is a local of this test, so the runtime must let go of it before it leaves scope.
  // The checks above are non-fatal, so this line is reached even when they fail.
  runtime->LevelData = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Cases, SpawnCommand,
                         ::testing::Values(SpawnCase{"AnotherKindsOverridesChangeNothing", false, false, 40, 20, 2.5f},
                                           SpawnCase{"OverridesReplaceTheirStats", false, true, 300, 7, 2.5f},
                                           SpawnCase{"AHardLevelScalesOverridesAndTheOtherStats", true, true, 450,
                                                     8.75f, 5},
                                           SpawnCase{"AHardLevelAloneChangesNothing", true, false, 40, 20, 2.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnemyBody, AChangeOfSizeScalesTheBodyAndLiftsItsBar) {
  SpawnHero();
  Enemy* e = SpawnKind(enemykit::kThug, 5);
  auto* bar = dynamic_cast<Zolt::UI::HealthBar*>(e->HealthBar());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->Offset(), e->_offsetHpBar);
  e->Scale().Change(1.5f);
  EXPECT_EQ(e->transform().localScale(), Vec3(1.5f));
  // The bar rises with the added size only: 1.5 is half a size more, and half of 1.7 lifts it by
  // 0.85.
  EXPECT_NEAR(bar->Offset().y, e->_offsetHpBar.y + 0.5f * 1.7f, 1e-5);
}

// ---------------------------------------------------------------- hit intake

struct IntakeCase {
  const char* name;
  float health;
  float hit;
  bool god;
  bool immuneToHero;
  float healthAfter;
  std::vector<float> brainSaw;  // what the brain's OnDamage was given
  bool dead;
  int damageEvents;
};

class HitIntake : public EnemyKit, public ::testing::WithParamInterface<IntakeCase> {};

TEST_P(HitIntake, TakesWhatTheRulesAllow) {
  const IntakeCase& c = GetParam();
  SpawnHero();
  Enemy* e = SpawnRecorded(5, c.health);
  // Immunity is looked up by the registered type name of the attacker, so the hero is refused as a
  // Character.
  if (c.immuneToHero) e->AI()->invulnerabilityTypes.insert("Zolt.RuntimeFlow.Character");
  e->IsGod = c.god;
  int events = 0;
  e->OnDamage.Add([&] { ++events; });
  e->AddDamage(c.hit, hero, AttackType::NORMAL, true, true);
  EXPECT_FLOAT_EQ(e->Health().CurrentValue(), c.healthAfter);
  EXPECT_EQ(Recorder(*e).damages, c.brainSaw);
  EXPECT_EQ(e->IsDead(), c.dead);
  EXPECT_EQ(events, c.damageEvents);
}

// The brain is told the damage that counts, not the blow: 100 against 40 health is reported as 40.
// Half a point left, 10 - 9.5, already means death. A god's brain still sees the 15, but no damage
// event is raised, and a refused or near-zero hit reaches neither.
INSTANTIATE_TEST_SUITE_P(
    Cases, HitIntake,
    ::testing::Values(IntakeCase{"Plain", 40, 15, false, false, 25, {15}, false, 1},
                      IntakeCase{"OverkillTakesOnlyWhatIsLeft", 40, 100, false, false, 0, {40}, true, 1},
                      IntakeCase{"HalfAPointLeftCountsAsDead", 10, 9.5f, false, false, 0.5f, {9.5f}, true, 1},
                      IntakeCase{"GodKeepsItsHealthButStillReacts", 40, 15, true, false, 40, {15}, false, 0},
                      IntakeCase{"ImmuneToTheHeroRefusesTheHit", 40, 15, false, true, 40, {}, false, 0},
                      IntakeCase{"AboutZeroChangesNothing", 40, 1e-9f, false, false, 40, {}, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnemyBody, AnImmuneHitIsRefusedWithADebugLineAndNoFlash) {
  SpawnHero();
  Enemy* e = SpawnRecorded(5);
  e->AI()->invulnerabilityTypes.insert("Zolt.RuntimeFlow.Character");
  e->gameObject().SetName("Guard");
  e->AddDamage(10, hero, AttackType::NORMAL, false, true);
  EXPECT_TRUE(log().Contains("Enemy - Guard in state - FindTarget is invulnerable for Character"));
  // Only the exact class is refused: another attacker still hurts.
  e->AddDamage(10, nullptr, AttackType::NORMAL, false, true);
  // Of two hits of 10 only the second got through, which leaves 30 of the 40 the enemy starts
  // with.
  EXPECT_FLOAT_EQ(e->Health().CurrentValue(), 30);
}

TEST_F(EnemyBody, ADeadEnemyIgnoresFurtherHits) {
  Enemy* e = SpawnRecorded(5, 10);
  e->AddDamage(20, nullptr, AttackType::NORMAL, false, true);
  ASSERT_TRUE(e->IsDead());
  e->AddDamage(20, nullptr, AttackType::NORMAL, false, true);
  // The second blow must not reach the brain at all; otherwise one enemy could be counted as
  // killed twice.
  EXPECT_EQ(Recorder(*e).damages.size(), 1u);
  EXPECT_EQ(Recorder(*e).deaths, 1);
}

// ---------------------------------------------------------------- death

TEST_F(EnemyBody, DeathCountsTheKillRaisesTheEventsAndReportsTheWaveOnTheLastOne) {
  // Two enemies make up the wave, so the first death shows the counting alone and the second adds
  // what the end of the wave brings.
  SpawnHero();
  Enemy* a = SpawnRecorded(5, 10);
  Enemy* b = SpawnRecorded(-5, 10);
  int waveEvents = 0, levelEvents = 0, passed = 0, dead = 0;
  runtime->KilledEnemiesAtWaveChanged.Add([&] { ++waveEvents; });
  runtime->KilledEnemiesAtLevelChanged.Add([&] { ++levelEvents; });
  Zolt::UI::WidgetWave::OnWavePassed.Add([&] { ++passed; });
  a->OnDead.Add([&] { ++dead; });

  a->AddDamage(10, hero, AttackType::NORMAL, false, true);
  EXPECT_EQ(dead, 1);
  EXPECT_EQ(runtime->CurrentEnemies, 1);
  EXPECT_EQ(runtime->KilledEnemiesAtWave(), 1);
  EXPECT_EQ(runtime->KilledEnemiesAtLevel(), 1);
  EXPECT_EQ(waveEvents, 1);
  EXPECT_EQ(levelEvents, 1);
  // One enemy is still alive, so the wave is not reported as passed and the hero keeps his
  // abilities on show.
  EXPECT_EQ(passed, 0);
  EXPECT_TRUE(hero->AbilitiesShown());

  // The kit's level has one wave, so the last kill is also the end of the level's last wave.
  b->AddDamage(10, hero, AttackType::NORMAL, false, true);
  EXPECT_EQ(runtime->CurrentEnemies, 0);
  EXPECT_EQ(passed, 1);
  EXPECT_EQ(waveRow->PassedWaves(), 1);
  EXPECT_FALSE(hero->AbilitiesShown());
}

TEST_F(EnemyBody, DeathLeavesTheLaneTheBarAndTheBodyGoesAfterItsDelay) {
  SpawnHero();
  Enemy* e = SpawnRecorded(5, 10);
  // Kept aside before the blow, because the enemy drops its own reference to the lane when it dies
  // and the lane could not be reached through it afterwards.
  auto lane = e->EnemyLayer;
  ASSERT_TRUE(lane);
  ASSERT_NE(e->HealthBar(), nullptr);
  const int bars = overlay->Count();
  e->AddDamage(10, hero, AttackType::NORMAL, false, true);
  EXPECT_TRUE(lane->enemies().empty());
  EXPECT_EQ(overlay->Count(), bars - 1);
  EXPECT_TRUE(e->Ragdoll()->ActiveRagdoll());
  // The reference turns false once the enemy is destroyed, so the body can be watched past the end
  // of its life, which the plain pointer would not allow.
  engine::Ref<Enemy> body(e);
  // The two waits close in on the delay: the body is still there after 4.9 seconds and gone after
  // 5.1.
  Seconds(4.9);
  EXPECT_TRUE(body);
  Seconds(0.2);
  EXPECT_FALSE(body);
}

TEST_F(EnemyBody, WithoutAutodestroyTheBodyStays) {
  Enemy* e = SpawnRecorded(5, 10);
  // The last argument is the autodestroy flag. With it off, the body outlasts the 5 seconds after
  // which it would otherwise be gone.
  e->AddDamage(10, nullptr, AttackType::NORMAL, false, false);
  engine::Ref<Enemy> body(e);
  Seconds(6);
  EXPECT_TRUE(body);
}

// The pack count goes in before the death and is looked at again after it, since dying may rewrite
// it.
struct MoneyCase {
  const char* name;
  bool dropMoney;
  bool boss;
  bool gold;
  bool overrideCount;
  int packs;
  int coinsAfter;  // coins lying in the world afterwards
};

class DeathMoney : public EnemyKit, public ::testing::WithParamInterface<MoneyCase> {};

TEST_P(DeathMoney, AsksTheDropManagerForTheRightCoins) {
  const MoneyCase& c = GetParam();
  Enemy* e = SpawnRecorded(5, 10);
  e->IsDropMoney = c.dropMoney;
  e->_isBoss = c.boss;
  e->isGoldMoney = c.gold;
  e->OverrideMoneyDrop = c.overrideCount;
  e->MoneyPacksCount = c.packs;
  // Counted as a difference, so coins already lying in the world do not matter.
  const int before = Coins();
  e->AddDamage(10, nullptr, AttackType::NORMAL, false, true);
  EXPECT_EQ(Coins() - before, c.coinsAfter);
  // An authored count survives only together with the override flag. Without it the 7 is ignored
  // for the drop and the field reads -1 afterwards.
  EXPECT_EQ(e->MoneyPacksCount, c.overrideCount ? c.packs : -1);
}

// The last row is marked as both boss and gold and still yields nothing, so the drop flag outranks
// the two.
INSTANTIATE_TEST_SUITE_P(Cases, DeathMoney,
                         ::testing::Values(MoneyCase{"DrawnFromTheRange", true, false, false, false, 7, 2},
                                           MoneyCase{"AuthoredCountOnlyWithOverride", true, false, false, true, 5, 5},
                                           MoneyCase{"NoMoney", false, true, true, false, -1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnemyBody, CarriedPickupsAreAskedOfTheDropManagerAtDeath) {
  using Zolt::Data::LaboratoryItemID;
  // The status is changed in place through the reference, so the levels set here are the ones the
  // drop manager sees at the next death.
  auto& lab = Inventory::Instance()->laboratoryStatus.Value();
  for (LaboratoryItemID id : {LaboratoryItemID::HEARTS, LaboratoryItemID::BERSERK, LaboratoryItemID::WEAPONS})
    lab.GetItem(id).level = 1;
  Enemy* carrier = SpawnRecorded(5, 10);
  carrier->IsHasHeart = true;
  carrier->IsHasWeapon = true;
  carrier->AddDamage(10, nullptr, AttackType::NORMAL, false, true);
  EXPECT_EQ(Pickups("Heart"), 1);
  // Berserk is unlocked like the other two, but this enemy does not carry it, so the level alone
  // drops nothing.
  EXPECT_EQ(Pickups("Berserk"), 0);
  EXPECT_EQ(Pickups("Weapon"), 1);

  // The manager's own flag forces the pickup from an enemy that carries none.
  drop().droppingBerserk = true;
  // This enemy carries nothing, so the berserk counted below can come only from the manager's
  // flag.
  SpawnRecorded(-5, 10)->AddDamage(10, nullptr, AttackType::NORMAL, false, true);
  EXPECT_EQ(Pickups("Berserk"), 1);

  // Nothing while the pickup's laboratory level is 0.
  lab.GetItem(LaboratoryItemID::HEARTS).level = 0;
  Enemy* late = SpawnRecorded(8, 10);
  late->IsHasHeart = true;
  late->AddDamage(10, nullptr, AttackType::NORMAL, false, true);
  // The count is still the one from the first carrier: the late one had its heart withheld.
  EXPECT_EQ(Pickups("Heart"), 1);
}

TEST_F(EnemyBody, BossMoneyIgnoresTheWorldCap) {
  Enemy* e = SpawnRecorded(5, 10);
  // The gold flag alone is set and the boss flag is left as it was, which is enough to get the
  // boss's sum.
  e->isGoldMoney = true;
  e->AddDamage(10, nullptr, AttackType::NORMAL, false, true);
  EXPECT_EQ(Coins(), drop().cashFromBoss);
}

TEST_F(EnemyBody, TokensAndKeysDropOneEach) {
  Enemy* e = SpawnRecorded(5, 10);
  e->IsDropTokens = true;
  e->IsDropKeys = true;
  e->AddDamage(10, nullptr, AttackType::NORMAL, false, true);
  EXPECT_EQ(drop().droppedTokens.size(), 1u);
  EXPECT_EQ(drop().droppedKeys.size(), 1u);
}

TEST_F(EnemyBody, OnABonusLocationTheBodyGoesAtOnceWithGoldenCoins) {
  location->isBonus = true;
  Enemy* e = SpawnRecorded(5, 10);
  e->AddDamage(10, nullptr, AttackType::NORMAL, false, true);
  // No frame is run after the blow, so the body has to vanish within the same call, without the
  // usual delay.
  EXPECT_FALSE(e->gameObject().activeSelf());
  for (const auto& ref : location->Enemies()) EXPECT_NE(ref.Raw(), e);
  ASSERT_EQ(Coins(), 1);
  EXPECT_NE(drop().droppedCoins.front()->gameObject().Name().find("GoldenCoin"), std::string::npos);
}

TEST_F(EnemyBody, TheDeathSoundFollowsTheKindUnlessRuntimeSoundsAreMuted) {
  Enemy* a = SpawnRecorded(5, 10);
  a->AddDamage(10, nullptr, AttackType::NORMAL, false, true);
  EXPECT_EQ(Played("enemy_hurt"), 1);
  // The sound count is cumulative, so a muted second death must leave it at 1.
  runtime->IsMuteRuntimeSound = true;
  Enemy* b = SpawnRecorded(-5, 10);
  b->AddDamage(10, nullptr, AttackType::NORMAL, false, true);
  EXPECT_EQ(Played("enemy_hurt"), 1);
}

TEST_F(EnemyBody, AScheduledReturnFromRagdollCannotReviveACorpse) {
  SpawnHero();
  Enemy* e = SpawnRecorded(5, 10);
  e->TransitionToRagdoll(Vec3(0));
  // The return is due half a second later, and the enemy dies before that.
  e->TransitionToAnimation(0.5f);
  // Autodestroy is off so that the corpse still exists when it is examined a second later.
  e->AddDamage(10, nullptr, AttackType::NORMAL, false, false);
  Seconds(1);
  EXPECT_TRUE(e->Ragdoll()->ActiveRagdoll());
  EXPECT_FALSE(e->AI()->enabled());
  EXPECT_FALSE(e->EnemyLayer);
}

// Follows a living enemy down and up again. While it lies there it holds no lane, may not attack
// and its brain is off; standing up has to restore all three.
TEST_F(EnemyBody, RagdollLeavesTheLaneAndTheReturnJoinsItFacingTheHero) {
  SpawnHero();
  Enemy* e = SpawnRecorded(5, 40);
  e->TransitionToRagdoll(Vec3(0));
  EXPECT_FALSE(e->EnemyLayer);
  EXPECT_FALSE(e->IsAllowAttack());
  EXPECT_FALSE(e->AI()->enabled());
  EXPECT_EQ(Recorder(*e).ragdolls, 1);
  // The body came to rest elsewhere: the enemy stands up where its pelvis lies, on the hero's other side.
  e->Ragdoll()->GetBone(BoneType::Pelvis)->Transform()->SetPosition(Vec3(-4, 1, 0));
  e->TransitionToAnimation(0.25f);
  Seconds(0.3);
  EXPECT_FLOAT_EQ(e->Position().x, -4);
  // At -4 the hero at 0 is to its right, so it turns to +1 and joins the lane on his left, -1.
  EXPECT_EQ(e->Direction, Vec3(1, 0, 0));
  ASSERT_TRUE(e->EnemyLayer);
  EXPECT_EQ(e->EnemyLayer->direction, -1);
  EXPECT_TRUE(e->IsAllowAttack());
  EXPECT_EQ(e->AI()->AIState(), AI::State::FindTarget);
}

// ---------------------------------------------------------------- status effects

class MarkAffector : public Zolt::RuntimeFlow::Affector {
  // Counts how the enemy treats an effect. Affect and Stack count per object, since the attached
  // effect can be asked while it exists.
  ENGINE_TYPE(MarkAffector, Zolt::RuntimeFlow::Affector, "Test.MarkAffector")

 public:
  int affects = 0, stacks = 0;
  static inline int removals = 0;  // the removed effect's object is gone by the time a test looks
  void Affect(Zolt::RuntimeFlow::IDamageable& t) override {
    Affector::Affect(t);
    ++affects;
  }
  // Returning true says that the newcomer was absorbed, so the enemy keeps the one effect it has.
  bool Stack(const Affector&) override {
    ++stacks;
    return true;
  }
  void OnRemove(Zolt::RuntimeFlow::IDamageable&) override { ++removals; }
};

TEST_F(EnemyBody, ASecondEffectOfAClassStacksIntoTheFirstAndAnImmuneOneIsRefused) {
  // The class belongs to this test alone, so the engine has to be told of it before a component of
  // that type is created.
  engine::Engine::Types().Register<MarkAffector>();
  Enemy* e = SpawnRecorded(5, 40);
  engine::GameObject* tmplObject = SpawnObject("MarkTemplate");
  auto* tmpl = tmplObject->AddComponent<MarkAffector>();
  auto* first = e->AddAffector(*tmpl);
  ASSERT_NE(first, nullptr);
  // The enemy attaches a copy under its own transform, so the template stays free to be used on
  // others, as it is further down.
  EXPECT_NE(first, tmpl);
  EXPECT_EQ(first->affects, 1);
  EXPECT_EQ(first->transform().parent(), &e->transform());
  // Stacking hands back the effect already attached, not null and not a second copy; null is kept
  // for a refusal.
  EXPECT_EQ(e->AddAffector(*tmpl), first);
  EXPECT_EQ(first->stacks, 1);
  EXPECT_EQ(e->Affectors().size(), 1u);

  Enemy* immune = SpawnRecorded(-5, 40);
  immune->AI()->invulnerabilityTypes.insert("Test.MarkAffector");
  EXPECT_EQ(immune->AddAffector(*tmpl), nullptr);
  EXPECT_TRUE(immune->Affectors().empty());
}

TEST_F(EnemyBody, AnEnemyWithEmptyHealthLosesItsEffectsOnItsNextStep) {
  engine::Engine::Types().Register<MarkAffector>();
  Enemy* e = SpawnRecorded(5, 40);
  auto* tmpl = SpawnObject("MarkTemplate")->AddComponent<MarkAffector>();
  // The counter is static and outlives a single test, so it starts from zero here.
  MarkAffector::removals = 0;
  engine::Ref<MarkAffector> attached(e->AddAffector(*tmpl));
  ASSERT_TRUE(attached);
  // Health is written directly, past AddDamage, so no death is played out and the enemy's own step
  // has to notice. Half a point counts as empty, as in the table of hits.
  e->Health().SetCurrentValue(0.5f);
  Frames(2);
  EXPECT_TRUE(e->Affectors().empty());
  EXPECT_EQ(MarkAffector::removals, 1);
  EXPECT_FALSE(attached);
}

// ---------------------------------------------------------------- pushes

TEST_F(EnemyBody, APushMovesWithinTheLevelAndNeverOffIt) {
  AddTallObject(20);  // ground until x = 17, the top from there
  Enemy* e = SpawnRecorded(10, 40);
  e->AddPushTween(engine::Vec2Int(1, 0), 3, nullptr, 0.2f, 0);
  Seconds(0.3);
  EXPECT_NEAR(e->Position().x, 13, 1e-3);
  // From 13 this push would end at 18, beyond the edge at 17. It is refused as a whole and not cut
  // short, so the enemy does not move at all.
  e->AddPushTween(engine::Vec2Int(1, 0), 5, nullptr, 0.2f, 0);  // would end on the tall object
  Seconds(0.3);
  EXPECT_NEAR(e->Position().x, 13, 1e-3);
  // A second push during the first replaces it.
  e->AddPushTween(engine::Vec2Int(-1, 0), 2, nullptr, 0.4f, 0);
  Frames(3);
  // In three frames the first push has carried the enemy a little to the left of 13, and one unit
  // to the right from there ends just short of 14. Had the first gone on as well, it would have
  // pulled the enemy below 13.
  e->AddPushTween(engine::Vec2Int(1, 0), 1, nullptr, 0.2f, 0);
  Seconds(0.5);
  EXPECT_GT(e->Position().x, 13);
  EXPECT_LT(e->Position().x, 14);
}

// ---------------------------------------------------------------- geometry

TEST_F(EnemyBody, AMissingTargetIsFarAwayWithAnErrorLine) {
  // With no target the distance reads 1000, so range checks take it as out of reach, and the
  // direction is zero. Each case is also logged as an error.
  Enemy* e = SpawnRecorded(5, 40);
  EXPECT_EQ(e->DistanceTo(static_cast<ITarget*>(nullptr)), 1000);
  EXPECT_EQ(e->DistanceXTo(nullptr), 1000);
  EXPECT_EQ(e->DirectionTo(nullptr), Vec3(0));
  EXPECT_TRUE(log().ContainsSubstring("Enamy: 573. TargetIsNull!"));
  EXPECT_TRUE(log().ContainsSubstring("Enamy: 620. TargetIsNull!"));
}

TEST_F(EnemyBody, TheFirstMeetingFlagIsKeptPerKind) {
  Enemy* e = SpawnRecorded(5, 40);
  EXPECT_TRUE(e->IsFirstMeeting());
  e->SetIsFirstMeeting(false);
  EXPECT_FALSE(e->IsFirstMeeting());
  // The default passed here is 1, so a 0 can come only from a stored value: the flag is kept in
  // the preferences under the name of the kind and not on the enemy.
  EXPECT_EQ(engine::Prefs::GetInt("IS_FIRST_MEETING_Fighter", 1), 0);
}

}  // namespace
