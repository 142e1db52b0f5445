// Kicks of props: when a prop registers with the hero, when a tap kicks instead of punching, the flight, the hit by
// the prop's kind, the hero's shield during the kick and the prop's end on the ground.
#include "../kit/combat_kit.hpp"
#include "combat/character.hpp"
#include "combat/punch_attack.hpp"
#include "combat/ragdoll.hpp"
#include "combat/toss_attack.hpp"
#include "data/settings_assets.hpp"
#include "enemies/ai.hpp"
#include "enemies/enemy.hpp"
#include "engine/assets/instantiate.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/dormancy.hpp"
#include "engine/serial/serial.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "fx/eye.hpp"
#include "powers/ability_combo_counter.hpp"
#include "powers/ability_shield_stealthy.hpp"

namespace {

using engine::json;
using engine::Vec3;
using State = TossableObject::State;

// A brain that kicks props must not hurt: the stand-in ignores the classes it is told to.
class Toss : public kit::CombatKit {
 protected:
  void SetUp() override {
    CombatKit::SetUp();
    engine().Project().layers[8] = "Ground";
    AddAsset("test/meshes/crate", json{{"format", "zolt-asset/1"},
                                       {"type", "engine.Mesh"},
                                       {"bounds", {{"center", {0, 0, 0}}, {"size", {1, 1, 1}}}}});
    AddAsset(
        "test/toss",
        kit::Asset("TossAttack", {{"leftPickOffset", {1, 1}},
                                  {"rightPickOffset", {1, 1}},
                                  {"duration", 0.5},
                                  {"tossAnimationTimeOffset", 0.2},
                                  {"tossDistance", {2, 10}},
                                  {"invulnerabilityTime", 0.3},
                                  {"tossableUpgradeSettings",
                                   {{"_explosiveEffectDistance", 3}, {"_bigPhysicForce", 3}, {"_bigTimeWait", 2}}}}));
    AddAsset("test/shield", kit::Asset("AbilityShieldStealthy", json::object()));
    SpawnHero(0);
    toss = engine().Assets().Load<TossAttack>("test/toss");
    hero->tossAttack = toss;
    runtime->shieldStealthy = engine().Assets().Load<Ability>("test/shield");
    ground = SpawnObject("Ground");
    ground->SetLayer(8);
    groundCollider = ground->AddComponent<engine::BoxCollider>();
  }

  // A one-unit crate standing on the ground at x, flying 4 units in 0.5 s at constant height.
  TossableObject* Crate(float x, int kind = 0) {
    AddAsset(
        "test/props/crate",
        json{
            {"format", "zolt-scene/1"},
            {"objects",
             json::array({json{
                 {"id", 1},
                 {"name", "Crate"},
                 {"components",
                  json::array({json{{"id", 2},
                                    {"type", "TossableObject"},
                                    {"fields",
                                     {{"typeToss", kind},
                                      {"xCurve",
                                       {{"keys", json::array({json::array({0, 0, 1, 1}), json::array({1, 1, 1, 1})})}}},
                                      {"xDistance", 4},
                                      {"yCurve", {{"keys", json::array({json::array({0, 0, 0, 0})})}}},
                                      {"flyTime", 0.5},
                                      {"comboAttackIndex", 0},
                                      {"timeToDestroyOnGround", 1},
                                      {"rb", {{"$ref", 3}}},
                                      {"collid", {{"$ref", 5}}},
                                      {"visual", {{"$ref", 7}}}}}},
                               json{{"id", 3}, {"type", "engine.Rigidbody"}, {"fields", {{"isKinematic", true}}}},
                               json{{"id", 4}, {"type", "engine.BoxCollider"}, {"fields", {{"isTrigger", true}}}},
                               json{{"id", 5}, {"type", "engine.BoxCollider"}},
                               json{{"id", 6},
                                    {"type", "engine.MeshFilter"},
                                    {"fields", {{"sharedMesh", kit::AssetRef("test/meshes/crate")}}}},
                               json{{"id", 7}, {"type", "engine.MeshRenderer"}}})}}})}});
    auto* tmpl = engine().Assets().Load<engine::GameObject>("test/props/crate");
    return engine::Object::Instantiate(*tmpl, Vec3(x, 0.5f, 0), engine::math::Identity())
        ->GetComponent<TossableObject>();
  }

