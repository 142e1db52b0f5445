#pragma once
// In-level pop-ins. Announcer: the big word of a combo milestone (its text and gradient from the milestone), popped
// in, held and shrunk away on real time. AnnouncerMoreDamage: the same pop-in for a group of texts with a given
// gradient, their own gradient restored afterwards. AnnouncerLocation plays an animated announcement template (a
// location's title card, a boss's introduction) after a delay and at a speed; the played copy (an
// AnnouncerLocationItem) removes itself once its "Play" animation has run once.
#include <vector>

#include "data/announcer_info.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/sequence.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace Zolt::UI {

class Announcer : public engine::Behaviour {
  ENGINE_TYPE(Announcer, engine::Behaviour, "Zolt.UI.Announcer")

 public:
  engine::Ref<engine::Text> text;
  engine::Ref<engine::RectTransform> rectTransform;
  float moveTime = 0.5f;
  engine::Ease scaleEase = engine::Ease::OutBounce;
  engine::Ease moveEase = engine::Ease::OutBounce;
  float showTime = 0.8f;

  ENGINE_FIELDS(text, rectTransform, moveTime, scaleEase, moveEase, showTime)

 public:
  void Init(const AnnouncerInfo& info);
  // A pop-in still running is finished at once first.
  void Fly();
  bool Flying() const { return flySeq && flySeq->IsActive() && !flySeq->IsComplete(); }
  const AnnouncerInfo& Info() const { return info_; }
  int Flights() const { return flights_; }

 protected:
  void Awake() override;

 private:
  engine::RectTransform* Rect() const;
  engine::SequenceRef flySeq;
  engine::Vec2 startPos{0};
  AnnouncerInfo info_;
  int flights_ = 0;
};

class AnnouncerMoreDamage : public engine::Behaviour {
  ENGINE_TYPE(AnnouncerMoreDamage, engine::Behaviour, "Zolt.UI.AnnouncerMoreDamage")

 public:
  std::vector<engine::Ref<engine::Text>> texts;
  engine::Ease scaleEase = engine::Ease::OutBounce;
  float moveTime = 0.5f;
  float showTime = 0.8f;

  ENGINE_FIELDS(texts, scaleEase, moveTime, showTime)

 public:
  void Init(const engine::VertexGradient& gradient);
  void Show();
  bool Showing() const { return flySeq && flySeq->IsActive() && !flySeq->IsComplete(); }

 protected:
  void Awake() override;

 private:
  engine::VertexGradient startGradient;
  engine::SequenceRef flySeq;
};

// The pop-in both announcers share: scale in, hold, scale out linearly, on real time.
engine::SequenceRef PopIn(engine::Transform& target, engine::Ease scaleEase, float moveTime, float showTime);

}  // namespace Zolt::UI

class AnnouncerLocationItem : public engine::Behaviour {
  ENGINE_TYPE(AnnouncerLocationItem, engine::Behaviour, "AnnouncerLocationItem")

 public:
  void Play(float speed);

 protected:
  void Update() override;

 private:
  engine::Animator* Animator();
  engine::Ref<engine::Animator> _animator;
  bool played_ = false;
};

class AnnouncerLocation : public engine::Behaviour {
  ENGINE_TYPE(AnnouncerLocation, engine::Behaviour, "AnnouncerLocation")

 public:
  float AnchorOnHalf = 0.5f;

  ENGINE_FIELDS(AnchorOnHalf)

 public:
  // A copy of the template under this object's first child, launched after delay seconds (scaled) at speed.
  void Play(engine::GameObject& announcement, float delay, float speed);
  void Launch();
  AnnouncerLocationItem* Current() const { return _current.Get(); }

 private:
  engine::Ref<AnnouncerLocationItem> _current;
  float _speed = 1;
};
