/*
 * Steps float tweens held by value in one array. To fills a slot, taken from the free list or
 * appended, and returns an Id of slot and generation; End frees the slot and raises the
 * generation, so old Ids stop matching. Two phase hooks call Update, which runs steady tweens
 * through loops made for their ease and hands first steps, loop ends and owned tweens to StepSlow.
 * Targets are plain pointers, so a target without an owner has to outlive its tween or have it
 * killed first.
 */
#include "engine/tween/flat.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "ease_impl.hpp"
#include "engine/core/time.hpp"
#include "engine/tween/verbs.hpp"

namespace engine {

FlatTweens::FlatTweens() {
  auto& e = Engine::Current();
  // The hooks capture this, so the object must stay at one address until the destructor removes
  // them.
  hooks_[0] =
      e.AddPhaseHook(Phase::Tweens, [this] { Update(UpdateType::Normal, Time::deltaTime, Time::unscaledDeltaTime); });
  hooks_[1] =
      e.AddPhaseHook(Phase::LateTweens, [this] { Update(UpdateType::Late, Time::deltaTime, Time::unscaledDeltaTime); });
}

FlatTweens::~FlatTweens() {
  if (auto* e = Engine::CurrentOrNull())
    for (int h : hooks_) e->RemovePhaseHook(h);
}

FlatTweens::Id FlatTweens::To(float& target, float to, float duration) {
  Settings s;
  s.ease = tw::defaultEase;
  return To(target, to, duration, s);
}

namespace {
// kStarted is set by the first StepSlow and the other flags by To. End clears them all, so a free
// slot is not kLive.
enum Flag : uint8_t {
  kLive = 1,
  kLate = 2,
  kStarted = 4,
  kUnscaled = 8,
  kOwned = 16,
  kYoyo = 32,
  kIncremental = 64,
};
constexpr Ease kLastEase = Ease::InOutBounce;
}  // namespace

FlatTweens::Id FlatTweens::To(float& target, float to, float duration, const Settings& settings) {
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<uint32_t>(items_.size());
    items_.emplace_back();
    owners_.emplace_back();
    generations_.push_back(0);
  }
  Item& it = items_[slot];
  it.target = &target;
  // Provisional: the first StepSlow reads the target again, so a change made before then still
  // counts.
  it.from = target;
  it.to = to;
  it.duration = std::max(duration, 1e-6f);
  it.elapsed = 0;
  // Zero loops means one. A negative count is not counted down in StepSlow, so the tween runs
  // until it is killed or its owner dies.
  it.loopsLeft = settings.loops == 0 ? 1 : settings.loops;
  it.completed = 0;
  // An ease past the list steps as Linear (as EaseInline does), so every stored ease has its own run loop.
  it.ease = settings.ease <= kLastEase ? static_cast<uint8_t>(settings.ease) : static_cast<uint8_t>(Ease::Linear);
  uint8_t f = kLive;
  if (settings.update == UpdateType::Late) f |= kLate;
  if (settings.unscaled) f |= kUnscaled;
  if (settings.loopType == LoopType::Yoyo) f |= kYoyo;
  if (settings.loopType == LoopType::Incremental) f |= kIncremental;
  if (settings.owner) {
    f |= kOwned;
    owners_[slot] = settings.owner->LifeToken();
  }
  it.flags = f;
  ++active_;
  return Id{slot, generations_[slot]};
}

// A reused slot is live again, so only the generation tells an old Id from the new tween.
bool FlatTweens::IsActive(Id id) const {
  return id.slot < items_.size() && (items_[id.slot].flags & kLive) && generations_[id.slot] == id.generation;
}

// Needs a live slot: a second call would put the slot on the free list twice, and two tweens would
// then share it.
void FlatTweens::End(uint32_t slot) {
  items_[slot].flags = 0;
  owners_[slot].reset();
  ++generations_[slot];
  free_.push_back(slot);
  --active_;
}

void FlatTweens::Kill(Id id) {
  if (IsActive(id)) End(id.slot);
}