  // An enemy with a body the prop can touch.
  Enemy* Target(float x, float health = 1000, int lane = 0) {
    Enemy* e = SpawnEnemy(x, health, 0, lane);
    auto* c = e->gameObject().AddComponent<engine::BoxCollider>();
    c->SetCenter(Vec3(0, 1, 0));
    c->SetSize(Vec3(1, 2, 1));
    return e;
  }

  TossAttack* toss = nullptr;
  engine::GameObject* ground = nullptr;
  engine::BoxCollider* groundCollider = nullptr;
};

struct RangeCase {
  float heroX;
  bool inRange;
  int direction;
};

class TossRange : public Toss, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(TossRange, APropRegistersOnlyWhileTheHeroStandsAtOneOfItsEdges) {
  TossableObject* prop = Crate(5);  // edges at 4.5 and 5.5
  EXPECT_FLOAT_EQ(prop->margins.x, 4.5f);
  EXPECT_FLOAT_EQ(prop->margins.y, 5.5f);
  EXPECT_FLOAT_EQ(prop->addedPosY, 0.5f);
  hero->transform().SetPosition(Vec3(GetParam().heroX, 0, 0));
  Frames(2);
  EXPECT_EQ(prop->attackDirectionPossible, GetParam().direction);
  const auto& listed = hero->TossableObjects();
  EXPECT_EQ(listed.size() == 1 && listed.front().Get() == prop, GetParam().inRange);
}

// Left zone [3.5, 5.5] kicks to the right, right zone [4.5, 6.5] to the left; the right edge wins where they meet.
INSTANTIATE_TEST_SUITE_P(Zones, TossRange,
                         ::testing::Values(RangeCase{3.4f, false, 0}, RangeCase{3.5f, true, 1},
                                           RangeCase{4.4f, true, 1}, RangeCase{5.0f, true, -1},
                                           RangeCase{6.5f, true, -1}, RangeCase{6.6f, false, 0}));

TEST_F(Toss, AnEnemyInTheBlindSpotTurnsTheKickIntoAPunch) {
  TossableObject* prop = Crate(1);
  Target(6);
  Frames(2);
  ASSERT_EQ(hero->TossableObjects().size(), 1u);
  EXPECT_TRUE(hero->CanTossObject({1, 0}));
  EXPECT_EQ(hero->CurrentTossable(), prop);
  Target(2.5f);  // 1.5 from the prop: inside the blind spot of 2
  EXPECT_FALSE(hero->CanTossObject({1, 0}));
  // Taps the other way never kick this prop.
  EXPECT_FALSE(hero->CanTossObject({-1, 0}));
}

TEST_F(Toss, AnyLaneWithAnEnemyInRangeInvitesTheKick) {
  TossableObject* prop = Crate(1);
  Target(20, 1000, 0);  // too far
  Frames(2);
  EXPECT_FALSE(hero->CanTossObject({1, 0}));
  Target(8, 1000, 1);
  EXPECT_TRUE(prop->HasEnemiesInTossRange(hero->Layers(), *toss));
  EXPECT_TRUE(hero->CanTossObject({1, 0}));
  // A no-throw range over the hero forbids every kick.
  hero->SetTossForbidden(42, -1, 1);
  EXPECT_FALSE(hero->CanTossObject({1, 0}));
}

TEST_F(Toss, TheKickLaunchesThePropIntoTheFirstEnemyItTouches) {
  TossableObject* prop = Crate(1);
  Enemy* e = Target(4.5f);
  Frames(2);
  Tap(1);
  Frames(1);
  EXPECT_EQ(hero->GetCurrent(), toss);
  EXPECT_EQ(toss->State(), AttackState::Attack);
  EXPECT_EQ(prop->CurrentState(), State::OnGround);
  Seconds(0.25);  // the prop leaves at 0.2 s of kick time
  EXPECT_TRUE(toss->tossed);
  EXPECT_TRUE(hero->TossableObjects().empty());
  EXPECT_EQ(hero->CurrentTossable(), nullptr) << "the prop in flight is still the one the next kick would launch";
  EXPECT_EQ(prop->character.Get(), hero);
  AbilityComboCounter* combo = hero->ComboCounter();
  const int hitsBefore = combo ? combo->CurrentHitsCount() : 0;
  Seconds(0.5);
  // Standard kind: the base damage of the combo's first attack (40) times 2, and the prop falls.
  EXPECT_FLOAT_EQ(e->Health().CurrentValue(), 1000 - 80);
  EXPECT_EQ(prop->CurrentState(), State::Falling);
  EXPECT_FALSE(prop->rb->isKinematic());
  EXPECT_TRUE(prop->collid->enabled());
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->CurrentHitsCount(), hitsBefore + 1);
  // It touches the ground, lies there for its time and is gone.
  prop->OnContact(*groundCollider);
  EXPECT_EQ(prop->CurrentState(), State::FallOnGround);
  engine::Ref<TossableObject> ref(prop);
  Seconds(0.9);
  EXPECT_TRUE(ref);
  Seconds(0.2);
  EXPECT_FALSE(ref);
}

