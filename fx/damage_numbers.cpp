/*
 * Runs the life of pooled floating numbers: Setup rewinds one and fills its label, Evaluate poses
 * it for the current time and then advances that time. Damage numbers sit in the visualizer's
 * list, which evaluates them each frame, and they unregister themselves once their lifetime has
 * passed. Heal numbers are in no list: their owner calls Evaluate, asks Ended and returns them.
 * Because objects are reused, Setup must run before each new showing.
 */
#include "fx/damage_numbers.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/time.hpp"
#include "engine/random/random.hpp"
#include "engine/render/camera.hpp"
#include "engine/serial/serial.hpp"
#include "engine/text/format.hpp"
#include "engine/ui/rect_transform.hpp"

namespace {
// Normalised time of a run; a lifetime of 0 counts as over.
float Progress(float time, float lifetime) { return lifetime > 0 ? time / lifetime : 1.0f; }

void SetAlpha(engine::Text& label, float alpha) {
  engine::Color c = label.color;
  c.a = alpha;
  label.color = c;
}

// Copies the camera's viewing direction instead of aiming at its position, so labels stay parallel
// to the screen. Without a camera the rotation is left alone.
void FaceBillboard(engine::Text& label, engine::Transform* billboard) {
  if (billboard) label.transform().SetRotation(engine::math::LookRotation(billboard->forward()));
}
}  // namespace

// ---------------------------------------------------------------- visualizer

void DamageFxSettings::EngineWriteFields(engine::json& out, engine::WriteContext& ctx) const {
  engine::WriteField(out, "type", type, ctx);
  engine::WriteField(out, "color", color, ctx);
  engine::WriteField(out, "template", template_, ctx);
}

void DamageFxSettings::EngineReadFields(const engine::json& in, engine::ReadContext& ctx) {
  engine::ReadField(in, "type", type, ctx);
  engine::ReadField(in, "color", color, ctx);
  engine::ReadField(in, "template", template_, ctx);
}

// There is no duplicate check: a number added twice is evaluated twice a frame, until Unregister
// drops all its entries.
void DamageVisualizer::Register(IDamageDig& dig) { m_CurrentDigs.emplace_back(&dig); }

void DamageVisualizer::Unregister(IDamageDig& dig) {
  std::erase_if(m_CurrentDigs, [&dig](const engine::Ref<IDamageDig>& d) { return d.Raw() == &dig; });
  // Runs even if the number was not in the list, so call Unregister once per showing.
  dig.ReturnToPool();
}

size_t DamageVisualizer::Count() const {
  return static_cast<size_t>(std::count_if(m_CurrentDigs.begin(), m_CurrentDigs.end(),
                                           [](const engine::Ref<IDamageDig>& d) { return static_cast<bool>(d); }));
}

void DamageVisualizer::Update() {
  engine::Camera* main = engine::Camera::main();
  engine::Transform* billboard = main ? &main->transform() : nullptr;
  // Entries whose object was destroyed are dropped first. After that the loop walks a copy, since
  // Unregister erases from m_CurrentDigs and would invalidate its iterators.
  std::erase_if(m_CurrentDigs, [](const engine::Ref<IDamageDig>& d) { return !d; });
  // A number may unregister itself while it is evaluated.
  const auto snapshot = m_CurrentDigs;
  for (const auto& d : snapshot)
    if (IDamageDig* dig = d.Get()) dig->Evaluate(*this, billboard);
}

// ---------------------------------------------------------------- damage number

void DamageDig::Awake() {
  // The rest position is taken once, before any movement. Evaluate shifts the label, and Setup
  // needs this value to put a reused number back.
  if (auto* l = m_Label.Get()) _initialLabelPosition = l->transform().localPosition();
}

void DamageDig::Setup(float damage, engine::Vec3 direction, engine::Color color) {
  m_Time = 0;
  // The direction is turned about the vertical axis only. With a cone angle of 1 the turn lies
  // between -1 and 1 degrees, and the result is then stretched by a random force.
  const float turn = engine::Random::Range(-m_ForceConeAngle, m_ForceConeAngle);
  m_DirectionRandom = engine::math::Rotate(engine::math::AngleAxis(turn, {0, 1, 0}), direction) *
                      engine::Random::Range(m_ForceMin, m_ForceMax);
  m_GravityRandom = engine::Random::Range(m_GravityMin, m_GravityMax);
  engine::Text* l = m_Label.Get();
  if (!l) return;
  // FIXED_TEXT keeps the text already on the label; a NUMERIC damage of 12.7 shows as "13".
  if (digType == DigType::NUMERIC) l->text = engine::text::Format("{0}", engine::math::RoundToInt(damage));
  // The fade curve owns the alpha, so the caller's alpha is overwritten.
  color.a = m_Fade.Evaluate(0);
  l->color = color;
  l->transform().SetLocalScale(engine::Vec3(m_Scale.Evaluate(0) * _scale));
  l->transform().SetLocalPosition(_initialLabelPosition);
}

