/*
 * Computes the camera pose once per frame, in LateUpdate, from a proxy if one exists and otherwise
 * from the tracked target, then blends in the current focus by its weight. The result is copied to
 * the static pose, which is put back on the camera whenever a scene loads. Shakes only register
 * here and are read when a pose is computed. The focus methods share one live tweener, so starting
 * a focus ends the one that is playing.
 */
#include "fx/eye.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/scene.hpp"
#include "engine/tween/tw.hpp"
#include "foundation/gameplay_clock.hpp"
#include "foundation/time_manager.hpp"
#include "save/inventory.hpp"

engine::Vec3 Eye::eyePosition{0};
engine::Quat Eye::eyeRotation{1, 0, 0, 0};

namespace {
bool InTestArena() { return GameplayClock::InTestArena(); }
}  // namespace

ENGINE_ON_BOOT([] {
  // The statics outlive scenes, so each boot has to reset them.
  Eye::eyePosition = engine::Vec3(0);
  Eye::eyeRotation = engine::math::Identity();
});

engine::Camera* Eye::Camera() {
  if (!_camera) _camera = GetComponent<engine::Camera>();
  return _camera.Get();
}

void Eye::Setup() {
  currentFocusTweener.reset();
  TimeManager::Instance()->SetTimeScale(this, 1);
}

void Eye::OnEnable() {
  engine::Ref<Eye> self(this);
  _loaded = engine::SceneManager::sceneLoaded().Add(self, [self](engine::Scene, engine::LoadSceneMode) {
    if (Eye* eye = self.Get()) eye->transform().SetPositionAndRotation(eyePosition, eyeRotation);
  });
  _unloaded = engine::SceneManager::sceneUnloaded().Add(self, [self](engine::Scene scene) {
    if (Eye* eye = self.Get(); eye && scene.name() == "Loading") eye->gameObject().SetActive(true);
  });
}

void Eye::OnDisable() {
  engine::SceneManager::sceneLoaded().Remove(_loaded);
  engine::SceneManager::sceneUnloaded().Remove(_unloaded);
}

void Eye::OnDestroy() {
  // A focus cut short by the scene's end would leave physics switched to manual steps and its slow motion filed.
  if (currentFocusTweener && currentFocusTweener->IsPlaying()) currentFocusTweener->Kill();
  // The list holds plain pointers and owns none of the shakes.
  shakes.clear();
}

engine::Quat Eye::GetTargetRotation() const { return engine::math::Euler(_angle); }

// The offsets are added along world axes, not turned with the camera. Point (2, 0, 10) with
// _offset (0, 0, 5), no shake and no additional offset gives (2, 0, 15).
engine::Vec3 Eye::GetTargetPosition(engine::Vec3 point) const {
  return point + GetShake() + _offset + additionalOffset;
}

// Shakes are not summed: with lengths 0.2 and 0.5 running together, only the second moves the
// camera.
engine::Vec3 Eye::GetShake() const {
  const Shake* strongest = nullptr;
  float best = 0;
  for (const Shake* s : shakes) {
    const float m = glm::length(s->Position());
    if (!strongest || m > best) {
      strongest = s;
      best = m;
    }
  }
  return strongest ? strongest->Position() : engine::Vec3(0);
}

void Eye::AddShake(Shake* shake) {
  if (std::find(shakes.begin(), shakes.end(), shake) == shakes.end()) shakes.push_back(shake);
}

void Eye::RemoveShake(Shake* shake) { std::erase(shakes, shake); }

// Snaps to the target at once, ignoring any proxy or focus, and leaves the static pose as it was.
void Eye::UpdateImmediately() {
  engine::Transform* target = _target.Get();
  if (!target) return;
  transform().SetPositionAndRotation(GetTargetPosition(target->position()), GetTargetRotation());
}

engine::Transform* Eye::BeginProxy() {
  // Only one proxy leads the camera; an earlier one nobody ended would stay behind in the scene.
  if (engine::Transform* old = _proxy.Get()) engine::Object::Destroy(&old->gameObject());
  engine::GameObject* go = engine::GameObject::Create("[Eye Proxy]");
  // Starting at the camera's own pose avoids a jump when LateUpdate switches to the proxy. The
  // caller then moves the returned transform.
  go->transform().SetPositionAndRotation(transform().position(), transform().rotation());
  _proxy = &go->transform();
  return _proxy.Get();
}

void Eye::EndProxyAt(engine::Vec3 point, float duration) {
  engine::Transform* proxy = _proxy.Get();
  if (!proxy) return;
  // A duration of about zero skips the tween and drops the proxy at once.
  if (std::fabs(duration) < 1e-6f) {
    engine::Object::Destroy(&proxy->gameObject());
    return;
  }
  engine::Ref<engine::GameObject> go(&proxy->gameObject());
  engine::tw::RotateQuaternion(*proxy, GetTargetRotation(), duration);
  // The goal is worked out once, so a target that moves during the tween is not followed.
  // LateUpdate keeps reading the proxy until it is destroyed on completion, then goes back to the
  // target.
  engine::tw::Move(*proxy, GetTargetPosition(point), duration)->OnComplete([go] {
    // BeginProxy may have destroyed this proxy already, hence the check through the reference.
    if (engine::GameObject* g = go.Get()) engine::Object::Destroy(g);
  });
}

