// The effect pool and its items: playing by type, placement, the return to the pool when the particles stop, fades,
// delays and the stun marker.
#include "fx/fx_pool.hpp"

#include "engine/serial/serial.hpp"
#include "fx_fixture.hpp"

namespace fx_test {
namespace {

using engine::Vec3;
using Zolt::FX::FXItem;
using Zolt::FX::FXPool;
using Zolt::FX::FXType;

// Each test fills the pool through Load and then steps time by hand with Seconds or Frames, so the
// margins around the effects' end times decide what a check can see.
class FXPoolTest : public FxFixture {
 protected:
  // The templates are added first because the pool's list refers to them by name. The looping
  // recipe has a cycle of 0.5 s and particles that live 0.3 s; tests that wait for it to run out
  // depend on both numbers. Only Punch0, Stun and FireSwing get a container, so other types count
  // as unknown here.
  void Load(const EffectRecipe& hit = {}, const EffectRecipe& loop = {true, 0.5f, 0.3f, 5}) {
    hitTemplate = Template("hit", hit);
    loopTemplate = Template("loop", loop);
    Template("stun", EffectRecipe{.itemType = "Zolt.FX.FXStun"});
    LoadPool({{FXType::Punch0, "hit"}, {FXType::Stun, "stun"}, {FXType::FireSwing, "loop"}});
  }
  // Both halves matter: an item that is merely inactive, or active but still a child of the pool,
  // does not count as parked.
  static bool Parked(FXItem* item) {
    return !item->gameObject().activeSelf() && item->transform().parent() == &Pool::Instance()->transform();
  }
  engine::GameObject* hitTemplate = nullptr;
  engine::GameObject* loopTemplate = nullptr;
};

TEST_F(FXPoolTest, SetupRegistersEveryTemplateWithoutMakingInstances) {
  Load();
  EXPECT_TRUE(Pool::Instance()->IsRegistered(hitTemplate));
  EXPECT_TRUE(Pool::Instance()->IsRegistered(loopTemplate));
  // Instances hang under the pool's transform, so a child count of zero shows that registering a
  // template made none in advance.
  EXPECT_EQ(Pool::Instance()->transform().childCount(), 0);
}

TEST_F(FXPoolTest, AFinishedEffectGoesBackToItsPoolAndIsReused) {
  Load();
  FXItem* item = FXPool::Play(FXType::Punch0, Vec3(1, 2, 3), engine::math::Identity());
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->Particle()->isPlaying());
  // Halfway through the 0.5 s cycle, so particles are alive and the item must still be out.
  Seconds(0.25);
  EXPECT_GT(item->Particle()->particleCount(), 0);
  EXPECT_FALSE(Parked(item));
  // The cycle ends at 0.5 s; with its last particle gone the system reports stopped and the item returns.
  Seconds(0.35);
  EXPECT_TRUE(Parked(item));
  EXPECT_EQ(Pool::Instance()->FreeCount(hitTemplate), 1);
  // Getting the same pointer back proves reuse, since a fresh instance would have another address.
  EXPECT_EQ(FXPool::Play(FXType::Punch0, Vec3(0), engine::math::Identity()), item);
}

TEST_F(FXPoolTest, AStoppedLoopingEffectReturnsOnceItsParticlesRunOut) {
  Load();
  FXItem* item = FXPool::Play(FXType::FireSwing, Vec3(0), engine::math::Identity());
  ASSERT_NE(item, nullptr);
  // A cycle starts at 2 s with a burst that lives until 2.3 s.
  Seconds(2.1);
  EXPECT_FALSE(Parked(item));
  item->Stop();
  // Now at about 2.2 s: emission has been stopped, but the burst from 2 s still has about 0.1 s to
  // live.
  Seconds(0.1);
  EXPECT_FALSE(Parked(item)) << "living particles run out first";
  // Now at about 2.6 s, well past the 2.3 s at which the last particle dies.
  Seconds(0.4);
  EXPECT_TRUE(Parked(item));
}

TEST_F(FXPoolTest, ReturnToPoolAndPushBothEndInThePool) {
  Load();
  FXItem* looped = FXPool::Play(FXType::FireSwing, Vec3(0), engine::math::Identity());
  // ReturnToPool is given half a second to take effect, longer than the 0.3 s particle lifetime.
  // Push, further down, is checked with no time passing at all.
  looped->ReturnToPool();
  Seconds(0.5);
  EXPECT_TRUE(Parked(looped));

  FXItem* pushed = FXPool::Play(FXType::FireSwing, Vec3(0), engine::math::Identity());
  EXPECT_EQ(pushed, looped);
  pushed->Push();
  EXPECT_TRUE(Parked(pushed));
  // An immediate Push must also clear the particles, otherwise old ones could show up at the next
  // user's position.
  EXPECT_EQ(pushed->Particle()->particleCount(), 0);
}

TEST_F(FXPoolTest, AnItemReturnedBeforeItsDelayedPlayStartedStillGoesBack) {
  Load();
  // The last argument is the delay. With nothing playing yet there are no particles to wait for,
  // so the return parks the item at once.
  FXItem* item = FXPool::Play(FXType::Punch0, Vec3(0), engine::math::Identity(), nullptr, 1.0f);
  item->ReturnToPool();
  EXPECT_TRUE(Parked(item));
  // Waits past the 1 s delay, when a play left pending would have woken the parked item.
  Seconds(1.5);
  EXPECT_TRUE(Parked(item)) << "the delayed play was cancelled with the return";
}

TEST_F(FXPoolTest, ADelayedPlayWithoutParentTakesAWorldPoseAndStartsLate) {
  Load();
  // With a null parent the position and rotation are taken as world values, and the item is placed
  // at once although its particles wait.
  FXItem* item = FXPool::Play(FXType::Punch0, Vec3(5, 0, 0), engine::math::Euler(0, 90, 0), nullptr, 0.5f);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->transform().parent(), nullptr);
  EXPECT_NEAR(glm::distance(item->transform().position(), Vec3(5, 0, 0)), 0, 1e-4);
  // The two checks sit on either side of the 0.5 s delay, at about 0.4 s and 0.6 s.
  Seconds(0.4);
  EXPECT_FALSE(item->Particle()->isPlaying());
  Seconds(0.2);
  EXPECT_TRUE(item->Particle()->isPlaying());
}

