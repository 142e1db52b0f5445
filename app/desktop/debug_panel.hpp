#pragma once
// The F1 debug panel: the running engine's debug options drawn with Dear ImGui.
#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/debug/options.hpp"

namespace zolt::desktop {

// What the panel shows, read from engine::debug::Panel: entries grouped by category in panel order, with the values
// as they were last read. Re-read when the options change or report a changed property.
struct PanelRows {
  struct Row {
    std::string category, displayName;
    bool action = false;
    bool readOnly = false;
    engine::debug::Value value;
    std::optional<std::pair<double, double>> range;
    // "category/display name": what Panel::Set and Panel::Invoke take.
    std::string Key() const { return category + "/" + displayName; }
  };
  std::vector<Row> rows;  // a category's properties, then its actions; categories in panel order

  // Reads the panel again when its revision moved; true when it did.
  bool Refresh();
  bool Empty() const { return rows.empty(); }

 private:
  uint64_t revision_ = ~uint64_t{0};
  const engine::debug::Options* options_ = nullptr;
};

class DebugPanel {
 public:
  // Sets up Dear ImGui with its SDL and SDL renderer backends; throws std::runtime_error when they refuse.
  DebugPanel(SDL_Window* window, SDL_Renderer* renderer);
  ~DebugPanel();
  DebugPanel(const DebugPanel&) = delete;
  DebugPanel& operator=(const DebugPanel&) = delete;

  void Toggle() { open_ = !open_; }
  bool IsOpen() const { return open_; }
  // Hands the event to ImGui; true when the open panel keeps it (the pointer over it, typing into it).
  bool Takes(const SDL_Event& event);
  // Draws the open panel over the frame.
  void Draw();

 private:
  void Build();
  bool open_ = false;
  bool wantsMouse_ = false;
  bool wantsKeyboard_ = false;
  PanelRows rows_;
};

}  // namespace zolt::desktop
