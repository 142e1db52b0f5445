// The object pool: registration, first-in first-out reuse, parking, placement and refusal of a double return.
#include "fx/pool.hpp"

#include <deque>
#include <vector>

#include "engine/serial/serial.hpp"
#include "fx_fixture.hpp"

namespace fx_test {
namespace {

using engine::GameObject;
using engine::Vec3;

class PoolTest : public FxFixture {
 protected:
  void SetUp() override {
    FxFixture::SetUp();
    // A template without a pooled component of its own: the pool gives its instances a SimplePoolObject.
    AddAsset("templates/test_fx/plain",
             json{{"format", "zolt-scene/1"},
                  {"objects", json::array({json{{"id", 1}, {"name", "Plain"}, {"transform", {{"p", {1, 2, 3}}}}}})}});
    plain = engine().Assets().Load<GameObject>("templates/test_fx/plain");
    pool = Pool::Instance();
  }
  static IPoolObject* Pooled(GameObject* go) { return go->GetComponent<IPoolObject>(); }

  GameObject* plain = nullptr;
  Pool* pool = nullptr;
};

TEST_F(PoolTest, RegistrationMakesNothingAndTheFirstGetMakesExactlyOne) {
  GameObject* other = Template("other");
  pool->InitPoolItem(other, 0);
  EXPECT_TRUE(pool->IsRegistered(other));
  EXPECT_EQ(pool->FreeCount(other), 0);
  EXPECT_EQ(pool->transform().childCount(), 0);

  EXPECT_FALSE(pool->IsRegistered(plain));
  GameObject* first = pool->Get(plain);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->activeSelf());
  EXPECT_TRUE(pool->IsRegistered(plain));
  EXPECT_EQ(pool->FreeCount(plain), 0);
  // It was made at the template's own pose and is still a child of the pool.
  EXPECT_EQ(first->transform().parent(), &pool->transform());
  EXPECT_EQ(first->transform().position(), Vec3(1, 2, 3));
  ASSERT_NE(first->GetComponent<SimplePoolObject>(), nullptr);
  EXPECT_EQ(Pooled(first)->Template(), plain);
}

TEST_F(PoolTest, ReturnedInstancesComeBackFirstInFirstOut) {
  pool->InitPoolItem(plain, 0);
  GameObject* a = pool->Get(plain);
  GameObject* b = pool->Get(plain);
  GameObject* c = pool->Get(plain);
  ASSERT_NE(a, b);
  pool->Return(Pooled(b));
  pool->Return(Pooled(a));
  EXPECT_EQ(pool->Get(plain), b);
  EXPECT_EQ(pool->Get(plain), a);
  // Nothing free: one new instance, made only now.
  GameObject* d = pool->Get(plain);
  EXPECT_NE(d, a);
  EXPECT_NE(d, b);
  EXPECT_NE(d, c);
}

TEST_F(PoolTest, LongRunsOfGetsAndReturnsStayFirstInFirstOutAndMakeNothingNew) {
  // Enough traffic for the free list to drop its taken entries many times over.
  std::vector<GameObject*> made;
  for (int i = 0; i < 50; ++i) made.push_back(pool->Get(plain));
  for (GameObject* go : made) pool->Return(Pooled(go));
  std::deque<GameObject*> expected(made.begin(), made.end());
  std::vector<GameObject*> held;
  for (int i = 0; i < 500; ++i) {
    GameObject* go = pool->Get(plain);
    ASSERT_EQ(go, expected.front()) << "get " << i;
    expected.pop_front();
    held.push_back(go);
    // Back one at a time mostly; now and then a few are kept out and come back together.
    if (i % 7 < 3 || i % 7 == 6) {
      for (GameObject* h : held) {
        pool->Return(Pooled(h));
        expected.push_back(h);
      }
      held.clear();
    }
    ASSERT_EQ(pool->FreeCount(plain), static_cast<int>(expected.size())) << "get " << i;
  }
  EXPECT_EQ(pool->transform().childCount(), 50);
}

TEST_F(PoolTest, ADoubleReturnIsRefusedSoNoInstanceIsHandedOutTwice) {
  GameObject* a = pool->Get(plain);
  pool->Return(Pooled(a));
  pool->Return(Pooled(a));
  EXPECT_EQ(pool->FreeCount(plain), 1);
  EXPECT_TRUE(log().ContainsSubstring("already in the pool"));
  GameObject* first = pool->Get(plain);
  GameObject* second = pool->Get(plain);
  EXPECT_EQ(first, a);
  EXPECT_NE(second, a);
  EXPECT_TRUE(first->activeSelf());
}

TEST_F(PoolTest, AParkedInstanceIsInactiveUnderThePoolAndKeepsItsWorldPose) {
  GameObject* holder = SpawnObject("Holder");
  holder->transform().SetPosition({10, 0, 0});
  GameObject* a = pool->Get(plain, &holder->transform(), {4, 5, 6}, engine::math::Euler(0, 90, 0));
  EXPECT_EQ(a->transform().parent(), &holder->transform());
  EXPECT_NEAR(a->transform().localPosition().x, -6, 1e-4);

  pool->Return(Pooled(a));
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(a->transform().parent(), &pool->transform());
  EXPECT_NEAR(glm::distance(a->transform().position(), Vec3(4, 5, 6)), 0, 1e-4);

  // Taken again it stays under the pool at that pose; a null parent moves it to the scene root.
  GameObject* again = pool->Get(plain);
  EXPECT_EQ(again, a);
  EXPECT_EQ(again->transform().parent(), &pool->transform());
  EXPECT_NEAR(glm::distance(again->transform().position(), Vec3(4, 5, 6)), 0, 1e-4);
  pool->Return(Pooled(again));
  GameObject* rooted = pool->Get(plain, nullptr);
  EXPECT_EQ(rooted->transform().parent(), nullptr);
  EXPECT_NEAR(glm::distance(rooted->transform().position(), Vec3(4, 5, 6)), 0, 1e-4);
}

TEST_F(PoolTest, AnInstanceOfAnUnregisteredTemplateIsLeftAlone) {
  GameObject* loose = SpawnObject("Loose");
  auto* pooled = loose->AddComponent<SimplePoolObject>();
  pooled->SetTemplate(plain);
  pooled->ReturnToPool();
  EXPECT_TRUE(loose->activeSelf());
  EXPECT_EQ(loose->transform().parent(), nullptr);
  EXPECT_FALSE(pool->IsRegistered(plain));
}

TEST_F(PoolTest, ASimplePoolObjectReturnsItself) {
  GameObject* a = pool->Get(plain);
  a->GetComponent<SimplePoolObject>()->ReturnToPool();
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(pool->FreeCount(plain), 1);
}

TEST_F(PoolTest, AnInstanceDestroyedWhileParkedIsSkipped) {
  GameObject* a = pool->Get(plain);
  GameObject* b = pool->Get(plain);
  pool->Return(Pooled(a));
  pool->Return(Pooled(b));
  engine::Object::Destroy(a);
  Frames(1);
  EXPECT_EQ(pool->Get(plain), b);
}

TEST_F(PoolTest, AMissingTemplateIsAnError) {
  EXPECT_THROW(pool->Get(nullptr), std::invalid_argument);
  EXPECT_THROW(pool->InitPoolItem(nullptr, 1), std::invalid_argument);
}

}  // namespace
}  // namespace fx_test
