#pragma once
// Character: the hero. One per level, made by the level's Location and set up with it.
//
// Sections (one source file each):
//   character.cpp               taps, combos, animator speed, punch mode, props (the frame step)
//   character_lanes.cpp         Character.Layer, the enemy lanes
//   character_damage.cpp        hits taken, healing, death, revive, bars, status effects
//   character_abilities.cpp     the ability host and the loading of powers
//   character_presentation.cpp  facing, heroic pose, dance, fly-away waits, menu idle
//   character_weapon.cpp        weapon and berserk punches, the weapon model
//   character_skin.cpp          the skin worn
//
// Taps wait in a short queue (one side only, each valid 0.1 s after the latest tap); each frame the oldest tap goes
// to the current attack when it is idle, the running attack advances, and the combo moves on while taps keep coming.
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "combat/affector.hpp"
#include "combat/attack.hpp"
#include "combat/character_layer.hpp"
#include "combat/hud.hpp"
#include "combat/interfaces.hpp"
#include "combat/ragdoll.hpp"
#include "data/item_ids.hpp"
#include "data/parametr.hpp"
#include "engine/anim/animator.hpp"
#include "engine/anim/curve.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/render/renderer.hpp"
#include "engine/routine/routine.hpp"
#include "engine/tween/tween.hpp"
#include "powers/ability.hpp"

class AbilityComboCounter;
class Enemy;
class Location;
class SuperPunchMeter;
class PunchAttack;
class TossAttack;
class TossableObject;
namespace Zolt::Data {
struct SkinData;
}

enum class CharacterStatePunches : int32_t { None = 0, Weapon = 1, Berserk = 2 };

namespace Zolt::RuntimeFlow {

enum class HealSource : int32_t { VAMPIRISM = 0, HEART = 1, OTHER = 2 };

class Character : public engine::Behaviour, public IAttacker, public IDamageable, public ITarget {
  ENGINE_TYPE(Character, engine::Behaviour, "Zolt.RuntimeFlow.Character")

 public:
  using Layer = CharacterLayer;
  using AbilityID = Zolt::Data::AbilityItemID;
  using IDamageable::AddAffector;

  struct DanceAnimationData {
    std::string stateName;
    std::string animationName;
    int repeats = 1;
    // Plays the dance on the current level's hero (test arena).
    void PlayOnPolygon() const;
    ENGINE_STRUCT_FIELDS(stateName, animationName, repeats)
  };

  struct AdditionalBar {
    engine::Ref<engine::Behaviour> bar;  // a panel with an IWorldBar
    float height = 0;
    ::Health* health = nullptr;
  };

  Character();
  ~Character() override;

  // ================================================================ authored fields
  float _fightDistance = 1.5f;
  float _radius = 1;
  float _damageDistance = 0.2f;
  std::string soundPunch, soundPunchHit, soundPunchCritical, soundBackdash;
  engine::Ref<engine::AnimatorController> characterMainMenuAnimator, characterIngameAnimator;
  std::vector<std::string> animationsIdle;  // by punch mode
  float changePunchStateToIdleDuration = 0.4f;
  CharacterStatePunches _punchState = CharacterStatePunches::None;
  engine::Ref<engine::Transform> _weaponBone;
  std::vector<engine::Ref<engine::GameObject>> _weapons;  // entry i: laboratory weapons level i + 1
  ::Health _health;
  engine::Ref<::Ragdoll> _ragdoll;
  engine::Ref<engine::Animator> _animator;
  std::vector<Zolt::Data::DamageItemID> _availableAttacks;
  engine::Ref<engine::Asset> tossAttack;  // the hero's TossAttack
  engine::Vec2 ForceMinMax{0, 0};
  // damage
  float _shakeForceDeath = 1;
  float _shakeForcePunch = 0.2f;
  float _pushForce = 100;
  float reviveGodModeTime = 3;
  engine::Vec3 _healthBarOffset{0, 2.5f, 0};
  engine::Vec3 _counterOffset{0, 3, 0};
  // abilities
  engine::Ref<Ability> abilityComboCounter;
  // presentation
  float rotateTime = 0.3f;
  float _jumpDelay = 0.12f;
  float flyHeight = 1;
  float isLandingAnimationTime = 1;
  engine::Curve landingMoveX = engine::Curve::EaseInOut(0, 0, 1, 1);
  engine::Curve landingMoveY = engine::Curve::EaseInOut(0, 0, 1, 1);
  engine::Curve flySpeed = engine::Curve{{0, 1, 0, 0}, {1, 1, 0, 0}};
  float waitForResultScreen = 1;
  float danceDelay = 1;
  float emotionDelay = 1;
  float danceDuration = 3;
  float toDanceCrossFadeTime = 0.25f;
  float toDanceCameraTransitionDuration = 1;
  std::vector<DanceAnimationData> danceAnimationData;
  engine::Ref<engine::GameObject> emotionPfb;
  engine::Vec3 emotionOffset{0, 3, 0};
  float showEmotionDuration = 0.3f, hideEmotionDuration = 0.3f;
  engine::Curve showEmotionScaleCurve = engine::Curve::Linear(0, 0, 1, 1);
  engine::Curve hideEmotionScaleCurve = engine::Curve::Linear(0, 0, 1, 1);
  std::vector<engine::Ref<engine::Object>> emotions;
  // weapon
  float dissolveWeaponDuration = 0.3f;
  float appearWeaponDuration = 0.3f;
  // skin
  engine::Ref<engine::SkinnedMeshRenderer> _skin;

