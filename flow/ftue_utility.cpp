/*
 * Drives four tutorial aids that run side by side: a pointing finger, a blackout with lifted
 * objects, a looping scale punch and a tooltip. A show or hide call first records what is wanted
 * in flags and targets, then kills the aid's running tween and starts a new one from wherever the
 * old one stopped. The finger's and the tooltip's completion callbacks read those flags again
 * before switching an object off, because a new request may have come during the fade. Screen
 * points go through LocalPoint into the overlay's own space, and LateUpdate repeats that placement
 * for aids tied to an object.
 */
#include "flow/ftue_utility.hpp"

#include <algorithm>

#include "data/db.hpp"
#include "data/settings_assets.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "engine/tween/verbs.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_utility.hpp"
#include "engine/ui/ui_tweens.hpp"

namespace {

// The handle is cleared as well as the tween stopped, so a later test of it, such as the one in
// EndBounce, sees that nothing runs. A tween that has already ended is just forgotten.
void Kill(engine::TweenRef& tween) {
  if (tween && tween->IsActive()) tween->Kill();
  tween = nullptr;
}

struct ToolTipTiming {
  float showTime = 0.2f, hideTime = 0.2f;
  const engine::Curve* showCurve = nullptr;
  const engine::Curve* hideCurve = nullptr;
};

// Without shared data the 0.2 second defaults stand. A curve with no keys stays null, and the
// callers then leave the tween's ease alone. The curve pointers refer into the shared data, so the
// result is meant for use at once, not for keeping.
ToolTipTiming Timing() {
  ToolTipTiming t;
  const ::SharedGameData* shared = Zolt::Data::DB::Instance()->sharedGameData();
  if (!shared) return t;
  t.showTime = shared->ftueToolTipShowTime;
  t.hideTime = shared->ftueToolTipHideTime;
  if (!shared->ftueToolTipShowCurve.keys.empty()) t.showCurve = &shared->ftueToolTipShowCurve;
  if (!shared->ftueToolTipHideCurve.keys.empty()) t.hideCurve = &shared->ftueToolTipHideCurve;
  return t;
}

}  // namespace

// Puts the aids in the state the show calls start from. The fades and the tooltip's scale tween
// begin at the current value, so alpha 0 and scale 0 here are what make the first show grow from
// nothing. The canvas found here supplies the camera for the later point conversions.
void FTUEUtility::Setup() {
  _canvas = gameObject().GetComponentInParent<engine::Canvas>();
  if (auto* group = _tapGroup.Get()) group->alpha = 0;
  if (auto* tap = _tapRoot.Get()) tap->gameObject().SetActive(false);
  if (auto* blackout = _blackout.Get()) {
    blackout->alpha = 0;
    blackout->gameObject().SetActive(false);
  }
  if (auto* group = _toolTipGroup.Get()) group->alpha = 0;
  if (auto* tip = _toolTipRoot.Get()) {
    tip->gameObject().SetActive(false);
    tip->SetLocalScale(engine::Vec3(0));
  }
}

// Null when the overlay sits on a plain transform; callers then skip the conversion or the edge
// handling.
engine::RectTransform* FTUEUtility::OwnRect() const { return dynamic_cast<engine::RectTransform*>(&transform()); }

engine::Vec2 FTUEUtility::ScreenPoint(const engine::Transform& target) const {
  const engine::Canvas* canvas = _canvas.Get();
  return engine::RectTransformUtility::WorldToScreenPoint(canvas ? canvas->worldCamera.Get() : nullptr,
                                                          target.position());
}

engine::Vec2 FTUEUtility::LocalPoint(engine::Vec2 screenPoint) const {
  // Starts as the screen point, so without an own rectangle the input comes back unchanged.
  engine::Vec2 local = screenPoint;
  if (const engine::RectTransform* rect = OwnRect()) {
    const engine::Canvas* canvas = _canvas.Get();
    engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
        *rect, screenPoint, canvas ? canvas->worldCamera.Get() : nullptr, local);
  }
  return local;
}

// ---------------------------------------------------------------- the finger

