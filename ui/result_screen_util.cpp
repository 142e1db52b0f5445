/*
 * Gives the result screens null-tolerant helpers for scaling rewards, changing alpha and waiting
 * in real time. Fades and waits are bound to an owner object as their target and run outside the
 * game's time scale, so they go on while the game is slowed.
 */
#include "ui/result_screen_util.hpp"

#include "data/db.hpp"
#include "data/table_game_plus.hpp"
#include "engine/tween/verbs.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "ui/ui_manager.hpp"

namespace Zolt::UI::result_screen {

// The value passes through float, which holds whole numbers exactly only up to 16777216; larger
// rewards may be rounded before the cast.
int GamePlusScaled(int x, int g) {
  if (g <= 0) return x;
  const auto* gamePlus = Zolt::Data::DB::Instance()->gamePlus();
  if (!gamePlus) return x;
  return static_cast<int>(gamePlus->winCoinsReward.CalculateValue(static_cast<float>(x), g));
}

namespace {
// Prefers the graphic the button tints, then one on the button's own object; the result may be
// null, which callers must check.
engine::Graphic* GraphicOf(engine::Button* button) {
  if (!button) return nullptr;
  if (button->targetGraphic) return button->targetGraphic.Get();
  return button->gameObject().GetComponent<engine::Graphic>();
}
}  // namespace

void SetAlpha(engine::Button* button, float alpha) {
  if (engine::Graphic* g = GraphicOf(button)) g->color.a = alpha;
}

engine::TweenRef FadeButton(engine::Button* button, float alpha, float seconds, engine::Object* owner) {
  engine::Graphic* g = GraphicOf(button);
  // Without a graphic, a plain delay of the same length stands in, so the caller still gets a
  // tween that ends on time.
  engine::TweenRef t = g ? engine::tw::Fade(*g, alpha, seconds) : engine::tw::Delay(seconds, {}, true);
  t->SetUpdate(true).SetTarget(engine::Ref<engine::Object>(owner));
  return t;
}

void SetGroupAlpha(engine::Graphic* graphic, float alpha) {
  if (!graphic) return;
  if (auto* group = graphic->gameObject().GetComponent<engine::CanvasGroup>())
    group->alpha = alpha;
  else
    graphic->color.a = alpha;
}

void FadeGroup(engine::Graphic* graphic, float alpha, float seconds, engine::Object* owner) {
  if (!graphic) return;
  engine::TweenRef t;
  if (auto* group = graphic->gameObject().GetComponent<engine::CanvasGroup>())
    t = engine::tw::Fade(*group, alpha, seconds);
  else
    t = engine::tw::Fade(*graphic, alpha, seconds);
  t->SetUpdate(true).SetTarget(engine::Ref<engine::Object>(owner));
}

float CanvasWidth(const engine::Component* from) {
  // HasInstance is asked first so that Instance is not called when there is no manager.
  if (auto* manager = UIManager::HasInstance() ? UIManager::Instance() : nullptr; manager && manager->canvasTransform)
    return manager->canvasTransform->rect().width;
  const auto* canvas = from ? from->GetComponentInParent<engine::Canvas>() : nullptr;
  const engine::Canvas* root = canvas ? canvas->rootCanvas() : nullptr;
  return root ? root->rectTransform().rect().width : 0;
}

void RealTimeWait(engine::Object* owner, float seconds, std::function<void()> action) {
  engine::tw::Delay(seconds, std::move(action), true)->SetTarget(engine::Ref<engine::Object>(owner));
}

}  // namespace Zolt::UI::result_screen
