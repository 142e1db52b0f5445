// Drop objects on their own: the bouncing throw, the landing, pickups flying into the hero and taking effect, pickups
// that vanish, and everything holding still while the game is paused.
#include <cmath>

#include "drop_fixture.hpp"
#include "engine/physics/collider.hpp"
#include "engine/serial/serial.hpp"
#include "foundation/time_manager.hpp"

namespace drop_test {
namespace {

using Zolt::Data::LaboratoryItemID;
using Zolt::RuntimeFlow::DropPickup;

// The hero stands at x 0, so the x given to Launch is also the pickup's distance from him along
// the ground.
class Pickups : public DropKit {
 protected:
  void SetUp() override {
    DropKit::SetUp();
    SpawnHero(0);
    // The bone is read once the hero exists; tests compare a pickup's position with it to tell
    // that the flight has ended.
    body = hero->Ragdoll()->GetBone(BoneType::Body);
  }

  // A pickup of that template launched at x; it lands 0.1 s later.
  template <class T>
  T* Launch(const std::string& path, float x) {
    // Taken from the pool as the game's drops are, so a vanished pickup goes back there. T has to
    // be the component the template holds.
    engine::GameObject* go = Pool::Instance()->Get(Loaded(path), nullptr, Vec3(x, 1, 0), engine::math::Identity());
    T* p = go->GetComponent<T>();
    p->Launch(Vec3(x, 1, 0));
    return p;
  }

