// The attack drone: it comes down from above the view and hovers behind the hero; loaded and past its delay it flies
// to the nearest enemy within its trigger radius and fires a ray that hits every lane enemy near the ray's ground
// point at once and then once per period; after the ray it reloads (red, yellow, green) before it engages again; a
// level-up does not reach a drone already made; it dissolves with the hero's powers, stays hidden after the level's
// end, and goes back to the pool with the copy.
#include "abilities_kit.hpp"
#include "powers/ability_attack_drone.hpp"

namespace {

using namespace powers_test;
using Color = AbilityAttackDroneDrone::IndicatorColor;
using State = AbilityAttackDroneDrone::State;
using Zolt::FX::FXType;

class AttackDrone : public AbilitiesKit {
 protected:
  AbilityAttackDrone* drone = nullptr;

  void SetUp() override {
    AbilitiesKit::SetUp();
    AddEffect(FXType::OrbitalStrikeRay);
    AddEffect(FXType::AttackDroneRayImpact);
    SpawnHero();
    Template<AbilityAttackDroneRay>("ray", "AbilityAttackDroneRay", {{"waitDelay", 0.5}});
    Template<AbilityAttackDroneDrone>("drone", "AbilityAttackDroneDrone",
                                      {{"_rayTemplate", AssetRef("abilities_kit/templates/ray")},
                                       {"smoothTime", 0.05},
                                       {"maxSpeed", 1000},
                                       {"droneRotationSpeed", 360},
                                       {"attackAngleMod", {0, 0, 0}},
                                       {"rotateAfterAttackTime", 0.2},
                                       {"idleFXFadeTime", 0.2},
                                       {"attackDelay", 0.5}});
  }
  json Level(float reload, float duration, float multiplier, float period, float radius) {
    return json{{"_reloadTime", reload},
                {"_rayDuration", duration},
                {"_damageMultiplierPerPeriod", multiplier},
                {"_damagePeriod", period},
                {"_damageRadius", radius}};
  }
  AbilityAttackDrone* Give(json progression, float trigger = 6) {
    return AbilitiesKit::Give<AbilityAttackDrone>("AbilityAttackDrone",
                                                  {{"progression", progression},
                                                   {"_droneTemplate", AssetRef("abilities_kit/templates/drone")},
                                                   {"triggerRadius", trigger},
                                                   {"attackOffset", {0, 3, 0}}},
                                                  AbilityItemID::ATTACK_DRONE);
  }
  AbilityAttackDroneDrone* Drone() const { return drone ? drone->_drone.Get() : nullptr; }
  // Frames until the drone is in the state (at most max seconds).
  bool Until(State s, float max = 10) {
    for (int i = 0; i < static_cast<int>(max * 60); ++i) {
      if (Drone()->_state == s) return true;
      Frames(1);
    }
    return Drone()->_state == s;
  }
};

TEST_F(AttackDrone, ItComesFromAboveTheViewAndHoversBehindTheHero) {
  drone = Give(json::array({Level(2, 1, 1, 0.25, 1)}), 0);
  ASSERT_NE(Drone(), nullptr);
  EXPECT_GT(Drone()->transform().position().y, 3) << "starts above the top of the view";
  Seconds(4);
  engine::Vec3 at = Drone()->transform().position();
  EXPECT_NEAR(at.x, hero->Position().x - 1.5f, 0.05f) << "looking right: behind is to the left";
  EXPECT_NEAR(at.y, hero->Position().y + 3, 0.05f);
  hero->Look(engine::Vec2Int(-1, 0));
  Seconds(4);
  at = Drone()->transform().position();
  EXPECT_NEAR(at.x, hero->Position().x + 1.5f, 0.05f);
}

TEST_F(AttackDrone, TheRayHitsEveryLaneEnemyNearItsPointAtOnceAndThenEachPeriod) {
  drone = Give(json::array({Level(2, 1, 0.5, 0.25, 1)}));
  Enemy* target = SpawnEnemy(4, 100000, 0, 0);
  Enemy* neighbour = SpawnEnemy(4.9f, 100000, 0, 1);  // 0.9 from the point, another lane
  Enemy* outside = SpawnEnemy(5.2f, 100000, 0, 2);    // 1.2 away
  ASSERT_TRUE(Until(State::Attack));
  ASSERT_TRUE(Until(State::PauseAfterAttack));
  AbilityAttackDroneRay* ray = Drone()->_ray.Get();
  ASSERT_NE(ray, nullptr);
  EXPECT_FLOAT_EQ(ray->damage, 20);  // special 40 x 0.5
  // One second at a period of 0.25: the first hit at once, then four more.
  const float dealt = 100000 - target->Health().CurrentValue();
  EXPECT_NEAR(dealt / 20, 5, 1.01f);
  EXPECT_FLOAT_EQ(100000 - neighbour->Health().CurrentValue(), dealt);
  EXPECT_FLOAT_EQ(outside->Health().CurrentValue(), 100000);
}

TEST_F(AttackDrone, AfterARayItReloadsRedYellowGreenAndWaitsItsDelayBeforeEngagingAgain) {
  drone = Give(json::array({Level(2, 0.5, 0.5, 0.25, 1)}));
  SpawnEnemy(4, 100000);
  ASSERT_TRUE(Until(State::PauseAfterAttack));
  EXPECT_EQ(Drone()->_currentColor, Color::Red);
  EXPECT_TRUE(Drone()->Blinking());
  ASSERT_TRUE(Until(State::FollowCharacter));
  ASSERT_TRUE(Drone()->_recharging);
  std::vector<Color> colours{Drone()->_currentColor};
  float engagedAfter = -1;
  for (int i = 0; i < 6 * 60 && engagedAfter < 0; ++i) {
    Frames(1);
    if (colours.back() != Drone()->_currentColor) colours.push_back(Drone()->_currentColor);
    if (Drone()->_state == State::MoveToEnemy) engagedAfter = i / 60.0f;
  }
  EXPECT_EQ(colours, (std::vector<Color>{Color::Red, Color::Yellow, Color::Green}));
  // Reload 2 s to green (99 %), then more than the 0.5 s delay.
  EXPECT_GT(engagedAfter, 1.98f + 0.5f);
  EXPECT_LT(engagedAfter, 1.98f + 0.5f + 0.1f);
}

TEST_F(AttackDrone, ATargetThatDiesOnTheWayIsReplacedOrTheDroneReturns) {
  drone = Give(json::array({Level(2, 1, 0.5, 0.25, 1)}));
  runtime->CurrentEnemies += 1;  // the wave goes on: its end would hide the hero's powers
  Enemy* first = SpawnEnemy(3, 100000, 0, 0);
  ASSERT_TRUE(Until(State::MoveToEnemy));
  Enemy* second = SpawnEnemy(-4, 100000, 0, 0);
  first->AddDamage(1e9f, nullptr, Zolt::RuntimeFlow::AttackType::NORMAL, false, true);
  Frames(2);
  EXPECT_EQ(Drone()->_state, State::MoveToEnemy);
  EXPECT_EQ(Drone()->_target.Get(), second);
  second->AddDamage(1e9f, nullptr, Zolt::RuntimeFlow::AttackType::NORMAL, false, true);
  Frames(2);
  EXPECT_EQ(Drone()->_state, State::FollowCharacter);
}

TEST_F(AttackDrone, ALevelUpDoesNotReachTheDroneAlreadyMade) {
  drone = Give(json::array({Level(2, 1, 0.5, 0.25, 1), Level(1, 3, 2, 0.1, 4)}));
  Give(json::array({Level(2, 1, 0.5, 0.25, 1), Level(1, 3, 2, 0.1, 4)}));
  ASSERT_EQ(drone->Level(), 2);
  EXPECT_FLOAT_EQ(Drone()->_data._reloadTime, 2);
  EXPECT_FLOAT_EQ(Drone()->_data._damageRadius, 1);
}

TEST_F(AttackDrone, HiddenItDissolvesAfterTheLevelsEndItStaysHiddenAndRemovedItGoesBackToThePool) {
  drone = Give(json::array({Level(2, 1, 0.5, 0.25, 1)}));
  Frames(2);
  hero->HideAbilities();
  Seconds(0.6);
  EXPECT_FALSE(Drone()->gameObject().activeSelf());
  EXPECT_EQ(Drone()->_state, State::PauseAfterAttack);
  hero->ShowAbilities();
  EXPECT_TRUE(Drone()->gameObject().activeSelf());
  EXPECT_EQ(Drone()->_state, State::FollowCharacter);
  // Shown again while still dissolving: the dissolve's end must not hide it after all.
  hero->HideAbilities();
  Seconds(0.2);
  hero->ShowAbilities();
  Seconds(0.6);
  EXPECT_TRUE(Drone()->gameObject().activeSelf());

  AbilityHooks::EndLevel(*hero);
  hero->HideAbilities();
  Seconds(0.6);
  hero->ShowAbilities();
  EXPECT_FALSE(Drone()->gameObject().activeSelf()) << "no show after the level's end";

  AbilityAttackDroneDrone* made = Drone();
  hero->RemoveAbility(*drone);
  drone = nullptr;
  Frames(1);
  auto* tmpl = engine().Assets().Load<engine::GameObject>("abilities_kit/templates/drone");
  EXPECT_EQ(Pool::Instance()->FreeCount(tmpl), 1);
  EXPECT_FALSE(made->gameObject().activeSelf());
}

TEST_F(AttackDrone, ARayCutShortByTheHiddenPowersStillEndsAndTheDroneReloads) {
  drone = Give(json::array({Level(1, 5, 0.5, 0.25, 1)}));
  SpawnEnemy(4, 100000);
  ASSERT_TRUE(Until(State::Attack));
  Seconds(0.5);
  ASSERT_TRUE(Drone()->_ray->canAttack);
  hero->HideAbilities();
  EXPECT_FALSE(Drone()->_ray->canAttack);
  Seconds(1);
  hero->ShowAbilities();
  EXPECT_TRUE(Until(State::MoveToEnemy, 6)) << "the drone went on after the cut ray";
}

}  // namespace
