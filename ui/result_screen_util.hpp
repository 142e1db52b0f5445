#pragma once
// Small helpers the two result screens share: the game-plus scaling of a coin reward and real-time fades and waits
// owned by the screen, so that none of them outlives it.
#include <functional>

#include "engine/core/gameobject.hpp"
#include "engine/tween/tween.hpp"

namespace engine {
class Button;
class Graphic;
}  // namespace engine

namespace Zolt::UI::result_screen {

// The reward x in game-plus cycle g: x itself outside game plus, else the win reward's multiplier and step applied,
// truncated toward zero.
int GamePlusScaled(int x, int g);
// The alpha of the button's graphic.
void SetAlpha(engine::Button* button, float alpha);
engine::TweenRef FadeButton(engine::Button* button, float alpha, float seconds, engine::Object* owner);
// The alpha of the canvas group on the graphic's object (the graphic's own alpha when it has none).
void SetGroupAlpha(engine::Graphic* graphic, float alpha);
void FadeGroup(engine::Graphic* graphic, float alpha, float seconds, engine::Object* owner);
// The width of the UI manager's canvas rectangle, else of the root canvas above from; 0 without either.
float CanvasWidth(const engine::Component* from);
// Calls action after seconds of real time, unless the owner is gone by then.
void RealTimeWait(engine::Object* owner, float seconds, std::function<void()> action);

}  // namespace Zolt::UI::result_screen
