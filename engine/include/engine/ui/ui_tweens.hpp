#pragma once
// UI tween shortcuts. Each targets the component it animates, so destroying that component's object kills the
// tween silently and tw::Kill(&component) reaches it. Start values are read at the tween's first step.
//
// Note: tw::Color is a function here, so code inside namespace engine::tw that includes this header names the
// colour type engine::Color.
#include "engine/tween/verbs.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine::tw {

TweenRef Fade(CanvasGroup& group, float alpha, float duration);
TweenRef Fade(Graphic& graphic, float alpha, float duration);  // colour alpha; red, green and blue stay
TweenRef Color(Graphic& graphic, engine::Color to, float duration);
TweenRef FillAmount(Image& image, float to, float duration);
TweenRef AnchorPos(RectTransform& rect, Vec2 to, float duration);
TweenRef AnchorPosX(RectTransform& rect, float to, float duration);  // the other axis is read fresh each step
TweenRef AnchorPosY(RectTransform& rect, float to, float duration);
TweenRef SizeDelta(RectTransform& rect, Vec2 to, float duration);

}  // namespace engine::tw
