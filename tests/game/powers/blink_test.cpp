// The shipped blink, unleashed from the super-punch with a full meter: clones strike the enemies in reach in turn,
// right and left alternating from the nearest, with one damage roll for the whole use; struck bodies fly away from
// the hero until the release; the sides come from the lanes' own sides whatever order the level lists them in; with
// nobody in reach the hero high-fives one clone; and at the end the clones are back in the pool.
#include <gtest/gtest.h>

#include <algorithm>

#include "active_kit.hpp"
#include "combat/character_layer.hpp"
#include "combat/hud.hpp"
#include "combat/ragdoll.hpp"
#include "combat/super_punch_meter.hpp"
#include "data/db.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "fx/eye.hpp"
#include "powers/superpower_blink.hpp"
#include "ui/screen_controls.hpp"

namespace {

using activekit::kHealth;
using Zolt::Data::SuperpowerItemID;

class BlinkProbe : public Ability {
  ENGINE_TYPE(BlinkProbe, Ability, "Test.BlinkProbe")

 public:
  int hidden = 0, shown = 0;
  void Hide(Character&) override { ++hidden; }
  void Show(Character&) override { ++shown; }
};

// The shipped asset: concentration 0.4 s, dissolve 0.35 s, each strike about 0.15 + 0.18 + 0.15 s plus the dash,
// 0.1 s after each pair, return 0.35 s; affectRadius 4.
class Blink : public activekit::ActiveKit {
 protected:
  void Tune(kit::KitOptions& o) override {
    o.superpower = SuperpowerItemID::BLINK;
    o.damageMin = 30;
    o.damageMax = 50;
  }
  void SetUp() override {
    ActiveKit::SetUp();
    engine::Engine::Types().Register<BlinkProbe>();
    asset = engine().Assets().Load<SuperpowerBlink>("data/superpowers/blink");
    auto* table = Zolt::Data::DB::Instance()->superpowers();
    for (auto& row : table->items)
      if (row.itemId == SuperpowerItemID::BLINK) row.so = asset;
    // The kit's table lists only some superpower ids; the shipped one lists the blink's too.
    table->superpowers.push_back(Zolt::Data::AbilityItemID::BLINK);
    controls = Spawn<Zolt::UI::ScreenControls>("Controls");
    for (auto type : kEffects) AddEffect(type);
  }
  static constexpr Zolt::FX::FXType kEffects[] = {Zolt::FX::FXType::Blink_Dash, Zolt::FX::FXType::Blink_Blink,
                                                  Zolt::FX::FXType::PunchBonus1, Zolt::FX::FXType::PunchBonus2};
  SuperpowerBlink* Unleash() {
    hero->_superPunchMeter->fill = 1;
    controls->DoSuperPunch();
    return hero->HasAbility<SuperpowerBlink>();
  }
  // A stand-in enemy with a body bone that can fly.
  Enemy* Target(float x, int lane, float health = kHealth) {
    Enemy* e = SpawnEnemy(x, health, 0, lane);
    engine::GameObject* bone = engine::GameObject::Create("Body", &e->transform());
    bone->transform().SetLocalPosition(engine::Vec3(0, 1.2f, 0));
    auto* rb = bone->AddComponent<engine::Rigidbody>();
    rb->SetKinematic(true);
    bone->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
    Ragdoll* body = e->Ragdoll();
    Ragdoll::Bone b;
    b._key = BoneType::Body;
    b._transform = &bone->transform();
    b._rigidbody = rb;
    body->_bones.push_back(b);
    body->_rigidbodys.emplace_back(rb);
    return e;
  }
  static float BodyX(Enemy* e) { return e->Ragdoll()->GetBone(BoneType::Body)->Transform()->position().x; }
  // The x where the game camera's side edge meets the play plane.
  float EdgeX(int side) const {
    const auto planes = engine::GeometryUtility::CalculateFrustumPlanes(*eye->Camera());
    const engine::Plane& p = planes[side > 0 ? 1 : 0];
    float lo = 0, hi = 200.0f * static_cast<float>(side);
    for (int i = 0; i < 60; ++i) {
      const float mid = (lo + hi) / 2;
      (p.GetDistanceToPoint(engine::Vec3(mid, 0, 0)) > 0 ? lo : hi) = mid;
    }
    return lo;
  }
  // Frames until the run is over, noting the order in which the enemies first lose health.
  std::vector<Enemy*> RunNoting(const std::vector<Enemy*>& watched, double seconds) {
    std::vector<Enemy*> order;
    const int frames = static_cast<int>(seconds * 60);
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      for (Enemy* e : watched)
        if (Lost(e) > 0 && std::find(order.begin(), order.end(), e) == order.end()) order.push_back(e);
    }
    return order;
  }
  bool HealthBarShown() const {
    auto* bar = dynamic_cast<engine::Component*>(hero->healthBar());
    return bar && bar->gameObject().activeSelf();
  }
  int FreeClones() const { return FreeIn(&asset->cloneTemplate->gameObject()); }