void DamageDig::Evaluate(DamageVisualizer& visualizer, engine::Transform* billboard) {
  const float t = Progress(m_Time, m_Lifetime);
  if (engine::Text* l = m_Label.Get()) {
    SetAlpha(*l, m_Fade.Evaluate(t));
    const float scale = GameplayClock::TimeScale();
    engine::Transform& lt = l->transform();
    // Movement adds up from call to call, unlike scale and alpha, which are set afresh. A curve
    // value of 0.1 with a random gravity of 1.5, _scale 1 and time scale 0.5 lifts the label by
    // 0.075; at time scale 0 it hangs still.
    lt.SetPosition(lt.position() + engine::Vec3(0, 1, 0) * m_Gravity.Evaluate(t) * m_GravityRandom * _scale * scale);
    lt.SetPosition(lt.position() + m_DirectionRandom * m_Force.Evaluate(t) * _scale * scale);
    lt.SetLocalScale(engine::Vec3(m_Scale.Evaluate(t) * _scale));
    FaceBillboard(*l, billboard);
  }
  // Tested before the time advances, so the last call can read the curves slightly past 1: with a
  // lifetime of 2 and a time of 2.02, t is 1.01.
  if (m_Time > m_Lifetime) visualizer.Unregister(*this);
  m_Time += GameplayClock::DeltaTime();
}

void DamageDig::ReturnToPool() { Pool::Instance()->Return(this); }

// ---------------------------------------------------------------- critical damage number

void CritDamageDig::Awake() {
  if (auto* l = m_Label.Get()) m_initialLabelPosition = l->transform().localPosition();
}

// The direction is not used: a critical number stays in place and shakes.
void CritDamageDig::Setup(float damage, engine::Vec3 direction, engine::Color color) {
  m_Time = 0;
  engine::Text* l = m_Label.Get();
  if (!l) return;
  color.a = m_Fade.Evaluate(0);
  l->color = color;
  l->transform().SetLocalPosition(m_initialLabelPosition);
  l->text = engine::text::Format("{0}", engine::math::RoundToInt(damage));
}

void CritDamageDig::Evaluate(DamageVisualizer& visualizer, engine::Transform* billboard) {
  const float t = Progress(m_Time, m_Lifetime);
  if (engine::Text* l = m_Label.Get()) {
    const float r = m_shakeRadius * m_shake.Evaluate(t);
    const engine::Vec3 jitter(engine::Random::Range(-r, r), engine::Random::Range(-r, r), 0);
    // Jitter starts from the rest position each time, so it never drifts. A radius of 1 and a
    // curve value of 0.5 keep x and y within 0.5 of rest.
    l->transform().SetLocalPosition(m_initialLabelPosition + jitter);
    SetAlpha(*l, m_Fade.Evaluate(t));
    FaceBillboard(*l, billboard);
  }
  if (m_Time > m_Lifetime) visualizer.Unregister(*this);
  m_Time += GameplayClock::DeltaTime();
}

void CritDamageDig::ReturnToPool() { Pool::Instance()->Return(this); }

// ---------------------------------------------------------------- heal number

namespace {
// UI labels are placed by their anchored position; a plain transform falls back to its local x and
// y.
engine::Vec2 AnchoredPosition(engine::Transform& t) {
  if (auto* rt = dynamic_cast<engine::RectTransform*>(&t)) return rt->anchoredPosition();
  return engine::Vec2(t.localPosition());
}
void SetAnchoredPosition(engine::Transform& t, engine::Vec2 p) {
  if (auto* rt = dynamic_cast<engine::RectTransform*>(&t))
    rt->SetAnchoredPosition(p);
  else
    t.SetLocalPosition(engine::Vec3(p, t.localPosition().z));
}
// x is the value at k = 0 and y the value at k = 1, without clamping: {0, -3} at 0.5 gives -1.5.
float Between(engine::Vec2 fromTo, float k) { return fromTo.x + (fromTo.y - fromTo.x) * k; }
}  // namespace

void HealDig::Setup(float amount) {
  time = 0;
  engine::Text* l = label.Get();
  if (!l) return;
  initialPos = AnchoredPosition(l->transform());
  // Rounds down, unlike damage: a heal of 4.9 shows "+4".
  l->text = engine::text::Format("+{0}", static_cast<int64_t>(std::floor(amount)));
}

void HealDig::Evaluate() {
  const float t = Progress(time, lifetime);
  if (engine::Text* l = label.Get()) {
    SetAnchoredPosition(l->transform(), initialPos + engine::Vec2(0, Between(fromToYOffset, offsetCurve.Evaluate(t))));
    SetAlpha(*l, Between(fromToFade, fadeCurve.Evaluate(t)));
    l->transform().SetLocalScale(engine::Vec3(Between(fromToScale, scaleCurve.Evaluate(t))));
  }
  // Stopping exactly at the lifetime is what lets Ended compare the two: 0.99 + 0.03 with a
  // lifetime of 1 becomes 1.
  time = std::min(time + GameplayClock::DeltaTime(), lifetime);
}

bool HealDig::Ended() const { return engine::math::Approximately(time, lifetime); }

void HealDig::ReturnToPool() {
  transform().SetParent(nullptr, false);
  Pool::Instance()->Return(this);
}
