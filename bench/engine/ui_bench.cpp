// UI costs on a dense screen:
//  - one pointer raycast over 600 buttons in four canvases vs a plain loop testing the same 600 rectangles;
//  - rebuilding a 200-row vertical list of wrapped texts under a content size fitter.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "../common/alloc_count.hpp"
#include "engine/engine.hpp"
#include "engine/scene/scene_system.hpp"
#include "engine/ui/ui.hpp"

namespace {

using namespace engine;

// Measures a pointer raycast over a dense button screen, a plain loop over the same rectangles,
// and the rebuild of a long text list. Each benchmark constructs this struct first, so that an
// engine with an empty scene exists before any object is made. BuildDenseScreen creates the
// buttons and also returns their rectangles, which lets both hit tests work on the same geometry.
struct BenchEngine {
  std::unique_ptr<Engine> e;
  BenchEngine() {
    EngineConfig c;
    c.assets = ZOLT_SOURCE_DIR "/assets";
    e = std::make_unique<Engine>(c);
    e->Scenes().CreateEmpty("Bench");
  }
};

// The cast is unchecked, so the object must have a RectTransform as its transform.
RectTransform& RT(GameObject* go) { return static_cast<RectTransform&>(go->transform()); }

// Four canvases of 150 buttons each, 10 × 15 cells of 100 × 120 covering the screen.
std::vector<Rect> BuildDenseScreen() {
  std::vector<Rect> rects;
  for (int c = 0; c < 4; ++c) {
    GameObject* canvas = ui::NewObject("Canvas" + std::to_string(c));
    canvas->AddComponent<Canvas>()->sortingOrder = c % 2;
    for (int i = 0; i < 150; ++i) {
      GameObject* b = ui::NewObject("B", &canvas->transform());
      RectTransform& rt = RT(b);
      rt.SetAnchors({0, 0}, {0, 0});
      rt.SetSizeDelta({100, 120});
      // Centres of the cells; steps of 108 and 128 leave gaps of 8. The last button, i = 149, lies
      // at (1022, 1852).
      Vec2 at(50.0f + 108 * static_cast<float>(i % 10), 60.0f + 128 * static_cast<float>(i / 10));
      rt.SetAnchoredPosition(at);
      b->AddComponent<Image>();
      b->AddComponent<Button>();
      // Centre minus half the size gives the corner, so the first cell is (0, 0, 100, 120).
      rects.push_back({at.x - 50, at.y - 60, 100, 120});
    }
  }
  return rects;
}

void UiRaycastDenseScreen(benchmark::State& state) {
  BenchEngine b;
  auto* es = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  BuildDenseScreen();
  PointerEventData data;
  // On the left edge of button 75 in each canvas, which spans x 540 to 640 and y 896 to 1016.
  data.position = {540, 960};
  std::vector<RaycastResult> hits;
  bench::AllocCounter allocs(state);
  for (auto _ : state) {
    es->RaycastAll(data, hits);
    benchmark::DoNotOptimize(hits.data());
  }
  state.SetItemsProcessed(state.iterations() * 600);
}
BENCHMARK(UiRaycastDenseScreen);

void UiRaycastBaselineRectLoop(benchmark::State& state) {
  BenchEngine b;
  std::vector<Rect> rects = BuildDenseScreen();
  Vec2 p{540, 960};
  bench::AllocCounter allocs(state);
  for (auto _ : state) {
    int hit = -1;
    // There is no early exit: all 600 rectangles are tested and the last match wins.
    for (size_t i = 0; i < rects.size(); ++i)
      if (rects[i].Contains(p)) hit = static_cast<int>(i);
    benchmark::DoNotOptimize(hit);
  }
  state.SetItemsProcessed(state.iterations() * 600);
}
BENCHMARK(UiRaycastBaselineRectLoop);

void UiLayoutRebuild200Rows(benchmark::State& state) {
  BenchEngine b;
  GameObject* list = ui::NewObject("List");
  RT(list).SetSizeDelta({600, 100});
  auto* group = list->AddComponent<VerticalLayoutGroup>();
  group->childForceExpandHeight = false;
  group->spacing = 8;
  list->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
  for (int i = 0; i < 200; ++i) {
    auto* t = ui::NewObject("Row", &list->transform())->AddComponent<Text>();
    t->fontSize = 28;
    t->text = "Row " + std::to_string(i) + ": <b>reward</b> for clearing the wave without a hit";
  }
  bench::AllocCounter allocs(state);
  for (auto _ : state) {
    // Nothing changes between iterations, so this times repeated rebuilds of an unchanged list.
    LayoutRebuilder::ForceRebuildLayoutImmediate(RT(list));
    benchmark::DoNotOptimize(RT(list).rect());
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(UiLayoutRebuild200Rows);

}  // namespace
