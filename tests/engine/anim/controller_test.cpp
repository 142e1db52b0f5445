/*
 * Loads controller documents and checks both the objects built from a good one and the exact error
 * for many broken ones. Valid returns a fresh, correct document; tests extend it or damage one
 * place before storing it as an asset and loading it. Failures are compared by file, place and
 * reason, so changes to the loader's message texts or path format show up here.
 */
#include <functional>

#include "anim_support.hpp"
#include "engine/serial/serial.hpp"

using namespace engine;
using namespace animtest;

namespace {

class ControllerLoad : public AnimFixture {};

// The default is the second state and the second condition carries a threshold, so mixing up
// positions would change the results. The error cases rely on this layout: appending to its two
// states, clips or parameters puts the new entry at index 2.
json Valid() {
  return Controller(
      json::array({{{"name", "Running"}, {"type", "bool"}}, {{"name", "Level"}, {"type", "int"}, {"default", 2}}}),
      json::array({Clip("Idle", 1.2f, true), Clip("Run", 0.6f, true)}),
      json::array(
          {{{"name", "Base"},
            {"default", "Run"},
            {"states",
             json::array(
                 {State("Idle", json::array({{{"to", "Run"},
                                              {"conditions", json::array({json::array({"Running", "if"}),
                                                                          json::array({"Level", "greater", 1})})}}})),
                  State("Run")})}}}));
}

TEST_F(ControllerLoad, ReadsParametersClipsAndStates) {
  // The clip gives no name in its fields and is later listed as "shared", the last part of its
  // path.
  AddAsset("clips/shared",
           {{"format", "zolt-asset/1"},
            {"type", "engine.AnimationClip"},
            {"fields", {{"length", 0.75}, {"events", json::array({{{"time", 0.5}, {"function", "OnHit"}}})}}}});
  json doc = Valid();
  doc["clips"].push_back({{"$asset", "clips/shared"}});
  auto* c = LoadController("animators/hero", doc);
  // Asserted because the pointer is dereferenced from here on.
  ASSERT_NE(c, nullptr);

  ASSERT_EQ(c->parameters().size(), 2u);
  EXPECT_EQ(c->parameters()[1].type, AnimatorParameterType::Int);
  EXPECT_EQ(c->parameters()[1].defaultInt, 2);

  Animator* a = MakeAnimator(c);
  // The animator lists inline and referenced clips together, in document order.
  std::vector<std::pair<std::string, float>> listed;
  for (const AnimationClip* clip : a->clips()) listed.emplace_back(clip->Name(), clip->length);
  EXPECT_EQ(listed, (std::vector<std::pair<std::string, float>>{{"Idle", 1.2f}, {"Run", 0.6f}, {"shared", 0.75f}}));

  const AnimatorLayer& layer = c->layers()[0];
  // The default is held as an index into states, so Run, listed second, becomes 1.
  EXPECT_EQ(layer.defaultState, 1);
  EXPECT_TRUE(InState(*a, "Run"));
  EXPECT_EQ(layer.FindState(Animator::StringToHash("Base.Idle")), 0);
  ASSERT_EQ(layer.states[0].transitions.size(), 1u);
  EXPECT_EQ(layer.states[0].transitions[0].conditions[1].mode, AnimatorConditionMode::Greater);

  // A copy is rebuilt whole: its own inline clips, the clip file shared.
  auto copy = c->Clone();
  // A borrowed view of the object owned by copy, valid only while copy lives.
  auto* cc = dynamic_cast<AnimatorController*>(copy.get());
  ASSERT_NE(cc, nullptr);
  ASSERT_EQ(cc->clips().size(), 3u);
  // Pointers are compared, not contents: the inline clip must be a different object, while the one
  // that came from its own asset must be the same.
  EXPECT_NE(cc->clips()[0], c->clips()[0]);
  EXPECT_EQ(cc->clips()[2], c->clips()[2]);
  EXPECT_EQ(cc->layers()[0].states[0].transitions.size(), 1u);
}

// Hashes are returned as int, and the three expected values have the top bit set, so they come out
// negative. The casts make this a comparison of the same 32 bits.
TEST_F(ControllerLoad, StringToHashIsThirtyTwoBitFnv1a) {
  EXPECT_EQ(Animator::StringToHash(""), static_cast<int>(2166136261u));
  EXPECT_EQ(Animator::StringToHash("a"), static_cast<int>(0xe40c292cu));
  EXPECT_EQ(Animator::StringToHash("foobar"), static_cast<int>(0xbf9cf968u));
}

// One way to break the valid document: spoil edits it in place, and where and reason must match
// the resulting error character for character. The label only names the case in failure output.
struct BadCase {
  const char* label;
  std::function<void(json&)> spoil;
  const char* where;
  const char* reason;
};

TEST_F(ControllerLoad, RejectsBrokenDocumentsNamingFilePlaceAndReason) {
  const std::vector<BadCase> cases = {
      {"duplicate state", [](json& d) { d["layers"][0]["states"].push_back(State("Idle")); }, "layers[0].states[2]",
       "duplicate state name 'Idle' in layer Base"},
      {"duplicate clip", [](json& d) { d["clips"].push_back(Clip("Run", 1, false)); }, "clips[2]",
       "duplicate clip name 'Run'"},
      {"duplicate parameter",
       [](json& d) {
         // The existing Level is an int and this one a float: names must be unique whatever the
         // type.
         d["parameters"].push_back({{"name", "Level"}, {"type", "float"}});
       },
       "parameters[2]", "duplicate parameter name 'Level'"},
      {"unknown clip", [](json& d) { d["layers"][0]["states"][1]["clip"] = "Nope"; }, "layers[0].states[1].clip",
       "unknown clip 'Nope'"},
      {"unknown destination", [](json& d) { d["layers"][0]["states"][0]["transitions"][0]["to"] = "Nowhere"; },
       "layers[0].states[0].transitions[0].to", "unknown state 'Nowhere' in layer Base"},
      {"unknown parameter",
       [](json& d) { d["layers"][0]["states"][0]["transitions"][0]["conditions"][0][0] = "Ghost"; },
       "layers[0].states[0].transitions[0].conditions[0]", "unknown parameter 'Ghost'"},
      {"mode of another type",
       [](json& d) {
         // Running is a bool, which has no ordering, so a comparison is refused even with a
         // threshold given.
         d["layers"][0]["states"][0]["transitions"][0]["conditions"][0] = json::array({"Running", "greater", 1});
       },
       "layers[0].states[0].transitions[0].conditions[0]", "mode 'greater' does not apply to parameter 'Running'"},
      {"comparison without threshold",
       [](json& d) {
         d["layers"][0]["states"][0]["transitions"][0]["conditions"][1] = json::array({"Level", "less"});
       },
       "layers[0].states[0].transitions[0].conditions[1]", "mode 'less' needs a threshold"},
      {"unknown behaviour", [](json& d) { d["layers"][0]["states"][1]["behaviours"][0]["type"] = "Test.Missing"; },
       "layers[0].states[1].behaviours[0].type", "unknown type Test.Missing"},
      {"behaviour of another kind",
       [](json& d) { d["layers"][0]["states"][1]["behaviours"][0]["type"] = "Test.Recorder"; },
       "layers[0].states[1].behaviours[0].type", "Test.Recorder is not a state machine behaviour"},
      {"unknown default", [](json& d) { d["layers"][0]["default"] = "Sleep"; }, "layers[0].default",
       "unknown state 'Sleep'"},
      {"event outside its clip",
       [](json& d) {
         // Idle is 1.2 s long, so an event at 2 can never be reached and is refused at load.
         d["clips"][0]["events"] = json::array({{{"time", 2}, {"function", "OnHit"}}});
       },
       "clips[0].events", "event OnHit at 2 lies outside the clip (length 1.2)"},
      {"wrongly typed field", [](json& d) { d["clips"][1]["length"] = "long"; }, "clips[1].length",
       "expected number, got \"long\""},
      {"no layers", [](json& d) { d["layers"] = json::array(); }, "layers", "a controller needs at least one layer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Built anew for each case, so damage from one never reaches the next.
    json doc = Valid();
    c.spoil(doc);
    // All cases use the same path, so each depends on its document replacing the previous one and
    // on a failed load leaving nothing cached.
    AddAsset("animators/bad", doc);
    try {
      engine().Assets().Load("animators/bad");
      // Reached only if the load did not throw. It records a failure without leaving the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << "loaded";
    } catch (const AssetError& e) {
      // The three parts are checked with EXPECT, so one mismatch does not hide the others.
      EXPECT_EQ(e.file, engine().Assets().FileOf("animators/bad").string());
      EXPECT_EQ(e.where, c.where);
      EXPECT_EQ(e.reason, c.reason);
    }
  }
}

}  // namespace