TEST_F(FXPoolTest, PlacementOfEachPlayForm) {
  Load();
  engine::GameObject* parent = SpawnObject("Parent");
  parent->transform().SetPosition({10, 0, 0});
  // A parent that is both moved and scaled lets the checks tell world coordinates from local ones.
  parent->transform().SetLocalScale(Vec3(2));

  // Position and parent without a rotation: the point is in world space. The item stays at (11, 1,
  // 0) under the parent, and its local scale is 1, so it takes on the parent's scale of 2.
  FXItem* a = FXPool::Play(FXType::Punch0, Vec3(11, 1, 0), &parent->transform());
  EXPECT_EQ(a->transform().parent(), &parent->transform());
  EXPECT_NEAR(glm::distance(a->transform().position(), Vec3(11, 1, 0)), 0, 1e-4);
  EXPECT_EQ(a->transform().localScale(), Vec3(1));

  // With a rotation as well, the point is local to the parent: 10 + 2 * 1 gives x = 12.
  FXItem* b = FXPool::Play(FXType::Punch0, Vec3(1, 0, 0), engine::math::Euler(0, 90, 0), &parent->transform());
  EXPECT_EQ(b->transform().parent(), &parent->transform());
  EXPECT_NEAR(glm::distance(b->transform().position(), Vec3(12, 0, 0)), 0, 1e-4);

  // With a parent alone the item sits at the parent's origin without any turn.
  FXItem* c = FXPool::Play(FXType::Punch0, &parent->transform());
  EXPECT_NEAR(glm::distance(c->transform().position(), Vec3(10, 0, 0)), 0, 1e-4);
  EXPECT_NEAR(engine::math::Angle(c->transform().rotation(), engine::math::Identity()), 0, 1e-3);

  FXItem* d = FXPool::Play(FXType::Punch0, Vec3(0, 3, 0), engine::math::Euler(0, 45, 0));
  EXPECT_EQ(d->transform().parent(), nullptr);
  EXPECT_NEAR(glm::distance(d->transform().position(), Vec3(0, 3, 0)), 0, 1e-4);
}