  SuperpowerBlink* asset = nullptr;
  Zolt::UI::ScreenControls* controls = nullptr;
};

TEST_F(Blink, ClonesStrikeRightAndLeftInTurnNearestFirstWithOneRollAndTheRunEndsClean) {
  AddAsset("blink/probe", kit::Asset("Test.BlinkProbe", {{"abilityID", 34}}));
  hero->AddAbility(*engine().Assets().Load<Ability>("blink/probe"), Zolt::Data::AbilityItemID::SPHERES, true, -1);
  auto* probe = hero->HasAbility<BlinkProbe>();
  const float edge = EdgeX(1);
  Enemy* right1 = Target(1.5f, 0);
  Enemy* right2 = Target(edge - 0.5f, 1);
  Enemy* right3 = Target(edge + 3.5f, 0);  // beyond the edge, inside the reach
  Enemy* farOut = Target(edge + 4.5f, 1);
  Enemy* left1 = Target(-2, 0);

  SuperpowerBlink* power = Unleash();
  ASSERT_NE(power, nullptr);
  EXPECT_FLOAT_EQ(hero->_superPunchMeter->nextFill, 0);
  EXPECT_TRUE(power->Busy);
  EXPECT_TRUE(hero->IsGod);
  EXPECT_TRUE(hero->UserInputIgnore);
  EXPECT_EQ(probe->hidden, 1);
  EXPECT_EQ(FreeClones(), 0);

  const auto order = RunNoting({right1, right2, right3, farOut, left1}, 1.2);
  EXPECT_LT(right1->SuperTimeScale(), 1);
  EXPECT_FALSE(HealthBarShown());
  const float health = hero->Health().CurrentValue();
  hero->AddDamage(25, nullptr, Zolt::RuntimeFlow::AttackType::NORMAL, false, true);
  EXPECT_FLOAT_EQ(hero->Health().CurrentValue(), health);
  const auto rest = RunNoting({right1, right2, right3, farOut, left1}, 3);
  std::vector<Enemy*> all = order;
  for (Enemy* e : rest)
    if (std::find(all.begin(), all.end(), e) == all.end()) all.push_back(e);
  EXPECT_EQ(all, (std::vector<Enemy*>{right1, left1, right2, right3}));
  const float roll = Lost(right1);
  EXPECT_GE(roll, 30);
  EXPECT_LE(roll, 50);
  for (Enemy* e : {right2, right3, left1}) EXPECT_FLOAT_EQ(Lost(e), roll);
  EXPECT_FLOAT_EQ(Lost(farOut), 0);

  EXPECT_EQ(hero->HasAbility<SuperpowerBlink>(), nullptr);
  EXPECT_FALSE(hero->IsGod);
  EXPECT_FALSE(hero->UserInputIgnore);
  EXPECT_FLOAT_EQ(hero->ArbitratedAnimatorSpeed(), 1);
  EXPECT_TRUE(HealthBarShown());
  EXPECT_EQ(probe->shown, 1);
  EXPECT_EQ(FreeClones(), 2);
  Seconds(2.5);  // the return of the slow motion; the survivors stand up
  for (Enemy* e : {right1, right2, right3, farOut, left1}) EXPECT_FLOAT_EQ(e->SuperTimeScale(), 1);
  EXPECT_FLOAT_EQ(engine::Time::timeScale, 1);
  EXPECT_FALSE(right1->Ragdoll()->_activeRagdoll);
  EXPECT_EQ(InUse<GhostClone>(), 0);
  for (auto type : kEffects) EXPECT_EQ(Effects(type), 0) << engine::EnumName(type);
  EXPECT_EQ(ActiveEffects(Zolt::FX::FXType::Punch0), 0);

  // The hero fights on: a tap lands on the nearest enemy on the right.
  Enemy* next = Target(2.6f, 1);
  auto lostOnTheRight = [&] { return Lost(right1) + Lost(right2) + Lost(right3) + Lost(next); };
  const float before = lostOnTheRight();
  Punch();
  EXPECT_GT(lostOnTheRight(), before);
}