  ENGINE_FIELDS(_fightDistance, _radius, _damageDistance, soundPunch, soundPunchHit, soundPunchCritical, soundBackdash,
                characterMainMenuAnimator, characterIngameAnimator, animationsIdle, changePunchStateToIdleDuration,
                _punchState, _weaponBone, _weapons, _health, _ragdoll, _animator, _availableAttacks, tossAttack,
                ForceMinMax, _shakeForceDeath, _shakeForcePunch, _pushForce, reviveGodModeTime, _healthBarOffset,
                _counterOffset, abilityComboCounter, rotateTime, _jumpDelay, flyHeight, isLandingAnimationTime,
                landingMoveX, landingMoveY, flySpeed, waitForResultScreen, danceDelay, emotionDelay, danceDuration,
                toDanceCrossFadeTime, toDanceCameraTransitionDuration, danceAnimationData, emotionPfb, emotionOffset,
                showEmotionDuration, hideEmotionDuration, showEmotionScaleCurve, hideEmotionScaleCurve, emotions,
                dissolveWeaponDuration, appearWeaponDuration, _skin)

 public:
  // ================================================================ core
  float ForceMultiply = 1;
  engine::Ref<ITarget> Target;
  engine::Vec2Int swingsFilled{0, 0};
  bool IsGod = false;
  bool _isDead = false;
  bool _isAllowAttack = false;
  bool UserInputIgnore = false;
  bool OnGround = true;
  bool IsLanding = false;
  SuperPunchMeter* _superPunchMeter = nullptr;

  float FightDistance() const { return _fightDistance; }
  float DamageDistance() const { return _damageDistance; }
  CharacterStatePunches PunchState() const { return _punchState; }
  void SetPunchState(CharacterStatePunches mode);
  ::Health& Health() { return _health; }
  engine::Animator* animator() const { return _animator.Get(); }
  const std::vector<Attack*>& Attacks() const { return _attacks; }
  int CurrentAttack() const { return _currentAttack; }
  Attack* GetCurrent() const { return current; }
  const std::vector<std::vector<Attack*>>& Combos() const { return _combos; }
  const std::vector<Attack*>& CurrentCombo() const;
  int CurrentComboIndex() const { return _currentCommbo; }
  PunchAttack* CurrentPunchAttack() const;
  Zolt::Data::DamageItemID CurrentAttackId() const;
  bool IsCurrentAttackFinisher() const;
  const std::vector<Ability*>& Abilities() const { return _abilities; }
  engine::Vec2Int Direction() const { return _direction; }
  engine::Vec2Int DirectionLook() const { return _directionLook; }
  float TapPerSecond() const { return _tapPerSecond; }
  const std::vector<engine::Vec2Int>& QueuedActions() const { return _actions; }
  float ComboTimer() const { return _timerCombo; }
  // The runtime's step times the hero's own time factor; punches and kicks step with it.
  float DeltaTime() const;
  float TimeScale() const { return timeScale; }
  void SetTimeScale(float s) { timeScale = s; }
  // The lanes of the domain under the hero (empty without a playfield or a domain there).
  const std::vector<std::shared_ptr<Layer>>& Layers() const;
  ::Location* location() const { return _location; }

