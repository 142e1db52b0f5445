/*
 * Provides the free functions that create tweens, and those that act on all tweens of a target
 * through the runner. The default ease and global time scale live here and are set again at boot
 * from the project settings.
 */
#include "engine/tween/verbs.hpp"

#include "engine/assets/assets.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"

namespace engine::tw {

Ease defaultEase = Ease::OutQuad;
float globalTimeScale = 1;

namespace {
void ResetFromProject() {
  globalTimeScale = 1;
  defaultEase = Ease::OutQuad;
  const std::string& name = Engine::Current().Project().defaultEase;
  if (name.empty()) return;
  // An unknown name is logged and leaves OutQuad, set above, in force.
  if (auto e = EnumParse<Ease>(name))
    defaultEase = *e;
  else
    Log::Warning(text::Format("project.json: unknown tween.defaultEase {0}; using OutQuad", name));
}
}  // namespace
ENGINE_ON_BOOT(ResetFromProject);

TweenRef Float(float from, float to, float duration, std::function<void(float)> onUpdate) {
  return Make<ValueTween<float>>(from, to, std::move(onUpdate), duration);
}

namespace {
// A tween with no value: only its timing and callbacks.
class IntervalTween final : public Tween {
 public:
  explicit IntervalTween(float duration) {
    duration_ = duration;
    SetDefaultEase(Ease::Linear);
  }
};
}  // namespace

TweenRef Delay(float delay, std::function<void()> cb, bool unscaled) {
  // A negative delay counts as zero. The callback is attached as onComplete, so killing the tween
  // without completing it drops the call.
  auto t = Make<IntervalTween>(std::max(0.0f, delay));
  t->SetUpdate(unscaled);
  t->OnComplete(std::move(cb));
  return t;
}

SequenceRef NewSequence() { return Make<Sequence>(); }

int Kill(Ref<Object> target, bool complete) { return TweenRunner::Current().Kill(target.Get(), complete); }
int Complete(Ref<Object> target) { return TweenRunner::Current().Complete(target.Get()); }
void KillAll(bool complete) {
  // Looks the runner up without requiring one: with none, there is nothing to kill and IsTweening
  // answers false.
  if (auto* r = Engine::Current().FindService<TweenRunner>()) r->KillAll(complete);
}
bool IsTweening(Ref<Object> target) {
  auto* r = Engine::Current().FindService<TweenRunner>();
  return r && r->IsTweening(target.Get());
}

}  // namespace engine::tw
