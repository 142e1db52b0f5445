#pragma once
// Small components authors put on effect and character templates: a trail of bones that lag behind one another, a
// scale that keeps pulsing, and a receiver of animation events.
#include <string>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/gameobject.hpp"

namespace Zolt::FX {

// Each bone eases towards the one before it every frame (per frame, not per second: a higher frame rate follows
// faster); bones near the head follow more tightly, and at time scale 0 the trail freezes.
class FXTrailMeshController : public engine::Behaviour {
  ENGINE_TYPE(FXTrailMeshController, engine::Behaviour, "Zolt.FX.FXTrailMeshController")
 public:
  std::vector<engine::Ref<engine::Transform>> bones;  // the first is the head of the trail
  float speedMult = 1;
  ENGINE_FIELDS(bones, speedMult)

 public:
  // The share bone i moves towards bone i - 1 in one frame at the given time scale.
  float FollowShare(size_t i, float timeScale) const;

 protected:
  void Update() override;
};

}  // namespace Zolt::FX

// A scale punch after a short random pause, again and again while enabled; disabling it leaves the rest scale.
class Continiously : public engine::Behaviour {
  ENGINE_TYPE(Continiously, engine::Behaviour, "Continiously")
 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Next();
  bool _running = false;
};

// Receives animation events by method name.
class AnimatorEventHandler : public engine::Behaviour {
  ENGINE_TYPE(AnimatorEventHandler, engine::Behaviour, "AnimatorEventHandler")
  ENGINE_MESSAGES(AnimatorEventHandler, Action, LandingEnd, EndPose)
 public:
  bool endPose = false;
  ENGINE_FIELDS(endPose)

 public:
  engine::Event<std::string> OnAction;

  void Action(std::string name);
  void LandingEnd() {}
  // From now on the object rises 10 units per second of game time.
  void EndPose() { endPose = true; }

 protected:
  void Update() override;
};
