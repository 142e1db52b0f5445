// The wave powers on the kit's hero: which hit sends a wave, which enemies it reaches and how often, its damage
// share, and that every wave object is gone (or back in the pool) after its life, also once the power has left
// the hero. A punch at the enemy at 2.6 triggers the power; the enemies watched stand beyond the punch's reach in
// lanes of their own, so what they lose comes from the waves alone.
#include <gtest/gtest.h>

#include "active_kit.hpp"
#include "combat/character.hpp"
#include "combat/ragdoll.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "engine/audio/audio.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "fx/pool.hpp"
#include "powers/ability_frost_wave.hpp"
#include "powers/ability_waves.hpp"

namespace {

using activekit::kHealth;
using engine::json;
using Zolt::Data::AbilityItemID;
using Zolt::Data::DamageItemID;

class Waves : public activekit::ActiveKit {
 protected:
  void SetUp() override {
    ActiveKit::SetUp();
    AddSounds("waves_test", {{"force_wave", 0.2f}});
  }
  template <class T>
  T* Give(const std::string& path, const char* type, json fields, AbilityItemID id = AbilityItemID::FORCE_WAVE) {
    return ActiveKit::Give<T>(path, type, std::move(fields), id);
  }
  template <class T>
  static int Alive() {
    return InUse<T>();
  }
};

// ---------------------------------------------------------------- force wave

struct BlastCase {
  const char* name;
  bool isReverse;
  int tap;
  float level;        // percent
  float reachedX;     // an enemy that must be blasted
  float missedX;      // one that must not be
  float blastDamage;  // per blast: 40 rolled x level
};

class ForceWaveBlast : public Waves, public ::testing::WithParamInterface<BlastCase> {};

TEST_P(ForceWaveBlast, HitsTheLanesOfItsSideWithinReach) {
  const BlastCase& c = GetParam();
  Give<AbilityWave>("waves/force", "AbilityWave",
                    {{"progression", {c.level}}, {"_distance", 10}, {"isReverse", c.isReverse}});
  Punched(c.tap);
  Enemy* reached = Watched(c.reachedX, 1);
  Enemy* missed = Watched(c.missedX, 2);
  Punch(c.tap);
  EXPECT_FLOAT_EQ(Lost(reached), c.blastDamage);
  EXPECT_FLOAT_EQ(Lost(missed), 0);
  EXPECT_EQ(Played("force_wave"), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ForceWaveBlast,
                         ::testing::Values(BlastCase{"TapSideAtExactReach", false, 1, 50, 10, -5, 20},
                                           BlastCase{"NotPastReach", false, 1, 50, 6, 10.5f, 20},
                                           BlastCase{"ReverseBlastsTheOtherSide", true, 1, 25, -6, 6, 10},
                                           BlastCase{"LeftTap", false, -1, 100, -9, 4, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Waves, AForceWaveBlastsOncePerPunchedEnemyAndTurnsItsEffectToTheBlastSide) {
  Template("waves/force_fx", "SimplePoolObject");
  Give<AbilityWave>("waves/force2", "AbilityWave",
                    {{"progression", {50}}, {"isReverse", true}, {"_fxTemplate", {{"$asset", "waves/force_fx"}}}});
  SpawnEnemy(2.6f, kHealth, 0, 0);
  SpawnEnemy(2.7f, kHealth, 0, 1);
  Enemy* behind = Watched(-5, 2);
  Punch(1);
  EXPECT_FLOAT_EQ(Lost(behind), 2 * 20);
  EXPECT_EQ(Played("force_wave"), 2);
  int effects = 0;
  for (SimplePoolObject* fx : engine::Object::FindObjectsOfType<SimplePoolObject>())
    if (fx->gameObject().Name().rfind("waves/force_fx", 0) == 0) {
      ++effects;
      EXPECT_NEAR(glm::dot(fx->transform().rotation() * engine::Vec3(0, 0, 1), engine::Vec3(0, 0, -1)), 1, 1e-4);
    }
  EXPECT_EQ(effects, 2);
}

// ---------------------------------------------------------------- finisher wave

class FinisherWave : public Waves {
 protected:
  AbilityFinisherWave* Give(float speed = 10, float distance = 6, float push = 0) {
    Template("waves/finisher_wave", "AbilityFinisherWaveWave",
             {{"_moveSpeed", speed}, {"_distance", distance}, {"_pushForce", push}});
    return Waves::Give<AbilityFinisherWave>(
        "waves/finisher", "AbilityFinisherWave",
        {{"progression", {50, 75}}, {"_waveTemplate", {{"$asset", "waves/finisher_wave"}}}});
  }
};

TEST_F(FinisherWave, OnlyTheComboFinisherSendsAWaveThatHitsEachEnemyOfItsSideOnce) {
  Give();
  Punched();
  // The hero steps up to 1.5 while it punches; the wave goes 6 from there.
  Enemy* near = Watched(5, 1);
  Enemy* beyond = Watched(8.5f, 2);
  Enemy* behind = Watched(-4, 3);
  Punch();  // PUNCH_3: the hero opens with the second chain
  Punch();  // PUNCH_4
  EXPECT_EQ(Alive<AbilityFinisherWaveWave>(), 0);
  Punch();  // PUNCH_5 ends the combo
  Seconds(2);
  EXPECT_FLOAT_EQ(Lost(near), 20);
  EXPECT_FLOAT_EQ(Lost(beyond), 0) << "the wave ends after its distance";
  EXPECT_FLOAT_EQ(Lost(behind), 0);
  EXPECT_EQ(Alive<AbilityFinisherWaveWave>(), 0);
}

TEST_F(FinisherWave, AnEnemyPushedAheadOfTheWaveIsNotHitAgain) {
  Give(2, 8, 50);
  Punched();
  Enemy* pushed = Watched(5, 1);
  for (int i = 0; i < 3; ++i) Punch();
  Seconds(5);
  EXPECT_FLOAT_EQ(Lost(pushed), 20);
  EXPECT_GT(pushed->Position().x, 5);
}

TEST_F(FinisherWave, NeighboursInOneLaneAreAllHitWhenTheFirstDies) {
  Give(10, 8);
  Punched();
  Enemy* weak = SpawnEnemy(5, 10, 0, 1);
  Enemy* next = SpawnEnemy(5.2f, kHealth, 0, 1);
  for (int i = 0; i < 3; ++i) Punch();
  Seconds(1);
  EXPECT_TRUE(weak->IsDead());
  EXPECT_FLOAT_EQ(Lost(next), 20);
}

// ---------------------------------------------------------------- sonic punch

class SonicPunch : public Waves {
 protected:
  AbilityPelmoraPunch* Give(float maxLifetime = 1) {
    Template("waves/sonic_wave", "AbilityPelmoraPunchWave");
    // Out to 4 units at half its life, back to the hero at the end.
    json curve = {
        {"keys", json::array({json::array({0, 0, 0, 0}), json::array({0.5, 1, 0, 0}), json::array({1, 0, 0, 0})})}};
    return Waves::Give<AbilityPelmoraPunch>("waves/sonic", "AbilityPelmoraPunch",
                                            {{"progression", {50}},
                                             {"PositionCurve", curve},
                                             {"maxDistance", 4},
                                             {"pushForce", 0},
                                             {"maxLifetime", maxLifetime},
                                             {"_waveTemplate", {{"$asset", "waves/sonic_wave"}}}},
                                            AbilityItemID::PELMORA_PUNCH);
  }
};

TEST_F(SonicPunch, AWaveHitsOnTheWayOutAndBackAndOnceWhenItTurnsForThoseBeyondIt) {
  Give();
  Punched();
  Enemy* inReach = Watched(3.5f, 1);
  Enemy* beyond = Watched(7, 2);
  Enemy* behind = Watched(-3, 3);
  Punch();
  EXPECT_EQ(Alive<AbilityPelmoraPunchWave>(), 1);
  Seconds(1.5);
  EXPECT_FLOAT_EQ(Lost(inReach), 2 * 20);
  EXPECT_FLOAT_EQ(Lost(beyond), 20);
  EXPECT_FLOAT_EQ(Lost(behind), 0);
  EXPECT_EQ(Alive<AbilityPelmoraPunchWave>(), 0);
}

TEST_F(SonicPunch, HitsCloserThanItsDelayApartSendNoWaveAndEachWaveRestartsTheSound) {
  Give(0.5f);
  Punched();
  Punch();
  Punch();  // well within 1.5 s of the first
  EXPECT_EQ(Played("soundwave_attack"), 1);
  Seconds(1.6);
  Punch();
  EXPECT_EQ(Played("soundwave_attack"), 2);
  EXPECT_EQ(Played("soundwave_attack", engine::AudioEventKind::Stop), 0) << "the first had ended";
  // A wave while the last one's sound still plays stops it rather than layering a second.
  hero->HasAbility<AbilityPelmoraPunch>()->delay = 0.05f;
  Punch();
  EXPECT_EQ(Played("soundwave_attack"), 3);
  EXPECT_EQ(Played("soundwave_attack", engine::AudioEventKind::Stop), 1);
  Seconds(1);
  EXPECT_EQ(Alive<AbilityPelmoraPunchWave>(), 0);
}

// ---------------------------------------------------------------- frost wave

class FrostWave : public Waves {
 protected:
  engine::GameObject* waveTemplate = nullptr;
  AbilityFrostWave* Give(DamageItemID castOn, float destructionDelay = 0) {
    Template("waves/frost_wave", "AbilityFrostWaveWave",
             {{"destructionDelay", destructionDelay}, {"_coldTintChangeTime", 0.25}});
    waveTemplate = engine().Assets().Load<engine::GameObject>("waves/frost_wave");
    json curve = {{"keys", json::array({json::array({0, 0, 1, 1}), json::array({1, 1, 1, 1})})}};
    return Waves::Give<AbilityFrostWave>("waves/frost", "AbilityFrostWave",
                                         {{"progression", {50}},
                                          {"PositionCurve", curve},
                                          {"maxDistance", 6},
                                          {"maxLifetime", 1},
                                          {"castOnAttack", static_cast<int>(castOn)},
                                          {"_waveTemplate", {{"$asset", "waves/frost_wave"}}}},
                                         AbilityItemID::ICE_BREAKER);
  }
  // A body material that shows the tint.
  engine::Material* Tinted(Enemy& e) {
    AddAsset("waves/body_material",
             json{{"format", "zolt-asset/1"},
                  {"type", "engine.Material"},
                  {"shader", "Zolt/Enemy"},
                  {"properties", {{"_Saturation", 1}, {"_ModR", 0}, {"_ModG", 0}, {"_ModB", 0}}}});
    auto* r = e.gameObject().AddComponent<engine::MeshRenderer>();
    r->SetSharedMaterials({engine().Assets().Load<engine::Material>("waves/body_material")});
    e.Ragdoll()->SetLayer(0);  // collects the body's renderers
    return r->materials()[0];
  }
};

TEST_F(FrostWave, OnlyItsAttackCastsAndEachCastIsAPooledWave) {
  Give(DamageItemID::PUNCH_4);
  Punched();
  Punch();  // PUNCH_3: the hero opens with the second chain
  EXPECT_EQ(Alive<AbilityFrostWaveWave>(), 0);
  EXPECT_EQ(Pool::Instance()->FreeCount(waveTemplate), 2);
  Punch();  // PUNCH_4
  EXPECT_EQ(Alive<AbilityFrostWaveWave>(), 1);
  EXPECT_EQ(Pool::Instance()->FreeCount(waveTemplate), 1);
}

TEST_F(FrostWave, AWaveOnTheFirstChainsSecondPunchIsNotCastByTheSecondChains) {
  Give(DamageItemID::PUNCH_1);
  Punched();
  Punch();  // PUNCH_3
  Punch();  // PUNCH_4, second of its chain
  EXPECT_EQ(Alive<AbilityFrostWaveWave>(), 0);
}

TEST_F(FrostWave, AWaveHitsEachEnemyOfItsSideOnceAlongItsCastLineAndTintsItUntilItsLifeEnds) {
  Give(DamageItemID::PUNCH_3, 1);
  Punched();
  Enemy* reached = Watched(4, 1);
  Enemy* next = SpawnEnemy(4.1f, 5, 0, 1);  // dies of its hit
  Enemy* third = Watched(4.2f, 1);
  Enemy* behind = Watched(-3, 2);
  engine::Material* body = Tinted(*reached);
  Punch();
  hero->transform().SetPosition(engine::Vec3(-2, 0, 0));  // the wave keeps to its line
  Seconds(1);
  EXPECT_FLOAT_EQ(Lost(reached), 20);
  EXPECT_TRUE(next->IsDead());
  EXPECT_FLOAT_EQ(Lost(third), 20);
  EXPECT_FLOAT_EQ(Lost(behind), 0);
  EXPECT_NEAR(body->GetFloat("_Saturation"), 0.2f, 1e-4);
  EXPECT_NEAR(body->GetFloat("_ModB"), 0.31f, 1e-4);
  Seconds(0.4);  // within the delay after its life
  EXPECT_NEAR(body->GetFloat("_ModR"), -0.31f, 1e-4);
  Seconds(1);
  EXPECT_NEAR(body->GetFloat("_Saturation"), 1, 1e-4);
  EXPECT_NEAR(body->GetFloat("_ModR"), 0, 1e-4);
  EXPECT_EQ(Pool::Instance()->FreeCount(waveTemplate), 2);
}

TEST_F(FrostWave, AHitOnTwoEnemiesCastsTwoWavesThatAllGoBackToThePoolAfterThePowerLeaves) {
  AbilityFrostWave* frost = Give(DamageItemID::PUNCH_3);
  SpawnEnemy(2.6f, kHealth, 0, 0);
  SpawnEnemy(2.7f, kHealth, 0, 1);
  Enemy* watched = Watched(5, 2);
  Punch();
  EXPECT_EQ(Alive<AbilityFrostWaveWave>(), 2);
  hero->RemoveAbility(*frost);
  Seconds(3);
  EXPECT_FLOAT_EQ(Lost(watched), 2 * 20);
  EXPECT_EQ(Alive<AbilityFrostWaveWave>(), 0);
  EXPECT_EQ(Pool::Instance()->FreeCount(waveTemplate), 2);
}

// The tint tweens name their enemies through the wave's list: one enemy gone mid-tint leaves the others' tints
// running to the end.
TEST_F(FrostWave, AnEnemyDestroyedMidTintLeavesTheOthersTintingToTheEnd) {
  Give(DamageItemID::PUNCH_3, 1);
  Punched();
  Enemy* gone = Watched(4, 1);
  Enemy* kept = Watched(4.2f, 1);
  Tinted(*gone);
  engine::Material* body = Tinted(*kept);
  Punch();
  for (int i = 0; i < 120 && (Lost(gone) == 0 || Lost(kept) == 0); ++i) Frames(1);
  ASSERT_GT(Lost(kept), 0);
  engine::Object::Destroy(&gone->gameObject());
  Seconds(0.5);
  EXPECT_NEAR(body->GetFloat("_Saturation"), 0.2f, 1e-4);
  EXPECT_NEAR(body->GetFloat("_ModB"), 0.31f, 1e-4);
}

}  // namespace
