// The lava rift on the kit's hero: which punch opens a rift and the cap on live rifts, the strip fixed in world x
// in front of the hero (strictly inside burns, an end does not), its ticks of the base damage, one flame per enemy
// across overlapping rifts, the burst placed in the world, and that rifts, bursts and flames all go back to the
// pool, also after the power has left the hero.
#include <gtest/gtest.h>

#include "active_kit.hpp"
#include "fx/fx_item.hpp"
#include "powers/ability_lava_rift.hpp"

namespace {

using activekit::kHealth;
using engine::json;
using Zolt::Data::AbilityItemID;
using Zolt::Data::DamageItemID;
using Zolt::FX::FXType;

class LavaRift : public activekit::ActiveKit {
 protected:
  engine::GameObject* riftTemplate = nullptr;

  void SetUp() override {
    ActiveKit::SetUp();
    Template("lava/rift", "AbilityLavaRiftRift");
    riftTemplate = Loaded("lava/rift");
    AddEffect(FXType::LavaFire);
    AddEffect(FXType::LavaRiftBurst_ABGroup_0);
  }
  // By default the hero's first punch opens it (the hero opens with the second chain).
  AbilityLavaRift* Give(DamageItemID actionPunch = DamageItemID::PUNCH_3, json more = json::object()) {
    json fields = {
        {"actionPunch", static_cast<int>(actionPunch)},
        {"abilityLavaRiftRift", {{"$asset", "lava/rift"}}},
        {"fxDelay", 0.5},
        {"progression", json::array({json{{"lifetime", 3.1}, {"ticksPerLifetime", 7}, {"damageMPPerTick", 0.2}}})}};
    for (auto& [k, v] : more.items()) fields[k] = v;
    return ActiveKit::Give<AbilityLavaRift>("lava/power" + std::to_string(++made), "AbilityLavaRift", fields,
                                            AbilityItemID::LAVA_LASH);
  }
  // Faces the hero right with a blow into the air; the power opens on the attack the hero stands at now, so that
  // tests may call its hook directly.
  AbilityLavaRift* GiveFacingRight() {
    Punch();
    return Give(hero->CurrentAttackId());
  }
  // Opens a rift by the hook, as a hit with the power's attack would.
  void Open(AbilityLavaRift& lava, Enemy& hit) {
    lava.actionPunch = hero->CurrentAttackId();
    lava.Influnce(*hero, hit, 40);
  }
  int made = 0;
};

TEST_F(LavaRift, OnlyItsPunchOpensARiftAndNoMoreThanMaxCountLiveAtOnce) {
  AbilityLavaRift* lava = Give(DamageItemID::PUNCH_4);
  Punched(1, 0);
  Punched(1, 1);
  Punch();  // PUNCH_3 (the hero opens with the second chain) hits two enemies: nothing opens
  EXPECT_EQ(InUse<AbilityLavaRiftRift>(), 0);
  EXPECT_FLOAT_EQ(lava->baseDamage, 40) << "the base damage is rolled all the same";
  Punch();  // PUNCH_4 hits two enemies: two rifts
  EXPECT_EQ(InUse<AbilityLavaRiftRift>(), 2);
  EXPECT_EQ(lava->LiveRifts(), 2);
  lava->baseDamage = -1;
  lava->Influnce(*hero, *Watched(9, 2), 40);
  EXPECT_EQ(InUse<AbilityLavaRiftRift>(), 2);
  EXPECT_FLOAT_EQ(lava->baseDamage, -1) << "a hit at the cap rolls nothing";
}

TEST_F(LavaRift, EnemiesStrictlyInsideTheStripBurnAndTakeTheirTicksWhileAnEndDoesNot) {
  AbilityLavaRift* lava = Give();
  Punched();
  Punch();
  // The strip runs 0.3 to 4.3 in front of where the hero stood at the hit; the enemies come before its first tick.
  const engine::Vec2 zone = lava->damageZone;
  EXPECT_NEAR(zone.y - zone.x, 4, 1e-4);
  Enemy* inside = Watched(zone.y - 0.3f, 1);
  Enemy* onEnd = Watched(zone.y, 2);
  Enemy* behind = Watched(zone.x - 3, 3);
  hero->transform().SetPosition(engine::Vec3(zone.x - 1, 0, 0));  // the strip stays where it opened
  Seconds(0.5);
  EXPECT_EQ(Effects(FXType::LavaFire), 2) << "the punched enemy and the one inside";
  Seconds(3);
  // A tick every 27 frames of the 3.1 s life, each 0.2 of the 40 rolled.
  EXPECT_FLOAT_EQ(Lost(inside), 6 * 8);
  EXPECT_FLOAT_EQ(Lost(onEnd), 0);
  EXPECT_FLOAT_EQ(Lost(behind), 0);
  EXPECT_EQ(InUse<AbilityLavaRiftRift>(), 0);
  EXPECT_EQ(Effects(FXType::LavaRiftBurst_ABGroup_0), 0);
  Seconds(0.6);
  EXPECT_EQ(Effects(FXType::LavaFire), 0);
  EXPECT_EQ(FreeIn(riftTemplate), 1);
}

TEST_F(LavaRift, AnEnemyInTwoRiftsBurnsOnceAndKeepsBurningWhenOneRiftEnds) {
  AbilityLavaRift* lava = GiveFacingRight();
  Enemy* inside = Watched(3, 1);
  Open(*lava, *inside);
  Seconds(1.5);
  Open(*lava, *inside);
  Frames(2);
  EXPECT_EQ(lava->LiveRifts(), 2);
  EXPECT_EQ(Effects(FXType::LavaFire), 1);
  Seconds(1.7);  // the first rift has ended
  EXPECT_EQ(lava->LiveRifts(), 1);
  EXPECT_EQ(lava->fires->fires.size(), 1u) << "lit again by the rift still open";
  Seconds(0.6);  // the flame put out burns away
  EXPECT_EQ(Effects(FXType::LavaFire), 1);
}

TEST_F(LavaRift, TheBurstOpensAtTheHeroAndMovesToTheFarEndInTheWorldWhereverTheLevelRootIs) {
  runtime->transform().SetPosition(engine::Vec3(10, 0, 0));
  AbilityLavaRift* lava = GiveFacingRight();
  const float x = hero->Position().x;
  ASSERT_GT(x, 9);
  Open(*lava, *Watched(13, 1));
  Zolt::FX::FXItem* burst = nullptr;
  for (auto* fx : engine::Object::FindObjectsOfType<Zolt::FX::FXItem>())
    if (fx->gameObject().activeInHierarchy() &&
        fx->gameObject().Name().rfind("active/fx/LavaRiftBurst_ABGroup_0", 0) == 0)
      burst = fx;
  ASSERT_NE(burst, nullptr);
  EXPECT_NEAR(burst->transform().position().x, x, 1e-4);
  Frames(2);
  EXPECT_NEAR(burst->transform().position().x, x + 4.3f, 1e-4);
}

TEST_F(LavaRift, RiftsRunTheirCourseAfterThePowerLeavesAndTakeTheirFlamesWithThem) {
  AbilityLavaRift* lava = GiveFacingRight();
  Enemy* inside = Watched(3, 1);
  Open(*lava, *inside);
  Seconds(0.5);
  hero->RemoveAbility(*lava);
  Seconds(1);
  EXPECT_EQ(InUse<AbilityLavaRiftRift>(), 1);
  EXPECT_GT(Lost(inside), 0);
  Seconds(2.2);
  EXPECT_EQ(InUse<AbilityLavaRiftRift>(), 0);
  EXPECT_EQ(Effects(FXType::LavaFire), 0);
  EXPECT_EQ(FreeIn(riftTemplate), 1);
}

}  // namespace
