// Enemy lanes: made on demand per side and number, ordered by distance, cleaned of dead entries, and the per-frame
// pull-back that keeps off-screen enemies within their distance at first sight plus 4.
#include "../kit/combat_kit.hpp"
#include "combat/character.hpp"
#include "enemies/enemy.hpp"
#include "engine/render/camera.hpp"
#include "fx/eye.hpp"

namespace {

using kit::CombatKit;
using Zolt::RuntimeFlow::CharacterLayer;

class Lanes : public CombatKit {
 protected:
  void SetUp() override {
    CombatKit::SetUp();
    SpawnHero();
  }
  const std::vector<std::shared_ptr<CharacterLayer>>& lanes() { return hero->Layers(); }
  static size_t HeldCount() { return CharacterLayer::Containers().size(); }
};

TEST_F(Lanes, AnEnemyOpensItsLaneAndOthersJoinInDistanceOrder) {
  Enemy* far = SpawnEnemy(4, 100, 0, 2);
  ASSERT_EQ(lanes().size(), 1u);
  EXPECT_EQ(lanes()[0]->direction, 1);
  EXPECT_EQ(lanes()[0]->index, 2);
  EXPECT_EQ(lanes()[0]->enemies().size(), 1u);
  Enemy* near = SpawnEnemy(3, 100, 0, 2);
  ASSERT_EQ(lanes().size(), 1u);
  ASSERT_EQ(lanes()[0]->enemies().size(), 2u);
  EXPECT_EQ(lanes()[0]->enemies()[0].Get(), near);
  EXPECT_EQ(lanes()[0]->enemies()[1].Get(), far);
  SpawnEnemy(-3, 100, 0, 2);  // the other side is another lane
  SpawnEnemy(5, 100, 0, 0);   // and so is another number
  EXPECT_EQ(lanes().size(), 3u);
}

TEST_F(Lanes, RemovingDropsEntriesWhoseEnemyIsGone) {
  Enemy* first = SpawnEnemy(3);
  Enemy* second = SpawnEnemy(4);
  auto lane = lanes()[0];
  engine::Object::DestroyImmediate(&first->gameObject());
  lane->RemuveAndSort(second);
  EXPECT_TRUE(lane->enemies().empty());
}

TEST_F(Lanes, AnOffScreenEnemyIsHeldAtItsFirstDistancePlusFour) {
  Frames(5);  // the camera settles on the hero
  Enemy* e = SpawnEnemy(10, 100);
  Frames(1);
  ASSERT_EQ(HeldCount(), 1u);
  EXPECT_FLOAT_EQ(CharacterLayer::Containers()[0].distance, 14);
  e->transform().SetPosition(engine::Vec3(16, 0, 0));
  Frames(1);
  EXPECT_FLOAT_EQ(e->Position().x, 14);
  // Closer, on its side, it is left where it is.
  e->transform().SetPosition(engine::Vec3(8, 0, 0));
  Frames(1);
  EXPECT_FLOAT_EQ(e->Position().x, 8);
  // The hero walks away: the enemy is dragged along at its distance.
  hero->transform().SetPosition(engine::Vec3(-10, 0, 0));
  Frames(2);
  EXPECT_FLOAT_EQ(e->Position().x, 4);
  e->transform().SetPosition(engine::Vec3(30, 0, 0));
  Frames(1);
  EXPECT_FLOAT_EQ(e->Position().x, 4);
}

TEST_F(Lanes, ABrainThatWaitsIsLetGoAndEveryEntryIsVisitedInTheSameFrame) {
  Frames(5);
  Enemy* a = SpawnEnemy(10, 100);
  Enemy* b = SpawnEnemy(11, 100);
  Frames(1);
  ASSERT_EQ(HeldCount(), 2u);
  static_cast<kit::StandInBrain*>(a->AI())->ForceState(AI::State::Wait);
  static_cast<kit::StandInBrain*>(b->AI())->ForceState(AI::State::Wait);
  Frames(1);
  EXPECT_EQ(HeldCount(), 0u);
}

TEST_F(Lanes, ADeadEnemysEntryGoesOnceAnEnemyOfAPulledLaneIsSeen) {
  Frames(5);
  Enemy* away = SpawnEnemy(10, 30);
  Frames(1);
  ASSERT_EQ(HeldCount(), 1u);
  away->AddDamage(1000, nullptr, Zolt::RuntimeFlow::AttackType::NORMAL, false, false);
  ASSERT_TRUE(away->IsDead());
  Frames(1);
  EXPECT_EQ(HeldCount(), 1u);  // nothing of the lane is on screen yet
  SpawnEnemy(2, 100);
  Frames(1);
  EXPECT_EQ(HeldCount(), 0u);
}

// The view the pull-back tests against follows the camera: a held enemy brought into view by a wider lens, or by
// the camera moving over to it, is let go, and held again once it is out of view.
TEST_F(Lanes, AHeldEnemyIsLetGoOnceTheCameraSeesItThroughAWiderLensOrFromAnotherPlace) {
  Frames(5);
  SpawnEnemy(10, 100);
  Frames(1);
  ASSERT_EQ(HeldCount(), 1u);
  engine::Camera* camera = eye->Camera();
  ASSERT_NE(camera, nullptr);
  const float lens = camera->fieldOfView;
  camera->fieldOfView = 150;
  Frames(1);
  EXPECT_EQ(HeldCount(), 0u) << "a wider lens";
  camera->fieldOfView = lens;
  Frames(1);
  ASSERT_EQ(HeldCount(), 1u);
  eye->_offset.x += 10;
  Frames(2);
  EXPECT_EQ(HeldCount(), 0u) << "the camera moved over";
  eye->_offset.x -= 10;
  Frames(2);
  EXPECT_EQ(HeldCount(), 1u);
}

}  // namespace
