/*
 * Shows and hides enemy attack marks and sizes them through a transform's local scale. Calls that
 * need an unset particle system or root do nothing, or read 0. ThugAim's overloads taking a parent
 * wrap the plain ones and must run in pairs, sharing one saved pose.
 */
#include "enemies/warnings.hpp"

#include <cmath>

void ThugAim::BeginAim() {
  engine::ParticleSystem* ps = _particleSystem.Get();
  if (!ps) return;
  ps->gameObject().SetActive(true);
  // Stopping with a clear first makes a mark that already shows start over instead of carrying on.
  ps->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
  ps->Play(true);
}

void ThugAim::EndAim() {
  engine::ParticleSystem* ps = _particleSystem.Get();
  if (!ps) return;
  ps->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
  ps->gameObject().SetActive(false);
}

void ThugAim::BeginAim(engine::Transform& parent) {
  engine::Transform& t = transform();
  // Read before SetParent, which rewrites the local pose to hold the world one; a second call
  // before EndAim(parent) would overwrite the saved pose.
  _position = t.localPosition();
  _rotation = t.localRotation();
  _scale = t.localScale();
  t.SetParent(parent.parent(), true);
  BeginAim();
}

void ThugAim::EndAim(engine::Transform& parent) {
  EndAim();
  engine::Transform& t = transform();
  t.SetParent(&parent, true);
  // Must follow SetParent, whose kept world pose these values replace.
  t.SetLocalPosition(_position);
  t.SetLocalRotation(_rotation);
  t.SetLocalScale(_scale);
}

float LineAim::Lenght() const {
  engine::ParticleSystem* ps = _particleSystem.Get();
  return ps ? ps->transform().localScale().z : 0.0f;
}

void LineAim::SetLenght(float length) {
  engine::ParticleSystem* ps = _particleSystem.Get();
  if (!ps) return;
  // Width and height survive: (2, 1, 4) with length 7 becomes (2, 1, 7).
  engine::Vec3 s = ps->transform().localScale();
  s.z = length;
  ps->transform().SetLocalScale(s);
}

void LineAim::BeginAim() {
  if (engine::ParticleSystem* ps = _particleSystem.Get()) ps->Play(true);
}

void LineAim::EndAim() { engine::Object::Destroy(&gameObject()); }

void RadiusAim::SetRadius(float radius) {
  engine::Transform* root = _radiusRoot.Get();
  if (!root) return;
  root->SetLocalScale({radius, root->localScale().y, radius});
}
