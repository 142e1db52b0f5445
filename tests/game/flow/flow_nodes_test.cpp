// The level graph's glue nodes, and the screen space the level places things with.
#include <string>
#include <vector>

#include "engine/flow/graph.hpp"
#include "engine/render/camera.hpp"
#include "engine/serial/serial.hpp"
#include "flow/level_hud.hpp"
#include "flow/screen_space.hpp"
#include "level_fixture.hpp"

namespace levelkit {
namespace {

using Zolt::RuntimeFlow::LevelHud;
using Anchor = Zolt::RuntimeFlow::ScreenSpaceAnchor;

// Records the order in which the probes of one graph were reached.
std::vector<int> reached;

// Writes its node id into the shared list when entered, so a test can compare both which outputs
// fired and in what order.
class OrderProbe : public engine::FlowNode {
  ENGINE_TYPE(OrderProbe, engine::FlowNode, "LevelKit.OrderProbe")

 public:
  void RegisterPorts() override {
    AddFlowInput("In", [this](engine::Flow) { reached.push_back(id()); });
  }
};

class FlowNodes : public kit::CombatKit {
 protected:
  void SetUp() override {
    kit::CombatKit::SetUp();
    // The graphs name the probe by its type string, so it has to be registered before Build()
    // loads one. The list outlives each test and is emptied here for the next.
    engine::Engine::Types().Register<OrderProbe>();
    reached.clear();
  }
  void TearDown() override {
    // These events are static, while the tests' handlers capture local variables by reference.
    // Left in place, a handler could be called after its test's variables are gone.
    LevelHud::InputAllowed.Clear();
    LevelHud::CompositionWanted.Clear();
    kit::CombatKit::TearDown();
  }
  // A graph of the node under test (id 1) with a probe (id 10 + i) behind each output port id.
  engine::FlowGraph* Build(const std::string& type, json fields, const std::vector<std::string>& outs, json values) {
    json nodes = json::array({json{{"id", 1}, {"type", type}, {"fields", std::move(fields)}}});
    json connections = json::array();
    for (size_t i = 0; i < outs.size(); ++i) {
      // The position in outs decides the probe's id, so the first output reaches 10, the second 11
      // and so on; the expected lists are written in these ids.
      const int probe = 10 + static_cast<int>(i);
      nodes.push_back(json{{"id", probe}, {"type", "LevelKit.OrderProbe"}});
      connections.push_back(json{{"from", 1}, {"out", outs[i]}, {"to", probe}, {"in", "In"}});
    }
    // A new number for each build gives every graph in a test its own asset path.
    const std::string path = "flowkit/graph_" + std::to_string(++made_);
    AddAsset(path, json{{"format", "zolt-asset/1"},
                        {"type", "engine.FlowGraph"},
                        {"fields", json::object()},
                        {"nodes", nodes},
                        {"connections", connections},
                        {"values", std::move(values)}});
    return engine().Assets().Load<engine::FlowGraph>(path);
  }
  // Works only for a node with an input called "In". Each call starts a fresh flow, so a graph can
  // be entered repeatedly.
  static void Enter(engine::FlowGraph& g) { g.FindNode(1)->FindFlowInput("In")->Invoke(engine::Flow::New()); }
  int made_ = 0;
};

struct SwitchCase {
  const char* name;
  std::vector<int> cases;
  int value;
  std::vector<int> expected;  // probe ids reached, in order; the "Default" probe is 10 + cases.size()
};

class SwitchIntCustomCases : public FlowNodes, public ::testing::WithParamInterface<SwitchCase> {};

// Outputs are addressed by index, not by case value. For cases {3, 1, 3} and value 3, indexes 0
// and 2 match, which gives probes 10 and 12; "Default" would be 13 and stays silent because
// something matched.
TEST_P(SwitchIntCustomCases, FiresEveryMatchingCaseInOrderElseDefault) {
  const SwitchCase& c = GetParam();
  std::vector<std::string> outs;
  for (size_t i = 0; i < c.cases.size(); ++i) outs.push_back(std::to_string(i));
  outs.push_back("Default");
  engine::FlowGraph* g = Build("Zolt.RuntimeFlow.SwitchIntCustom", {{"intCases", c.cases}}, outs,
                               json::array({json{{"node", 1}, {"in", "Index"}, {"value", c.value}}}));
  ASSERT_NE(g, nullptr);
  // The outputs are named by their case values.
  auto* node = g->FindNode(1);
  // The id is the index and the name is the value: for cases {4, 7}, the port with id "0" is named
  // "4".
  for (size_t i = 0; i < c.cases.size(); ++i)
    EXPECT_EQ(node->FindFlowOutput(std::to_string(i))->name(), std::to_string(c.cases[i]));
  Enter(*g);
  EXPECT_EQ(reached, c.expected) << c.name;
}

// With no cases, "Default" is the first output and gets probe 10. With {1, 2} and value 5 nothing
// matches, so it is reached as 12, after the two case probes.
INSTANTIATE_TEST_SUITE_P(Cases, SwitchIntCustomCases,
                         ::testing::Values(SwitchCase{"Empty", {}, 3, {10}}, SwitchCase{"One", {4, 7}, 7, {11}},
                                           SwitchCase{"Twice", {3, 1, 3}, 3, {10, 12}},
                                           SwitchCase{"NoMatch", {1, 2}, 5, {12}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The graph is entered twice to show that the second entry still takes the first output: 10 is
// recorded both times and 11 never. The input is opened again on each entry.
TEST_F(FlowNodes, BrunchLaunchOpensInputAndAlwaysTakesTheFirstLaunch) {
  std::vector<bool> gate;
  LevelHud::InputAllowed.Add([&](bool on) { gate.push_back(on); });
  engine::FlowGraph* g =
      Build("Zolt.RuntimeFlow.BrunchLaunch", json::object(), {"First Launch", "Normal Launch"}, json::array());
  Enter(*g);
  Enter(*g);
  EXPECT_EQ(reached, (std::vector<int>{10, 10}));
  EXPECT_EQ(gate, (std::vector<bool>{true, true}));
}

TEST_F(FlowNodes, GoToCompositionSwitchesBeforeGoingOn) {
  std::vector<Zolt::UI::Composition> seen;
  // The check inside the handler proves the order: when the request arrives, the probe behind
  // "Out" must not have been reached yet.
  LevelHud::CompositionWanted.Add([&](Zolt::UI::Composition c) {
    seen.push_back(c);
    EXPECT_TRUE(reached.empty());
  });
  // The field holds the enum's number; 50 is GAME_WIN_RESULT, as the check below confirms.
  engine::FlowGraph* g = Build("Zolt.RuntimeFlow.GoToComposition", {{"composition", 50}}, {"Out"}, json::array());
  Enter(*g);
  EXPECT_EQ(seen, std::vector<Zolt::UI::Composition>{Zolt::UI::Composition::GAME_WIN_RESULT});
  EXPECT_EQ(reached, std::vector<int>{10});
}

// The kit's camera at (0, 3, -14) looks along +z at a small downward angle; the play plane here is z = 1.
TEST_F(FlowNodes, ScreenSpaceAnchorsSitOnTheViewsEdgesAtGroundLevel) {
  engine::Camera* cam = engine::Camera::main();
  ASSERT_NE(cam, nullptr);
  ScreenSpace space(1);
  const engine::Plane plane(engine::Vec3(0, 0, -1), engine::Vec3(0, 0, 1));
  // Works out the expected points independently of ScreenSpace, by casting a ray through a
  // viewport corner onto the same z = 1 plane.
  auto hit = [&](float u, float v) {
    const engine::Ray ray = cam->ViewportPointToRay(engine::Vec3(u, v, 0));
    float enter = 0;
    EXPECT_TRUE(plane.Raycast(ray, enter));
    return ray.GetPoint(enter);
  };
  // A positive offset moves outward on either side: an x of 2 lands 2 units left of the left edge
  // here and 2 units right of the right edge below. The height is the ground's 0 plus the offset,
  // not that of the view's corner.
  const engine::Vec3 left = space.FromSpace(engine::Vec2(2, 0), Anchor::Left);
  EXPECT_NEAR(left.x, hit(0, 0).x - 2, 1e-3);
  EXPECT_NEAR(left.y, 0, 1e-4);
  EXPECT_NEAR(left.z, 1, 1e-3);
  const engine::Vec3 right = space.FromSpace(engine::Vec2(2, 0), Anchor::Right);
  EXPECT_NEAR(right.x, hit(1, 0).x + 2, 1e-3);
  const engine::Vec3 top = space.FromSpace(engine::Vec2(0, 1), Anchor::Top);
  // The top anchor is the middle of the two upper corners, and its y offset goes up from there.
  const engine::Vec3 mid = (hit(0, 1) + hit(1, 1)) * 0.5f;
  EXPECT_NEAR(top.x, mid.x, 1e-3);
  EXPECT_NEAR(top.y, mid.y + 1, 1e-3);
  // 7 is no anchor, and such a value gives the zero vector.
  EXPECT_EQ(space.FromSpace(engine::Vec2(2, 2), static_cast<Anchor>(7)), engine::Vec3(0));

  // The view's sides: between them, beyond the left and beyond the right edge.
  space.Calculate();
  EXPECT_EQ(space.GetAlign(engine::Vec3(mid.x, 2, 1)), ScreenSpace::Align::Between);
  EXPECT_EQ(space.GetAlign(left), ScreenSpace::Align::Left);
  EXPECT_EQ(space.GetAlign(right), ScreenSpace::Align::Right);
  EXPECT_EQ(ScreenSpace(1).GetAlign(engine::Vec3(0)), ScreenSpace::Align::None);

  // A camera turned away from the plane keeps the anchors of the last good calculation.
  cam->transform().SetRotation(engine::math::Euler(0, 180, 0));
  EXPECT_NEAR(space.FromSpace(engine::Vec2(2, 0), Anchor::Left).x, left.x, 1e-3);
}

}  // namespace
}  // namespace levelkit
