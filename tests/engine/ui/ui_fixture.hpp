#pragma once
// Shared set-up for the UI tests: an event system, overlay canvases and buttons placed in screen pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/scripted_input.hpp"
#include "engine/testing/fixture.hpp"
#include "engine/ui/ui.hpp"

namespace uitest {

using namespace engine;

inline RectTransform& RT(GameObject* go) { return static_cast<RectTransform&>(go->transform()); }
inline RectTransform& RT(Component* c) { return static_cast<RectTransform&>(c->transform()); }

// Anchored at the parent's lower-left corner, so an overlay canvas at scale 1 places it in screen pixels.
inline GameObject* Box(Transform& parent, const std::string& name, Vec2 center, Vec2 size) {
  GameObject* go = ui::NewObject(name, &parent);
  RectTransform& rt = RT(go);
  rt.SetAnchors({0, 0}, {0, 0});
  rt.SetSizeDelta(size);
  rt.SetAnchoredPosition(center);
  return go;
}

class UiTest : public engine::testing::EngineFixture {
 public:
  void SetUp() override {
    EngineFixture::SetUp();
    clicks.clear();
    events = Spawn<EventSystem>("EventSystem");
  }

  // A root canvas, or a nested one filling its parent.
  Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0, Transform* parent = nullptr) {
    GameObject* go = ui::NewObject(name, parent);
    if (parent) {
      RT(go).SetAnchors({0, 0}, {1, 1});
      RT(go).SetSizeDelta({0, 0});
    }
    auto* c = go->AddComponent<Canvas>();
    c->sortingOrder = sortingOrder;
    return c;
  }

  Button* MakeButton(Transform& parent, const std::string& name, Vec2 center, Vec2 size = {200, 100}) {
    GameObject* go = Box(parent, name, center, size);
    go->AddComponent<Image>();
    auto* b = go->AddComponent<Button>();
    b->onClick.AddListener([this, name] { clicks.push_back(name); });
    return b;
  }

  // Down on the next frame, up on the one after.
  void Tap(Vec2 p) {
    input::Scripted().Tap(p);
    Frames(2);
  }

  EventSystem* events = nullptr;
  std::vector<std::string> clicks;
};

}  // namespace uitest
