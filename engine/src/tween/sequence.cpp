/*
 * Plays child tweens and callbacks on one shared timeline. The building methods check a tween with
 * Adoptable, and Place takes it over at a start time; once the sequence has started they refuse
 * with a warning. Render turns a position into a timeline time, and SeekTimeline gives each child
 * its own local time. Slots and callbacks stay sorted by time, then by order of adding, and
 * seeking relies on that.
 */
#include "engine/tween/sequence.hpp"

#include <algorithm>

#include "engine/log/log.hpp"
#include "engine/tween/runner.hpp"
#include "tween_cold.hpp"

namespace engine {

Sequence::Sequence() {
  SetDefaultEase(Ease::Linear);
  SetCustomRender();
}

bool Sequence::Adoptable(const TweenRef& t, const char* verb) {
  // The first reason that applies is reported, and the null test has to stand before the tests
  // that read t.
  const char* why = nullptr;
  if (!IsActive())
    why = "the sequence has been killed";
  else if (IsStarted())
    why = "the sequence has started";
  else if (!t)
    why = "no tween given";
  else if (t.get() == this)
    why = "a sequence cannot contain itself";
  else if (!t->IsActive())
    why = "the tween has been killed";
  else if (t->nested_)
    why = "the tween is already in a sequence";
  else if (t->IsStarted())
    why = "the tween has started";
  if (!why) return true;
  Log::Warning(std::string("Sequence::") + verb + " ignored: " + why);
  return false;
}

void Sequence::Place(float at, TweenRef t) {
  t->cold_->parent = this;
  t->nested_ = true;
  // An endless child would have no end to place later tweens after, so it plays once.
  if (t->cold_->loops < 0) t->cold_->loops = 1;
  t->cold_->speedBased = false;
  t->playing_ = true;
  t->backwards_ = false;
  // The runner may still list this tween; its next compaction then drops it, as it does all nested
  // ones.
  if (t->cold_->runner) t->cold_->runner->MarkDirty();
  // Read after the loop count is settled and before t is moved into the slot.
  float length = t->cold_->delay + t->Duration(true);
  Slot slot{std::move(t), at, nextOrder_++};
  auto pos = std::upper_bound(slots_.begin(), slots_.end(), slot, [](const Slot& a, const Slot& b) {
    return a.start != b.start ? a.start < b.start : a.order < b.order;
  });
  slots_.insert(pos, std::move(slot));
  // Appending a tween of length 2 to a sequence of length 3 sets lastStart_ to 3 and duration_ to
  // 5; a Join then also starts at 3.
  lastStart_ = at;
  duration_ = std::max(duration_, at + length);
}

// Moving all times by the same amount keeps both lists sorted.
void Sequence::Shift(float by) {
  for (auto& s : slots_) s.start += by;
  for (auto& c : calls_) c.at += by;
  duration_ += by;
  lastStart_ += by;
}

Sequence& Sequence::Append(TweenRef t) {
  if (Adoptable(t, "Append")) Place(duration_, std::move(t));
  return *this;
}

Sequence& Sequence::Join(TweenRef t) {
  if (Adoptable(t, "Join")) Place(lastStart_, std::move(t));
  return *this;
}

Sequence& Sequence::Insert(float at, TweenRef t) {
  if (Adoptable(t, "Insert")) Place(std::max(0.0f, at), std::move(t));
  return *this;
}

Sequence& Sequence::Prepend(TweenRef t) {
  if (!Adoptable(t, "Prepend")) return *this;
  Shift(t->cold_->delay + t->Duration(true));
  Place(0, std::move(t));
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (!IsActive() || IsStarted()) {
    Log::Warning("Sequence::AppendInterval ignored: the sequence has started");
    return *this;
  }
  duration_ += std::max(0.0f, seconds);
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  if (!IsActive() || IsStarted()) {
    Log::Warning("Sequence::PrependInterval ignored: the sequence has started");
    return *this;
  }
  Shift(std::max(0.0f, seconds));
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) { return InsertCallback(duration_, std::move(fn)); }

Sequence& Sequence::InsertCallback(float at, std::function<void()> fn) {
  if (!IsActive() || IsStarted()) {
    Log::Warning("Sequence::InsertCallback ignored: the sequence has started");
    return *this;
  }
  Call call{std::max(0.0f, at), std::move(fn), nextOrder_++};
  auto pos = std::upper_bound(calls_.begin(), calls_.end(), call, [](const Call& a, const Call& b) {
    return a.at != b.at ? a.at < b.at : a.order < b.order;
  });
  // A callback past the end lengthens the sequence, so that its time can be reached.
  duration_ = std::max(duration_, call.at);
  calls_.insert(pos, std::move(call));
  return *this;
}

void Sequence::Render(float position, int loop) {
  float e = EasedAt(position, loop);
  SeekTimeline(duration_ > 0 ? e * duration_ : 0);
}

void Sequence::SeekTimeline(float tl) {
  float prev = timeline_;
  timeline_ = tl;
  if (tl >= prev) {
    // Going forward: children in start order, each callback before the children that start after it.
    size_t c = 0;
    auto fireUpTo = [&](float limit, bool inclusive) {
      for (; c < calls_.size() && (inclusive ? calls_[c].at <= limit : calls_[c].at < limit); ++c) {
        float at = calls_[c].at;
        // Covers times after prev up to and including tl: a seek from 1 to 2 fires a callback at 2
        // but not one at 1.
        if (at > prev && at <= tl && calls_[c].fn) {
          calls_[c].fn();
          // A callback may kill this sequence; false then stops the seek before another child is
          // touched.
          if (!IsActive()) return false;
        }
      }
      return true;
    };
    for (auto& s : slots_) {
      if (!fireUpTo(s.start, true)) return;
      // Children that start later are sought too, with a negative local time.
      s.tween->SeekAsChild(tl - s.start - s.tween->cold_->delay, true);
      if (!IsActive()) return;
    }
    fireUpTo(tl, true);
    return;
  }
  // Going back, children run last first and no callback fires.
  for (auto it = slots_.rbegin(); it != slots_.rend(); ++it) {
    it->tween->SeekAsChild(tl - it->start - it->tween->cold_->delay, false);
    if (!IsActive()) return;
  }
}

void Sequence::LoopBoundary(int endedLoop) {
  // Seeking to the end of the loop first lets children and callbacks that a large step jumped over
  // still run. Yoyo is not rewound, since its next loop sets out from this point.
  SeekTimeline(EasedAt(duration_, endedLoop) * duration_);
  if (!IsActive() || loopType() == LoopType::Yoyo) return;
  RenderRewound();
}

void Sequence::RenderRewound() {
  for (auto it = slots_.rbegin(); it != slots_.rend(); ++it) {
    it->tween->SeekAsChild(0, false);
    if (!IsActive()) return;
  }
  // Below 0, because callbacks fire only after the previous time; from 0, one placed at 0 would be
  // missed in the next loop.
  timeline_ = -1;
}

void Sequence::KillChildren(bool callbacks) {
  for (auto& s : slots_) s.tween->KillInternal(false, callbacks);
}

void Sequence::DetachChildren() {
  for (auto& s : slots_) s.tween->Detach();
}

}  // namespace engine