void FTUEUtility::PlaceTap(engine::Vec2 screenPoint, engine::Vec2 offset) {
  // Set even when there is no finger object, since it records the request. It also tells the end
  // of a hiding fade that the finger is wanted again.
  isTapActive = true;
  tapOffset_ = offset;
  engine::RectTransform* tap = _tapRoot.Get();
  if (!tap) return;
  tap->gameObject().SetActive(true);
  Kill(_tapTweener);
  if (auto* group = _tapGroup.Get()) {
    _tapTweener = engine::tw::Fade(*group, 1, 0.2f);
    _tapTweener->SetUpdate(true);
  }
  // The offset is added after the conversion, so it is in overlay units, not screen pixels. The
  // rotation is rewritten on every placement, which is why FlipLeftTap and FlipRightTap have to
  // come after the finger is shown, and for a delayed tap after the delay has run out.
  const engine::Vec2 at = LocalPoint(screenPoint) + offset;
  tap->SetLocalPosition(engine::Vec3(at.x, at.y, 0));
  tap->SetLocalRotation(engine::math::Euler(_fingerRotation));
}

void FTUEUtility::ShowTap(engine::Vec2 screenPoint, engine::Vec2 offset) {
  // With no target LateUpdate leaves the finger at this fixed point.
  tapTarget_ = nullptr;
  PlaceTap(screenPoint, offset);
}

void FTUEUtility::ShowTap(engine::Transform& target, engine::Vec2 offset) {
  const engine::Vec2 screen = ScreenPoint(target);
  engine::Log::Info(engine::text::Format("({0}, {1})", screen.x, screen.y));
  tapTarget_ = &target;
  PlaceTap(screen, offset);
}

void FTUEUtility::StopTapRoutine() {
  if (tapRoutine_) StopRoutine(tapRoutine_);
  tapRoutine_ = {};
}

// Holds the target as a Ref because the object may be destroyed during the delay; then no finger
// appears.
engine::Routine FTUEUtility::DelayedTap(engine::Ref<engine::Transform> target, engine::Vec2 offset, float delay) {
  co_await engine::Wait::RealSeconds(delay);
  // The handle is cleared before the finger is shown: LateUpdate does not follow a target while it
  // is set, and TapPending would still report a wait.
  tapRoutine_ = {};
  if (engine::Transform* t = target.Get()) ShowTap(*t, offset);
}

void FTUEUtility::ShowTap(engine::Transform& target, engine::Vec2 offset, float delay) {
  StopTapRoutine();
  tapRoutine_ = StartRoutine(DelayedTap(engine::Ref<engine::Transform>(&target), offset, delay));
}

void FTUEUtility::FlipRightTap() {
  tapFlippedLeft_ = false;
  if (auto* tap = _tapRoot.Get()) tap->SetLocalRotation(engine::math::Euler(_flipRightFingerRotation));
}

void FTUEUtility::FlipLeftTap() {
  tapFlippedLeft_ = true;
  if (auto* tap = _tapRoot.Get()) tap->SetLocalRotation(engine::math::Euler(_flipLeftFingerRotation));
}

// Also cancels a delayed tap, which would otherwise bring the finger up after the hide. The flag
// drops before the fade starts, so the completion can tell a plain hide from one overtaken by a
// new tap.
void FTUEUtility::HideTap() {
  StopTapRoutine();
  tapTarget_ = nullptr;
  isTapActive = false;
  Kill(_tapTweener);
  engine::RectTransform* tap = _tapRoot.Get();
  engine::CanvasGroup* group = _tapGroup.Get();
  // Both objects are captured as Refs, since either may be gone when the fade ends. The rotation
  // is reset only after the finger is inactive, so the turn is not seen.
  auto done = [ref = engine::Ref<engine::RectTransform>(tap), self = engine::Ref<FTUEUtility>(this)] {
    engine::RectTransform* t = ref.Get();
    // A new tap during the fade keeps its finger.
    if (!t || (self && self->isTapActive)) return;
    t->gameObject().SetActive(false);
    if (t->localRotation() != engine::Quat(1, 0, 0, 0)) t->SetLocalRotation(engine::Quat(1, 0, 0, 0));
  };
  if (!group) {
    done();
    return;
  }
  // Runs on scaled time, so slow motion stretches it: at a time scale of 0.2 these 0.2 seconds
  // last one real second.
  _tapTweener = engine::tw::Fade(*group, 0, 0.2f);
  _tapTweener->OnComplete(done);
}

