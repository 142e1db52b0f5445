#pragma once
// Playfield builders on top of the fight kit: chunk templates (flat, or with one tall object whose top spans
// [-halfWidth, halfWidth) around the chunk's origin), prop and prop-group templates, and a streaming playfield driven
// by its own camera. The playfield is left disabled so that each test steps the streaming itself.
#include <string>
#include <vector>

#include "../kit/combat_kit.hpp"
#include "bootstrap.hpp"
#include "combat/character.hpp"
#include "combat/character_nodes.hpp"
#include "combat/drop.hpp"
#include "combat/punch_attack.hpp"
#include "combat/super_punch_meter.hpp"
#include "combat/tossable_object.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "engine/assets/instantiate.hpp"
#include "engine/audio/audio.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/random/random.hpp"
#include "engine/render/camera.hpp"
#include "engine/serial/serial.hpp"
#include "flow/location.hpp"
#include "flow/prop_group.hpp"
#include "flow/runtime.hpp"
#include "flow/world.hpp"
#include "fx/eye.hpp"
#include "fx/fx_pool.hpp"
#include "save/inventory.hpp"
#include "ui/currency_counters.hpp"
#include "ui/ui_manager.hpp"

namespace playfield {

using engine::json;
using engine::Vec3;
using Zolt::RuntimeFlow::InteractiveGroup;

struct TallSpec {
  float halfWidth = 2;
  float height = 3;
};

struct Layout {
  Layout(std::vector<Vec3> p, std::vector<int> i = {}) : positions(std::move(p)), ids(std::move(i)) {}
  std::vector<Vec3> positions;
  std::vector<int> ids;  // template per position; 0 when missing
};

class PlayfieldTest : public kit::CombatKit {
 protected:
  static json Obj(int id, const std::string& name, json components, int parent = 0, bool active = true) {
    json o = {{"id", id}, {"name", name}, {"active", active}, {"components", std::move(components)}};
    if (parent) o["parent"] = parent;
    return o;
  }
  static json Comp(int id, const char* type, json fields = json::object()) {
    return json{{"id", id}, {"type", type}, {"fields", std::move(fields)}};
  }
  static json Scene(json objects) { return json{{"format", "zolt-scene/1"}, {"objects", std::move(objects)}}; }

  engine::GameObject* Load(const std::string& path, const json& doc) {
    AddAsset(path, doc);
    return engine().Assets().Load<engine::GameObject>(path);
  }

  engine::GameObject* FlatChunk(const std::string& name) {
    return Load("test/chunks/" + name, Scene(json::array({Obj(1, name, json::array({Comp(2, "EnvironmentPiece")}))})));
  }

  // Ground left of -halfWidth, the top up to +halfWidth, ground again right of it; a stand-in shown when flattened
  // and a decoration hidden then.
  engine::GameObject* TallChunk(const std::string& name, TallSpec s = {}) {
    auto spot = [&](float side) {
      return json{{"FlyPoints", json::array({json::array({side * (s.halfWidth + 3), 0, 0}),
                                             json::array({side * (s.halfWidth - 0.5f), s.height, 0})})}};
    };
    json domains = json::array(
        {json{{"IsGround", true}, {"leftBound", -s.halfWidth - 6}, {"height", 0}},
         json{{"IsGround", false}, {"leftBound", -s.halfWidth}, {"height", s.height}, {"tallObject", {{"$ref", 11}}}},
         json{{"IsGround", true}, {"leftBound", s.halfWidth}, {"height", 0}}});
    json objects = json::array({Obj(1, name,
                                    json::array({Comp(2, "EnvironmentPiece"),
                                                 Comp(3, "TallObjectPiece",
                                                      {{"boundsDomains", domains},
                                                       {"originalObjects", json::array({json{{"$ref", 20}}})},
                                                       {"verticalObjects", json::array({json{{"$ref", 30}}})}})})),
                                Obj(10, "Tall",
                                    json::array({Comp(11, "TallObject",
                                                      {{"leftSpotHero", spot(-1)},
                                                       {"rightSpotHero", spot(1)},
                                                       {"leftSpotEnemy", spot(-1)},
                                                       {"rightSpotEnemy", spot(1)}})}),
                                    1),
                                Obj(20, "Original", json::array(), 1, false), Obj(30, "Vertical", json::array(), 1)});
    return Load("test/chunks/" + name, Scene(objects));
  }