TEST_F(FXPoolTest, ATypeWithoutAContainerPlaysNothing) {
  Load();
  // Load gives MeteorExplosion no container, so callers get null and must be ready for it; no
  // instance is made along the way.
  EXPECT_EQ(FXPool::Play(FXType::MeteorExplosion, Vec3(0), engine::math::Identity()), nullptr);
  EXPECT_EQ(FXPool::Play(FXType::MeteorExplosion, nullptr), nullptr);
  EXPECT_EQ(Pool::Instance()->transform().childCount(), 0);
}

TEST_F(FXPoolTest, TheFirstContainerOfATypeWins) {
  engine::GameObject* first = Template("first");
  Template("second");
  // Two containers share one type, and their order in the list decides. Playing three times
  // without letting an item return also covers the instances made after the first one.
  LoadPool({{FXType::Dash, "first"}, {FXType::Dash, "second"}});
  for (int i = 0; i < 3; ++i) {
    FXItem* item = FXPool::Play(FXType::Dash, Vec3(0), engine::math::Identity());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Template(), first);
  }
}

TEST_F(FXPoolTest, AFadingItemReturnsOnlyAfterItsFadeAndReplaysWithItsAuthoredAlpha) {
  // The child adds a second particle system, so the fade and the restored alpha are checked on
  // both systems and not just on the main one.
  Load(EffectRecipe{.pushWithFade = true, .fadeTime = 0.5f, .startAlpha = 0.8f, .child = true});
  FXItem* item = FXPool::Play(FXType::Punch0, Vec3(0), engine::math::Identity());
  ASSERT_EQ(item->ps.size(), 2u);
  ASSERT_EQ(item->startAlphas.size(), 2u);
  EXPECT_FLOAT_EQ(item->startAlphas[0], 0.8f);
  // Stopped at about 0.5 s, faded over the next 0.5 s.
  Seconds(0.75);
  EXPECT_FALSE(Parked(item));
  const float mid = Zolt::FX::ParticleSystemExtension::GetStartAlpha(*item->Particle());
  EXPECT_GT(mid, 0.0f);
  EXPECT_LT(mid, 0.8f);
  // About 1.15 s in total, past the end of the fade.
  Seconds(0.4);
  EXPECT_TRUE(Parked(item));
  // The parked item keeps the alpha of zero that the fade left. The authored 0.8 is back once the
  // item is played again, which is why startAlphas has to hold the original values and not the
  // current ones.
  for (auto& s : item->ps) EXPECT_FLOAT_EQ(Zolt::FX::ParticleSystemExtension::GetStartAlpha(*s), 0);

  FXItem* again = FXPool::Play(FXType::Punch0, Vec3(0), engine::math::Identity());
  ASSERT_EQ(again, item);
  for (auto& s : again->ps) EXPECT_FLOAT_EQ(Zolt::FX::ParticleSystemExtension::GetStartAlpha(*s), 0.8f);
}

TEST_F(FXPoolTest, AnItemWhoseEmissionWasSwitchedOffPlaysWithEmissionOn) {
  Load();
  FXItem* item = FXPool::Play(FXType::FireSwing, Vec3(0), engine::math::Identity());
  // Switched off and then pushed, the item goes into the pool with emission disabled. Without a
  // reset on the next play, its new user would get an effect that shows nothing.
  item->EnableEmission(false);
  item->Push();
  FXItem* again = FXPool::Play(FXType::FireSwing, Vec3(0), engine::math::Identity());
  ASSERT_EQ(again, item);
  EXPECT_TRUE(again->emissionEnabled);
  EXPECT_TRUE(again->Particle()->emission().enabled);
  Frames(1);
  EXPECT_GT(again->Particle()->particleCount(), 0);
}

