#pragma once
// Ragdoll: the physical body of a fighter, shared by the hero, every enemy and the menu hero. It switches the body
// between animation (animator on, bodies kinematic) and physics, gives typed access to its main bones, spreads a
// total mass over the bones, and drives the body's shader effects: damage flash, dissolve, sorting layer and stencil,
// the rim light of hard enemies and the random skin of an enemy.
//
// Gun gives a loose weapon prop the same kind of throw and dissolve.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/item_ids.hpp"
#include "data/neighbour_types.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tween/tween.hpp"

class Enemy;
namespace Zolt::RuntimeFlow {
class CharacterHeroBase;
}

// A brain whose weapon depends on the skin it wears (the bandit's bat or crowbar, the gangster's swing anchor).
class IWeaponSkinReceiver {
 public:
  virtual ~IWeaponSkinReceiver() = default;
  virtual void OnWeaponSkin(bool isBat) = 0;
};

class Ragdoll : public engine::Behaviour {
  ENGINE_TYPE(Ragdoll, engine::Behaviour, "Ragdoll")

 public:
  class Bone {
   public:
    BoneType _key = BoneType::None;
    engine::Ref<engine::Transform> _transform;
    engine::Ref<engine::Rigidbody> _rigidbody;
    engine::Ref<engine::ParticleSystem> _particleSystem;
    engine::Ref<engine::GameObject> _item;  // the object the bone holds

    BoneType Key() const { return _key; }
    engine::Transform* Transform() const { return _transform.Get(); }
    engine::Rigidbody* Rigidbody() const { return _rigidbody.Get(); }
    engine::Vec3 Position() const;
    engine::Quat Rotation() const;
    float Mass() const;
    void SetMass(float mass);
    // Whether the bone's particle system emits (false without one).
    bool Emission() const;
    // On: plays the system first; then switches the emission of it and every system below it.
    void SetEmission(bool on);
    // Applies the force to the bone's body as an impulse.
    void AddForce(engine::Vec3 force);
    // Caps the body's angular speed at the squared length of the torque, then applies it in the given mode.
    void AddTorque(engine::Vec3 torque, engine::ForceMode mode);
    // A copy of item held by the bone at the given local pose.
    engine::GameObject* TakeItem(const engine::GameObject& item, engine::Vec3 localPosition,
                                 engine::Quat localRotation);
    // Lets go of the held item where it is in the world.
    engine::GameObject* DropItem();

    ENGINE_STRUCT_FIELDS(_key, _transform, _rigidbody, _particleSystem, _item)

   private:
    const std::vector<engine::ParticleSystem*>& Particles();
    std::vector<engine::ParticleSystem*> _particles;
    bool _particlesGathered = false;
  };

  struct SkinMeshData {
    Zolt::Data::EnemySkinPart part = Zolt::Data::EnemySkinPart::Body;
    engine::Ref<engine::SkinnedMeshRenderer> skinnedMeshRenderer;
    ENGINE_STRUCT_FIELDS(part, skinnedMeshRenderer)
  };

  static constexpr const char* RimBlur = "_RimBlur";
  static constexpr const char* RimOffset = "_RimOffset";

  std::vector<engine::Ref<engine::Rigidbody>> _rigidbodys;
  std::vector<Bone> _bones;
  engine::Ref<engine::Animator> _animator;
  std::vector<SkinMeshData> skinMeshDatas;
  bool _activeRagdoll = false;
  engine::Ref<engine::SkinnedMeshRenderer> bodyMeshRenderer;
  int _layer = 0;

  ENGINE_FIELDS(_rigidbodys, _bones, _animator, skinMeshDatas, _activeRagdoll, bodyMeshRenderer, _layer)

 public:
  Ragdoll();

  bool ActiveRagdoll() const { return _activeRagdoll; }
  // The animator runs exactly while the ragdoll is off; every body is kinematic exactly then. Bodies whose solid
  // colliders overlapped when the ragdoll was made never meet each other while it is on.
  void SetActiveRagdoll(bool active);
  engine::Animator* Animator() const { return _animator.Get(); }
  // The first bone of that type, or nullptr.
  Bone* GetBone(BoneType bone);
  const Bone* GetBone(BoneType bone) const;
  // The enemy above the ragdoll, found when the component is made.
  Enemy* enemy() const { return _enemy.Get(); }
  // The body mesh's bounds, taken when the ragdoll of an enemy is made.
  const engine::Bounds& bodyBounds() const { return _bodyBounds; }

  float TotalMass() const;
  // The absolute value is spread: 5/32 each to the body and pelvis bones when both exist, the rest evenly over the
  // other bodies; otherwise evenly over all. A mass of about 0 changes nothing.
  void SetTotalMass(float mass);

  int Layer() const { return _layer; }
  // Sorting order on every renderer below the ragdoll's parent, stencil 10 - value where the shader has one.
  void SetLayer(int value);
  const std::vector<engine::Ref<engine::Renderer>>& Renderers() const { return _renderers; }

  // The damage flash: the shared damage colour fading to transparent.
  void Blink();
  void SetVisualActive(bool active);
  // Animates the dissolve amount. Without a tag every gathered renderer that has the property follows it; with a tag
  // only the skin slots whose object carries it (every slot when the tag is empty).
  engine::TweenRef Dissolve(float value, float duration, std::optional<std::string> targetTag = std::nullopt);
  // The same for the menu hero, whose accessories also dissolve and stop their particles when fully gone.
  engine::TweenRef DissolveHeroBaseCharacter(float value, float duration, Zolt::RuntimeFlow::CharacterHeroBase& hero);
  float DissolveAmount() const { return _dissolve; }
  void SetRimAndOffset(bool isHard);
  // Dresses an enemy body from the enemy skin table.
  void SetRandomSkin(Enemy& enemy);
  // Set-up aid: the animator and every rigid body below into the fields, the ragdoll off, an error per typed bone
  // without a transform.
  void CollectRigidbody();

 protected:
  void Awake() override;

 private:
  void ApplyDissolve(std::optional<std::string> tag);

  int _stencilProperty;
  int _damageColorProperty;
  int _dissolveKey;
  engine::Ref<Enemy> _enemy;
  engine::Bounds _bodyBounds;
  // Pairs of _rigidbodys that overlap in the pose the ragdoll was made in: their links hold them there, so contacts
  // between them would push against the links for ever.
  std::vector<std::pair<engine::Ref<engine::Rigidbody>, engine::Ref<engine::Rigidbody>>> _overlapping;
  engine::TweenRef _damageTweener;
  std::vector<engine::Ref<engine::Renderer>> _renderers;
  float _dissolve = 0;
};

class Gun : public engine::Behaviour {
  ENGINE_TYPE(Gun, engine::Behaviour, "Gun")

 public:
  engine::Ref<engine::Transform> _root;
  engine::Ref<engine::Renderer> _gun;
  engine::Ref<engine::Rigidbody> _rigidbody;

  ENGINE_FIELDS(_root, _gun, _rigidbody)

 public:
  // Thrown: physics takes over with an impulse and a random spin.
  void Drop(engine::Vec3 force);
  // After delay, turns the root by angle degrees about its local x over duration.
  void Rotate(float angle, float duration, float delay);
  // After delay, fades the gun out over one second and destroys it.
  void Disolve(float delay);
};