// A shipped enemy's animated bones are out of the simulation until it goes ragdoll; the prop's trigger meets them.
TEST_F(Toss, TheKickHitsAShippedEnemyThroughItsAnimatedBones) {
  TossableObject* prop = Crate(1);
  auto* tmpl = engine().Assets().Load<engine::GameObject>("templates/enemies/thug");
  ASSERT_NE(tmpl, nullptr);
  engine::GameObject* go = engine::Object::Instantiate(*tmpl, &runtime->transform(), false);
  go->transform().SetPosition(Vec3(4.5f, 0, 0));
  auto* e = go->GetComponent<Enemy>();
  location->Enemies().emplace_back(e);
  e->Setup(location, Zolt::Data::EnemyItemID::Fighter, 0, nullptr);
  runtime->CurrentEnemies += 1;
  EnemySpotJumpSettings jumps;
  if (AI* brain = e->AI()) brain->enemySpotJumpSettings = &jumps;
  ASSERT_NE(e->Ragdoll(), nullptr);
  ASSERT_FALSE(e->Ragdoll()->_rigidbodys.empty());
  for (const auto& rb : e->Ragdoll()->_rigidbodys) EXPECT_TRUE(engine::IsDormantWhileKinematic(*rb));
  const float before = e->Health().CurrentValue();
  Frames(2);
  Tap(1);
  Seconds(0.75);
  EXPECT_EQ(prop->CurrentState(), State::Falling) << "it hit the enemy";
  EXPECT_LT(e->Health().CurrentValue(), before);
}

TEST_F(Toss, APropThatMissesLandsWhereItsCurvesEnd) {
  TossableObject* prop = Crate(1);
  SpawnEnemy(7);  // in range, but with nothing to touch
  Frames(2);
  Tap(1);
  Seconds(0.3);
  ASSERT_EQ(prop->CurrentState(), State::Tossed);
  // A flying prop does not react to the ground.
  prop->OnContact(*groundCollider);
  EXPECT_EQ(prop->CurrentState(), State::Tossed);
  Seconds(0.5);
  EXPECT_EQ(prop->CurrentState(), State::FallOnGround);
  // Within one frame's step (4 units over 30 frames) of the curves' end.
  EXPECT_NEAR(prop->transform().position().x, 5, 0.14);
  EXPECT_NEAR(prop->transform().position().y, 0.5f + 0.5f, 1e-3);  // the kick's height plus half the prop
  engine::Ref<TossableObject> ref(prop);
  Seconds(1.1);
  EXPECT_FALSE(ref);
}

TEST_F(Toss, TheDefaultTimingEndsTheKickWithoutLaunching) {
  toss->tossAnimationTimeOffset = toss->duration;
  TossableObject* prop = Crate(1);
  Target(6);
  Frames(2);
  Tap(1);
  Seconds(1);
  EXPECT_FALSE(toss->tossed);
  EXPECT_EQ(prop->CurrentState(), State::OnGround);
  EXPECT_FALSE(toss->InProcess());
}

TEST_F(Toss, TheHeroIsShieldedFromTheLaunchUntilShortlyAfterARefusedFocus) {
  eye->_tossFocusCooldown = 1000;  // the camera refuses: the shield's tail starts at the launch
  Crate(1);
  Target(8);
  Frames(2);
  Tap(1);
  Seconds(0.22);
  ASSERT_TRUE(toss->tossed);
  ASSERT_NE(hero->HasAbility<AbilityShieldStealthy>(), nullptr);
  const float health = hero->Health().CurrentValue();
  hero->AddDamage(50, nullptr, Zolt::RuntimeFlow::AttackType::NORMAL, false, false);
  EXPECT_FLOAT_EQ(hero->Health().CurrentValue(), health);
  Seconds(0.35);
  EXPECT_EQ(hero->HasAbility<AbilityShieldStealthy>(), nullptr);
  hero->AddDamage(50, nullptr, Zolt::RuntimeFlow::AttackType::NORMAL, false, false);
  EXPECT_LT(hero->Health().CurrentValue(), health);
}