  engine::GameObject* PropTemplate(const std::string& name = "crate") {
    return Load("test/props/" + name, Scene(json::array({Obj(1, name, json::array({Comp(2, "TossableObject")}))})));
  }

  // A group whose three laboratory levels all use the same layout of the "crate" prop.
  engine::GameObject* GroupTemplate(const std::string& name, const Layout& layout) {
    return GroupTemplate(name, layout, layout, layout);
  }
  engine::GameObject* GroupTemplate(const std::string& name, const Layout& first, const Layout& second,
                                    const Layout& third) {
    PropTemplate();
    auto ids = [](const Layout& layout) {
      json positions = json::array(), rotations = json::array(), list = json::array();
      for (size_t i = 0; i < layout.positions.size(); ++i) {
        positions.push_back(json::array({layout.positions[i].x, layout.positions[i].y, layout.positions[i].z}));
        rotations.push_back(json::array({0, 0, 0, 1}));
        list.push_back(i < layout.ids.size() ? layout.ids[i] : 0);
      }
      return json{{"positions", positions}, {"rotations", rotations}, {"ids", list}};
    };
    return Load(
        "test/groups/" + name,
        Scene(json::array({Obj(1, name,
                               json::array({Comp(2, "Zolt.RuntimeFlow.InteractiveGroup",
                                                 {{"templates", json::array({kit::AssetRef("test/props/crate")})},
                                                  {"firstLevel", ids(first)},
                                                  {"secondLevel", ids(second)},
                                                  {"thirdLevel", ids(third)}})}))})));
  }

  // A second playfield that streams from its own camera; the kit's hand-built one is replaced in the location.
  World* MakeWorld(const std::vector<engine::GameObject*>& chunks, float width) {
    engine::GameObject* go = SpawnObject("StreamingWorld");
    go->SetActive(false);
    go->transform().SetParent(&runtime->transform());
    streamed = go->AddComponent<World>();
    for (auto* c : chunks) streamed->_enviromentTemplates.emplace_back(c);
    streamed->_width = width;
    engine::GameObject* cam = SpawnObject("StreamCam");
    streamCamera = cam->AddComponent<engine::Camera>();
    streamed->_camera = streamCamera;
    streamed->SetEnabled(false);
    go->SetActive(true);
    location->SetWorld(streamed);
    streamed->location = location;
    return streamed;
  }

  bool StreamAt(float cameraX) {
    streamCamera->transform().SetPosition(Vec3(cameraX, 0, -10));
    return streamed->Stream();
  }

  std::vector<int> LiveIndices() const {
    std::vector<int> out;
    for (const auto& e : streamed->_enviroments)
      if (e) out.push_back(e->PositionIndex());
    return out;
  }

  // The conditions under which a level keeps its tall objects: level 2 (the verticalization threshold), a positive
  // A/B group, a normal level without a CrusherThug.
  void AllowTallObjects() {
    inventory().completion.Value().level = 2;
    inventory().completion.Save();
    inventory().ABGroupSprint20 = 1;
    if (streamed) streamed->currentLevel = 2;
  }

  void SetTossablesLevel(int level) {
    inventory().laboratoryStatus.Value().GetItem(Zolt::Data::LaboratoryItemID::TOSSABLES).level = level;
    inventory().laboratoryStatus.Save();
  }

  World* streamed = nullptr;
  engine::Camera* streamCamera = nullptr;
};

}  // namespace playfield
