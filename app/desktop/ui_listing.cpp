/*
 * Goes over the Text objects the engine finds, then the Buttons, drops those that are inactive,
 * nearly transparent or off the screen, and writes a line for each one left. Rectangles, tap
 * points and the hit test come from app::uiprobe, while the helpers here build the path and the
 * numbers. No state is kept between calls, so a listing shows the UI as it stands at that moment.
 */
#include "ui_listing.hpp"

#include <cstdio>
#include <fstream>
#include <vector>

#include "engine/core/find.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "ui_probe.hpp"

namespace zolt::desktop {

namespace {

// Climbs from the object to its root and puts each parent's name in front: Play under Menu under
// Canvas gives "Canvas/Menu/Play".
std::string PathOf(const engine::GameObject& go) {
  std::string path = go.Name();
  for (const engine::Transform* t = go.transform().parent(); t; t = t->parent())
    path = t->gameObject().Name() + "/" + path;
  return path;
}

// Rounds to whole points, so 10.4 becomes 10 and 20.6 becomes 21.
void Rect(std::ofstream& out, const app::uiprobe::ScreenRect& r) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.0f %.0f %.0f %.0f", r.min.x, r.min.y, r.max.x, r.max.y);
  out << buf;
}

// Of some size (a zero scale hides it) and overlapping the screen.
bool OnScreen(const app::uiprobe::ScreenRect& r) {
  // The screen tests are strict: a rectangle from x = -50 to 0 only touches the edge and is left
  // out, one from -50 to 1 is listed.
  return r.max.x - r.min.x >= 1 && r.max.y - r.min.y >= 1 && r.max.x > 0 && r.max.y > 0 &&
         r.min.x < static_cast<float>(engine::Screen::width()) &&
         r.min.y < static_cast<float>(engine::Screen::height());
}

}  // namespace

bool WriteUiListing(const std::string& file) {
  std::ofstream out(file);
  if (!out) {
    std::fprintf(stderr, "zolt: cannot write the UI listing to %s\n", file.c_str());
    return false;
  }
  out << "screen " << engine::Screen::width() << " " << engine::Screen::height() << "\n";
  for (engine::Text* text : engine::Object::FindObjectsOfType<engine::Text>()) {
    if (!text->isActiveAndEnabled() || text->text.empty()) continue;
    // The text's own alpha and that of its canvas groups multiply: 0.5 inside a group at 0.01
    // makes 0.005, which is skipped.
    if (text->color.a * engine::CanvasGroup::EffectiveAlpha(text->transform()) < 0.01f) continue;
    const auto r = app::uiprobe::RectOnScreen(text->gameObject());
    if (!r || !OnScreen(*r)) continue;
    out << "text ";
    Rect(out, *r);
    out << " " << PathOf(text->gameObject()) << "\t" << text->text << "\n";
  }
  for (engine::Button* button : engine::Object::FindObjectsOfType<engine::Button>()) {
    if (!button->isActiveAndEnabled()) continue;
    if (engine::CanvasGroup::EffectiveAlpha(button->transform()) < 0.01f) continue;
    const auto r = app::uiprobe::RectOnScreen(button->gameObject());
    if (!r || !OnScreen(*r)) continue;
    const auto centre = app::uiprobe::ScreenCentre(button->gameObject());
    // A button without a screen centre counts as not reached, and OnTop is not asked.
    const bool reached = centre && app::uiprobe::OnTop(*centre, button->gameObject());
    out << "button ";
    Rect(out, *r);
    out << " " << (button->IsInteractable() ? 1 : 0) << " " << (reached ? 1 : 0) << " " << PathOf(button->gameObject())
        << "\n";
  }
  return static_cast<bool>(out);
}

}  // namespace zolt::desktop