TEST_F(FXPoolTest, ADelayedPushReturnsTheItemThenCallsBack) {
  Load();
  FXItem* item = FXPool::Play(FXType::FireSwing, Vec3(0), engine::math::Identity());
  int called = 0;
  // The effect loops and would not end by itself, so only the delayed push can park it within this
  // test.
  FXPool::Push(*item, 0.5f, [&] { ++called; });
  Seconds(0.4);
  EXPECT_FALSE(Parked(item));
  Seconds(0.2);
  EXPECT_TRUE(Parked(item));
  EXPECT_EQ(called, 1);
}

TEST_F(FXPoolTest, ADelayedPushLeavesAnItemAloneThatWasHandedOutAgainMeanwhile) {
  Load();
  FXItem* item = FXPool::Play(FXType::FireSwing, Vec3(0), engine::math::Identity());
  int called = 0;
  FXPool::Push(*item, 0.5f, [&] { ++called; });
  // The item is returned by hand while the delayed push is still waiting, and then handed out
  // again. When the 0.5 s are over, the pending push must recognise that this is a new use.
  item->Push();
  FXItem* reused = FXPool::Play(FXType::FireSwing, Vec3(0), engine::math::Identity());
  ASSERT_EQ(reused, item);
  Seconds(0.6);
  // The callback still runs, because its caller waits for the time to pass and not for this
  // particular item.
  EXPECT_EQ(called, 1);
  EXPECT_FALSE(Parked(reused)) << "the new user's item stays out";
}

// Without a callback the delayed return ends with its item; with one it must outlive the item to call back.
TEST_F(FXPoolTest, ADelayedPushWithoutACallbackReturnsOnlyItsOwnLiveItem) {
  Load();
  FXItem* plain = FXPool::Play(FXType::FireSwing, Vec3(0), engine::math::Identity());
  FXPool::Push(*plain, 0.5f);
  Seconds(0.4);
  EXPECT_FALSE(Parked(plain));
  Seconds(0.2);
  EXPECT_TRUE(Parked(plain));

  FXItem* lent = FXPool::Play(FXType::FireSwing, Vec3(0), engine::math::Identity());
  FXPool::Push(*lent, 0.5f);
  // The same reuse as in the test above, but without a callback.
  lent->Push();
  FXItem* reused = FXPool::Play(FXType::FireSwing, Vec3(0), engine::math::Identity());
  ASSERT_EQ(reused, lent);
  Seconds(0.6);
  EXPECT_FALSE(Parked(reused)) << "the new user's item stays out";

  // The item called reused is still out, so this play has to make a second instance, which can be
  // destroyed without touching the first.
  FXItem* doomed = FXPool::Play(FXType::FireSwing, Vec3(0), engine::math::Identity());
  ASSERT_NE(doomed, reused);
  FXPool::Push(*doomed, 0.5f);
  int called = 0;
  // Two pushes wait on one item, one with and one without a callback. After the item is destroyed,
  // neither may reach into it, yet the callback must still run exactly once.
  FXPool::Push(*doomed, 0.5f, [&] { ++called; });
  engine::Object::Destroy(&doomed->gameObject());
  Seconds(0.6);
  EXPECT_EQ(called, 1) << "a callback runs even when its item is gone";
  EXPECT_FALSE(Parked(reused));
}

TEST_F(FXPoolTest, TheUpdateCallbackRunsEveryFrameWhileTheItemIsActive) {
  Load();
  FXItem* item = FXPool::Play(FXType::FireSwing, Vec3(0), engine::math::Identity());
  int frames = 0;
  // SetUpdate hands back the item itself, so calls can be chained.
  EXPECT_EQ(&item->SetUpdate([&](FXItem&) { ++frames; }), item);
  Frames(3);
  EXPECT_EQ(frames, 3);
  item->Push();
  // The item is parked now, so three more frames must leave the count at 3.
  Frames(3);
  EXPECT_EQ(frames, 3);
}

