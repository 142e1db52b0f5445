/*
 * Runs two kinds of in-level announcement. The text announcers share the PopIn sequence and finish
 * a running one before starting the next, then reset themselves in its completion callback.
 * AnnouncerLocation copies a template, keeps the copy inactive for the delay, then Launch
 * activates and plays it; the copy's own Update destroys it at the end of the animation.
 */
#include "ui/announcer.hpp"

#include "engine/anim/animator.hpp"
#include "engine/assets/instantiate.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "engine/tween/verbs.hpp"
#include "foundation/behaviour_extensions.hpp"

namespace Zolt::UI {

// Lasts twice moveTime plus showTime: 0.5 + 0.8 + 0.5 = 1.8 seconds with the default fields. It
// ends at scale 0, where Awake also leaves the announcers, so each pop-in grows from nothing.
engine::SequenceRef PopIn(engine::Transform& target, engine::Ease scaleEase, float moveTime, float showTime) {
  auto in = engine::tw::Scale(target, 1.0f, moveTime);
  in->SetEase(scaleEase);
  auto out = engine::tw::Scale(target, 0.0f, moveTime);
  out->SetEase(engine::Ease::Linear);
  engine::SequenceRef seq = engine::tw::NewSequence();
  seq->Append(in).AppendInterval(showTime).Append(out);
  seq->SetUpdate(true).SetTarget(&target);
  return seq;
}

void Announcer::Awake() {
  if (engine::RectTransform* rect = Rect()) startPos = rect->anchoredPosition();
  transform().SetLocalScale(engine::Vec3(0));
}

engine::RectTransform* Announcer::Rect() const {
  if (engine::RectTransform* rect = rectTransform.Get()) return rect;
  return dynamic_cast<engine::RectTransform*>(&transform());
}

void Announcer::Init(const AnnouncerInfo& info) {
  // Stored before the label check, so Info() answers even when there is no text to fill.
  info_ = info;
  engine::Text* label = text.Get();
  if (!label) return;
  label->text = engine::text::ToUpper(info.text);
  label->enableVertexGradient = true;
  label->colorGradient = info.gradient;
}

void Announcer::Fly() {
  ++flights_;
  // Completing jumps the old pop-in to its end; otherwise two sequences would drive the same
  // scale.
  if (flySeq) flySeq->Complete();
  flySeq = nullptr;
  // The callback holds a Ref instead of this, so it can tell when the announcer is gone by the
  // time the sequence ends.
  const engine::Ref<Announcer> self(this);
  flySeq = PopIn(transform(), scaleEase, moveTime, showTime);
  flySeq->OnComplete([self] {
    if (!self) return;
    if (engine::RectTransform* rect = self->Rect()) rect->SetAnchoredPosition(self->startPos);
  });
}

void AnnouncerMoreDamage::Awake() {
  // The first text's gradient stands for the whole group: Show's callback gives it back to every
  // text.
  if (!texts.empty())
    if (engine::Text* first = texts.front().Get()) startGradient = first->colorGradient;
  transform().SetLocalScale(engine::Vec3(0));
}

void AnnouncerMoreDamage::Init(const engine::VertexGradient& gradient) {
  for (const auto& t : texts)
    if (engine::Text* label = t.Get()) {
      label->enableVertexGradient = true;
      label->colorGradient = gradient;
    }
}

void AnnouncerMoreDamage::Show() {
  if (flySeq) flySeq->Complete();
  flySeq = nullptr;
  const engine::Ref<AnnouncerMoreDamage> self(this);
  flySeq = PopIn(transform(), scaleEase, moveTime, showTime);
  flySeq->OnComplete([self] {
    if (self) self->Init(self->startGradient);
  });
}

}  // namespace Zolt::UI

engine::Animator* AnnouncerLocationItem::Animator() {
  if (!_animator) _animator = gameObject().GetComponentInChildren<engine::Animator>(true);
  return _animator.Get();
}

void AnnouncerLocationItem::Play(float speed) {
  engine::Animator* animator = Animator();
  if (!animator) {
    engine::Log::Warning("AnnouncerLocationItem '" + gameObject().Name() + "': no animator to play \"Play\"");
    return;
  }
  animator->Play("Play", 0, 0);
  animator->speed = speed;
  // Set only once the animation has started, so Update leaves a waiting copy alone.
  played_ = true;
}

void AnnouncerLocationItem::Update() {
  engine::Animator* animator = played_ ? Animator() : nullptr;
  if (!animator) return;
  const auto info = animator->GetCurrentAnimatorStateInfo(0);
  // normalizedTime counts passes, not seconds, so 1 is one full run at whatever speed. The name
  // check keeps another state's progress from destroying the item.
  if (info.IsName("Play") && info.normalizedTime >= 1) engine::Object::Destroy(&gameObject());
}

void AnnouncerLocation::Play(engine::GameObject& announcement, float delay, float speed) {
  engine::Transform* parent = transform().childCount() > 0 ? transform().GetChild(0) : &transform();
  engine::GameObject* copy = engine::Object::Instantiate(announcement, parent, false);
  auto* item = copy ? copy->GetComponent<AnnouncerLocationItem>() : nullptr;
  if (!item) {
    engine::Log::Error(engine::text::Format(
        "AnnouncerLocation: the announcement template '{0}' has no AnnouncerLocationItem", announcement.Name()));
    // A copy without the item component has no Update to remove it, so it is destroyed here.
    if (copy) engine::Object::Destroy(copy);
    return;
  }
  _current = item;
  if (auto* rect = dynamic_cast<engine::RectTransform*>(&copy->transform()))
    rect->SetAnchors(engine::Vec2(AnchorOnHalf), engine::Vec2(AnchorOnHalf));
  copy->SetActive(false);
  _speed = speed;
  Zolt::BehaviourExtensions::Wait(*this, delay, [this] { Launch(); });
}

void AnnouncerLocation::Launch() {
  AnnouncerLocationItem* item = _current.Get();
  // The copy may have been destroyed during the delay, which leaves nothing to launch.
  if (!item) return;
  item->gameObject().SetActive(true);
  item->Play(_speed);
}