  const Ragdoll::Bone* body = nullptr;
};

// Arrival and effect are separate moments. The visible flight is scaled by distance, while the
// healing waits for the full flyToPlayerTime of 0.6 s.
TEST_F(Pickups, APickedHeartReachesTheBodyEarlyAndHealsWhenItsFlightTimeIsUp) {
  SetLaboratory(LaboratoryItemID::HEARTS, 2, {0, 10, 20});
  const float full = hero->Health().Value();
  hero->Health().SetCurrentValue(full / 2);
  auto* heart = Launch<DropHeart>("test/drops/heart2", 0.5f);
  Seconds(0.1);
  Frames(1);  // the landing frame picks it: the hero is 0.5 away with pickDistance 1
  ASSERT_TRUE(heart->flyingToPlayer);
  // The hero is at half of pickDistance, so the flight takes half of 0.6 s.
  EXPECT_FLOAT_EQ(heart->calculatedFlyTime, 0.3f);
  ASSERT_NE(body, nullptr);
  // Just past the 0.3 s flight: the heart is on the body but health has not moved.
  Seconds(0.32);
  EXPECT_LT(engine::math::Distance(heart->transform().position(), body->Position()), 1e-3);
  EXPECT_FLOAT_EQ(hero->Health().CurrentValue(), full / 2);
  // Now 0.62 s have passed since the pick, beyond the full 0.6 s, and the heal has been applied.
  Seconds(0.3);
  // 20 % of the full health at laboratory level 2.
  EXPECT_FLOAT_EQ(hero->Health().CurrentValue(), full / 2 + full * 0.2f);
  EXPECT_FALSE(heart->gameObject().activeSelf());
  EXPECT_EQ(ActiveEffects(Zolt::FX::FXType::HeartClaim), 0);  // not a kit effect: nothing to play
}

// The edge case of zero distance: the flight time becomes 0, so the position must be right at
// once, without a division by that time spoiling it.
TEST_F(Pickups, APickupRightUnderTheHeroSitsOnTheBodyAndStillWaitsItsTime) {
  SetLaboratory(LaboratoryItemID::HEARTS, 1, {0, 50});
  hero->Health().SetCurrentValue(1);
  auto* heart = Launch<DropHeart>("test/drops/heart1", 0);
  Seconds(0.1);
  Frames(1);
  ASSERT_TRUE(heart->flyingToPlayer);
  EXPECT_FLOAT_EQ(heart->calculatedFlyTime, 0);
  Frames(1);
  EXPECT_LT(engine::math::Distance(heart->transform().position(), body->Position()), 1e-3);
  // Still short of 0.6 s since the pick, so health stays at 1; the next 0.1 s crosses it.
  Seconds(0.55);
  EXPECT_FLOAT_EQ(hero->Health().CurrentValue(), 1);
  Seconds(0.1);
  EXPECT_GT(hero->Health().CurrentValue(), 1);
}

// Laboratory level 1 would give 6.7, while the level 2 template gives 9, so the result shows which
// level was used.
TEST_F(Pickups, BerserkAndWeaponPickupsGiveTheirLevelsPunches) {
  SetLaboratory(LaboratoryItemID::BERSERK, 1, {0, 6.7f, 9});
  Launch<Zolt::RuntimeFlow::DropBerserk>("test/drops/berserk2", 0.2f);
  // Covers the 0.1 s fall and the 0.6 s wait before the effect.
  Seconds(0.8);
  EXPECT_EQ(hero->PunchState(), CharacterStatePunches::Berserk);
  EXPECT_EQ(hero->DropPunchCount(), 9);  // the pickup's own level, not the saved one
}

// At 30 from the hero the pickup is out of reach, so its ground timer runs to the end.
TEST_F(Pickups, AnUnreachedPickupVanishesAfterItsTimeOnTheGround) {
  auto* heart = Launch<DropHeart>("test/drops/heart1", 30);
  Seconds(0.1);
  Frames(1);
  ASSERT_TRUE(heart->ticking);
  // Stays under the 5 s of timeToDestroy; the following 0.3 s takes the total to about 5.1 s.
  Seconds(4.8);
  EXPECT_TRUE(heart->gameObject().activeSelf());
  Seconds(0.3);
  EXPECT_FALSE(heart->gameObject().activeSelf());
  // The landing flag and timer are cleared on the way out, since the pool may hand the same object
  // out again.
  EXPECT_FALSE(heart->HitGround());
  EXPECT_FLOAT_EQ(heart->passedDestroyTime, 0);
}

TEST_F(Pickups, AWeaponVanishesWhenTheArcadeStartsAndIsNotTakenWhileInputIsOff) {
  SetLaboratory(LaboratoryItemID::WEAPONS, 1);
  auto* weapon = Launch<Zolt::RuntimeFlow::DropWeapon>("test/drops/weapon1", 0.5f);
  // Switched off before the landing, because a pickup within reach is taken on the landing frame.
  runtime->inputEnabled = false;
  Seconds(0.5);
  EXPECT_TRUE(weapon->ticking);
  EXPECT_FALSE(weapon->flyingToPlayer);
  // Only about half a second has passed, far from the 5 s limit, so the disappearance below comes
  // from this flag.
  runtime->isArcadeStart = true;
  Frames(1);
  EXPECT_FALSE(weapon->gameObject().activeSelf());
}

TEST_F(Pickups, APausedGameHoldsPickupsAndCoinsWhereTheyAre) {
  auto* heart = Launch<DropHeart>("test/drops/heart1", 30);
  drop().DropMoney(Vec3(2, 1, 0), false, 1);
  // The coin is fetched before the collection, which empties the list.
  DropCoin* coin = drop().droppedCoins.front().Get();
  Seconds(0.2);
  drop().CollectWaveGold();
  // A few frames put the coin in mid flight, so a coin that ignored the pause would visibly move.
  Frames(5);
  TimeManager::Instance()->SetTimeScale("PauseMenu", 0);
  // The positions are sampled after the pause has had frames to take effect.
  Frames(2);
  const Vec3 coinAt = coin->transform().position();
  const float waited = heart->passedDestroyTime;
  // Ten real seconds exceed both the 5 s ground time and the 0.5 s counter flight, so a timer on
  // real time would have run out.
  RealSeconds(10);
  EXPECT_EQ(coin->transform().position(), coinAt);
  EXPECT_FLOAT_EQ(heart->passedDestroyTime, waited);
  EXPECT_TRUE(heart->gameObject().activeSelf());
  TimeManager::Instance()->RemoveOwner("PauseMenu");
  // Game time resumes where it stopped, and 0.6 s is enough for the rest of the 0.5 s flight.
  Seconds(0.6);
  EXPECT_FALSE(coin->gameObject().activeSelf());
}

// ---------------------------------------------------------------- the bouncing throw

class Bouncing : public DropKit {
 protected:
  void SetUp() override {
    DropKit::SetUp();
    // The template below names its ground layer, so the name has to map to layer 8 before that
    // template is loaded.
    engine().Project().layers[8] = "Ground";
    engine::GameObject* ground = SpawnObject("Ground");
    ground->SetLayer(8);
    // The box is 1 high and centred at -0.5, which puts its top at y 0, where the coin should come
    // to rest.
    ground->transform().SetPosition(Vec3(0, -0.5f, 0));
    ground->AddComponent<engine::BoxCollider>()->SetSize(Vec3(200, 1, 20));
    // A single sector with both angles at 0 makes the throw repeatable: force 4 almost straight up
    // gives a starting y velocity of about 4.
    AddAsset(
        "test/drops/bouncer",
        Root("Bouncer",
             json::array({json{
                 {"id", 2},
                 {"type", "Zolt.RuntimeFlow.DropCoin"},
                 {"fields",
                  {{"_useRaycast", true},
                   {"flyToCounterTime", 0.5},
                   {"groundLayer", json::array({"Ground"})},
                   {"_force", 4},
                   {"_bounceCount", 2},
                   {"_bounceDemping", 0.2},
                   {"_sectors", json::array({json{{"direction", {0, 1, 0.001}}, {"angleX", 0}, {"angleY", 0}}})}}}}})));
  }
};

// A touch is seen as a drop in _bounce. With _bounceCount 2, two touches send the coin back up and
// the third ends the throw.
TEST_F(Bouncing, TheThrowBouncesTwiceAndRestsOnItsThirdTouch) {
  engine::GameObject* go =
      Pool::Instance()->Get(Loaded("test/drops/bouncer"), nullptr, Vec3(0, 1, 0), engine::math::Identity());
  auto* coin = go->GetComponent<DropCoin>();
  coin->Launch(Vec3(0, 1, 0));
  EXPECT_NEAR(coin->_velocity.y, 4, 1e-3);
  int touches = 0;
  int bounces = coin->_bounce;
  // The frame limit keeps a coin that never rests from hanging the test.
  for (int f = 0; f < 600 && coin->launched; ++f) {
    Frames(1);
    if (coin->_bounce < bounces) {
      ++touches;
      bounces = coin->_bounce;
      EXPECT_GT(coin->_velocity.y, 0) << "a bounce sends it back up";
    }
  }
  // The resting touch ends the launch instead of using up a bounce, so the loop misses it. If the
  // frame limit was reached, it stays uncounted and the test fails.
  if (!coin->launched) ++touches;
  EXPECT_EQ(touches, 3);
  EXPECT_TRUE(coin->HitGround());
  EXPECT_NEAR(coin->transform().position().y, 0, 0.01);  // on the ground's top, within the contact margin
  // Landed coins wait for the collection with a counter flight drawn.
  EXPECT_FLOAT_EQ(coin->calculatedFlyTime, tuning.flyToCounterTime);
}

TEST_F(Bouncing, WithoutASectorTheThrowKeepsItsLastVelocity) {
  engine::GameObject* go =
      Pool::Instance()->Get(Loaded("test/drops/bouncer"), nullptr, Vec3(0, 1, 0), engine::math::Identity());
  auto* coin = go->GetComponent<DropCoin>();
  coin->_sectors.clear();
  // Set before Launch, which would replace it if a sector could be drawn.
  coin->_velocity = Vec3(1, 2, 0);
  coin->Launch(Vec3(0, 1, 0));
  EXPECT_EQ(coin->_velocity, Vec3(1, 2, 0));
  EXPECT_EQ(coin->GetRandomSector(), nullptr);
}

}  // namespace
}  // namespace drop_test
