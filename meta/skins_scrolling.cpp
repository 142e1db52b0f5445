/*
 * Turns pointer drags into movement of a strip of tab pages or of one page's rows, and settles
 * them with a tween on release. OnDrag picks the axis and stores it in direction, whose sign then
 * follows the latest movement; OnEndDrag feeds position and sign to the target methods, snaps, and
 * clears the gesture. Both axes share snapTween, and drags and releases are ignored while it is
 * active. InitializeScreen needs the owner's toggles to exist already, since it listens only to
 * those it finds.
 */
#include "meta/skins_scrolling.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "meta/screen_skins.hpp"
#include "ui/buttons.hpp"

namespace Zolt::UI {

namespace {

// Zero counts as positive, so the result is never 0. OnDrag reads a zero direction as an axis not
// chosen yet, and an event without movement in mid-gesture must not bring that back.
float Sign(float v) { return v < 0 ? -1.0f : 1.0f; }

}  // namespace

void NewSkinScrollingMan::InitializeScreen() {
  owner = GetComponent<NewScreenSkins>();
  if (!owner) return;
  const engine::Ref<NewSkinScrollingMan> self(this);
  for (const auto& toggle : owner->TabToggles()) {
    if (!toggle) continue;
    toggle->OnActivateTab.Add(engine::Ref<engine::Object>(this), [self](bool on) {
      if (!self || !on || self->ignoreTabUpdate || !self->owner) return;
      const auto& toggles = self->owner->TabToggles();
      for (size_t i = 0; i < toggles.size(); ++i)
        if (toggles[i] && toggles[i]->toggle() && toggles[i]->toggle()->isOn())
          self->SnapHorizontal(static_cast<int>(i));
    });
  }
}

void NewSkinScrollingMan::OnDestroy() {
  if (snapTween) snapTween->Kill();
}

int NewSkinScrollingMan::TabCount() const { return owner ? static_cast<int>(owner->Tabs().size()) : 0; }

float NewSkinScrollingMan::PageWidth() const {
  const int n = TabCount();
  return horizontal && n > 0 ? horizontal->rect().width / static_cast<float>(n) : 0.0f;
}

float NewSkinScrollingMan::Units() const {
  const auto* canvas = GetComponentInParent<engine::Canvas>();
  const float scale = canvas ? canvas->rootCanvas()->scaleFactor() : 1.0f;
  return scale > 0 ? scale : 1.0f;
}

void NewSkinScrollingMan::OnDrag(engine::PointerEventData& data) {
  if (Snapping() || !horizontal) return;
  const engine::Vec2 d = data.delta / Units();
  if (direction.x == 0 && direction.y == 0) {
    if (std::abs(d.x) > std::abs(d.y)) {
      direction = engine::Vec2(Sign(d.x), 0);
    } else {
      // The tab is looked up once, when the gesture turns vertical (a tie between the axes does
      // too), so the same rows move until release. With no toggle on it stays -1 and nothing
      // moves.
      dragVerticalTab = -1;
      if (owner) {
        const auto& toggles = owner->TabToggles();
        for (size_t i = 0; i < toggles.size(); ++i)
          if (toggles[i] && toggles[i]->toggle() && toggles[i]->toggle()->isOn()) dragVerticalTab = static_cast<int>(i);
      }
      direction = engine::Vec2(0, Sign(d.y));
    }
  }
  if (direction.x != 0) {
    const engine::Vec2 at = horizontal->anchoredPosition();
    horizontal->SetAnchoredPosition({at.x + d.x, at.y});
    direction.x = Sign(d.x);
  } else if (dragVerticalTab >= 0 && dragVerticalTab < static_cast<int>(vertical.size()) &&
             vertical[static_cast<size_t>(dragVerticalTab)]) {
    engine::RectTransform& rows = *vertical[static_cast<size_t>(dragVerticalTab)];
    const engine::Vec2 at = rows.anchoredPosition();
    rows.SetAnchoredPosition({at.x, at.y + d.y});
    direction.y = Sign(d.y);
  }
}

int NewSkinScrollingMan::HorizontalTarget(float x) const {
  const int n = TabCount();
  const float w = PageWidth();
  if (n <= 0 || w <= 0) return 0;
  // Tab i rests at x = -w * i and owns the band half a page to either side. With w = 1000 and four
  // tabs, tab 0 takes x from -500 up, tab 1 -1500 to -500, tab 2 -2500 to -1500, and tab 3 the
  // rest.
  const float half = -w / 2;
  int index = -1;
  for (int i = 0; i < n; ++i) {
    bool match = false;
    if (i == 0)
      match = half <= x;
    else if (i == n - 1)
      match = x <= half - w * static_cast<float>(n - 2);
    else
      match = InRange(half - w * static_cast<float>(i), half - w * static_cast<float>(i - 1), x);
    // Bands include both ends, so on a shared edge the later tab wins: x = -500 gives tab 1.
    if (match) index = i;
  }
  if (index < 0) return 0;
  // The threshold is a share of the page width. At x = -150 with w = 1000 the band says tab 0, but
  // 0.15 exceeds 0.1, and a leftward direction of -1 makes it tab 1.
  if (std::abs(-w * static_cast<float>(index) - x) / w > horizontalSwipeThreshold)
    index = std::clamp(index - static_cast<int>(std::lround(direction.x)), 0, n - 1);
  return index;
}

int NewSkinScrollingMan::VerticalTarget(float y, int rows) const {
  // The highest target is rows - 2, so with two rows or fewer only 0 is left. This also returns
  // before the division by h when OnEndDrag passes a count of 0.
  if (rows <= 2) return 0;
  const float h = verticalSnapHeight;
  int r = 0;
  for (;; ++r) {
    if (r >= rows - 1) {
      r = rows - 2;
      break;
    }
    if (y < h / 2 + h * static_cast<float>(r)) break;
  }
  // Rows move towards positive y, hence plus here where the tabs use minus. With h = 400, y = 60
  // lies nearest row 0, but 0.15 exceeds 0.1, so an upward drag settles on row 1.
  if (std::abs(h * static_cast<float>(r) - y) / h > verticalSwipeThreshold)
    r = std::clamp(r + static_cast<int>(std::lround(direction.y)), 0, rows - 2);
  return r;
}

void NewSkinScrollingMan::OnEndDrag(engine::PointerEventData&) {
  if (Snapping()) return;
  if (direction.x != 0 && horizontal) {
    SnapHorizontal(HorizontalTarget(horizontal->anchoredPosition().x));
  } else if (direction.y != 0 && dragVerticalTab >= 0 && dragVerticalTab < static_cast<int>(vertical.size()) &&
             vertical[static_cast<size_t>(dragVerticalTab)]) {
    const engine::RectTransform& rows = *vertical[static_cast<size_t>(dragVerticalTab)];
    const int count =
        verticalSnapHeight > 0 ? static_cast<int>(std::floor(rows.rect().height / verticalSnapHeight)) : 0;
    SnapVertical(VerticalTarget(rows.anchoredPosition().y, count));
  }
  // Cleared only now, because the target methods read direction and SnapVertical reads
  // dragVerticalTab.
  direction = engine::Vec2(0, 0);
  dragVerticalTab = -1;
}

void NewSkinScrollingMan::SnapHorizontal(int tab) {
  if (snapTween) snapTween->Kill();
  snapTween = nullptr;
  if (!horizontal) return;
  const engine::Ref<NewSkinScrollingMan> self(this);
  snapTween =
      engine::tw::AnchorPosX(*horizontal, -std::floor(PageWidth() * static_cast<float>(tab)), snapHorizontalTime);
  snapTween->SetEase(snapHorizontalEase).OnComplete([self] {
    if (self) self->snapTween = nullptr;
  });
  // Turning the toggle on can re-enter this method through the listener from InitializeScreen. The
  // tween is already stored by then, so the nested call can kill it and start its own.
  if (owner && tab >= 0 && tab < static_cast<int>(owner->TabToggles().size()))
    if (TabToggle* toggle = owner->TabToggles()[static_cast<size_t>(tab)].Get(); toggle && toggle->toggle())
      toggle->toggle()->SetIsOn(true);
}

void NewSkinScrollingMan::SnapVertical(int row) {
  if (snapTween) snapTween->Kill();
  snapTween = nullptr;
  if (dragVerticalTab < 0 || dragVerticalTab >= static_cast<int>(vertical.size())) return;
  engine::RectTransform* rows = vertical[static_cast<size_t>(dragVerticalTab)].Get();
  if (!rows) return;
  const engine::Ref<NewSkinScrollingMan> self(this);
  snapTween = engine::tw::AnchorPosY(*rows, verticalSnapHeight * static_cast<float>(row), snapVerticalTime);
  snapTween->SetEase(snapVerticalEase).OnComplete([self] {
    if (self) self->snapTween = nullptr;
  });
}

void NewSkinScrollingMan::SnapInstantVertical(int tab, int row) {
  if (tab < 0 || tab >= static_cast<int>(vertical.size()) || !vertical[static_cast<size_t>(tab)]) return;
  engine::RectTransform& rows = *vertical[static_cast<size_t>(tab)];
  rows.SetAnchoredPosition({rows.anchoredPosition().x, verticalSnapHeight * static_cast<float>(row)});
}

void NewSkinScrollingMan::SnapInstantHorizontal(int tab) {
  if (!horizontal) return;
  // Moves the strip alone; unlike SnapHorizontal it leaves the toggles as they are, so the caller
  // has to keep them in step.
  horizontal->SetAnchoredPosition(
      {-std::floor(PageWidth() * static_cast<float>(tab)), horizontal->anchoredPosition().y});
}

}  // namespace Zolt::UI
