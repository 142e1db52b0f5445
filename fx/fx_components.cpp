/*
 * Moves a chain of transforms after its head, keeps a scale punch repeating and passes animation
 * events to listeners. The trail is worked out each frame from the current poses alone. The punch
 * is a loop of tweens, each starting the next on completion until disabling clears the running
 * flag.
 */
#include "fx/fx_components.hpp"

#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/random/random.hpp"
#include "engine/tween/tw.hpp"
#include "foundation/time_manager.hpp"

namespace Zolt::FX {

float FXTrailMeshController::FollowShare(size_t i, float timeScale) const {
  // With four bones and both factors 1, bone 1 gets 4/4 = 1 and bone 3 gets 2/4 = 0.5. The clamp
  // stops a bone from overshooting its lead.
  const float n = static_cast<float>(bones.size());
  return engine::math::Clamp01(timeScale * speedMult * (n - static_cast<float>(i) + 1) / n);
}

void FXTrailMeshController::Update() {
  if (bones.size() < 2) return;
  const float scale = TimeManager::Instance()->TimeScale();
  // Runs from head to tail, so each bone follows a lead already moved this frame.
  for (size_t i = 1; i < bones.size(); ++i) {
    engine::Transform* bone = bones[i].Get();
    engine::Transform* lead = bones[i - 1].Get();
    if (!bone || !lead) continue;
    const float k = FollowShare(i, scale);
    bone->SetRotation(engine::math::Lerp(bone->rotation(), lead->rotation(), k));
    bone->SetPosition(engine::math::Lerp(bone->position(), lead->position(), k));
  }
}

}  // namespace Zolt::FX

void Continiously::OnEnable() {
  _running = true;
  Next();
}

void Continiously::Next() {
  if (!_running) return;
  const float duration = engine::Random::Range(0.3f, 0.6f);
  const float delay = engine::Random::Range(0.1f, 0.3f);
  engine::tw::Punch(transform(), engine::PunchKind::Scale, engine::Vec3(0.1f), duration, 10, 1)
      ->SetDelay(delay)
      .OnComplete([this] { Next(); });
}

void Continiously::OnDisable() {
  // Completing the tween puts the scale back at rest; its completion must not start another punch.
  _running = false;
  engine::tw::Kill(&transform(), true);
}

void AnimatorEventHandler::Action(std::string name) {
  engine::Log::Info(name);
  OnAction.Invoke(name);
}

void AnimatorEventHandler::Update() {
  if (endPose)
    transform().SetPosition(transform().position() + engine::Vec3(0, 1, 0) * 10.0f * engine::Time::deltaTime);
}