// Loop ends, the last step and owners: everything but the steady middle of a loop.
void FlatTweens::StepSlow(size_t i, float step) {
  Item& it = items_[i];
  if ((it.flags & kOwned) && !owners_[i]->alive) {
    End(static_cast<uint32_t>(i));
    return;
  }
  // The start value is read here, after the owner check: a dead owner's target may be gone.
  if (!(it.flags & kStarted)) {
    it.from = *it.target;
    it.flags |= kStarted;
  }
  it.elapsed += step;
  bool done = false;
  // One step may pass several loop ends. With duration 1, three loops and a step of 2.5, two
  // passes leave elapsed at 0.5 and completed at 2.
  while (it.elapsed >= it.duration) {
    // The last end breaks out before completed goes up, so the yoyo test below still sees the loop
    // that just finished.
    if (it.loopsLeft > 0 && --it.loopsLeft == 0) {
      done = true;
      break;
    }
    it.elapsed -= it.duration;
    ++it.completed;
    if (it.flags & kIncremental) {
      const float change = it.to - it.from;
      it.from = it.to;
      it.to += change;
    }
  }
  float u = done ? 1.0f : it.elapsed / it.duration;
  if ((it.flags & kYoyo) && (it.completed & 1)) u = 1 - u;
  *it.target =
      it.from + (it.to - it.from) * detail::EaseInline(static_cast<Ease>(it.ease), u, kEaseDefault, kEaseDefault);
  if (done) End(static_cast<uint32_t>(i));
}

void FlatTweens::Update(UpdateType type, float dt, float unscaledDt) {
  if (type != UpdateType::Normal && type != UpdateType::Late) return;
  const uint8_t want = type == UpdateType::Late ? (kLive | kLate) : kLive;
  const float global = tw::globalTimeScale;
  const float scaled = dt * global, unscaled = unscaledDt * global;
  const size_t n = items_.size();
  Item* items = items_.data();
  // key reads ease and flags as one 16-bit value, which works only while the two bytes are
  // adjacent.
  static_assert(offsetof(Item, flags) == offsetof(Item, ease) + 1);
  auto key = [](const Item& it) {
    uint16_t k;
    std::memcpy(&k, &it.ease, sizeof k);
    return k;
  };
  // A run: neighbours with the same ease and flags, so the ease, the time step and the yoyo test are fixed for
  // the whole loop, as in a hand-written one. Loop ends go through the slow step.
  auto run = [&]<Ease E, bool Yoyo>(std::integral_constant<Ease, E>, std::bool_constant<Yoyo>, size_t i, float step) {
    const uint16_t k = key(items[i]);
    for (; i < n; ++i) {
      Item& it = items[i];
      if (key(it) != k) break;
      const float p = it.elapsed + step;
      // StepSlow adds the step itself, so elapsed must not be stored before this test. Landing
      // exactly on the duration counts as a loop end.
      if (!(p < it.duration)) {
        StepSlow(i, step);
        continue;
      }
      it.elapsed = p;
      float u = p / it.duration;
      if constexpr (Yoyo) u = (it.completed & 1) ? 1 - u : u;
      *it.target = it.from + (it.to - it.from) * detail::EaseInline(E, u, kEaseDefault, kEaseDefault);
    }
    return i;
  };
  // Picks the run loop for (ease, yoyo) once per run.
  auto dispatch = [&]<size_t... K>(std::index_sequence<K...>, size_t which, size_t i, float step) {
    (void)((which == K && (i = run(std::integral_constant<Ease, static_cast<Ease>(K / 2)>{},
                                   std::bool_constant<(K % 2) == 1>{}, i, step),
                           true)) ||
           ...);
    return i;
  };
  constexpr size_t kEases = static_cast<size_t>(kLastEase) + 1;
  size_t i = 0;
  while (i < n) {
    const Item& it = items[i];
    const uint8_t f = it.flags;
    if ((f & (kLive | kLate)) != want) {
      ++i;
      continue;
    }
    const float step = (f & kUnscaled) ? unscaled : scaled;
    // An owner has to be checked on each step, and a new tween must first read its start value, so
    // neither may enter a run.
    if ((f & (kStarted | kOwned)) != kStarted) {
      StepSlow(i, step);
      ++i;
      continue;
    }
    // The index is ease * 2, plus 1 for yoyo: ease 3 with yoyo gives 7, which splits back into 3
    // and 1. The result is the first slot after the run, so i moves on.
    i = dispatch(std::make_index_sequence<kEases * 2>{}, it.ease * 2u + ((f & kYoyo) ? 1u : 0u), i, step);
  }
}

}  // namespace engine
