// Collider shapes against their transforms: centre, size, scale, capsule axis and rotation, seen by rays and bounds.
#include <functional>

#include "physics_fixture.hpp"

namespace physics_test {
namespace {

// Describes one collider by two rays and its world bounds, which must agree: the rays start 10
// from the origin on their axis, so each distance is 10 minus boundsMax on that axis.
struct ShapeCase {
  const char* name;
  std::function<void(GameObject*)> build;  // the object sits at the origin
  Vec3 downFrom;                           // a ray straight down from here...
  float downDistance;                      // ...hits at this distance
  Vec3 sideFrom;                           // a ray along -x from here...
  float sideDistance;
  Vec3 boundsMin, boundsMax;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class ShapeTest : public PhysicsTest, public ::testing::WithParamInterface<ShapeCase> {};

// No step runs between building the shape and casting the rays, so queries and bounds must take in
// the transform and collider settings by themselves.
TEST_P(ShapeTest, RaysAndBoundsSeeTheScaledOffsetShape) {
  const ShapeCase& c = GetParam();
  GameObject* go = SpawnObject("Shape");
  c.build(go);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(c.downFrom, {0, -1, 0}, hit));
  // Bullet's ray against a rounded convex shape converges to within a few millimetres.
  EXPECT_NEAR(hit.distance, c.downDistance, 3e-3f);
  ASSERT_TRUE(Physics::Raycast(c.sideFrom, {-1, 0, 0}, hit));
  EXPECT_NEAR(hit.distance, c.sideDistance, 3e-3f);
  Bounds b = go->GetComponent<Collider>()->bounds();
  EXPECT_NEAR(glm::length(b.min() - c.boundsMin), 0, 1e-4f);
  EXPECT_NEAR(glm::length(b.max() - c.boundsMax), 0, 1e-4f);
}

// Down and Side fix the start at 10 on the ray's own axis; the arguments shift it sideways so it
// can run through the middle of an off-centre shape.
Vec3 Down(float x = 0, float z = 0) { return {x, 10, z}; }
Vec3 Side(float y = 0, float z = 0) { return {10, y, z}; }

// In the last case the height of 0.5 is below the diameter of 1, so the capsule becomes a sphere
// of radius 0.5 rather than being squashed to the height.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeTest,
    ::testing::Values(ShapeCase{"BoxWithCentre",
                                [](GameObject* go) {
                                  // Height 2 centred on y = 1 spans 0 to 2, so the ray down
                                  // travels 8. The side ray runs at y = 1, mid-height, rather than
                                  // along the bottom face at y = 0.
                                  auto* b = go->AddComponent<BoxCollider>();
                                  b->SetSize({1, 2, 1});
                                  b->SetCenter({0, 1, 0});
                                },
                                Down(),
                                8,
                                Side(1),
                                9.5f,
                                {-0.5f, 0, -0.5f},
                                {0.5f, 2, 0.5f}},
                      ShapeCase{"ScaledBox",
                                [](GameObject* go) {
                                  // The scale applies to size and centre alike: height 1 becomes 3
                                  // and the centre 0.5 becomes 1.5, so the box spans y = 0 to 3
                                  // and x = -1 to 1.
                                  go->transform().SetLocalScale({2, 3, 1});
                                  go->AddComponent<BoxCollider>()->SetCenter({0, 0.5f, 0});
                                },
                                Down(),
                                10 - 3,
                                Side(1.5f),
                                9,
                                {-1, 0, -0.5f},
                                {1, 3, 0.5f}},
                      ShapeCase{"SphereTakesTheLargestScale",
                                [](GameObject* go) {
                                  // A sphere stays round under uneven scale: the largest factor,
                                  // 3, turns radius 0.5 into 1.5 in all directions, while the
                                  // centre is scaled per axis. Rays aimed at z = 0 would strike
                                  // off-centre, at about 8.54 rather than 8.5.
                                  go->transform().SetLocalScale({1, 3, 1});
                                  go->AddComponent<SphereCollider>()->SetCenter({0, 0, 1.0f / 3});  // scaled too: z 1/3
                                },
                                Down(0, 1.0f / 3),
                                8.5f,
                                Side(0, 1.0f / 3),
                                8.5f,
                                {-1.5f, -1.5f, 1.0f / 3 - 1.5f},
                                {1.5f, 1.5f, 1.0f / 3 + 1.5f}},
                      ShapeCase{"UprightCapsule",
                                [](GameObject* go) { go->AddComponent<CapsuleCollider>()->SetHeight(3); },
                                Down(),
                                8.5f,
                                Side(),
                                9.5f,
                                {-0.5f, -1.5f, -0.5f},
                                {0.5f, 1.5f, 0.5f}},
                      ShapeCase{"CapsuleAlongX",
                                [](GameObject* go) {
                                  // Height includes the round caps, so 3 gives a half length of
                                  // 1.5 along the axis, with the radius 0.5 across it. Axis 0 is
                                  // x, so an end cap faces the side ray.
                                  auto* c = go->AddComponent<CapsuleCollider>();
                                  c->SetHeight(3);
                                  c->SetAxis(0);
                                },
                                Down(),
                                9.5f,
                                Side(),
                                8.5f,
                                {-1.5f, -0.5f, -0.5f},
                                {1.5f, 0.5f, 0.5f}},
                      ShapeCase{"CapsuleAlongZTurnedOntoX",
                                [](GameObject* go) {
                                  // Axis 2 is z, and the quarter turn about y lays it along x, so
                                  // the expected values match CapsuleAlongX. The bounds are in
                                  // world space and must turn with the object.
                                  go->transform().SetRotation(math::Euler(0, 90, 0));
                                  auto* c = go->AddComponent<CapsuleCollider>();
                                  c->SetHeight(3);
                                  c->SetAxis(2);
                                },
                                Down(),
                                9.5f,
                                Side(),
                                8.5f,
                                {-1.5f, -0.5f, -0.5f},
                                {1.5f, 0.5f, 0.5f}},
                      ShapeCase{"ShortCapsuleIsASphere",
                                [](GameObject* go) { go->AddComponent<CapsuleCollider>()->SetHeight(0.5f); },
                                Down(),
                                9.5f,
                                Side(),
                                9.5f,
                                {-0.5f, -0.5f, -0.5f},
                                {0.5f, 0.5f, 0.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace physics_test
