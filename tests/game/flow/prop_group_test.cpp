// Prop groups: which chunks get a group, the laboratory layouts, the respawn of lost props, the clearances around
// tall objects and the booster box, and a laboratory upgrade in the middle of a level.
#include <algorithm>
#include <cmath>
#include <set>

#include "playfield_fixture.hpp"

namespace playfield {
namespace {

class PropGroups : public PlayfieldTest {
 protected:
  void SetUp() override {
    PlayfieldTest::SetUp();
    inventory().completion.Value().level = 2;  // props start at level 2
    inventory().completion.Save();
    SetTossablesLevel(1);
  }

  // Three group templates of the same layout: enough for every live chunk to get one of its own.
  void ThreeGroups(const Layout& layout) {
    for (const char* n : {"g0", "g1", "g2"})
      streamed->groups.emplace_back(GroupTemplate(n, layout)->GetComponent<InteractiveGroup>());
  }

  InteractiveGroup* GroupOf(int index) {
    for (const auto& e : streamed->_enviroments)
      if (e && e->PositionIndex() == index) return e->Group();
    return nullptr;
  }

  static int LiveProps(const InteractiveGroup& g) {
    return static_cast<int>(std::count_if(g.tossables.begin(), g.tossables.end(), [](const auto& t) { return t; }));
  }

