/*
 * Draws the engine's debug options as an ImGui window and sends edits and button presses back to
 * them. Draw runs one ImGui frame, in which Build first lets PanelRows refresh its snapshot and
 * then turns each row into a widget. Takes feeds SDL events to ImGui and decides whether the game
 * may see them, by the capture flags the last Draw left behind. The rows are therefore a copy: an
 * edit goes out through Panel::Set and shows up in them once the panel's revision moves.
 */
#include "debug_panel.hpp"

#include <backends/imgui_impl_sdl.h>
#include <backends/imgui_impl_sdlrenderer.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <map>
#include <optional>
#include <stdexcept>

#include "engine/log/log.hpp"

namespace zolt::desktop {

namespace dbg = engine::debug;

bool PanelRows::Refresh() {
  const dbg::Options* current = dbg::Panel::Current();
  const uint64_t revision = dbg::Panel::Revision();
  // The pointer is compared too, since another Options object could come with the same revision.
  // The revision starts at the largest uint64_t, so the first call reads even while no options are
  // set.
  if (current == options_ && revision == revision_) return false;
  options_ = current;
  revision_ = revision;
  std::map<std::string, std::vector<Row>> byCategory;
  for (const dbg::PropertyInfo& p : dbg::Panel::Properties()) {
    // A property without a setter is read-only; one without a getter keeps the placeholder false
    // and is drawn as an unticked checkbox.
    Row row{p.category, p.displayName, false, !p.set, dbg::Value{false}, p.range};
    if (p.get) {
      try {
        row.value = p.get();
      } catch (const std::exception& e) {
        // A getter that throws costs only its own row: the error text stands in for the value and
        // can't be edited.
        row.value = std::string("(") + e.what() + ")";
        row.readOnly = true;
      }
    }
    byCategory[p.category].push_back(std::move(row));
  }
  for (const dbg::ActionInfo& a : dbg::Panel::Actions())
    byCategory[a.category].push_back(Row{a.category, a.displayName, true, false, dbg::Value{false}, std::nullopt});
  rows.clear();
  // Flattening the map keeps each category's rows together, which Build needs to draw one header
  // per category.
  for (auto& [category, list] : byCategory)
    for (auto& row : list) rows.push_back(std::move(row));
  return true;
}

DebugPanel::DebugPanel(SDL_Window* window, SDL_Renderer* renderer) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini beside the player's working folder
  ImGui::StyleColorsDark();
  if (!ImGui_ImplSDL2_InitForSDLRenderer(window) || !ImGui_ImplSDLRenderer_Init(renderer)) {
    ImGui::DestroyContext();
    throw std::runtime_error("the debug panel's ImGui backends did not start");
  }
}

DebugPanel::~DebugPanel() {
  // Both backends use the ImGui context, so it goes last.
  ImGui_ImplSDLRenderer_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

bool DebugPanel::Takes(const SDL_Event& event) {
  // ImGui hears the event even while the panel is closed, so its view of the mouse and keys is
  // current when the panel opens.
  ImGui_ImplSDL2_ProcessEvent(&event);
  if (!open_) return false;
  switch (event.type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
      return wantsMouse_;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // F1 closes the panel whatever has the keyboard.
      return wantsKeyboard_ && event.key.keysym.sym != SDLK_F1;
    case SDL_TEXTINPUT:
      return wantsKeyboard_;
    default:
      return false;
  }
}

void DebugPanel::Draw() {
  if (!open_) return;
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  Build();
  ImGui::Render();
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  const ImGuiIO& io = ImGui::GetIO();
  wantsMouse_ = io.WantCaptureMouse;
  wantsKeyboard_ = io.WantCaptureKeyboard;
}

void DebugPanel::Build() {
  rows_.Refresh();
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(display.x * 0.9f, display.y * 0.45f), ImGuiCond_FirstUseEver);
  // ImGui wants End after Begin even when Begin returns false for a collapsed window. The window's
  // close button clears open_, which stops the next Draw.
  if (!ImGui::Begin("Debug options", &open_)) {
    ImGui::End();
    return;
  }
  if (rows_.Empty()) {
    ImGui::TextUnformatted("No debug options are set.");
    ImGui::End();
    return;
  }
  const std::string* category = nullptr;
  bool shown = false;
  for (const PanelRows::Row& row : rows_.rows) {
    // A new header starts where the category changes; a folded one hides its rows until the next
    // change.
    if (!category || row.category != *category) {
      category = &row.category;
      shown =
          ImGui::CollapsingHeader((category->empty() ? "General" : *category).c_str(), ImGuiTreeNodeFlags_DefaultOpen);
    }
    if (!shown) continue;
    // The full key as ID keeps equal display names in two categories from sharing widget state.
    ImGui::PushID(row.Key().c_str());
    const char* label = row.displayName.c_str();
    if (row.action) {
      if (ImGui::Button(label)) {
        // Catching here keeps a failing action from leaving the frame with PushID and Begin
        // unmatched.
        try {
          dbg::Panel::Invoke(row.Key());
        } catch (const std::exception& e) {
          engine::Log::Error("debug panel: " + row.Key() + ": " + e.what());
        }
      }
      ImGui::PopID();
      continue;
    }
    ImGui::BeginDisabled(row.readOnly);
    std::optional<dbg::Value> changed;
    if (const bool* b = std::get_if<bool>(&row.value)) {
      bool v = *b;
      if (ImGui::Checkbox(label, &v)) changed = v;
    } else if (const int* i = std::get_if<int>(&row.value)) {
      int v = *i;
      // The casts drop fractions, so a range of 0.5 to 9.9 slides from 0 to 9.
      const bool edited = row.range ? ImGui::SliderInt(label, &v, int(row.range->first), int(row.range->second))
                                    : ImGui::InputInt(label, &v);
      if (edited) changed = v;
    } else if (const double* d = std::get_if<double>(&row.value)) {
      double v = *d;
      bool edited = false;
      if (row.range) {
        const double lo = row.range->first, hi = row.range->second;
        edited = ImGui::SliderScalar(label, ImGuiDataType_Double, &v, &lo, &hi, "%.3f");
      } else {
        // Without a range the number is taken on Enter, so half-typed values never reach the
        // option.
        edited = ImGui::InputDouble(label, &v, 0, 0, "%.3f", ImGuiInputTextFlags_EnterReturnsTrue);
      }
      if (edited) changed = v;
    } else if (const std::string* s = std::get_if<std::string>(&row.value)) {
      std::string v = *s;
      if (ImGui::InputText(label, &v, ImGuiInputTextFlags_EnterReturnsTrue)) changed = v;
    }
    ImGui::EndDisabled();
    if (changed && !dbg::Panel::Set(row.Key(), *changed))
      engine::Log::Warning("debug panel: " + row.Key() + " did not take " + dbg::ValueText(*changed));
    ImGui::PopID();
  }
  ImGui::End();
}

}  // namespace zolt::desktop