TEST_F(Blink, TheSidesComeFromTheLanesOwnSidesWhateverTheirOrderInTheLevel) {
  // The left lane is made first, and the right side has two lanes.
  Enemy* left = Target(-2, 0);
  Enemy* right = Target(2, 0);
  Enemy* rightOther = Target(3, 1);
  ASSERT_EQ(hero->Layers().size(), 3u);
  ASSERT_LT(hero->Layers()[0]->direction, 0);
  const float leftFrom = BodyX(left), rightFrom = BodyX(right);
  ASSERT_NE(Unleash(), nullptr);
  Seconds(3.5);
  for (Enemy* e : {left, right, rightOther}) EXPECT_GT(Lost(e), 0);
  // Each body flew away from the hero.
  EXPECT_LT(BodyX(left), leftFrom - 0.5f);
  EXPECT_GT(BodyX(right), rightFrom + 0.5f);
}

TEST_F(Blink, AKilledTargetFliesUntilTheReleaseAndGoesWhileASurvivorGetsUp) {
  Enemy* killed = Target(2, 0, 20);
  Enemy* survivor = Target(-2, 0);
  engine::Ref<Enemy> killedRef(killed);
  ASSERT_NE(Unleash(), nullptr);
  Seconds(1.6);  // both struck, not yet released
  EXPECT_TRUE(killed->IsDead());
  EXPECT_TRUE(killed->Ragdoll()->_activeRagdoll);
  EXPECT_TRUE(survivor->Ragdoll()->_activeRagdoll);
  Seconds(1.5);  // released
  EXPECT_EQ(hero->HasAbility<SuperpowerBlink>(), nullptr);
  EXPECT_NE(killedRef.Get(), nullptr);
  Seconds(1.2);  // the survivor's stand-up delay of 1 s
  EXPECT_FALSE(survivor->Ragdoll()->_activeRagdoll);
  Seconds(4);
  EXPECT_EQ(killedRef.Get(), nullptr);
}

TEST_F(Blink, WithNobodyInReachTheHeroHighFivesOneCloneAndActsAgainWhenItDissolves) {
  Enemy* farOut = Target(EdgeX(1) + 5, 0);
  ASSERT_NE(Unleash(), nullptr);
  EXPECT_EQ(FreeClones(), 0);
  Seconds(0.3);
  EXPECT_TRUE(hero->UserInputIgnore);
  Seconds(0.2);  // past the 0.4 s before the clone dissolves
  EXPECT_EQ(hero->HasAbility<SuperpowerBlink>(), nullptr);
  EXPECT_FALSE(hero->UserInputIgnore);
  EXPECT_FALSE(hero->IsGod);
  EXPECT_EQ(FreeClones(), 0);  // the high-five still plays
  Seconds(1.5);
  EXPECT_EQ(FreeClones(), 2);
  EXPECT_FLOAT_EQ(Lost(farOut), 0);
  // The return from the slow motion outlives the copy, which removed itself right after asking for it.
  EXPECT_FLOAT_EQ(farOut->SuperTimeScale(), 1);
}

}  // namespace
