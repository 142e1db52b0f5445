#pragma once
// What a player's finger would meet on the screen: where a UI object stands in screen points (origin bottom left)
// and what a tap there would reach first. Shared by the autoplayer and the desktop's UI listing.
#include <optional>

#include "engine/core/gameobject.hpp"
#include "engine/math/math.hpp"

namespace engine {
class Camera;
class Canvas;
}  // namespace engine

namespace zolt::app::uiprobe {

struct ScreenRect {
  engine::Vec2 min{0}, max{0};
};

engine::Canvas* CanvasOf(const engine::GameObject& go);
const engine::Camera* EventCamera(const engine::GameObject& go);
// The object's rectangle on the screen; none for an object without a rect transform.
std::optional<ScreenRect> RectOnScreen(const engine::GameObject& go);
std::optional<engine::Vec2> ScreenCentre(const engine::GameObject& go);
bool IsUnder(const engine::GameObject* hit, const engine::GameObject& root);
// What a tap at the screen point would reach first; nullptr without an event system or a hit.
const engine::GameObject* TopHit(engine::Vec2 screen);
// Whether a tap at the screen point reaches root: the top hit there lies under it.
bool OnTop(engine::Vec2 screen, const engine::GameObject& root);
bool OnScreen(engine::Vec2 p);

}  // namespace zolt::app::uiprobe
