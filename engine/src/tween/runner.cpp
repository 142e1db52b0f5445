#include "engine/tween/runner.hpp"

#include <algorithm>

#include "ease_impl.hpp"
#include "engine/core/guard.hpp"
#include "engine/core/time.hpp"
#include "engine/tween/verbs.hpp"
#include "tween_cold.hpp"

namespace engine {

TweenRunner::TweenRunner() {
  // Room for a busy fight's tweens from the start, so the lists do not grow mid-fight.
  owned_.reserve(256);
  lists_[static_cast<int>(UpdateType::Normal)].reserve(256);
  auto& e = Engine::Current();
  hooks_[0] =
      e.AddPhaseHook(Phase::Tweens, [this] { Update(UpdateType::Normal, Time::deltaTime, Time::unscaledDeltaTime); });
  hooks_[1] =
      e.AddPhaseHook(Phase::LateTweens, [this] { Update(UpdateType::Late, Time::deltaTime, Time::unscaledDeltaTime); });
  // Inside the fixed step deltaTime is the fixed delta; no fixed step runs at time scale 0.
  hooks_[2] = e.AddPhaseHook(Phase::FixedTweens,
                             [this] { Update(UpdateType::Fixed, Time::fixedDeltaTime, Time::fixedDeltaTime); });
}

TweenRunner::~TweenRunner() {
  if (auto* e = Engine::CurrentOrNull())
    for (int h : hooks_) e->RemovePhaseHook(h);
  for (auto& t : owned_) t->Detach();
}

void TweenRunner::Add(const TweenRef& tween) {
  tween->cold_->runner = this;
  owned_.push_back(tween);
  Enlist(*tween);
}

void TweenRunner::Enlist(Tween& t) {
  int k = static_cast<int>(t.updateType_);
  dirty_ = true;  // the old list holds a stale entry now
  if (t.cold_->inList[k]) return;
  t.cold_->inList[k] = true;
  lists_[k].push_back(&t);
}

void TweenRunner::Update(UpdateType type, float dt, float unscaledDt) {
  auto& list = lists_[static_cast<int>(type)];
  ++updating_;
  const float global = tw::globalTimeScale;
  // New tweens appended meanwhile wait for the next step; the index re-reads the vector as it may grow.
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Tween* t = list[i];
    if (t->killed_ || t->nested_ || t->updateType_ != type) {
      dirty_ = true;
      continue;
    }
    if (!t->playing_) continue;
    const float step = (t->unscaled_ ? unscaledDt : dt) * t->timeScale * global;
    // Steady state: started, mid-loop, nothing to call back. Everything else takes the full step.
    if (t->steady_ && (!t->life_ || t->life_->alive)) {
      const float p = t->position_ + step;
      if (p < t->duration_ && p >= 0) {
        t->position_ = p;
        float u = p / t->duration_;
        if (t->loopType_ == LoopType::Yoyo && (t->completedLoops_ & 1)) u = 1 - u;
        if (!Guarded("tween callback", [&] {
              t->Apply(detail::EaseInline(t->ease_, u, kEaseDefault, kEaseDefault), t->completedLoops_);
            }))
          t->HandleError();
        continue;
      }
    }
    t->Advance(step);
  }
  --updating_;
  if (dirty_ && updating_ == 0) Compact();
}

void TweenRunner::Compact() {
  for (int k = 0; k < 4; ++k) {
    std::erase_if(lists_[k], [k](Tween* t) {
      bool out = t->killed_ || t->nested_ || static_cast<int>(t->updateType_) != k;
      if (out) t->cold_->inList[k] = false;
      return out;
    });
  }
  // Only once out of every list may a tween go: the lists point at it.
  std::erase_if(owned_, [](const TweenRef& t) {
    const bool* in = t->cold_->inList;
    bool out = (t->killed_ || t->nested_) && !in[0] && !in[1] && !in[2] && !in[3];
    if (out && t->killed_) t->cold_->runner = nullptr;
    return out;
  });
  dirty_ = false;
}

template <class F>
int TweenRunner::ForTarget(const Object* target, F&& f) {
  if (!target) return 0;
  std::vector<TweenRef> hit;
  for (auto& t : owned_)
    if (!t->killed_ && !t->nested_ && t->HasTarget(target)) hit.push_back(t);
  for (auto& t : hit) f(*t);
  return static_cast<int>(hit.size());
}

int TweenRunner::Kill(const Object* target, bool complete) {
  return ForTarget(target, [complete](Tween& t) { t.Kill(complete); });
}

int TweenRunner::Complete(const Object* target) {
  return ForTarget(target, [](Tween& t) { t.Complete(true); });
}

void TweenRunner::KillAll(bool complete) {
  std::vector<TweenRef> all;
  for (auto& t : owned_)
    if (!t->killed_ && !t->nested_) all.push_back(t);
  for (auto& t : all) t->Kill(complete);
}

bool TweenRunner::IsTweening(const Object* target) const {
  if (!target) return false;
  for (auto& t : owned_)
    if (!t->killed_ && !t->nested_ && !t->complete_ && t->HasTarget(target)) return true;
  return false;
}

int TweenRunner::ActiveCount() const {
  int n = 0;
  for (auto& t : owned_)
    if (!t->killed_ && !t->nested_) ++n;
  return n;
}

}  // namespace engine
