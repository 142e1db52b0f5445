/*
 * Builds tweens for common UI properties. Each function wraps a getter and a setter for one
 * property and hands them to On, which creates the tween and binds it to the object it animates.
 * The closures hold a raw pointer to that object, so they must not run after it is destroyed.
 */
#include "engine/ui/ui_tweens.hpp"

namespace engine::tw {

namespace {
template <class T>
TweenRef On(Object& target, std::function<T()> get, std::function<void(T)> set, T to, float duration) {
  TweenRef t = Value(std::move(get), std::move(set), to, duration);
  t->SetTarget(&target);
  return t;
}

// Each write reads the position afresh and replaces one component, so an X and a Y tween can run
// on the same rect at once. AnchorPos writes both components and would overwrite either of them.
TweenRef AnchorAxis(RectTransform& rect, int axis, float to, float duration) {
  RectTransform* r = &rect;
  return On<float>(
      rect, [r, axis] { return r->anchoredPosition()[axis]; },
      [r, axis](float v) {
        Vec2 p = r->anchoredPosition();
        p[axis] = v;
        r->SetAnchoredPosition(p);
      },
      to, duration);
}
}  // namespace

TweenRef Fade(CanvasGroup& group, float alpha, float duration) {
  CanvasGroup* g = &group;
  return On<float>(
      group, [g] { return g->alpha; }, [g](float a) { g->alpha = a; }, alpha, duration);
}

TweenRef Fade(Graphic& graphic, float alpha, float duration) {
  Graphic* g = &graphic;
  return On<float>(
      graphic, [g] { return g->color.a; }, [g](float a) { g->color.a = a; }, alpha, duration);
}

// The parameter type is written engine::Color because this function's own name hides it here.
// Alpha is animated too, so this competes with Fade on the same graphic.
TweenRef Color(Graphic& graphic, engine::Color to, float duration) {
  Graphic* g = &graphic;
  return On<engine::Color>(
      graphic, [g] { return g->color; }, [g](engine::Color c) { g->color = c; }, to, duration);
}

TweenRef FillAmount(Image& image, float to, float duration) {
  Image* i = &image;
  return On<float>(
      image, [i] { return i->fillAmount; }, [i](float v) { i->fillAmount = v; }, to, duration);
}

TweenRef AnchorPos(RectTransform& rect, Vec2 to, float duration) {
  RectTransform* r = &rect;
  return On<Vec2>(
      rect, [r] { return r->anchoredPosition(); }, [r](Vec2 v) { r->SetAnchoredPosition(v); }, to, duration);
}

TweenRef AnchorPosX(RectTransform& rect, float to, float duration) { return AnchorAxis(rect, 0, to, duration); }
TweenRef AnchorPosY(RectTransform& rect, float to, float duration) { return AnchorAxis(rect, 1, to, duration); }

TweenRef SizeDelta(RectTransform& rect, Vec2 to, float duration) {
  RectTransform* r = &rect;
  return On<Vec2>(
      rect, [r] { return r->sizeDelta(); }, [r](Vec2 v) { r->SetSizeDelta(v); }, to, duration);
}

}  // namespace engine::tw
