// The playfield: chunk streaming around the camera, the vertical domains the tall objects carve out, the level's
// flattening rule and the shader cut-off values.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/render/shader.hpp"
#include "playfield_fixture.hpp"

namespace playfield {
namespace {

using Zolt::Data::EnemyItemID;
using Zolt::Data::LevelType;

// StreamAt moves the camera and reports whether the live chunks changed; LiveIndices tells which
// ones are live.
class Streaming : public PlayfieldTest {};

struct RoundCase {
  float cameraInWidths;
  int index;
};

class StreamingRound : public Streaming, public ::testing::WithParamInterface<RoundCase> {};

// The camera's index is its position over the width, rounded; on a fresh world that chunk and one
// on each side are live. 1.5 widths is x = 15, which rounds to 2, so chunks 1, 2 and 3 stand at
// 10, 20 and 30.
TEST_P(StreamingRound, TheCameraChunkAndItsNeighboursAreLiveAtWholeWidths) {
  MakeWorld({FlatChunk("a")}, 10);
  ASSERT_TRUE(StreamAt(GetParam().cameraInWidths * 10));
  const int idx = GetParam().index;
  std::vector<int> live = LiveIndices();
  std::sort(live.begin(), live.end());
  EXPECT_EQ(live, (std::vector<int>{idx - 1, idx, idx + 1}));
  EXPECT_EQ(streamed->_positionIndex, idx);
  for (const auto& e : streamed->_enviroments) {
    // Every chunk sits at a whole multiple of the width (halves of the camera's position go to the even one).
    const float x = e->transform().localPosition().x;
    EXPECT_FLOAT_EQ(x, 10.0f * static_cast<float>(e->PositionIndex()));
    EXPECT_EQ(e->transform().parent(), &streamed->transform());
  }
  // Listed in world order.
  for (size_t i = 1; i < streamed->_enviroments.size(); ++i)
    EXPECT_LT(streamed->_enviroments[i - 1]->transform().position().x,
              streamed->_enviroments[i]->transform().position().x);
}

// 2.5 and -0.5 tell the rounding rules apart: rounding halves away from zero would give 3 and -1,
// rounding to even gives 2 and 0.
INSTANTIATE_TEST_SUITE_P(Halves, StreamingRound,
                         ::testing::Values(RoundCase{1.5f, 2}, RoundCase{2.5f, 2}, RoundCase{-0.5f, 0},
                                           RoundCase{0.49f, 0}, RoundCase{-1.6f, -2}));

TEST_F(Streaming, TemplatesRepeatByIndexAlsoLeftOfZero) {
  std::vector<engine::GameObject*> chunks{FlatChunk("t0"), FlatChunk("t1"), FlatChunk("t2"), FlatChunk("t3")};
  MakeWorld(chunks, 10);
  ASSERT_TRUE(StreamAt(0));
  for (const auto& e : streamed->_enviroments) {
    const int i = e->PositionIndex();
    // C++ keeps the sign of the dividend in %, so -1 % 4 is -1; adding 4 and taking the remainder
    // again gives 3, a valid template index.
    EXPECT_EQ(e->Template(), chunks[static_cast<size_t>(((i % 4) + 4) % 4)]) << "index " << i;
  }
  // Index -1 is the last template.
  auto left = std::find_if(streamed->_enviroments.begin(), streamed->_enviroments.end(),
                           [](const auto& e) { return e->PositionIndex() == -1; });
  ASSERT_NE(left, streamed->_enviroments.end());
  EXPECT_EQ((*left)->Template(), chunks[3]);
}

TEST_F(Streaming, NothingHappensWhileTheCameraStaysInItsChunk) {
  MakeWorld({FlatChunk("a")}, 10);
  ASSERT_TRUE(StreamAt(0));
  const auto before = streamed->_enviroments;
  // 4.9 is 0.49 widths, which still rounds to index 0. The list is compared whole, so replacing or
  // reordering chunks under the same indices would fail too.
  EXPECT_FALSE(StreamAt(4.9f));
  EXPECT_EQ(streamed->_enviroments, before);
}

// A change adds the missing chunks at once but hands back a single stale one, so after a long jump
// more than three stay live for a while.
TEST_F(Streaming, AJumpHandsStaleChunksBackOnePerLaterChange) {
  engine::GameObject* chunk = FlatChunk("a");
  MakeWorld({chunk}, 10);
  StreamAt(0);
  StreamAt(100);  // 9, 10, 11 are made; only -1 goes back
  std::vector<int> live = LiveIndices();
  std::sort(live.begin(), live.end());
  EXPECT_EQ(live, (std::vector<int>{0, 1, 9, 10, 11}));
  EXPECT_EQ(Pool::Instance()->FreeCount(chunk), 1);
  // The free count stays at 1 because this step takes one chunk from the pool, for index 12, and
  // puts one back, from index 0.
  StreamAt(110);  // 12 is made; 0 goes back
  live = LiveIndices();
  std::sort(live.begin(), live.end());
  EXPECT_EQ(live, (std::vector<int>{1, 9, 10, 11, 12}));
  // The handed-back chunks are reused rather than made anew.
  EXPECT_EQ(Pool::Instance()->FreeCount(chunk), 1);
  StreamAt(120);  // 13 is made; 1 goes back, 9 and 10 wait for later changes
  live = LiveIndices();
  std::sort(live.begin(), live.end());
  EXPECT_EQ(live, (std::vector<int>{9, 10, 11, 12, 13}));
  // Standing still lets none of them go: hand-backs come only with new chunks.
  EXPECT_FALSE(StreamAt(121));
  EXPECT_EQ(streamed->_enviroments.size(), 5u);
}

// The level is added to the camera's index: 0 + 7 gives 7, so 6, 7 and 8 are live, and 7 % 3 picks
// template 1. Chunk 7 still stands at x = 0, with 6 and 8 at 10 on either side.
TEST_F(Streaming, LevelOffsetMovesEveryIndex) {
  std::vector<engine::GameObject*> chunks{FlatChunk("t0"), FlatChunk("t1"), FlatChunk("t2")};
  MakeWorld(chunks, 10);
  streamed->increaseChunkIndexByLevel = true;
  streamed->currentLevel = 7;
  StreamAt(0);
  std::vector<int> live = LiveIndices();
  std::sort(live.begin(), live.end());
  EXPECT_EQ(live, (std::vector<int>{6, 7, 8}));
  for (const auto& e : streamed->_enviroments) {
    EXPECT_EQ(e->Template(), chunks[static_cast<size_t>(e->PositionIndex() % 3)]);
    // Placement still follows the camera, not the offset index.
    EXPECT_NEAR(std::fabs(e->transform().localPosition().x), e->PositionIndex() == 7 ? 0 : 10, 1e-4);
  }
}

// ---------------------------------------------------------------- domains

class Domains : public PlayfieldTest {};

// Three flat chunks share one domain instead of having one each. Its left bound is lowest(), the
// most negative float, so a lookup at -1e30 still lands in it.
TEST_F(Domains, WithoutTallObjectsOneGroundDomainCoversEveryX) {
  MakeWorld({FlatChunk("a")}, 10);
  StreamAt(0);
  ASSERT_EQ(streamed->_verticalDomains.size(), 1u);
  const auto& ground = *streamed->_verticalDomains.front();
  EXPECT_TRUE(ground.IsGround);
  EXPECT_EQ(ground.leftBound, std::numeric_limits<float>::lowest());
  EXPECT_EQ(ground.height, 0);
  for (float x : {-1e30f, -5.0f, 0.0f, 1e30f}) EXPECT_EQ(streamed->GetVerticalDomain(x).get(), &ground);
}

// Domains are half-open: each starts at its left bound and ends just before the next one's. So -2
// belongs to the middle top and 2 to the ground after it. The first chunk's ground starts at -40 -
// 8 = -48, which leaves -48.5 without a domain.
TEST_F(Domains, EveryXRightOfTheFirstBoundHasExactlyOneDomain) {
  MakeWorld({TallChunk("tall")}, 40);
  // Must come before the first StreamAt, because a chunk that was flattened when made stays flat.
  AllowTallObjects();
  StreamAt(0);  // chunks at -40, 0, 40, each with ground, top and ground
  ASSERT_EQ(streamed->_verticalDomains.size(), 9u);
  // Bounds of the middle chunk: ground from -8, top from -2, ground from 2.
  auto at = [&](float x) { return streamed->GetVerticalDomain(x); };
  EXPECT_EQ(at(-2.0f)->leftBound, -2.0f);  // exactly on a bound: the domain that starts there
  EXPECT_FALSE(at(-2.0f)->IsGround);
  EXPECT_FLOAT_EQ(at(-2.0f)->height, 3);
  EXPECT_TRUE(at(-2.0001f)->IsGround);
  EXPECT_TRUE(at(2.0f)->IsGround);
  EXPECT_FALSE(at(1.9999f)->IsGround);
  EXPECT_NE(at(0)->tallObject.Get(), nullptr);
  // Left of the first bound there is none.
  EXPECT_EQ(at(-48.5f), nullptr);
  streamed->_verticalDomains.clear();
  EXPECT_EQ(at(0), nullptr);
}

// A rebuild must keep the same domain object for a chunk that stays, or the lanes held in its
// _layers would be lost. The pushed lane is the mark that shows whether the old domain survived.
TEST_F(Domains, ADomainKeptAcrossARebuildKeepsItsLanesANewOneStartsWithout) {
  MakeWorld({TallChunk("tall")}, 40);
  AllowTallObjects();
  StreamAt(0);
  auto top = streamed->GetVerticalDomain(0);
  top->_layers.push_back(std::make_shared<Zolt::RuntimeFlow::CharacterLayer>(1, 0, nullptr));
  StreamAt(40);  // the chunk at 80 comes, the one at -40 leaves
  EXPECT_EQ(streamed->GetVerticalDomain(0), top);
  EXPECT_EQ(top->_layers.size(), 1u);
  EXPECT_TRUE(streamed->GetVerticalDomain(80)->_layers.empty());
  // The domains of the chunk that left are gone with it: the first bound is now the middle chunk's -8.
  EXPECT_EQ(streamed->GetVerticalDomain(-40), nullptr);
  EXPECT_EQ(streamed->_verticalDomains.front()->leftBound, -8.0f);
  for (size_t i = 1; i < streamed->_verticalDomains.size(); ++i)
    EXPECT_LT(streamed->_verticalDomains[i - 1]->leftBound, streamed->_verticalDomains[i]->leftBound);
}

// ---------------------------------------------------------------- flattening

struct FlatCase {
  const char* name;
  int level;
  int abGroup;
  LevelType type;
  bool crusher;
  bool keeps;
};

class Flattening : public PlayfieldTest, public ::testing::WithParamInterface<FlatCase> {};

TEST_P(Flattening, OnlyQualifyingLevelsKeepTheirTallObjects) {
  const FlatCase& c = GetParam();
  // The rule depends on the type and the waves of the level's script, so the loaded data is
  // changed in place.
  Zolt::Data::LevelScript* level = &Zolt::Data::DB::Instance()->progression()->levels.front();
  level->type = c.type;
  if (c.crusher) {
    // The thug is the second enemy of its group, so a rule that looked only at the first would
    // miss it. After the move the wave owns the command.
    auto spawn = std::make_unique<Zolt::RuntimeFlow::NodeSpawnGroupEnemy>(&level->waves.front());
    spawn->enemies.push_back({EnemyItemID::Fighter, false, ""});
    spawn->enemies.push_back({EnemyItemID::CrusherThug, false, ""});
    level->waves.front().commands.emplace_back(std::move(spawn));
  }
  MakeWorld({TallChunk("tall")}, 40);
  // The level goes into the save and into the world, and both come before StreamAt, which makes
  // the chunks and settles whether they keep their tall objects.
  inventory().completion.Value().level = c.level;
  inventory().ABGroupSprint20 = c.abGroup;
  streamed->currentLevel = c.level;
  StreamAt(0);
  for (const auto& e : streamed->_enviroments) {
    engine::Transform& root = e->transform();
    EXPECT_EQ(e->TallObjectPiece.Get() != nullptr, c.keeps) << c.name;
    EXPECT_EQ(root.Find("Tall")->gameObject().activeSelf(), c.keeps) << c.name;
    EXPECT_EQ(root.Find("Original")->gameObject().activeSelf(), !c.keeps) << c.name;
    EXPECT_EQ(root.Find("Vertical")->gameObject().activeSelf(), c.keeps) << c.name;
  }
  EXPECT_EQ(streamed->_verticalDomains.size(), c.keeps ? 9u : 1u) << c.name;
}

// Every later row differs from the first, qualifying one in a single field, so a wrong result
// points at one condition. The threshold lies between levels 1 and 2, and of the groups tried here
// only 1 keeps tall objects.
INSTANTIATE_TEST_SUITE_P(Rules, Flattening,
                         ::testing::Values(FlatCase{"qualifying", 2, 1, LevelType::Normal, false, true},
                                           FlatCase{"bonus levels keep them", 2, 1, LevelType::Bonus, false, true},
                                           FlatCase{"crusher thug anywhere", 2, 1, LevelType::Normal, true, false},
                                           FlatCase{"ability level", 2, 1, LevelType::Ability, false, false},
                                           FlatCase{"boss level", 2, 1, LevelType::Boss, false, false},
                                           FlatCase{"below the threshold", 1, 1, LevelType::Normal, false, false},
                                           FlatCase{"unset A/B group", 2, -1, LevelType::Normal, false, false},
                                           FlatCase{"A/B group zero", 2, 0, LevelType::Normal, false, false}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so "unset
                           // A/B group" becomes unset_A_B_group. The cast keeps isalnum defined
                           // for negative char values.
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// The first step makes -1, 0 and 1; the jump to 400 makes 9, 10 and 11 and frees -1. 440 reuses
// that one for 12 and frees 0, 480 reuses it for 13 and frees 1, which 520 takes for 14. Tall
// objects are allowed by then, yet the reused chunk stays flat.
TEST_F(Domains, AFlattenedChunkStaysFlatWhenThePoolHandsItOutAgain) {
  engine::GameObject* chunk = TallChunk("tall");
  MakeWorld({chunk}, 40);
  StreamAt(0);  // level 0: flattened
  StreamAt(400);
  StreamAt(440);
  StreamAt(480);  // every chunk now comes from the pool
  AllowTallObjects();
  StreamAt(520);  // 14 reuses the chunk first made for index 1
  for (const auto& e : streamed->_enviroments) EXPECT_EQ(e->TallObjectPiece.Get(), nullptr) << e->PositionIndex();
  EXPECT_EQ(streamed->_verticalDomains.size(), 1u);
}

// ---------------------------------------------------------------- cut-off values

class Cutoff : public PlayfieldTest {
 protected:
  void SetUp() override {
    PlayfieldTest::SetUp();
    SpawnHero(0);
  }
};

// StartRoutine runs the first pass at once, so the values are read without letting time go by; the
// hero's later move is picked up by a later pass, within 3.1 s. Nearest counts from a top's
// middle: from 35, the middles -40, 0 and 40 are 75, 35 and 5 away.
TEST_F(Cutoff, TheTallDomainNearestTheHeroFeedsTheShaderValues) {
  MakeWorld({TallChunk("tall")}, 40);
  AllowTallObjects();
  StreamAt(0);
  hero->transform().SetPosition(Vec3(35, 0, 0));
  engine::RoutineHandle r = streamed->StartRoutine(streamed->VerticalCutoffScync());
  // The top nearest x = 35 is the one of the chunk at 40: [38, 42).
  EXPECT_FLOAT_EQ(engine::Shader::GetGlobalFloat("_VerticalCutoff0"), 38);
  EXPECT_FLOAT_EQ(engine::Shader::GetGlobalFloat("_VerticalCutoff1"), 42);
  hero->transform().SetPosition(Vec3(-30, 0, 0));
  Seconds(3.1);
  EXPECT_FLOAT_EQ(engine::Shader::GetGlobalFloat("_VerticalCutoff0"), -42);
  EXPECT_FLOAT_EQ(engine::Shader::GetGlobalFloat("_VerticalCutoff1"), -38);
  EXPECT_TRUE(r.IsRunning());
}

TEST_F(Cutoff, NoTallDomainWithin1000EndsTheRoutineForGood) {
  MakeWorld({TallChunk("tall")}, 40);
  AllowTallObjects();
  StreamAt(0);
  engine::Shader::SetGlobalFloat("_VerticalCutoff0", 5);
  hero->transform().SetPosition(Vec3(1000, 0, 0));  // the nearest middle, 40, is 960 away
  engine::RoutineHandle r = streamed->StartRoutine(streamed->VerticalCutoffScync());
  EXPECT_NE(engine::Shader::GetGlobalFloat("_VerticalCutoff0"), 0);
  EXPECT_TRUE(r.IsRunning());
  hero->transform().SetPosition(Vec3(1040.5f, 0, 0));  // 1000.5 from the nearest middle
  Seconds(3.1);
  EXPECT_EQ(engine::Shader::GetGlobalFloat("_VerticalCutoff0"), 0);
  EXPECT_EQ(engine::Shader::GetGlobalFloat("_VerticalCutoff1"), 0);
  EXPECT_FALSE(r.IsRunning());
}

TEST_F(Cutoff, FlatPlayfieldsClearTheValuesAtOnce) {
  MakeWorld({FlatChunk("a")}, 10);
  StreamAt(0);
  // Set to something other than zero, so the check sees the routine's clearing and not a default.
  engine::Shader::SetGlobalFloat("_VerticalCutoff1", 7);
  engine::RoutineHandle r = streamed->StartRoutine(streamed->VerticalCutoffScync());
  EXPECT_EQ(engine::Shader::GetGlobalFloat("_VerticalCutoff1"), 0);
  EXPECT_FALSE(r.IsRunning());
}

}  // namespace
}  // namespace playfield
