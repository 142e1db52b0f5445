/*
 * Carries a pooled particle effect from activation to its return. Awake gathers the systems, and
 * in fade mode their authored alphas, and asks the main system to report when it stops. Stopping
 * the item normally just ends emission; the report then hands it to FXPool, directly or after a
 * fade. Play undoes what the last use left behind, such as zero alphas and switched-off objects.
 */
#include "fx/fx_item.hpp"

#include <algorithm>

#include "engine/log/log.hpp"
#include "engine/physics/layer_mask.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tween/tw.hpp"
#include "fx/fx_pool.hpp"

namespace Zolt::FX {

// ---------------------------------------------------------------- start alpha

float ParticleSystemExtension::GetStartAlpha(const engine::ParticleSystem& system) {
  // One number has to stand for the whole start colour: the upper colour of a pair, or a
  // gradient's value at time 0. Other modes use the plain colour.
  const engine::MinMaxGradient& c = system.main().startColor;
  switch (c.mode) {
    case engine::MinMaxGradient::Mode::TwoColors:
      return c.colorMax.a;
    case engine::MinMaxGradient::Mode::Gradient:
      return c.gradient.Evaluate(0).a;
    case engine::MinMaxGradient::Mode::Color:
      break;
  }
  return c.color.a;
}

void ParticleSystemExtension::SetStartAlpha(engine::ParticleSystem& system, float alpha) {
  engine::MinMaxGradient& c = system.main().startColor;
  // All the plain colours are written whatever the mode, so both ends of a pair share one alpha
  // afterwards.
  c.color.a = alpha;
  c.colorMin.a = alpha;
  c.colorMax.a = alpha;
  if (c.mode == engine::MinMaxGradient::Mode::Gradient) {
    auto alphas = c.gradient.alphaKeys;
    // A gradient without alpha keys gets one at time 0, so that there is a key to carry the value.
    if (alphas.empty()) alphas.push_back({alpha, 0});
    for (auto& k : alphas) k.alpha = alpha;
    c.gradient.SetKeys(c.gradient.colorKeys, std::move(alphas));
  }
}

namespace {
engine::TweenRef FadeStart(engine::ParticleSystem& system, float from, float to, float time) {
  // The tween may outlive the system, so it holds a Ref and a step does nothing once that is
  // empty.
  engine::Ref<engine::ParticleSystem> target(&system);
  engine::TweenRef t = engine::tw::Float(from, to, time, [target](float a) {
    if (auto* s = target.Get()) ParticleSystemExtension::SetStartAlpha(*s, a);
  });
  t->SetTarget(target);
  return t;
}

engine::TweenRef FadeMaterial(engine::ParticleSystem& system, float from, float to, float time) {
  engine::Ref<engine::ParticleSystem> target(&system);
  engine::TweenRef t = engine::tw::Float(from, to, time, [target](float a) {
    // Renderer and material are looked up again on every step; if either is missing the step is
    // skipped.
    auto* s = target.Get();
    auto* renderer = s ? s->GetComponent<engine::Renderer>() : nullptr;
    engine::Material* m = renderer ? renderer->material() : nullptr;
    if (!m) return;
    // The colour is read back each time, so changes others make to red, green and blue survive the
    // fade.
    engine::Color c = m->GetColor("_Color");
    c.a = a;
    m->SetColor("_Color", c);
  });
  t->SetTarget(target);
  return t;
}
}  // namespace

engine::TweenRef ParticleSystemExtension::FadeOut(engine::ParticleSystem& system, float time) {
  return FadeStart(system, 1, 0, time);
}
engine::TweenRef ParticleSystemExtension::FadeIn(engine::ParticleSystem& system, float time) {
  return FadeStart(system, 0, 1, time);
}
engine::TweenRef ParticleSystemExtension::FadeOutV2(engine::ParticleSystem& system, float time) {
  return FadeMaterial(system, 1, 0, time);
}
engine::TweenRef ParticleSystemExtension::FadeInV2(engine::ParticleSystem& system, float time) {
  return FadeMaterial(system, 0, 1, time);
}

// ---------------------------------------------------------------- item

void FXItem::CollectParticleSystems() {
  ps.clear();
  for (engine::ParticleSystem* s : GetComponentsInChildren<engine::ParticleSystem>(false)) ps.emplace_back(s);
}

void FXItem::Awake() {
  if (!_particleSystem) _particleSystem = GetComponent<engine::ParticleSystem>();
  CollectParticleSystems();
  if (pushWithFade) {
    startAlphas.clear();
    // A missing system still gets an entry, since startAlphas and ps are matched by index.
    for (auto& s : ps) startAlphas.push_back(s ? ParticleSystemExtension::GetStartAlpha(*s) : 1.0f);
  }
  for (auto& s : ps)
    if (s) s->main().simulationSpeed = simulationSpeed;
  // The return to the pool rides on the stopped notification: a main system that does not send it would keep the
  // item out of the pool for good.
  if (auto* main = _particleSystem.Get()) main->main().stopAction = engine::ParticleSystemStopAction::Callback;
}

void FXItem::OnEnable() { ++_activation; }

void FXItem::OnDisable() {
  // A fade still running belongs to the previous use; it must not return the item once it is handed out again.
  if (_fade) _fade->Kill();
  _fade.reset();
}

void FXItem::Update() {
  if (_onUpdate) _onUpdate(*this);
}

bool FXItem::IsLooped() const {
  return std::any_of(ps.begin(), ps.end(), [](const auto& s) { return s && s->main().loop; });
}

float FXItem::Duration() const {
  float longest = 0;
  for (const auto& s : ps)
    if (s) longest = std::max(longest, s->main().duration);
  return longest;
}

void FXItem::Play() {
  // A fade begun by an earlier stop would go on dimming the new play and then return the item in
  // the middle of it.
  if (_fade) _fade->Kill();
  _fade.reset();
  for (auto& go : disableOnStop)
    if (go) go->SetActive(true);
  if (!emissionEnabled) EnableEmission(true);
  // A finished fade leaves every alpha at 0; without this a reused item would play unseen.
  if (pushWithFade)
    for (size_t i = 0; i < ps.size() && i < startAlphas.size(); ++i)
      if (ps[i]) ParticleSystemExtension::SetStartAlpha(*ps[i], startAlphas[i]);
  if (auto* main = _particleSystem.Get()) main->Play(true);
}

engine::Routine FXItem::PlayAfter(float delay) {
  co_await engine::Wait::Seconds(delay);
  Play();
}

void FXItem::Play(float delay) { StartRoutine(PlayAfter(delay)); }

void FXItem::StopMain() {
  engine::ParticleSystem* main = _particleSystem.Get();
  // Read before Stop, because the question is whether the system was already idle. One still
  // running reports by itself later, and returning the item here as well would return it twice.
  const bool silent = !main || main->isStopped();
  if (main) main->Stop(true, engine::ParticleSystemStopBehavior::StopEmitting);
  // A system that never started (a delayed play still waiting, say) sends no stopped notification.
  if (silent && gameObject().activeInHierarchy()) {
    // Cancels a waiting PlayAfter, which would otherwise start an item that has gone back.
    StopAllRoutines();
    OnParticleSystemStopped();
  }
}

void FXItem::Stop() {
  for (auto& go : disableOnStop)
    if (go) go->SetActive(false);
  StopMain();
}

void FXItem::ReturnToPool() { StopMain(); }

void FXItem::Push() {
  if (auto* main = _particleSystem.Get()) main->Stop(true, engine::ParticleSystemStopBehavior::StopEmitting);
  FXPool::Push(*this);
}

engine::Routine FXItem::PushAfter(float delay) {
  co_await engine::Wait::Seconds(delay);
  Push();
}

void FXItem::Push(float delay) { StartRoutine(PushAfter(delay)); }

void FXItem::EnableEmission(bool enable) {
  // Lets the call work before Awake has filled ps.
  if (ps.empty()) CollectParticleSystems();
  for (auto& s : ps)
    if (s) s->emission().enabled = enable;
  emissionEnabled = enable;
}

void FXItem::ChangeLayer(std::string_view layerName) {
  if (ps.empty()) CollectParticleSystems();
  const int layer = engine::LayerMask::NameToLayer(layerName);
  // An unknown name leaves every system on its present layer.
  if (layer < 0) {
    engine::Log::Warning("FXItem " + Name() + ": no render layer named " + std::string(layerName));
    return;
  }
  for (auto& s : ps)
    if (s) s->gameObject().SetLayer(layer);
}

FXItem& FXItem::SetUpdate(UpdateCallback callback) {
  _onUpdate = std::move(callback);
  return *this;
}

void FXItem::OnParticleSystemStopped() {
  // A report that arrives after the item has gone inactive must not return it a second time.
  if (!gameObject().activeInHierarchy()) return;
  if (!pushWithFade) {
    FXPool::Push(*this);
    return;
  }
  auto finish = [this] {
    for (auto& s : ps)
      if (s) ParticleSystemExtension::SetStartAlpha(*s, 0);
    // Dropped before the return, so that an OnDisable it causes finds no fade to kill from inside
    // that fade's own completion.
    _fade.reset();
    FXPool::Push(*this);
  };
  // Written as a negation so that NaN is caught along with zero and negative times; none of them
  // may reach the division below.
  if (!(fadeTime > 0)) {
    finish();
    return;
  }
  // A copy, so changing fadeTime during the fade cannot upset the ratio.
  const float length = fadeTime;
  if (_fade) _fade->Kill();
  _fade = engine::tw::Float(0, length, length, [this, length](float t) {
    // Each system fades from its own authored alpha. With length 0.5 and alpha 0.8, t = 0.25 gives
    // 0.8 * (1 - 0.5) = 0.4.
    for (size_t i = 0; i < ps.size() && i < startAlphas.size(); ++i)
      if (ps[i]) ParticleSystemExtension::SetStartAlpha(*ps[i], startAlphas[i] * (1 - t / length));
  });
  _fade->SetEase(engine::Ease::Linear).SetTarget(this).OnComplete(finish);
}

// ---------------------------------------------------------------- stun marker

void FXStun::LateUpdate() { transform().SetRotation(engine::math::Identity()); }

}  // namespace Zolt::FX