// ---------------------------------------------------------------- the blackout

engine::Color FTUEUtility::BlackoutColor(FTUEType type) const {
  // The first entry of the kind wins if the list holds duplicates; a kind without an entry gets
  // the default colour.
  for (const auto& entry : _fTUEColors)
    if (entry.fTUEType == type) return entry.blackoutColor;
  return _defaultColor;
}

// May be called again for an object already lifted: the colour and the blackout fade are renewed,
// but no second canvas is added and its listeners are not told twice.
void FTUEUtility::BeginHighlight(engine::Transform& target, FTUEType type) {
  Kill(_blackoutTweener);
  if (auto* image = _blackoutImage.Get()) image->color = BlackoutColor(type);
  if (auto* blackout = _blackout.Get()) {
    // Screens made after the overlay would stand above the blackout and still take taps.
    transform().SetAsLastSibling();
    // It takes the taps beside the lifted object, which its own canvas sorts above it.
    blackout->blocksRaycasts = true;
    blackout->gameObject().SetActive(true);
    _blackoutTweener = engine::tw::Fade(*blackout, 1, 0.3f);
    _blackoutTweener->SetUpdate(true);
  }
  if (Highlighted(target)) return;
  highlighted_.emplace_back(&target);
  // Lifted above the blackout by a canvas of its own; one the object already had is left as it was.
  if (!target.gameObject().GetComponent<engine::Canvas>()) {
    auto* canvas = target.gameObject().AddComponent<engine::Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = _sortingOrder;
    addedCanvases_.emplace_back(canvas);
  }
  for (const auto& c : target.gameObject().components())
    if (auto* listener = dynamic_cast<IFTUEListerner*>(c.get())) listener->OnFTUEShown(_sortingOrder);
}

void FTUEUtility::EndHighlight(engine::Transform& target) {
  // Finger and tooltip placements both read this rotation, so the next lesson starts unrotated
  // unless it sets its own.
  _fingerRotation = engine::Vec3(0);
  Kill(_blackoutTweener);
  if (auto* blackout = _blackout.Get()) {
    const engine::Ref<engine::CanvasGroup> ref(blackout);
    // The lesson is over: its fading blackout no longer stands in the way.
    blackout->blocksRaycasts = false;
    _blackoutTweener = engine::tw::Fade(*blackout, 0, 0.3f);
    _blackoutTweener->SetUpdate(true).OnComplete([ref] {
      if (ref) ref->gameObject().SetActive(false);
    });
  }
  // Must run before the object leaves the list, because the list decides whether its listeners are
  // owed a hidden call. Ending an object that was never lifted tells nobody.
  if (Highlighted(target))
    for (const auto& c : target.gameObject().components())
      if (auto* listener = dynamic_cast<IFTUEListerner*>(c.get())) listener->OnFTUEHidden();
  // References to destroyed objects are swept out here too. The canvas list holds just what
  // BeginHighlight added, so a canvas the object brought along survives.
  std::erase_if(highlighted_, [&](const auto& t) { return !t || t.Get() == &target; });
  std::erase_if(addedCanvases_, [&](const engine::Ref<engine::Canvas>& c) {
    if (!c) return true;
    if (&c->gameObject() != &target.gameObject()) return false;
    engine::Object::Destroy(c.Get());
    return true;
  });
}

bool FTUEUtility::Highlighted(const engine::Transform& target) const {
  return std::any_of(highlighted_.begin(), highlighted_.end(), [&](const auto& t) { return t.Get() == &target; });
}

// ---------------------------------------------------------------- the bounce

