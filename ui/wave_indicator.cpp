/*
 * Shows the current wave and the enemies left, and rewrites both whenever the runtime reports a
 * change in the kills. The subscription lasts from OnEnable to OnDisable, guarded by a flag. Show
 * and Hide each stop the running tweens and restart from fixed values, so either can interrupt the
 * other.
 */
#include "ui/wave_indicator.hpp"

#include <memory>

#include "data/db.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "ui/hud_level.hpp"

namespace Zolt::UI {

namespace {

int WavesOfLevel(int level) {
  const auto* table = Zolt::Data::DB::Instance()->progression();
  // Without a table or levels the total reads 0, and GetLevel is not asked of an empty table.
  if (!table || table->LevelCount() == 0) return 0;
  return static_cast<int>(table->GetLevel(level).waves.size());
}

}  // namespace

void WaveIndicator::Awake() {
  if (auto* group = CanvasGroup()) group->alpha = 0;
  transform().SetLocalScale(engine::Vec3(0));
  cachedRuntime = LevelRuntime();
}

void WaveIndicator::OnEnable() {
  // The runtime may not have existed at Awake, so each enable tries again while none is held.
  if (!cachedRuntime) cachedRuntime = LevelRuntime();
  if (Runtime* runtime = cachedRuntime.Get(); runtime && !subscribed_) {
    runtime->KilledEnemiesAtWaveChanged.Add(engine::Ref<engine::Object>(this), [this] { Refresh(); });
    subscribed_ = true;
  }
}

void WaveIndicator::OnDisable() {
  if (Runtime* runtime = cachedRuntime.Get(); runtime && subscribed_)
    runtime->KilledEnemiesAtWaveChanged.RemoveAll(this);
  // Cleared even if the runtime is gone, so the next enable can subscribe to a new one.
  subscribed_ = false;
}

void WaveIndicator::Show(Callback onComplete) {
  gameObject().SetActive(true);
  shown = true;
  showProcess = hideProcess = false;
  auto* group = CanvasGroup();
  if (group) {
    engine::tw::Kill(group);
    group->alpha = 0;
    engine::tw::Fade(*group, 1, 0.2f);
  }
  // A Hide still shrinking would switch the object off on completion, so its tween must go before
  // the new one starts.
  engine::tw::Kill(&transform());
  transform().SetLocalScale(engine::Vec3(0));
  auto scale = engine::tw::Scale(transform(), 1.0f, 0.3f);
  scale->SetEase(engine::Ease::InOutCubic);
  Refresh();
  // Runs at once, while the fade and scale are still under way.
  if (onComplete) onComplete();
}

void WaveIndicator::Hide(Callback onComplete) {
  shown = false;
  showProcess = hideProcess = false;
  auto* group = CanvasGroup();
  if (group) {
    engine::tw::Kill(group);
    group->alpha = 1;
    engine::tw::Fade(*group, 0, 0.2f)->SetEase(engine::Ease::InCubic).SetUpdate(true);
  }
  engine::tw::Kill(&transform());
  transform().SetLocalScale(engine::Vec3(1));
  const engine::Ref<WaveIndicator> self(this);
  auto scale = engine::tw::Scale(transform(), 0.0f, 0.2f);
  // Deactivation hangs on the scale tween, not the fade. onComplete is called even if the
  // indicator itself has gone by then.
  scale->SetEase(engine::Ease::InCubic).SetUpdate(true).OnComplete([self, onComplete] {
    if (self) self->gameObject().SetActive(false);
    if (onComplete) onComplete();
  });
}

void WaveIndicator::HideIndependent(float duration) {
  shown = false;
  // On an inactive object there is nothing to animate, so only shown changes.
  if (gameObject().activeInHierarchy()) StartRoutine(HideOverTime(duration));
}

engine::Routine WaveIndicator::HideOverTime(float duration) {
  // The share lost per 0.016 s tick: a duration of 0.16 gives 0.1, about ten steps. Zero or less
  // gives 1, so the first pass reaches 0 without waiting.
  const float step = duration > 0 ? 0.016f / duration : 1;
  float value = 1;
  while (value > 0) {
    value = std::max(0.0f, value - step);
    transform().SetLocalScale(engine::Vec3(value));
    if (auto* group = CanvasGroup()) group->alpha = value;
    if (value <= 0) break;
    co_await engine::Wait::RealSeconds(0.016f);
  }
  gameObject().SetActive(false);
}

void WaveIndicator::Refresh() {
  Runtime* runtime = cachedRuntime ? cachedRuntime.Get() : LevelRuntime();
  if (!runtime) return;
  // CurrentWave counts from 0, so the first of five waves reads "Wave 1/5".
  if (auto* text = waveCounter.Get())
    text->text = engine::text::Format("Wave {0}/{1}", runtime->CurrentWave + 1, WavesOfLevel(runtime->CurrentLevel));
  if (auto* text = enemyCounter.Get()) text->text = engine::text::Format("{0}", runtime->CurrentEnemies);
}

}  // namespace Zolt::UI