  void Setup(::Location* location);
  void DoAction(engine::Vec2Int direction);
  void WriteActionPerSeconds();
  void ClearActions();
  void SetAnimatorSpeed(const std::string& key, float speed, int priority);
  void RemoveAnimatorSpeedKey(const std::string& key);
  void ResetAnimatorSpeed();
  // The speed the requests arbitrate to (strictly highest priority, first met among equals; 1 without any).
  float ArbitratedAnimatorSpeed() const;
  bool SelectNextAttack();
  void SelectNextCombo();
  Attack* GetCurrentAttack() const;
  // Rebuilds the combos from the active damage table; each enabled attack of the first combo gets Prepare.
  void ReloadCombos();

  // ---- props
  void AddTossable(TossableObject* prop);
  void RemoveTossable(TossableObject* prop);
  void SetTossForbidden(const engine::GameObject& owner, float min, float max);
  void SetTossForbidden(int key, float min, float max);
  void RemoveTossForbidden(const engine::GameObject& owner);
  void RemoveTossForbidden(int key);
  bool CanTossObject(engine::Vec2Int direction);
  TossableObject* CurrentTossable() const { return currentTossable.Get(); }
  const std::vector<engine::Ref<TossableObject>>& TossableObjects() const { return tossableObjects; }
  float GetForce() const;

  // ================================================================ damage
  void AddDamage(float damage, IAttacker* attacker, AttackType type, bool needDig, bool autodestroy) override;
  void AddDamageNoChance(float damage, IAttacker* attacker, AttackType type, bool needDig);
  void Heal(float amount, HealSource source);
  void PreRevive();
  void Revive();
  bool CanAffect(IAttacker* attacker, const Affector& affector) const;
  Affector* AddAffector(const Affector& tmpl) override;
  void RemoveAffector(Affector& affector) override;
  template <class T>
  T* HasAffector() const {
    for (const auto& a : _affectors)
      if (auto* t = dynamic_cast<T*>(a.Get())) return t;
    return nullptr;
  }
  const std::vector<engine::Ref<Affector>>& Affectors() const override { return _affectors; }
  void HPBarTrack(engine::Vec3 additionalOffset);
  engine::Routine HPBarFollow();
  engine::Vec3 HealthBarOffset() const { return _healthBarOffset; }
  // The HUD's panels of the hero; null in a scene without a HUD.
  IWorldBar* healthBar() const;
  IBarCounter* bigCounter() const;
  bool hpBarForceFollowStop = false;
  engine::Vec3 healthBarAdditionalOffset{0, 0, 0};
  AdditionalBar additionalBar;
  Parametr currentDamage{ParametrType::Damage};

  // The debug option's persisted flag "IS_INVULNERABLE": while set, hits take no health.
  static bool IsInvulnerable();
  static void SetInvulnerable(bool value);

  // ---- roles
  engine::Vec3 Position() const override { return Component::transform().position(); }
  float ApproachDistance() const override { return _fightDistance; }
  float Radius() const override { return _radius; }
  bool IsDead() const override { return _isDead; }
  bool IsAllowAttack() const override { return _isAllowAttack; }
  engine::GameObject& sceneObject() const override { return gameObject(); }
  engine::Transform& transform() const override { return Component::transform(); }
  ::Ragdoll* Ragdoll() const override { return _ragdoll.Get(); }

  // ================================================================ abilities
  void AddAbility(Ability& tmpl, AbilityID abilityID, bool fromSave, int level);
  void RemoveAbility(Ability& ability);
  template <class T>
  void RemoveAbility() {
    for (auto it = _abilities.begin(); it != _abilities.end(); ++it)
      if ((*it)->GetType().cpp == typeid(T)) {
        Ability* gone = *it;
        _abilities.erase(it);
        engine::Object::Destroy(gone);
        return;
      }
  }
  template <class T>
  T* HasAbility() const {
    for (Ability* a : _abilities)
      if (auto* t = dynamic_cast<T*>(a)) return t;
    return nullptr;
  }
  void HideAbilities();
  void ShowAbilities();
  bool AbilitiesShown() const { return abilitiesShown; }
  void ActivateSwings();
  void DeactivateSwings();
  void LoadSave();
  void AddBoosterCharacterEffects();
  void AddBoosterAbsorbShield();
  void AddBoosterAbility(AbilityID selected);
  void DoBoosterAbilityCheck();
  AbilityComboCounter* ComboCounter() const;

