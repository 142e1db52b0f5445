// Tall objects: the jump zones of hero and enemies, and the per-frame hand-out of the enemy spots.
#include "playfield_fixture.hpp"

namespace playfield {
namespace {

class TallObjects : public PlayfieldTest {};

TEST_F(TallObjects, TheHerosZonesAreThePathsWidenedByOneUnitTheEnemiesAreNot) {
  engine::GameObject* go = SpawnObject("Tall");
  go->transform().SetPosition(Vec3(20, 0, 0));
  auto* tall = go->AddComponent<TallObject>();
  tall->leftSpotHero.FlyPoints = {Vec3(-4, 0, 0), Vec3(-2.5f, 4, 0), Vec3(-1, 3, 0)};
  tall->rightSpotHero.FlyPoints = {Vec3(5, 0, 0), Vec3(2, 3, 0)};
  tall->leftSpotEnemy.FlyPoints = {Vec3(-6, 0, 0), Vec3(-1.5f, 3, 0)};
  tall->rightSpotEnemy.FlyPoints = {Vec3(6, 0, 0), Vec3(1.5f, 3, 0)};
  // With L[0].x = -4 and L[last].x = -1 the left zone is (p - 5, p).
  EXPECT_FLOAT_EQ(tall->leftHeroGroundBound(), 15);
  EXPECT_FLOAT_EQ(tall->leftHeroTallBound(), 20);
  EXPECT_FLOAT_EQ(tall->rightHeroGroundBound(), 26);
  EXPECT_FLOAT_EQ(tall->rightHeroTallBound(), 21);
  EXPECT_FLOAT_EQ(tall->leftEnemyGroundBound(), 14);
  EXPECT_FLOAT_EQ(tall->leftEnemyTallBound(), 18.5f);
  EXPECT_FLOAT_EQ(tall->rightEnemyGroundBound(), 26);
  EXPECT_FLOAT_EQ(tall->rightEnemyTallBound(), 21.5f);
}

// The kit's tall object at 20: top [17, 23) at height 3; each path starts 3 outside the top, so the left enemy
// path's ground end is at 14 and the right one's at 26.
class SpotHandOut : public TallObjects {
 protected:
  void SetUp() override {
    TallObjects::SetUp();
    SpawnHero(0);
    tall = AddTallObject(20);
  }
  ::AI* BrainOf(Enemy* e) { return e->AI(); }
  TallObject* tall = nullptr;
};

TEST_F(SpotHandOut, DomainsResolveOnTheFirstPassAndTheSlotIsHandedOutFromTheNext) {
  Enemy* e = SpawnEnemy(15.5f);  // 2 x radius = 1 right of the ground end
  tall->AssignSpots();
  Spot& left = tall->leftSpotEnemy;
  ASSERT_NE(left.fromDomain, nullptr);
  EXPECT_TRUE(left.fromDomain->IsGround);
  ASSERT_NE(left.toDomain, nullptr);
  EXPECT_FALSE(left.toDomain->IsGround);
  EXPECT_FALSE(left.groundSpotEnemy);
  tall->AssignSpots();
  EXPECT_EQ(left.groundSpotEnemy.Get(), e);
  EXPECT_EQ(BrainOf(e)->activeSpot, &left);
  EXPECT_EQ(BrainOf(e)->activeTall.Get(), tall);
  // The right spot starts on the top, where no enemy stands.
  EXPECT_FALSE(tall->rightSpotEnemy.fromDomain->IsGround);
  EXPECT_FALSE(tall->rightSpotEnemy.upperSpotEnemy);
}

struct SpotCase {
  float x;
  bool assigned;
};

class SpotDistance : public SpotHandOut, public ::testing::WithParamInterface<SpotCase> {};

TEST_P(SpotDistance, AnEnemyTooCloseToThePathsEndIsNotAssigned) {
  Enemy* e = SpawnEnemy(GetParam().x);
  tall->AssignSpots();
  tall->AssignSpots();
  EXPECT_EQ(tall->leftSpotEnemy.groundSpotEnemy.Get() == e, GetParam().assigned) << GetParam().x;
  EXPECT_EQ(BrainOf(e)->activeSpot == &tall->leftSpotEnemy, GetParam().assigned);
}

INSTANTIATE_TEST_SUITE_P(Distances, SpotDistance,
                         ::testing::Values(SpotCase{14.9f, false}, SpotCase{15.0f, false}, SpotCase{15.01f, true},
                                           SpotCase{16.5f, true}));

TEST_F(SpotHandOut, TheFirstLaneWithAQualifyingEnemyFillsTheSlotLaterLanesAreNotAsked) {
  Enemy* nearLane0 = SpawnEnemy(14.5f, 60, 0, 0);  // too close: lane 0 does not qualify
  Enemy* lane1 = SpawnEnemy(16, 60, 0, 1);
  Enemy* lane2 = SpawnEnemy(16.5f, 60, 0, 2);
  auto domain = location->World()->GetVerticalDomain(16);
  ASSERT_EQ(domain->_layers.size(), 3u);
  tall->AssignSpots();
  tall->AssignSpots();
  EXPECT_EQ(tall->leftSpotEnemy.groundSpotEnemy.Get(), lane1);
  EXPECT_EQ(BrainOf(lane2)->activeSpot, nullptr);
  EXPECT_EQ(BrainOf(nearLane0)->activeSpot, nullptr);
  // A held slot stays with its holder; once its brain frees it, the first qualifying lane fills it again.
  tall->AssignSpots();
  EXPECT_EQ(tall->leftSpotEnemy.groundSpotEnemy.Get(), lane1);
  tall->leftSpotEnemy.groundSpotEnemy = nullptr;
  BrainOf(lane1)->activeSpot = nullptr;
  lane1->transform().SetPosition(Vec3(14.2f, 0, 0));
  tall->AssignSpots();
  EXPECT_EQ(tall->leftSpotEnemy.groundSpotEnemy.Get(), lane2);
}

TEST_F(SpotHandOut, EnemiesLeftOfTheHeroOfferTheLastOfTheirLane) {
  hero->transform().SetPosition(Vec3(40, 0, 0));
  // Both left of the hero on the ground before the platform; the lane is ordered nearest first and both qualify.
  Enemy* far = SpawnEnemy(15.5f);
  Enemy* near = SpawnEnemy(16.5f);
  auto lane = near->EnemyLayer;
  ASSERT_EQ(lane, far->EnemyLayer);
  ASSERT_LT(lane->direction, 0);
  ASSERT_EQ(lane->enemies().front().Get(), near);
  tall->AssignSpots();
  tall->AssignSpots();
  EXPECT_EQ(tall->leftSpotEnemy.groundSpotEnemy.Get(), far);
}

}  // namespace
}  // namespace playfield