void Eye::EndProxy(float duration) {
  engine::Transform* target = _target.Get();
  // Without a target there is nowhere to move to: the camera stays where the proxy left it.
  if (!target) {
    EndProxyAt(engine::Vec3(0), 0);
    return;
  }
  EndProxyAt(target->position(), duration);
}

void Eye::EndProxy(engine::Vec3 point, float duration) { EndProxyAt(point, duration); }

void Eye::ApplyNextLevelPosition(float x) {
  eyePosition = GetTargetPosition(engine::Vec3(x, 0, 1));
  eyeRotation = GetTargetRotation();
  if (Inventory::Instance()->ftueStages.Value().firstTutorial && !InTestArena()) {
    // Keeps x and replaces the rest: with x = 12 and the default lobby values the pose is (12, 3,
    // -10).
    eyePosition = engine::Vec3(eyePosition.x, lobbyYOffset, lobbyZOffset);
    eyeRotation = engine::math::Euler(lobbyCameraRotation);
  }
  transform().SetPositionAndRotation(eyePosition, eyeRotation);
  // With no target and no proxy, LateUpdate returns early and this pose holds until Track is
  // called.
  _target = nullptr;
}

void Eye::FixEyePosition() {
  eyePosition = transform().position();
  eyeRotation = transform().rotation();
}

void Eye::LateUpdate() {
  engine::Vec3 basePosition;
  engine::Quat baseRotation;
  if (engine::Transform* proxy = _proxy.Get()) {
    // A proxy already carries a full camera pose, so only the shake is added, not the follow
    // offsets.
    basePosition = proxy->position() + GetShake();
    baseRotation = proxy->rotation();
  } else if (engine::Transform* target = _target.Get()) {
    basePosition = GetTargetPosition(target->position());
    baseRotation = GetTargetRotation();
  } else {
    return;
  }
  const float w = currentFocusTweener ? currentFocusTweener->GetWaight() : 0.0f;
  engine::Vec3 position = basePosition;
  engine::Quat rotation = baseRotation;
  if (w != 0) {
    // Weight 0 is the plain follow pose and 1 the focus pose: base x 0, focus x 8 and weight 0.25
    // give x 2.
    position = basePosition + (currentFocusTweener->GetPosition() - basePosition) * w;
    rotation = engine::math::Lerp(baseRotation, currentFocusTweener->GetRotation(), w);
  }
  transform().SetPositionAndRotation(position, rotation);
  // Saved every frame so that a scene load at any moment finds the latest pose.
  FixEyePosition();
}

Eye::FocusTweener* Eye::StartFocus(const FocusTweener& settings, engine::Transform* target, std::function<void()> cb) {
  if (!currentFocusTweener) currentFocusTweener = std::make_unique<FocusTweener>(settings);
  // Kill comes before SetParams, so the old focus ends with its own callback and settings still in
  // place.
  if (currentFocusTweener->IsPlaying()) currentFocusTweener->Kill();
  currentFocusTweener->SetParams(settings, std::move(cb)).SetEye(this).SetTrack(target);
  // The pointer is to the shared tweener: after a later focus starts, it refers to that one. Play
  // is not called here.
  return currentFocusTweener.get();
}

Eye::FocusTweener* Eye::Focus(engine::Transform* target) { return StartFocus(_focusTweener, target, {}); }

Eye::FocusTweener* Eye::ArcadeFocus(engine::Transform* target) { return StartFocus(_arcadeTweener, target, {}); }

Eye::FocusTweener* Eye::BossFocus(engine::Transform* target, std::function<void()> onComplete) {
  return StartFocus(_bossTweener, target, std::move(onComplete));
}

Eye::FocusTweener* Eye::TossFocus(engine::Transform* target, std::function<void()> onComplete) {
  if (!currentFocusTweener) currentFocusTweener = std::make_unique<FocusTweener>(_tossTweener);
  FocusTweener& live = *currentFocusTweener;
  if (live.IsPlaying()) {
    live.Kill();
    // Completing the interrupted focus also renews endTime, so with a cooldown above 0 the new
    // toss is refused just below.
    live.OnComplete();
  }
  // With an end at 10 and a cooldown of 2, a toss at 11 is refused and one at 12 goes ahead.
  // Callers must handle the null result.
  if (engine::Time::realtimeSinceStartup < live.endTime + _tossFocusCooldown) {
    if (onComplete) onComplete();
    return nullptr;
  }
  live.SetParams(_tossTweener, std::move(onComplete)).SetEye(this).SetTrack(target);
  return &live;
}
