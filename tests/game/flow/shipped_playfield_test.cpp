// The shipped playfields: every location's world streams its chunks, carves its tall object's domains, places its
// prop groups clear of the platform, and flattens where the level says so.
#include <cmath>
#include <set>

#include "playfield_fixture.hpp"

namespace playfield {
namespace {

class ShippedWorld : public PlayfieldTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // The location's world template, streamed from a camera at x; the kit's world stays in the location.
  World* Stream(float cameraX) {
    auto* tmpl = engine().Assets().Load<engine::GameObject>(std::string("templates/world/") + GetParam() + "/world");
    EXPECT_NE(tmpl, nullptr);
    engine::GameObject* go = engine::Object::Instantiate(*tmpl, &runtime->transform(), false);
    streamed = go->GetComponent<World>();
    streamed->SetEnabled(false);
    streamed->currentLevel = inventory().completion.Value().level;
    engine::GameObject* cam = SpawnObject("StreamCam");
    streamCamera = cam->AddComponent<engine::Camera>();
    streamed->_camera = streamCamera;
    location->SetWorld(streamed);
    StreamAt(cameraX);
    return streamed;
  }
};

TEST_P(ShippedWorld, StreamsItsChunksWithTheirDomainsAndProps) {
  AllowTallObjects();
  SetTossablesLevel(3);
  Stream(0);  // with the level offset the camera's chunk is index 2: the one with the tall object
  ASSERT_EQ(streamed->_enviroments.size(), 3u);
  ASSERT_EQ(streamed->_verticalDomains.size(), 3u);
  const auto& top = *streamed->_verticalDomains[1];
  EXPECT_FALSE(top.IsGround);
  EXPECT_GT(top.height, 0);
  ASSERT_NE(top.tallObject.Get(), nullptr);
  const float p = top.tallObject->transform().position().x;
  // Every position of the live chunks has a domain, the platform's top in the middle.
  for (float x = -30; x <= 30; x += 0.5f) {
    auto d = streamed->GetVerticalDomain(x);
    ASSERT_NE(d, nullptr) << x;
    EXPECT_EQ(d->IsGround, !(x >= p - 3 && x < p + 3)) << x;
  }
  // The hero's jump zones lie on either side of the top.
  TallObject& tall = *top.tallObject;
  EXPECT_LT(tall.leftHeroGroundBound(), tall.leftHeroTallBound());
  EXPECT_LT(tall.rightHeroTallBound(), tall.rightHeroGroundBound());
  EXPECT_LE(tall.leftHeroTallBound(), p);
  // Each chunk holds its own group; no prop stands within the clearance of the top.
  std::set<int> used;
  for (const auto& e : streamed->_enviroments) {
    ASSERT_TRUE(e->HasGroup());
    used.insert(e->interactiveGroupIndex);
    for (const auto& t : e->Group()->tossables)
      if (t) {
        const float x = t->transform().position().x;
        EXPECT_FALSE(x > p - 3 - 2 && x < p + 3 + 2) << x;
      }
  }
  EXPECT_EQ(used.size(), 3u);
}

TEST_P(ShippedWorld, ALevelBelowTheThresholdIsFlat) {
  Stream(0);
  for (const auto& e : streamed->_enviroments) EXPECT_EQ(e->TallObjectPiece.Get(), nullptr);
  ASSERT_EQ(streamed->_verticalDomains.size(), 1u);
  EXPECT_TRUE(streamed->_verticalDomains.front()->IsGround);
}

INSTANTIATE_TEST_SUITE_P(Locations, ShippedWorld,
                         ::testing::Values("location_1", "location_2", "location_3", "location_4", "location_5",
                                           "bonus_location_0"));

TEST_F(PlayfieldTest, TheDocksMarkTheirBridge) {
  auto* chunk = engine().Assets().Load<engine::GameObject>("templates/world/location_2/chunk_b");
  ASSERT_NE(chunk, nullptr);
  auto* markup = chunk->GetComponent<Location02Markup>();
  ASSERT_NE(markup, nullptr);
  ASSERT_TRUE(markup->Bridge);
  EXPECT_EQ(markup->Bridge->gameObject().Name(), "Bridge");
}

}  // namespace
}  // namespace playfield
