// The two clone powers. The attack clone: counted hits, then the first hit that leaves its enemy alive summons a
// clone that strikes that enemy once for its share of the hit and goes back to the pool; hits during the reload do
// not count. The defensive clone: dashes and back-dashes that cover their distance count, the count summons a clone
// that strikes (and slows) the first enemy within reach once, two at most at a time.
#include "abilities_kit.hpp"
#include "combat/punch_attack.hpp"
#include "powers/ability_clones.hpp"

namespace {

using namespace powers_test;
using Zolt::RuntimeFlow::AffectorSpeed;

class Clones : public AbilitiesKit {
 protected:
  void SetUp() override {
    AbilitiesKit::SetUp();
    SpawnHero();
    Template<AbilityAttackCloneClone>("attack_clone", "AbilityAttackCloneClone",
                                      {{"showDuration", 0}, {"hideDuration", 0.1}});
    Template<AffectorSpeed>("slow", "Zolt.RuntimeFlow.AffectorSpeed", {{"duration", 5}});
    Template<AbilityDefensiveCloneClone>("defensive_clone", "AbilityDefensiveCloneClone",
                                         {{"affector", AssetRef("abilities_kit/templates/slow")}});
  }
  void Punch(Enemy* enemy) {
    Tap(1);
    Frames(1);
    UntilHit(enemy);
    UntilIdle();
  }
  engine::GameObject* TemplateObject(const char* name) {
    return engine().Assets().Load<engine::GameObject>(std::string("abilities_kit/templates/") + name);
  }
  template <class T>
  std::vector<T*> Out() const {
    std::vector<T*> out;
    for (auto* c : engine::Object::FindObjectsOfType<T>())
      if (c->gameObject().activeInHierarchy()) out.push_back(c);
    return out;
  }
};

TEST_F(Clones, TheSixthHitThatLeavesItsEnemyAliveSummonsTheAttackClone) {
  auto* ability = Give<AbilityAttackClone>(
      "AbilityAttackClone",
      {{"progression", {50}}, {"cloneTemplate", AssetRef("abilities_kit/templates/attack_clone")}},
      AbilityItemID::COMBO_BREAKER);
  Enemy* weak = SpawnEnemy(-20, 30, 0, 1);
  Enemy* strong = SpawnEnemy(2.6f, 100000, 0, 0);
  // Five hits only count; a sixth that kills is passed over.
  for (int i = 0; i < 5; ++i) ability->Influnce(*hero, *strong, 40);
  EXPECT_EQ(ability->currentPunchesCount, 5);
  EXPECT_TRUE(Out<AbilityAttackCloneClone>().empty());
  ability->Influnce(*hero, *weak, 40);
  EXPECT_TRUE(ability->cloned);
  EXPECT_TRUE(Out<AbilityAttackCloneClone>().empty());
  // The next hit the enemy survives summons the clone, which strikes for half the hit once.
  Punch(strong);
  ASSERT_EQ(Out<AbilityAttackCloneClone>().size(), 1u);
  EXPECT_FALSE(ability->canClone);
  EXPECT_EQ(ability->currentPunchesCount, 0);
  Seconds(1);
  EXPECT_NEAR(strong->Health().CurrentValue(), 100000 - 40 - 20, 1e-3f);
  EXPECT_TRUE(Out<AbilityAttackCloneClone>().empty()) << "back to the pool after its attack";
  EXPECT_EQ(Pool::Instance()->FreeCount(TemplateObject("attack_clone")), 1);
}

TEST_F(Clones, HitsDuringTheReloadAreNotCounted) {
  auto* ability = Give<AbilityAttackClone>(
      "AbilityAttackClone",
      {{"progression", {50}}, {"reloadTime", 3}, {"cloneTemplate", AssetRef("abilities_kit/templates/attack_clone")}},
      AbilityItemID::COMBO_BREAKER);
  Enemy* enemy = SpawnEnemy(20, 100000);
  for (int i = 0; i < 6; ++i) ability->Influnce(*hero, *enemy, 40);
  ASSERT_FALSE(ability->canClone);
  for (int i = 0; i < 4; ++i) ability->Influnce(*hero, *enemy, 40);
  EXPECT_EQ(ability->currentPunchesCount, 0);
  Seconds(2.9);
  EXPECT_FALSE(ability->canClone);
  Seconds(0.2);
  EXPECT_TRUE(ability->canClone);
}

TEST_F(Clones, AKillingStrikeOfTheCloneThrowsTheBodyFromItsFacing) {
  auto* tmpl = engine().Assets().Load<engine::GameObject>("abilities_kit/templates/attack_clone");
  engine::GameObject* go = Pool::Instance()->Get(tmpl, nullptr, engine::Vec3(0), engine::math::Identity());
  auto* clone = go->GetComponent<AbilityAttackCloneClone>();
  Enemy* enemy = SpawnEnemy(2, 10);
  // A body bone to push.
  engine::GameObject* bodyObject = engine::GameObject::Create("Body", &enemy->transform());
  auto* rb = bodyObject->AddComponent<engine::Rigidbody>();
  Ragdoll::Bone b;
  b._key = BoneType::Body;
  b._transform = &bodyObject->transform();
  b._rigidbody = rb;
  enemy->Ragdoll()->_bones.push_back(b);
  clone->target = enemy;
  clone->damage = 50;
  clone->Attack();
  Seconds(0.5);
  ASSERT_TRUE(enemy->IsDead());
  const engine::Vec3 v = rb->velocity();
  EXPECT_GT(v.x * v.x + v.y * v.y + v.z * v.z, 0) << "pushed";
  // Forward (+z) turned at most 20 degrees up or down and 90 sideways: never backwards.
  EXPECT_GE(v.z, -1e-3f);
}

TEST_F(Clones, DashesCountByTheirDistanceAndTheCountSummonsADefensiveClone) {
  auto* ability = Give<AbilityDefensiveClone>(
      "AbilityDefensiveClone",
      {{"progression", {50}}, {"cloneTemplate", AssetRef("abilities_kit/templates/defensive_clone")}},
      AbilityItemID::ICE_CLONE);
  Enemy* ahead = SpawnEnemy(40, 100000);
  // Three back-dashes of 3 units each count; the third summons a clone where the hero came from.
  for (int i = 0; i < 3; ++i) {
    BackDash(ahead);
    UntilIdle();
  }
  Frames(1);
  ASSERT_EQ(ability->SpawnedClonesCount(), 1);
  EXPECT_EQ(ability->currentDashesCount, 0);
  // A punch in place (no dash) counts nothing.
  SpawnEnemy(hero->Position().x + 2.6f, 100000, 0, 1);
  Tap(1);
  UntilIdle();
  EXPECT_EQ(ability->currentDashesCount, 0);
}

TEST_F(Clones, ADefensiveCloneStrikesOnceWithinReachOrVanishesAfterItsLife) {
  auto* tmpl = TemplateObject("defensive_clone");
  auto take = [&](float x) {
    engine::GameObject* go = Pool::Instance()->Get(tmpl, nullptr, engine::Vec3(x, 0, 0), engine::math::Identity());
    auto* clone = go->GetComponent<AbilityDefensiveCloneClone>();
    clone->damage = 25;
    clone->Show();
    return clone;
  };
  Enemy* enemy = SpawnEnemy(10, 1000);
  AbilityDefensiveCloneClone* far = take(8.4f);  // 1.6 away in x
  Seconds(1);
  EXPECT_FLOAT_EQ(enemy->Health().CurrentValue(), 1000);
  enemy->transform().SetPosition(engine::Vec3(9.9f, 0, 0));  // 1.5 away: within reach
  Frames(2);
  EXPECT_FLOAT_EQ(enemy->Health().CurrentValue(), 975);
  EXPECT_NE(enemy->HasAffector<AffectorSpeed>(), nullptr);
  EXPECT_TRUE(far->inPool);
  Frames(10);
  EXPECT_FLOAT_EQ(enemy->Health().CurrentValue(), 975) << "one strike only";

  AbilityDefensiveCloneClone* idle = take(-20);
  Seconds(2.9);
  EXPECT_FALSE(idle->inPool);
  Seconds(0.2);
  EXPECT_TRUE(idle->inPool);
  EXPECT_FLOAT_EQ(enemy->Health().CurrentValue(), 975);
}

TEST_F(Clones, WithTwoDefensiveClonesOutDashesAreNotCountedAndRemovalReturnsThem) {
  auto* ability = Give<AbilityDefensiveClone>(
      "AbilityDefensiveClone",
      {{"progression", {50}}, {"cloneTemplate", AssetRef("abilities_kit/templates/defensive_clone")}},
      AbilityItemID::ICE_CLONE);
  Enemy* ahead = SpawnEnemy(60, 100000);
  for (int i = 0; i < 6; ++i) {
    BackDash(ahead);
    UntilIdle();
  }
  Frames(1);
  ASSERT_EQ(ability->SpawnedClonesCount(), 2);
  BackDash(ahead);
  UntilIdle();
  EXPECT_EQ(ability->currentDashesCount, 0) << "not counted while two are out";
  hero->RemoveAbility(*ability);
  Frames(1);
  EXPECT_TRUE(Out<AbilityDefensiveCloneClone>().empty());
  EXPECT_EQ(Pool::Instance()->FreeCount(TemplateObject("defensive_clone")), 2);
}

}  // namespace
