// Ray casts, sphere casts and sphere overlaps: masks, triggers, ordering, hit details and fresh transforms.
#include "physics_fixture.hpp"

namespace physics_test {
namespace {

// Stacks three colliders on the y axis, so a ray straight down from y = 10 meets Zone at 4, Enemy
// at 7.5 and Ground at 10; the expected distances below rest on these numbers. With automatic
// stepping off, bodies move on only when a test calls Simulate.
class QueriesTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    Physics::autoSimulation = false;
    Ground(kGround);                                       // top at y = 0
    Box("Enemy", {0, 2, 0}, {1, 1, 1}, false, kEnemy);     // top at y = 2.5
    GameObject* zone = Box("Zone", {0, 5, 0}, {2, 2, 2});  // a trigger above both, top at y = 6
    zone->GetComponent<Collider>()->SetTrigger(true);
  }
};

struct MaskCase {
  const char* name;
  uint32_t mask;
  QueryTriggers triggers;
  const char* hit;  // nullptr: no hit
  float distance;
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

class RaycastMaskTest : public QueriesTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(RaycastMaskTest, HitsTheNearestColliderOnTheMaskedLayers) {
  const MaskCase& c = GetParam();
  RaycastHit hit;
  bool found = Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 100, c.mask, c.triggers);
  if (!c.hit) {
    EXPECT_FALSE(found);
    return;
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(hit.collider->gameObject().Name(), c.hit);
  EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
  EXPECT_NEAR(hit.point.y, 10 - c.distance, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
}

// The last argument turns the name into the test's suffix, so names must be unique and hold only
// letters, digits and underscores. Bit 0 selects the default layer, where only the trigger Zone
// sits, so ignoring triggers there leaves nothing to hit.
INSTANTIATE_TEST_SUITE_P(
    Masks, RaycastMaskTest,
    ::testing::Values(MaskCase{"GroundOnly", 1u << 8, QueryTriggers::Collide, "Ground", 10},
                      MaskCase{"EnemyOnly", 1u << 9, QueryTriggers::Collide, "Enemy", 7.5f},
                      MaskCase{"Everything", Physics::kAllLayers, QueryTriggers::Collide, "Zone", 4},
                      MaskCase{"EverythingButTriggers", Physics::kAllLayers, QueryTriggers::Ignore, "Enemy", 7.5f},
                      MaskCase{"DefaultLayerIgnoringTriggers", 1u << 0, QueryTriggers::Ignore, nullptr, 0},
                      MaskCase{"Nothing", 0, QueryTriggers::Collide, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The name "Nowhere" must let in neither Zone nor Enemy: both lie nearer on this ray, yet Ground
// is reported.
TEST_F(QueriesTest, LayerMasksComeFromLayerNames) {
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 100, LayerMask::GetMask({"Ground", "Nowhere"})));
  EXPECT_EQ(hit.collider->gameObject().Name(), "Ground");
}

// Zone's top is 4 below the start, so 3.9 falls short and 4.1 reaches it. A ray pointing up finds
// nothing, and a zero direction counts as a miss.
TEST_F(QueriesTest, MaxDistanceAndDirectionLimitTheRay) {
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, 3.9f));
  EXPECT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, 4.1f));
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, 1, 0}));
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, 0, 0}));
  RaycastHit hit;
  // Unnormalised directions and a default (infinite) distance from far away.
  ASSERT_TRUE(Physics::Raycast({0, 5000, 0}, {0, -7, 0}, hit, Physics::kInfinity, 1u << 8));
  // Distance is measured in world units, not in multiples of the direction: 5000, not 5000 / 7.
  // The tolerance is wider because floats near 5000 are about 0.0005 apart.
  EXPECT_NEAR(hit.distance, 5000, 1e-2f);
}

TEST_F(QueriesTest, RaycastAllListsEveryColliderNearestFirst) {
  auto hits = Physics::RaycastAll({0, 10, 0}, {0, -1, 0});
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].collider->gameObject().Name(), "Zone");
  EXPECT_EQ(hits[1].collider->gameObject().Name(), "Enemy");
  EXPECT_EQ(hits[2].collider->gameObject().Name(), "Ground");
  EXPECT_LT(hits[0].distance, hits[1].distance);
  EXPECT_LT(hits[1].distance, hits[2].distance);
  EXPECT_EQ(Physics::RaycastAll({0, 10, 0}, {0, -1, 0}, 100, Physics::kAllLayers, QueryTriggers::Ignore).size(), 2u);
}