  // Kicks the prop of slot i away in the given wave.
  void Kick(InteractiveGroup& g, size_t i, int wave) {
    runtime->CurrentWave = wave;
    TossableObject* prop = g.tossables[i].Get();
    ASSERT_NE(prop, nullptr);
    g.RemoveTossable(*prop);
    engine::Object::Destroy(&prop->gameObject());
  }
};

TEST_F(PropGroups, FewerThanThreeGroupTemplatesPlaceNothing) {
  MakeWorld({FlatChunk("a")}, 40);
  streamed->groups.emplace_back(GroupTemplate("g0", {{Vec3(0, 0, 0)}})->GetComponent<InteractiveGroup>());
  streamed->groups.emplace_back(GroupTemplate("g1", {{Vec3(0, 0, 0)}})->GetComponent<InteractiveGroup>());
  StreamAt(0);
  for (const auto& e : streamed->_enviroments) {
    EXPECT_FALSE(e->HasGroup());
    EXPECT_EQ(e->interactiveGroupIndex, -1);
  }
}

TEST_F(PropGroups, EveryLiveChunkGetsAGroupOfItsOwnWithTheCurrentLayout) {
  MakeWorld({FlatChunk("a")}, 40);
  ThreeGroups({{Vec3(-5, 0, 0), Vec3(5, 0, 1)}});
  StreamAt(0);
  std::set<int> used;
  for (const auto& e : streamed->_enviroments) {
    InteractiveGroup* g = e->Group();
    ASSERT_NE(g, nullptr);
    used.insert(e->interactiveGroupIndex);
    EXPECT_EQ(g->transform().parent(), &e->transform());
    ASSERT_EQ(g->tossables.size(), 2u);
    const float x = e->transform().position().x;
    EXPECT_FLOAT_EQ(g->tossables[0]->transform().position().x, x - 5);
    EXPECT_FLOAT_EQ(g->tossables[1]->transform().position().x, x + 5);
    EXPECT_EQ(g->tossables[1]->owner.Get(), g);
    EXPECT_EQ(g->destroyedOnWave, (std::vector<int>{-1, -1}));
  }
  EXPECT_EQ(used.size(), 3u);
  // Below the level that starts props there are none.
  MakeWorld({FlatChunk("b")}, 40);
  ThreeGroups({{Vec3(0, 0, 0)}});
  inventory().completion.Value().level = 1;
  StreamAt(0);
  for (const auto& e : streamed->_enviroments) EXPECT_FALSE(e->HasGroup());
}

TEST_F(PropGroups, LaboratoryLevelZeroMakesGroupsWithoutProps) {
  SetTossablesLevel(0);
  MakeWorld({FlatChunk("a")}, 40);
  ThreeGroups({{Vec3(0, 0, 0)}});
  StreamAt(0);
  for (const auto& e : streamed->_enviroments) {
    ASSERT_TRUE(e->HasGroup());
    EXPECT_TRUE(e->Group()->tossables.empty());
  }
}

struct RespawnCase {
  int wave;
  float heroDistance;
  bool back;
};

class PropRespawn : public PropGroups, public ::testing::WithParamInterface<RespawnCase> {};

TEST_P(PropRespawn, ALostPropComesBackInALaterWaveAwayFromTheHero) {
  SpawnHero(0);
  MakeWorld({FlatChunk("a")}, 40);
  ThreeGroups({{Vec3(-5, 0, 0), Vec3(5, 0, 0)}});
  StreamAt(0);
  InteractiveGroup* g = GroupOf(1);  // at x = 40: the second prop stands at 45
  ASSERT_NE(g, nullptr);
  Kick(*g, 1, 2);
  EXPECT_EQ(g->destroyedOnWave[1], 2);
  runtime->CurrentWave = GetParam().wave;
  hero->transform().SetPosition(Vec3(45 - GetParam().heroDistance, 0, 0));
  g->RespawnLost();
  ASSERT_EQ(g->tossables.size(), 2u);
  EXPECT_EQ(static_cast<bool>(g->tossables[1]), GetParam().back);
  if (GetParam().back) {
    EXPECT_FLOAT_EQ(g->tossables[1]->transform().position().x, 45);
    EXPECT_EQ(g->destroyedOnWave[1], -1);
  }
  EXPECT_TRUE(g->tossables[0]);
}

INSTANTIATE_TEST_SUITE_P(Rules, PropRespawn,
                         ::testing::Values(RespawnCase{2, 30, false}, RespawnCase{3, 7.5f, false},
                                           RespawnCase{3, -7.5f, false}, RespawnCase{3, 7.6f, true},
                                           RespawnCase{5, -20, true}));

TEST_F(PropGroups, ASlotThatCouldNotBeMadeKeepsItsPlaceAndTheOthersKeepTheirs) {
  SpawnHero(-100);
  MakeWorld({TallChunk("tall")}, 40);
  AllowTallObjects();
  StreamAt(0);
  // Level 1 never puts a prop on raised ground: the middle one, on the top, is not made.
  const auto* tmpl =
      GroupTemplate("lab1", {{Vec3(-10, 0, 0), Vec3(0, 0, 0), Vec3(10, 0, 0)}})->GetComponent<InteractiveGroup>();
  InteractiveGroup* g = engine::Object::Instantiate(*tmpl, &streamed->_enviroments[1]->transform(), false);
  ASSERT_EQ(g->tossables.size(), 3u);
  EXPECT_TRUE(g->tossables[0]);
  EXPECT_FALSE(g->tossables[1]);
  EXPECT_TRUE(g->tossables[2]);
  EXPECT_EQ(g->CurrentLayout()->worldPositions.size(), 3u);
  // It is retried, and still fails, while the others stand where they were.
  g->RespawnLost();
  EXPECT_FALSE(g->tossables[1]);
  EXPECT_FALSE(log().Contains("InteractiveGroup_ReconstructList"));
  // A kicked prop comes back as itself at its own place, not in the empty slot.
  TossableObject* right = g->tossables[2].Get();
  Kick(*g, 2, 0);
  runtime->CurrentWave = 1;
  g->RespawnLost();
  ASSERT_TRUE(g->tossables[2]);
  EXPECT_NE(g->tossables[2].Get(), right);
  EXPECT_FLOAT_EQ(g->tossables[2]->transform().position().x, 10);
  EXPECT_FALSE(g->tossables[1]);
  // From level 2 on raised ground is allowed.
  SetTossablesLevel(2);
  InteractiveGroup* g2 = engine::Object::Instantiate(*tmpl, &streamed->_enviroments[1]->transform(), false);
  EXPECT_EQ(LiveProps(*g2), 3);
}

TEST_F(PropGroups, PropsNearATallObjectAreTakenAway) {
  SpawnHero(-100);
  MakeWorld({TallChunk("tall")}, 40);
  AllowTallObjects();
  // The top of the middle chunk spans [-2, 2); the clearance is tossRemoveArea = 2 on both sides.
  ThreeGroups({{Vec3(-4.1f, 0, 0), Vec3(-3.9f, 0, 0), Vec3(3.9f, 0, 0), Vec3(4.1f, 0, 0)}});
  StreamAt(0);
  InteractiveGroup* g = GroupOf(0);
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->tossables[0]);
  EXPECT_FALSE(g->tossables[1]);
  EXPECT_FALSE(g->tossables[2]);
  EXPECT_TRUE(g->tossables[3]);
  EXPECT_EQ(g->destroyedOnWave[1], runtime->CurrentWave);
}

TEST_F(PropGroups, NoPropIsMadeNextToTheBoosterBoxOfAHardLevel) {
  engine::GameObject* box = SpawnObject("BoosterBox");
  box->transform().SetPosition(Vec3(40, 0, 0));
  InteractiveGroup::boosterBoxLocator = [box] { return &box->transform(); };
  Zolt::Data::LevelScript hard;
  hard.IsHard = true;
  runtime->LevelData = &hard;
  MakeWorld({FlatChunk("a")}, 40);
  // tossableRadius is 15: within it along x of the box at 40, nothing.
  ThreeGroups({{Vec3(-16, 0, 0), Vec3(-15, 0, 0), Vec3(0, 0, 0), Vec3(15, 0, 0), Vec3(15.5f, 0, 0)}});
  StreamAt(0);
  InteractiveGroup* g = GroupOf(1);
  ASSERT_NE(g, nullptr);
  std::vector<bool> made;
  for (const auto& t : g->tossables) made.push_back(static_cast<bool>(t));
  EXPECT_EQ(made, (std::vector<bool>{true, false, false, false, true}));
  // Elsewhere, and on a level that is not hard, the box is no concern.
  EXPECT_EQ(LiveProps(*GroupOf(0)), 5);
  hard.IsHard = false;
  InteractiveGroup* again = engine::Object::Instantiate(*streamed->groups[0], g->transform().parent(), false);
  EXPECT_EQ(LiveProps(*again), 5);
}

TEST_F(PropGroups, ALaboratoryUpgradeReplacesEveryGroupWithTheNewLayout) {
  SpawnHero(-100);
  MakeWorld({FlatChunk("a")}, 40);
  const Layout one{{Vec3(0, 0, 0)}}, two{{Vec3(-3, 0, 0), Vec3(3, 0, 0)}};
  for (const char* n : {"u0", "u1", "u2"})
    streamed->groups.emplace_back(GroupTemplate(n, one, two, two)->GetComponent<InteractiveGroup>());
  streamed->SetEnabled(true);
  Frames(1);  // the playfield starts and streams
  std::vector<engine::Ref<InteractiveGroup>> before;
  for (const auto& e : streamed->_enviroments) {
    ASSERT_TRUE(e->HasGroup());
    before.emplace_back(e->Group());
    EXPECT_EQ(LiveProps(*e->Group()), 1);
  }
  inventory().laboratoryStatus.Value().GetItem(Zolt::Data::LaboratoryItemID::TOSSABLES).set_level(2);
  for (size_t i = 0; i < streamed->_enviroments.size(); ++i) {
    EnvironmentPiece* e = streamed->_enviroments[i].Get();
    ASSERT_TRUE(e->HasGroup());
    EXPECT_NE(e->Group(), before[i].Raw());
    EXPECT_EQ(LiveProps(*e->Group()), 2);
  }
  Frames(1);
  for (const auto& old : before) EXPECT_FALSE(old);
}

TEST_F(PropGroups, ATemplateIndexIsSharedOnlyOnceEveryOneIsUsed) {
  MakeWorld({FlatChunk("a")}, 40);
  ThreeGroups({{Vec3(0, 0, 0)}});
  StreamAt(0);
  auto& chunks = streamed->_enviroments;
  chunks[0]->interactiveGroupIndex = 0;
  chunks[1]->interactiveGroupIndex = 2;
  chunks[2]->interactiveGroupIndex = -1;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(streamed->GenerateInteractiveIndex(chunks), 1);
  chunks[2]->interactiveGroupIndex = 1;
  for (int i = 0; i < 20; ++i) {
    const int shared = streamed->GenerateInteractiveIndex(chunks);
    EXPECT_GE(shared, 0);
    EXPECT_LE(shared, 2);
  }
}

}  // namespace
}  // namespace playfield