// ---------------------------------------------------------------- the prop's kinds

class TossKinds : public Toss {
 protected:
  // A prop at x, already kicked by the hero to the right.
  TossableObject* Flying(float x, int kind) {
    TossableObject* prop = Crate(x, kind);
    prop->character = hero;
    prop->tossDirection = 1;
    prop->SetCurrentState(State::Tossed);
    return prop;
  }
};

TEST_F(TossKinds, AnExplosionHurtsEveryEnemyWithinItsHalfWidthInTheHerosName) {
  TossableObject* prop = Flying(10, 1);
  Enemy* left = Target(8);
  Enemy* right = Target(12.9f);
  Enemy* outside = Target(13.1f);
  // Immune to props, not to the hero: the explosion still hurts it.
  static_cast<kit::StandInBrain*>(left->AI())->invulnerabilityTypes.insert("TossableObject");
  prop->OnContact(*right->GetComponent<engine::BoxCollider>());
  EXPECT_FLOAT_EQ(left->Health().CurrentValue(), 920);
  EXPECT_FLOAT_EQ(right->Health().CurrentValue(), 920);
  EXPECT_FLOAT_EQ(outside->Health().CurrentValue(), 1000);
  EXPECT_EQ(prop->CurrentState(), State::Falling);
}

TEST_F(TossKinds, AStandardHitComesFromThePropItself) {
  TossableObject* prop = Flying(10, 0);
  Enemy* e = Target(10);
  static_cast<kit::StandInBrain*>(e->AI())->invulnerabilityTypes.insert("TossableObject");
  prop->OnContact(*e->GetComponent<engine::BoxCollider>());
  EXPECT_FLOAT_EQ(e->Health().CurrentValue(), 1000);
  // A dead enemy is passed by.
  Enemy* dead = Target(10, 10);
  dead->AddDamage(100, hero, Zolt::RuntimeFlow::AttackType::NORMAL, false, false);
  TossableObject* other = Flying(10, 0);
  other->OnContact(*dead->GetComponent<engine::BoxCollider>());
  EXPECT_EQ(other->CurrentState(), State::Tossed);
}

TEST_F(TossKinds, AHeavyPropThatDoesNotKillThrowsTheEnemyAsARagdollForAWhile) {
  TossableObject* prop = Flying(10, 2);
  Enemy* e = Target(11);
  prop->OnContact(*e->GetComponent<engine::BoxCollider>());
  EXPECT_FLOAT_EQ(e->Health().CurrentValue(), 920);
  ASSERT_NE(e->Ragdoll(), nullptr);
  EXPECT_TRUE(e->Ragdoll()->ActiveRagdoll());
  Seconds(1.9);
  EXPECT_TRUE(e->Ragdoll()->ActiveRagdoll());
  Seconds(0.2);
  EXPECT_FALSE(e->Ragdoll()->ActiveRagdoll());
}

TEST_F(TossKinds, APropThatHitLateStillLiesItsFullTimeOnTheGround) {
  TossableObject* prop = Flying(10, 0);
  Enemy* e = Target(10);
  prop->passedFlyTime = 0.45f;
  prop->OnContact(*e->GetComponent<engine::BoxCollider>());
  prop->OnContact(*groundCollider);
  ASSERT_EQ(prop->CurrentState(), State::FallOnGround);
  engine::Ref<TossableObject> ref(prop);
  Seconds(0.8);
  EXPECT_TRUE(ref);
  Seconds(0.3);
  EXPECT_FALSE(ref);
}

TEST_F(TossKinds, ThePropsIndexMustAddressAnAttackOfTheCurrentCombo) {
  TossableObject* prop = Flying(10, 0);
  prop->comboAttackIndex = 7;
  EXPECT_THROW(prop->BaseDamage(), std::runtime_error);
}

}  // namespace
