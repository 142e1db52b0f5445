/*
 * Turns the wave's kill count into a fill fraction and tweens the bar towards it. Start subscribes
 * OnKillsChanged, which shows a full, empty or partly filled bar. A fill that ends at 1 calls
 * LevelUp on completion, which punches the bar and switches the text a moment later. Levels count
 * from 0 inside and are shown from 1.
 */
#include "ui/xp_bar.hpp"

#include <cmath>
#include <string>

#include "engine/tween/transform_tweens.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "ui/hud_level.hpp"

namespace Zolt::UI {

void XPBar::Start() {
  runtime_ = LevelRuntime();
  if (Runtime* runtime = runtime_.Get())
    runtime->KilledEnemiesAtWaveChanged.Add(engine::Ref<engine::Object>(this), [this] { OnKillsChanged(); });
  if (auto* bar = filler.Get()) bar->fillAmount = 0;
  if (auto* text = levelMax.Get()) text->gameObject().SetActive(false);
}

void XPBar::ShowLevel(int shownLevel) {
  if (auto* text = level.Get()) {
    text->text = "LVL " + std::to_string(shownLevel);
    text->gameObject().SetActive(true);
  }
  if (auto* text = levelMax.Get()) text->gameObject().SetActive(false);
  if (auto* image = fill.Get()) image->color = fillNonMax;
}

void XPBar::ShowMax() {
  if (auto* text = level.Get()) text->gameObject().SetActive(false);
  if (auto* text = levelMax.Get()) text->gameObject().SetActive(true);
  if (auto* image = fill.Get()) image->sprite = maxFillSprite.Get();
}

void XPBar::OnKillsChanged() {
  Runtime* runtime = runtime_.Get();
  if (!runtime) return;
  const int L = runtime->CurrentExpLevel;
  const auto& T = runtime->enemiesToLevelUp;
  const int levels = static_cast<int>(T.size());
  const int k = runtime->KilledEnemiesAtWave();
  engine::Image* bar = filler.Get();
  // Past the last threshold there is no T[L] to read, so this check must come first.
  if (L >= levels) {
    if (bar) bar->fillAmount = 1;
    ShowMax();
    return;
  }
  if (k == 0) {
    ShowLevel(L + 1);
    if (bar) bar->fillAmount = 0;
    return;
  }
  ShowLevel(L + 1);
  if (!bar) return;
  // An earlier fill or emptying tween would compete with the new one for fillAmount.
  engine::tw::Kill(bar);
  engine::tw::Kill(&transform());
  if (auto* text = level.Get()) engine::tw::Kill(text, true);
  const int needed = T[static_cast<size_t>(L)];
  // 3 kills of 12 give 0.25; a threshold of 0 counts as reached and avoids dividing by zero.
  const float to = needed > 0 ? static_cast<float>(k) / static_cast<float>(needed) : 1.0f;
  auto tween = engine::tw::FillAmount(*bar, to, timeToFill);
  tween->SetEase(fillEase);
  if (std::abs(to - 1) < 1e-5f) {
    const engine::Ref<XPBar> self(this);
    tween->OnComplete([self, L, levels] {
      if (self) self->LevelUp(L, levels);
    });
  }
}

void XPBar::LevelUp(int expLevel, int levels) {
  engine::Image* bar = filler.Get();
  const bool last = expLevel + 1 == levels;
  // timeToEmpty is both delay and duration: by default emptying starts after 0.4 s and ends at 0.8
  // s.
  if (bar && !last) engine::tw::FillAmount(*bar, 0, timeToEmpty)->SetEase(emptyEase).SetDelay(timeToEmpty);
  engine::tw::Punch(transform(), engine::PunchKind::Scale, engine::Vec3(punchAmount), timeToPunch, 10, 1);
  const engine::Ref<XPBar> self(this);
  // expLevel is the index just completed, so completing index 0, shown as 1, brings up LVL 2.
  auto later = engine::tw::Delay(0.1f, [self, last, expLevel] {
    if (!self) return;
    if (last)
      self->ShowMax();
    else
      self->ShowLevel(expLevel + 2);
  });
  // Killing the level text's tweens completes this one, so the next change never finds the old level shown.
  if (auto* text = level.Get()) later->SetTarget(text);
}

}  // namespace Zolt::UI
