#include <gtest/gtest.h>

#include <functional>

#include "engine/core/gameobject.hpp"
#include "engine/testing/fixture.hpp"

using namespace engine;

namespace {

class TransformInverse : public engine::testing::EngineFixture {};

bool SameMatrix(const Mat4& a, const Mat4& b) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if (a[c][r] != b[c][r]) return false;
  return true;
}

// Children placed one after another under a parent share its inverse; every change anywhere up the chain, or a
// question about another transform in between, must still give the inverse of the pose as it is now.
TEST_F(TransformInverse, FollowsEveryChangeUpTheChain) {
  Transform& top = SpawnObject("Top")->transform();
  Transform& mid = SpawnObject("Mid")->transform();
  Transform& low = SpawnObject("Low")->transform();
  Transform& other = SpawnObject("Other")->transform();
  mid.SetParent(&top);
  low.SetParent(&mid);
  low.SetLocalPosition({1, 2, 3});
  mid.SetLocalRotation(math::Euler(0, 40, 0));
  struct Step {
    const char* what;
    std::function<void()> change;
    Transform* asked;
  } steps[] = {
      {"first question", [] {}, &low},
      {"asked again unchanged", [] {}, &low},
      {"own move",
       [&] {
         low.SetLocalPosition({-2, 0, 5});
       },
       &low},
      {"parent turned", [&] { mid.SetLocalRotation(math::Euler(10, -20, 30)); }, &low},
      {"top moved while the middle was already changed",
       [&] {
         mid.SetLocalPosition({0, 1, 0});
         top.SetLocalPosition({7, -3, 2});
       },
       &low},
      {"top scaled",
       [&] {
         top.SetLocalScale({2, 1, 0.5f});
       },
       &low},
      {"another transform asked in between", [&] { (void)other.worldToLocalMatrix(); }, &low},
      {"the parent itself", [] {}, &mid},
      {"reparented", [&] { low.SetParent(&other); }, &low},
      {"new parent moved",
       [&] {
         other.SetPosition({0, 0, -4});
       },
       &low},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    const Mat4 expected = glm::inverse(s.asked->localToWorldMatrix());
    EXPECT_TRUE(SameMatrix(s.asked->worldToLocalMatrix(), expected));
    const Vec3 p(0.5f, -1.5f, 2);
    EXPECT_EQ(s.asked->InverseTransformPoint(p), Vec3(expected * Vec4(p, 1)));
  }
}

// SetPosition on a child goes through its parent's inverse: a sibling placed after the parent moved lands where
// asked, not where the parent's old pose would put it.
TEST_F(TransformInverse, ChildPlacedAfterItsParentMovedLandsWhereAsked) {
  Transform& parent = SpawnObject("Parent")->transform();
  parent.SetPositionAndRotation({3, 0, 1}, math::Euler(0, 90, 0));
  Transform& a = SpawnObject("A")->transform();
  Transform& b = SpawnObject("B")->transform();
  a.SetParent(&parent);
  b.SetParent(&parent);
  a.SetPosition({1, 1, 0});
  parent.SetPositionAndRotation({-5, 2, 0}, math::Euler(0, -30, 0));
  const Vec3 want(0, 0, -2);
  b.SetPosition(want);
  const Vec3 got = b.position();
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

}  // namespace
