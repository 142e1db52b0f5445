#pragma once
// The hero's look: a skin is a mesh, its materials and accessory objects placed on bones of the body, all from the
// selected row of the skins table. The fighting hero and the hero of the menus and the laboratory (CharacterHeroBase)
// put a skin on the same way (HeroSkin); each accessory template carries a SkinAttachedObject that says on which bone
// and with which offsets it sits. SkinAttachedVipTVMan cycles the faces of one accessory.
#include <functional>
#include <string>
#include <vector>

#include "combat/ragdoll.hpp"
#include "data/item_ids.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tween/tween.hpp"

namespace Zolt::Data {
struct SkinData;
}

class SkinAttachedObject : public engine::Behaviour {
  ENGINE_TYPE(SkinAttachedObject, engine::Behaviour, "SkinAttachedObject")

 public:
  BoneType bone = BoneType::Body;
  engine::Vec3 offset{0};       // local position on the bone
  engine::Vec3 angleOffset{0};  // local Euler angles, degrees
  // The bone whose transform the listed particle systems simulate in.
  BoneType spaceRoot = BoneType::Body;
  std::vector<engine::Ref<engine::ParticleSystem>> systemsToOverride;

  ENGINE_FIELDS(bone, offset, angleOffset, spaceRoot, systemsToOverride)

 public:
  // Destroys the previous accessories and places a copy of each template on its bone of body, moved with everything
  // below it to the named render layer; returns the new accessories in template order.
  static std::vector<engine::Ref<engine::Transform>> PlaceAttachedObject(
      const std::vector<engine::Ref<engine::Transform>>& previous,
      const std::vector<engine::Ref<engine::GameObject>>& templates, Ragdoll& body, const std::string& layer);
};

// An accessory with several faces shown in turn, each for its own time (game time).
class SkinAttachedVipTVMan : public engine::Behaviour {
  ENGINE_TYPE(SkinAttachedVipTVMan, engine::Behaviour, "SkinAttachedVipTVMan")

 public:
  std::vector<engine::Ref<engine::MeshRenderer>> faces;
  std::vector<float> timeToShow;
  float time = 0;  // seconds left for the face on show
  int idx = 0;     // the face on show

  ENGINE_FIELDS(faces, timeToShow, time, idx)

 public:
  // One step of dt seconds.
  void Step(float dt);

 protected:
  void Update() override;
};

// Authoring aid: the names of the skinned mesh's bones.
class SkinBonesGetter : public engine::Behaviour {
  ENGINE_TYPE(SkinBonesGetter, engine::Behaviour, "SkinBonesGetter")

 public:
  std::vector<std::string> bones;

  ENGINE_FIELDS(bones)

 public:
  void GetBones();
};

// A set of renderers, each with alternative materials.
class Skin {
 public:
  class RendererContainer {
   public:
    engine::Ref<engine::Renderer> _renderer;
    std::vector<engine::Ref<engine::Material>> _materials;

    engine::Renderer* Renderer() const { return _renderer.Get(); }
    void SetActive(bool active);
    // A shared material drawn uniformly from _materials; unchanged when there are none.
    void RandomMaterial();

    ENGINE_STRUCT_FIELDS(_renderer, _materials)
  };

  std::vector<RendererContainer> _renderers;

  // Shows or hides every renderer; showing also draws each renderer's material.
  void SetActive(bool active);
  void ForEach(const std::function<void(engine::Renderer&)>& action) const;

  ENGINE_STRUCT_FIELDS(_renderers)
};

namespace Zolt::RuntimeFlow {

// How either hero finds and wears its skin.
struct HeroSkin {
  // The row of the skins table for the id, or nullptr.
  static const Zolt::Data::SkinData* Find(Zolt::Data::SkinItemID id);
  // The saved selected skin; in the test arena the preference "POLYGON_SKIN" (a skin id name) when it is set.
  static const Zolt::Data::SkinData* Selected(bool testArena);
  // Without a row nothing changes. Otherwise the body mesh takes the row's mesh and materials and the accessories
  // are replaced by the row's, placed on body with the layer "Character".
  static void Apply(const Zolt::Data::SkinData* row, engine::SkinnedMeshRenderer* mesh,
                    std::vector<engine::Ref<engine::Transform>>& attachedObjects, Ragdoll* body);
  static void SetAccessoriesActive(const std::vector<engine::Ref<engine::Transform>>& attachedObjects, bool active);
  // Tweens current to target over duration, writing "_DissolveValue" on the body mesh's material after each step.
  static engine::TweenRef DissolveBody(engine::SkinnedMeshRenderer& mesh, std::function<float()> get,
                                       std::function<void(float)> set, float target, float duration);
};

// The hero that stands in the menus and the laboratory, holding the laboratory's props.
class CharacterHeroBase : public engine::Behaviour {
  ENGINE_TYPE(CharacterHeroBase, engine::Behaviour, "Zolt.RuntimeFlow.CharacterHeroBase")

 public:
  engine::Ref<::Ragdoll> ragdoll;
  engine::Ref<engine::Animator> TinCanAnimator;
  engine::Ref<engine::Animator> TabletAnimator;
  engine::Ref<engine::Animator> StickAnimator;
  engine::Ref<engine::SkinnedMeshRenderer> _skin;

  ENGINE_FIELDS(ragdoll, TinCanAnimator, TabletAnimator, StickAnimator, _skin)

 public:
  std::vector<engine::Ref<engine::Transform>> attachedObjects;

  ::Ragdoll* Ragdoll() const { return ragdoll.Get(); }
  engine::Animator* Animator() const { return ragdoll ? ragdoll->Animator() : nullptr; }
  const Zolt::Data::SkinData* GetSkin() const { return HeroSkin::Selected(false); }
  void UpdateSkin();

 protected:
  void OnEnable() override;
};

}  // namespace Zolt::RuntimeFlow