// Marker's top at 8.5 makes it the nearest collider, but the default mask leaves out its layer 2,
// so Zone answers; the explicit kAllLayers brings Marker in.
TEST_F(QueriesTest, TheIgnoreRaycastLayerIsSkippedUnlessAsked) {
  GameObject* marker = Box("Marker", {0, 8, 0}, {1, 1, 1}, false, 2);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider->gameObject().Name(), "Zone");
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 100, Physics::kAllLayers));
  EXPECT_EQ(&hit.collider->gameObject(), marker);
}

TEST_F(QueriesTest, AHitOnAChildColliderNamesItsBodyAndTheBodysTransform) {
  GameObject* hero = SpawnObject("Hero");
  hero->transform().SetPosition({10, 5, 0});
  auto* rb = hero->AddComponent<Rigidbody>();
  GameObject* head = SpawnObject("Head");
  // Passing false keeps the local pose, so head ends at y = 6 and the chest, given no local
  // position, at the hero's own place.
  head->transform().SetParent(&hero->transform(), false);
  head->transform().SetLocalPosition({0, 1, 0});
  auto* headCollider = head->AddComponent<SphereCollider>();
  GameObject* chest = SpawnObject("Chest");
  chest->transform().SetParent(&hero->transform(), false);
  auto* chestCollider = chest->AddComponent<BoxCollider>();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({10, 5, -10}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, chestCollider);
  ASSERT_TRUE(Physics::Raycast({10, 6, -10}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, headCollider);
  EXPECT_EQ(hit.rigidbody, rb);
  EXPECT_EQ(hit.transform, &hero->transform());
  // The head's default radius of 0.5 puts its near side at z = -0.5, which is 9.5 from the start
  // at z = -10.
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
}

// No step runs in this test, so the rays must pick up the latest transform and shape by
// themselves. Crate starts off the ray at x = 30 and is then moved into it.
TEST_F(QueriesTest, QueriesSeeTransformsMovedSinceTheLastStep) {
  GameObject* crate = Box("Crate", {30, 0, 0}, {1, 1, 1});
  crate->transform().SetPosition({0, 8, 0});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(&hit.collider->gameObject(), crate);
  crate->GetComponent<BoxCollider>()->SetSize({1, 3, 1});  // shape edits too
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.distance, 0.5f, 1e-3f);
  // Size 3 times scale 2 spans y = 5 to 11. The next ray starts at 20 because y = 10 now lies
  // inside the crate.
  crate->transform().SetLocalScale({1, 2, 1});  // and scale: now 6 high
  ASSERT_TRUE(Physics::Raycast({0, 20, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.distance, 9, 1e-3f);
}

// Between two queries nothing moves, so the second may skip every transform: edits that are not moves still count.
struct StillEdit {
  const char* name;
  void (*edit)(GameObject& crate);
  // Used for both queries, so it must let in the crate's layer as it is before the edit.
  uint32_t mask;
  const char* hit;
  float distance;
};
void PrintTo(const StillEdit& c, std::ostream* os) { *os << c.name; }
class StillQueryTest : public QueriesTest, public ::testing::WithParamInterface<StillEdit> {};

// The first query finds the crate at 1.5, its top being at 8.5; the second must still notice the
// edit. Ignoring triggers keeps Zone out, so once the crate no longer counts, Enemy at 7.5 is
// next.
TEST_P(StillQueryTest, ASecondQueryWithNothingMovedSeesTheEdit) {
  const StillEdit& c = GetParam();
  GameObject* crate = Box("Crate", {0, 8, 0}, {1, 1, 1});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 100, c.mask, QueryTriggers::Ignore));
  EXPECT_EQ(&hit.collider->gameObject(), crate);
  c.edit(*crate);
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 100, c.mask, QueryTriggers::Ignore));
  EXPECT_EQ(hit.collider->gameObject().Name(), c.hit);
  EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, StillQueryTest,
    ::testing::Values(StillEdit{"TurnedTrigger", [](GameObject& g) { g.GetComponent<Collider>()->SetTrigger(true); },
                                Physics::kAllLayers, "Enemy", 7.5f},
                      StillEdit{"MovedToAnUnaskedLayer", [](GameObject& g) { g.SetLayer(8); }, ~(1u << 8), "Enemy",
                                7.5f},
                      StillEdit{"Resized",
                                [](GameObject& g) {
                                  g.GetComponent<BoxCollider>()->SetSize({1, 3, 1});
                                },
                                Physics::kAllLayers, "Crate", 0.5f},
                      StillEdit{"Recentred",
                                [](GameObject& g) {
                                  // The centre goes up by 1, so the top moves from 8.5 to 9.5.
                                  g.GetComponent<BoxCollider>()->SetCenter({0, 1, 0});
                                },
                                Physics::kAllLayers, "Crate", 0.5f},
                      StillEdit{"Disabled", [](GameObject& g) { g.GetComponent<Collider>()->SetEnabled(false); },
                                Physics::kAllLayers, "Enemy", 7.5f},
                      StillEdit{"ItsBodyAdded", [](GameObject& g) { g.AddComponent<Rigidbody>()->SetKinematic(true); },
                                Physics::kAllLayers, "Crate", 1.5f}),
    [](const auto& info) { return std::string(info.param.name); });