  // ================================================================ presentation
  void Look(engine::Vec2Int direction);
  engine::Routine ToHeroPose(bool userInputIgnore);
  float ToIdleFromHeroPose();
  engine::Routine WaitUntilCanFlyAway();
  engine::Routine WaitUntilCanFlyAwayNoDelay();
  engine::Routine PlayDanceAtTheLevelEnd();
  void ShowEmotion();
  void HideEmotion();
  void StartIdleAnimation();
  void StopIdleAnimation();
  engine::GameObject* Emotion() const { return emotion.Get(); }

  // ================================================================ weapon
  void AddWeapon(int attacksCount);
  void AddBerserk(int attacksCount);
  int DropPunchCount() const { return _dropPunchCount; }
  void SetDropPunchCount(int value);
  void DissolveWeapon();
  void AppearWeapon();
  engine::TweenRef Dissolve(engine::Object* material, float value, float duration);
  bool WeaponIsDissolve = true;
  float _dissolve = 0;

  // ================================================================ skin
  // The selected skin's row (in the test arena the "POLYGON_SKIN" preference's), or nullptr.
  const Zolt::Data::SkinData* GetSkin() const;
  // Wears the selected skin: mesh, materials and accessories; without a row nothing changes.
  void UpdateSkin();
  void SwitchSkinAttachedObjects(bool active);
  // Tweens the body's dissolve value.
  engine::TweenRef Dissolve(float targetValue, float duration);
  engine::SkinnedMeshRenderer* Skin() const { return _skin.Get(); }
  const std::vector<engine::Ref<engine::Transform>>& AttachedObjects() const { return attachedObjects; }
  float currentDissolve = 0;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  friend class ::PunchAttack;
  void StepAnimatorSpeed();
  void PruneTossables();
  void StepTapRate();
  void StepCombo();
  void PullLanes();
  void BuildCombos();
  void EnsureBars();
  void Die(engine::Vec3 hitDirection);
  void AddDamageImpl(float damage, IAttacker* attacker, bool withChance);
  engine::Routine ReviveInvulnerability();
  engine::Routine MenuIdleRoutine();
  int WeaponsLevel() const;
  engine::GameObject* WeaponModel() const;
  void PlayIdle(float crossFade);

  // core
  std::vector<std::vector<Attack*>> _combos;
  int _currentCommbo = 0;
  std::vector<Attack*> _attacks;
  int _currentAttack = 0;
  Attack* current = nullptr;
  float _timerCombo = 0;
  bool _comboEnd = false;
  float _inputCache = 0.1f;
  std::vector<engine::Vec2Int> _actions;  // oldest first; a handful at most, so its room is kept
  engine::Vec2Int _direction{0, 0};
  double _lastTimeAction = 0;
  double _firstTapTime = 0;
  float _countTaps = 0;
  float _tapPerSecond = 0;
  // Animator speed requests by key; the highest priority wins, the earliest of equals.
  struct AnimatorSpeedKey {
    std::string key;
    float speed;
    int priority;
  };
  // The first animatorSpeedCount entries are the live keys in the order they were set; the rest are removed ones
  // kept for their room, since attacks set and remove their keys every blow.
  std::vector<AnimatorSpeedKey> animatorSpeeds;
  size_t animatorSpeedCount = 0;
  bool speedMapsReady_ = false;
  float timeScale = 1;
  std::vector<Ability*> _abilities;
  std::vector<engine::Ref<TossableObject>> tossableObjects;
  engine::Ref<TossableObject> currentTossable;
  // By key; a flat list, since enemies set and lift their ranges all fight long.
  std::vector<std::pair<int, engine::Vec2>> tossAttackForbidden;
  ::Location* _location = nullptr;
  // damage
  engine::Ref<engine::Behaviour> _healthBar;
  engine::Ref<engine::Behaviour> _bigCounter;
  std::vector<engine::Ref<Affector>> _affectors;
  // abilities
  bool abilitiesShown = true;
  // presentation
  engine::Vec2Int _directionLook{0, 0};
  engine::Ref<engine::GameObject> emotion;
  engine::RoutineHandle idleRoutine_;
  float idle0Duration = 0;
  std::vector<float> rareIdleAnimLengths;
  // weapon
  int _dropPunchCount = 0;
  engine::TweenRef dissolveTween_;
  // skin
  std::vector<engine::Ref<engine::Transform>> attachedObjects;
};

}  // namespace Zolt::RuntimeFlow

ENGINE_ENUM(CharacterStatePunches, (None, 0), (Weapon, 1), (Berserk, 2));
ENGINE_ENUM(Zolt::RuntimeFlow::HealSource, (VAMPIRISM, 0), (HEART, 1), (OTHER, 2));