void FTUEUtility::Bounce(engine::Ref<engine::Transform> target, float punch, float duration, float delay) {
  engine::Transform* t = target.Get();
  if (!t) return;
  // One punch is played per call, and its completion starts the next while the same target is
  // still wanted. The delay comes before every punch: a duration of 0.5 with a delay of 1 gives
  // one every 1.5 seconds. A destroyed target ends the chain at the check above.
  const engine::Ref<FTUEUtility> self(this);
  _bounceTweener = engine::tw::Punch(*t, engine::PunchKind::Scale, engine::Vec3(punch), duration, 0, 1);
  _bounceTweener->SetDelay(delay).SetEase(engine::Ease::Linear).OnComplete([self, target, punch, duration, delay] {
    if (self && self->bounceTarget_ == target) self->Bounce(target, punch, duration, delay);
  });
}

void FTUEUtility::StartBounce(engine::Transform& target, float punch, float duration, float delay) {
  // The old bounce is ended first so that its object gets its scale back. That also clears the
  // target, so the new one is stored afterwards, and before Bounce, whose completion compares
  // against it.
  if (engine::Transform* running = bounceTarget_.Get()) EndBounce(*running);
  bounceTarget_ = &target;
  Bounce(bounceTarget_, punch, duration, delay);
}

// Without a bounce the object's scale is left alone. Otherwise the tweens are killed before the
// scale is written, as a punch stopped midway leaves an odd size; the resting scale is taken to be
// 1.
void FTUEUtility::EndBounce(engine::Transform& target) {
  if (!_bounceTweener) return;
  engine::tw::Kill(engine::Ref<engine::Object>(&target));
  Kill(_bounceTweener);
  target.SetLocalScale(engine::Vec3(1));
  bounceTarget_ = nullptr;
}

// ---------------------------------------------------------------- the tooltip

void FTUEUtility::ShowToolTip(const std::string& text, engine::Vec2 screenPoint, engine::Vec2 offset) {
  toolTipTarget = nullptr;
  toolTipText = text;
  toolTipShown = true;
  toolTipOffset = offset;
  engine::RectTransform* tip = _toolTipRoot.Get();
  if (!tip) return;
  const ToolTipTiming timing = Timing();
  tip->gameObject().SetActive(true);
  Kill(_toolTipFadeTweener);
  if (auto* group = _toolTipGroup.Get()) {
    _toolTipFadeTweener = engine::tw::Fade(*group, 1, timing.showTime);
    _toolTipFadeTweener->SetUpdate(true);
  }
  // Fade and scale are separate tweens of equal length, so both have to be replaced when a show
  // interrupts a hide.
  Kill(_toolTipScaleTweener);
  _toolTipScaleTweener = engine::tw::Scale(*tip, 1, timing.showTime);
  if (timing.showCurve) _toolTipScaleTweener->SetEase(*timing.showCurve);
  _toolTipScaleTweener->SetUpdate(true);

  PlaceToolTip(screenPoint, offset);
  if (auto* label = _toolTipText.Get()) label->text = text;
}

void FTUEUtility::PlaceToolTip(engine::Vec2 screenPoint, engine::Vec2 offset) {
  engine::RectTransform* tip = _toolTipRoot.Get();
  if (!tip) return;
  const engine::Vec2 local = LocalPoint(screenPoint);
  const engine::RectTransform* own = OwnRect();
  const float width = own ? own->rect().width : 0;
  // Near a side edge the bubble leans toward that side so that it stays on the screen.
  if (width > 0) {
    // With a width of 1000, x = 500 gives a share of 0.5 and the middle pivot 0.5; x = 900 gives
    // 0.9 * 0.6 + 0.2 = 0.74, and x = 100 gives 0.26. The pivot is set before the position, which
    // places that pivot point.
    const float share = (local + offset).x / width;
    const float pivotX = share > 0.2f && share < 0.8f ? 0.5f : share * 0.6f + 0.2f;
    tip->SetPivot(engine::Vec2(pivotX, tip->pivot().y));
  }
  if (auto* beak = _toolTipBeakRoot.Get()) {
    const engine::Vec3 p = beak->localPosition();
    beak->SetLocalPosition(engine::Vec3(0, p.y, p.z));
  }
  const engine::Vec2 at = local + offset;
  tip->SetLocalPosition(engine::Vec3(at.x, at.y, 0));
  tip->SetLocalRotation(engine::math::Euler(_fingerRotation));
}

