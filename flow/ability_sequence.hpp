#pragma once
// The end of an ability level: an arcade machine drops beside the hero, the camera focuses on it, the hero walks up
// and plays it, and the secret-box popup lets the player open boxes (the first free, which writes the completion).
// The sequence decides the offer and grants what the boxes reveal; the popup only reveals.
#include <vector>

#include "data/item_ids.hpp"
#include "data/level_format.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/event.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/flow/node.hpp"
#include "engine/routine/routine.hpp"
#include "fx/shake.hpp"

class Arcade : public engine::Behaviour {
  ENGINE_TYPE(Arcade, engine::Behaviour, "Arcade")

 public:
  engine::Ref<engine::Transform> _root;
  engine::Ref<engine::Transform> _cameraPoint;
  engine::Ref<engine::Transform> _characterPoint;
  engine::Ref<engine::Animator> _animator;
  engine::Ref<engine::GameObject> _fallFX;
  engine::Ref<engine::GameObject> _landingFX;
  ::Shake _landingShake;
  ENGINE_FIELDS(_root, _cameraPoint, _characterPoint, _animator, _fallFX, _landingFX, _landingShake)

 public:
  engine::Transform* Root() { return _root ? _root.Get() : &transform(); }
  engine::Transform* CameraPoint() { return _cameraPoint ? _cameraPoint.Get() : &transform(); }
  engine::Transform* CharacterPoint() { return _characterPoint ? _characterPoint.Get() : &transform(); }
  void PlayLandingSound();
  void Landing();
  // Hooks of the fall clip.
  void OnActiveTrail();
  void OnDeactiveTrail();
  void OnStartFall() {}
  void OnLanding();
};

namespace Zolt::RuntimeFlow {

// What the secret boxes offer: an ability (or NONE with a token amount) and the rewards in opening order.
struct ArcadeOffer {
  Data::AbilityItemID RewardAbility = Data::AbilityItemID::NONE;
  int RewardTokens = 0;
  std::vector<Data::ContainerAbility::Reward> OrderedRewards;
};

// The offer of a container for a player who owns `owned`, scaled for the game-plus cycle.
ArcadeOffer ChooseArcadeOffer(const Data::ContainerAbility& container, const std::vector<Data::AbilityItemID>& owned,
                              int gamePlus);

// Between the sequence and the popup (the UI shows the offer and reports what each opened box reveals).
struct SecretBoxHooks {
  static inline ArcadeOffer offer;
  static engine::Event<Data::AbilityItemID, bool> OpenAbility;  // the ability, with a video
  static engine::Event<int> OpenMoney;
  static engine::Event<engine::GameObject*, int, bool> OpenTokens;  // the box, the tokens, with a video
  static engine::Event<> TapToContinue;
  // The tokens' flight from a box to the token counter, which credits them on arrival. Unanswered, the sequence
  // credits them itself.
  struct TokenFlight {
    engine::GameObject* box = nullptr;
    int tokens = 0;
    bool answered = false;
  };
  static engine::Event<TokenFlight&> TokensFly;
};

class AbilitySequence : public engine::FlowNode {
  ENGINE_TYPE(AbilitySequence, engine::FlowNode, "Zolt.RuntimeFlow.AbilitySequence")

 public:
  engine::Ref<engine::GameObject> arcadeTemplate;
  engine::Vec3 arcadeOffset{0};
  float arcadeAngle = 45;
  float speedWalk = 1;
  float speedAnimationWalk = 1;
  float durationFlyCamera = 1;
  float delayArcadeLanding = 2;
  float delayAbilityScreen = 2;
  float delayAfterSelectAbility = 1;
  float delayReturn = 2;
  ENGINE_FIELDS(arcadeTemplate, arcadeOffset, arcadeAngle, speedWalk, speedAnimationWalk, durationFlyCamera,
                delayArcadeLanding, delayAbilityScreen, delayAfterSelectAbility, delayReturn)

 public:
  void RegisterPorts() override;
  ::Arcade* Machine() const { return _arcade.Get(); }

 private:
  engine::Routine Run(engine::Flow flow);
  void Subscribe();
  engine::FlowOutput* _out = nullptr;
  engine::Ref<::Arcade> _arcade;
  bool _tapped = false;
  bool _subscribed = false;
};

}  // namespace Zolt::RuntimeFlow