TEST_F(FXPoolTest, AStunMarkerStaysUprightOnARotatingBody) {
  Load();
  engine::GameObject* body = SpawnObject("Body");
  FXItem* stun = FXPool::Play(FXType::Stun, &body->transform());
  // The marker's class comes from the item type named in the stun template, not from the FXType
  // alone.
  ASSERT_NE(dynamic_cast<Zolt::FX::FXStun*>(stun), nullptr);
  for (int i = 1; i <= 5; ++i) {
    // The body turns on all three axes before the frame runs, so the marker has to undo the
    // inherited rotation anew in each frame.
    body->transform().SetRotation(engine::math::Euler(10.0f * i, 30.0f * i, 5.0f * i));
    Frames(1);
    EXPECT_NEAR(engine::math::Angle(stun->transform().rotation(), engine::math::Identity()), 0, 1e-2);
  }
}

TEST_F(FXPoolTest, DurationAndLoopingComeFromTheItemsSystems) {
  Load(EffectRecipe{.duration = 0.7f, .child = true});
  FXItem* item = FXPool::Play(FXType::Punch0, Vec3(0), engine::math::Identity());
  EXPECT_FLOAT_EQ(item->Duration(), 0.7f);
  EXPECT_FALSE(item->IsLooped());
  // Load was given only the hit recipe, so FireSwing keeps the default looping one.
  EXPECT_TRUE(FXPool::Play(FXType::FireSwing, Vec3(0), engine::math::Identity())->IsLooped());
}

TEST_F(FXPoolTest, SearchLogsAMissingType) {
  Load();
  FXPool* pool = FXPool::Instance();
  // Search returns nothing here; its result is read from finded and searchResult, and finded has
  // to be checked first.
  pool->Search(FXType::Punch0);
  EXPECT_TRUE(pool->finded);
  EXPECT_EQ(pool->searchResult.template_.Get(), hitTemplate);
  pool->Search(FXType::KillBonus);
  EXPECT_FALSE(pool->finded);
  EXPECT_TRUE(log().Contains("FX with type - KillBonus does not exist in pool"));
}

}  // namespace
}  // namespace fx_test

namespace fx_test {
namespace {

// The shipped effect pool: every template it names plays, and every one that does not loop comes back by itself.
TEST_F(FxFixture, EveryShippedEffectPlaysAndReturns) {
  json scene = {
      {"format", "zolt-scene/1"},
      {"objects", json::array({json{{"id", 1}, {"template", "templates/fx/[FXPool]"}, {"name", "[FXPool]"}}})}};
  LoadTestScene("FxScene", scene);
  FXPool* pool = FXPool::Instance();
  // Without this check an empty list would let the loops below pass without testing anything.
  ASSERT_FALSE(pool->_continers.empty());
  std::vector<std::pair<FXType, FXItem*>> played;
  for (const auto& c : pool->_continers) {
    SCOPED_TRACE(engine::EnumText(c.type));
    ASSERT_TRUE(c.template_) << "template missing";
    // A template has to carry the name of its enum value, which catches a container wired to the
    // wrong effect.
    EXPECT_EQ(c.template_->Name(), engine::EnumText(c.type));
    FXItem* item = FXPool::Play(c.type, Vec3(0), engine::math::Identity());
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->Particle()->isPlaying());
    played.emplace_back(c.type, item);
  }
  // This sets a limit for the shipped effects: one that does not loop must be back within 2 s, and
  // a looping one must run out within 2 s of being stopped.
  Seconds(2);
  for (auto& [type, item] : played) {
    SCOPED_TRACE(engine::EnumText(type));
    if (item->IsLooped()) {
      EXPECT_TRUE(item->gameObject().activeSelf());
      item->Stop();
    } else {
      EXPECT_FALSE(item->gameObject().activeSelf());
    }
  }
  Seconds(2);
  for (auto& [type, item] : played) EXPECT_FALSE(item->gameObject().activeSelf()) << engine::EnumText(type);
}

}  // namespace
}  // namespace fx_test