void FTUEUtility::LateUpdate() {
  // A lesson whose object went away with its screen (the player chose another one) leaves the rest of the menu
  // alone: the blackout and the finger wait until the object is on show again.
  if (!highlighted_.empty()) {
    const bool onShow = std::any_of(highlighted_.begin(), highlighted_.end(), [](const auto& t) {
      return t && t->gameObject().activeInHierarchy() && engine::CanvasGroup::EffectiveAlpha(*t.Get()) > 0.01f;
    });
    // In a steady state the two flags are opposites, so equality means the visibility has just
    // changed. When the object vanishes, onShow false meets lessonAway_ false and the aids are
    // switched off once. Acting on changes alone keeps this from overruling the fades every frame.
    if (onShow == lessonAway_) {
      lessonAway_ = !onShow;
      if (auto* blackout = _blackout.Get()) blackout->gameObject().SetActive(onShow);
      if (auto* tap = _tapRoot.Get()) tap->gameObject().SetActive(onShow && isTapActive);
    }
  } else {
    lessonAway_ = false;
  }
  // A pending delayed tap holds the finger still, since tapTarget_ may still name the previous
  // object until the delay ends.
  if (isTapActive && !tapRoutine_)
    if (engine::Transform* target = tapTarget_.Get())
      if (engine::RectTransform* tap = _tapRoot.Get()) {
        const engine::Vec2 at = LocalPoint(ScreenPoint(*target)) + tapOffset_;
        tap->SetLocalPosition(engine::Vec3(at.x, at.y, 0));
      }
  if (toolTipShown)
    if (engine::Transform* target = toolTipTarget.Get()) PlaceToolTip(ScreenPoint(*target), toolTipOffset);
}

void FTUEUtility::ShowToolTip(const std::string& text, engine::Transform& target, engine::Vec2 offset) {
  engine::Log::Info("FTUEUtility: tooltip \"" + text + "\" at " + target.gameObject().Name());
  const engine::Vec2 screen = ScreenPoint(target);
  ShowToolTip(text, screen, offset);
  // Has to follow the call above, because the screen-point version clears the target.
  toolTipTarget = &target;
}

void FTUEUtility::ShowTestToolTip() {
  const engine::RectTransform* own = OwnRect();
  const engine::Vec2 centre = own ? own->rect().center() : engine::Vec2(0);
  toolTipTarget = nullptr;
  // The centre is already local: placed without a screen conversion.
  ShowToolTip("Test message", engine::Vec2(0), engine::Vec2(0));
  // Overwrites the position worked out from screen point zero. As there is no target, LateUpdate
  // does not move it again.
  if (auto* tip = _toolTipRoot.Get()) tip->SetLocalPosition(engine::Vec3(centre.x, centre.y, 0));
}

void FTUEUtility::HideToolTip() {
  // Cleared first, so LateUpdate stops following and the completion below may switch the bubble
  // off. The text and target stay stored.
  toolTipShown = false;
  engine::RectTransform* tip = _toolTipRoot.Get();
  Kill(_toolTipFadeTweener);
  Kill(_toolTipScaleTweener);
  if (!tip) return;
  const ToolTipTiming timing = Timing();
  const engine::Ref<engine::RectTransform> ref(tip);
  const engine::Ref<FTUEUtility> self(this);
  auto done = [ref, self] {
    if (ref && !(self && self->toolTipShown)) ref->gameObject().SetActive(false);
  };
  if (auto* group = _toolTipGroup.Get()) {
    _toolTipFadeTweener = engine::tw::Fade(*group, 0, timing.hideTime);
    _toolTipFadeTweener->OnComplete(done);
  }
  _toolTipScaleTweener = engine::tw::Scale(*tip, 0, timing.hideTime);
  if (timing.hideCurve) _toolTipScaleTweener->SetEase(*timing.hideCurve);
  // The switch-off hangs on one tween: the fade when there is a group, otherwise the scale, which
  // lasts just as long.
  if (!_toolTipGroup) _toolTipScaleTweener->OnComplete(done);
}