// MovePosition is followed by a query with no step between, and the ray must already see the
// target: a top at 9.5 gives 0.5. The second call replaces the first, so a target of y = 7 gives
// 2.5.
TEST_F(QueriesTest, ASecondQueryWithNothingMovedSeesAPendingKinematicMove) {
  GameObject* crate = Box("Crate", {0, 8, 0}, {1, 1, 1}, true);
  Body(crate)->SetKinematic(true);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 100, Physics::kAllLayers, QueryTriggers::Ignore));
  EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);
  Body(crate)->MovePosition({0, 9, 0});
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 100, Physics::kAllLayers, QueryTriggers::Ignore));
  EXPECT_EQ(&hit.collider->gameObject(), crate);
  EXPECT_NEAR(hit.distance, 0.5f, 1e-3f);
  Body(crate)->MovePosition({0, 7, 0});
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 100, Physics::kAllLayers, QueryTriggers::Ignore));
  EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
}

// Two steps of 0.02 s at 100 m/s take the centre from 10 to 6, so the top is at 6.5. Gravity is
// off to keep that sum exact.
TEST_F(QueriesTest, QueriesSeeBodiesWhereTheLastStepLeftThem) {
  GameObject* ball = Ball("Ball", {20, 10, 0}, 0.5f);
  Body(ball)->useGravity = false;
  Body(ball)->SetVelocity({0, -100, 0});
  Simulate(2);  // 4 m down, well outside the box Bullet had before the step
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({20, 20, 0}, {0, -1, 0}, hit, 100, Physics::kAllLayers));
  EXPECT_EQ(&hit.collider->gameObject(), ball);
  EXPECT_NEAR(hit.point.y, 6.5f, 1e-3f);
}

// The sphere spans y = -0.3 to 2.7, reaching Ground and Enemy but not Zone, whose bottom is at 4.
// Ground is expected first, as SetUp makes it first.
TEST_F(QueriesTest, OverlapSphereListsOverlappingCollidersByInstanceId) {
  auto near = Physics::OverlapSphere({0, 1.2f, 0}, 1.5f);
  ASSERT_EQ(near.size(), 2u);
  EXPECT_EQ(near[0]->gameObject().Name(), "Ground");
  EXPECT_EQ(near[1]->gameObject().Name(), "Enemy");
  EXPECT_EQ(Physics::OverlapSphere({0, 1.2f, 0}, 1.5f, 1u << 9).size(), 1u);
  EXPECT_EQ(Physics::OverlapSphere({0, 5, 0}, 0.1f, Physics::kAllLayers, QueryTriggers::Ignore).size(), 0u);
  EXPECT_EQ(Physics::OverlapSphere({0, 5, 0}, 0.1f).size(), 1u) << "inside the trigger";
  EXPECT_TRUE(Physics::OverlapSphere({50, 50, 50}, 1).empty());
}

TEST_F(QueriesTest, SphereCastFindsTheFirstSurfaceTheSphereTouches) {
  RaycastHit hit;
  // Triggers are ignored because Zone reaches x = 1 and would stop the sphere first.
  ASSERT_TRUE(
      Physics::SphereCast({0.9f, 10, 0}, 0.5f, {0, -1, 0}, hit, 100, Physics::kAllLayers, QueryTriggers::Ignore));
  // A ray at x = 0.9 passes beside the enemy box (half width 0.5); the sphere catches its edge at x = 0.5,
  // when its centre is 0.3 above the top (0.4 across, radius 0.5). Bullet rounds box edges by its 4 cm margin.
  EXPECT_EQ(hit.collider->gameObject().Name(), "Enemy");
  // The distance is how far the sphere's centre travels, from 10 down to 2.8, not the way to the
  // touched point.
  EXPECT_NEAR(hit.distance, 10 - 2.8f, 0.04f);
  // Limited to 9, the ray ends at y = 1, above the ground, so a miss shows that it passed the
  // enemy.
  EXPECT_FALSE(Physics::Raycast({0.9f, 10, 0}, {0, -1, 0}, 9, Physics::kAllLayers, QueryTriggers::Ignore));
}

}  // namespace
}  // namespace physics_test
