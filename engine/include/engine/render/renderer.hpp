#pragma once
// Renderers: what the desktop draws and what game code reads back (bounds, materials, layers, sorting).
//
// Materials: sharedMaterial(s) are the assigned materials, often shared assets. material()/materials() give the
// renderer a copy of its own on first access (the copy replaces the shared one in that slot; the asset is untouched)
// and return that copy from then on. A copy lives as long as some renderer holds it, so a renderer copied by
// Instantiate keeps drawing with it; the copy makes its own copy when it asks for material().
//
// The render layer is the object's layer (ProjectSettings::NameToLayer); cameras cull by it.
// Bounds: the world box around the mesh's authored bounds carried through the transform (all eight corners).
//
// Authored fields: "enabled", "materials" (array of {"$asset": ...}), "sortingOrder", "shadowCastingMode",
// "receiveShadows", then each renderer's own.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/gameobject.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/shader.hpp"

namespace engine {

enum class ShadowCastingMode { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };

class Renderer : public Component {
  ENGINE_TYPE(Renderer, Component, "engine.Renderer")
 public:
  Renderer() = default;
  ~Renderer() override;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled, on an active object.
  bool isActiveAndEnabled() const { return IsEnabledNotified(); }
  int layer() const { return gameObject().layer(); }

  Material* sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
  void SetSharedMaterial(Material* m);
  const std::vector<Material*>& sharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<Material*> materials);
  int materialCount() const { return static_cast<int>(materials_.size()); }
  // This renderer's own copy of slot 0 (made on first access); nullptr when the slot is empty.
  Material* material();
  // Own copies of every non-empty slot.
  std::vector<Material*> materials();

  bool HasPropertyBlock() const { return !block_.isEmpty(); }
  void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
  void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
  void SetPropertyBlock(std::nullptr_t) { block_.Clear(); }
  const MaterialPropertyBlock& propertyBlock() const { return block_; }

  // Drawn values of slot index: property block, else that slot's material, else the global value.
  float DrawnFloat(int id, int index = 0) const;
  Color DrawnColor(int id, int index = 0) const;
  Vec4 DrawnVector(int id, int index = 0) const;
  Texture* DrawnTexture(int id, int index = 0) const;

  int sortingOrder = 0;
  ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
  bool receiveShadows = true;

  // World bounds; a renderer with nothing to draw gives a zero box at its transform's position.
  virtual Bounds bounds() const;
  // Bounds in the renderer's own space (zero box at the origin when there is no mesh or sprite).
  virtual Bounds localBounds() const { return Bounds(); }

  void WriteFields(json& out, WriteContext& ctx) const override;
  void ReadFields(const json& in, ReadContext& ctx) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  bool SelfEnabled() const override { return enabled_; }
  // The transform that carries localBounds into the world.
  virtual const Transform& BoundsSpace() const { return transform(); }

 private:
  friend class RenderWorld;
  // Keeps every renderer copy in a slot alive; called after each change of the slots.
  void HoldCopies();
  bool enabled_ = true;
  std::vector<Material*> materials_;
  std::vector<std::shared_ptr<Material>> held_;
  MaterialPropertyBlock block_;
  int worldIndex_ = -1;
};

// Carries the mesh a MeshRenderer on the same object draws.
class MeshFilter : public Component {
  ENGINE_TYPE(MeshFilter, Component, "engine.MeshFilter")
 public:
  Mesh* sharedMesh = nullptr;
  ENGINE_FIELDS(sharedMesh)
};

class MeshRenderer : public Renderer {
  ENGINE_TYPE(MeshRenderer, Renderer, "engine.MeshRenderer")
 public:
  Mesh* mesh() const;  // the MeshFilter's mesh
  Bounds localBounds() const override;

 private:
  mutable Ref<MeshFilter> filter_;  // found on first use, found again once it is gone
};

// A mesh bent by a skeleton. Bounds follow the root bone when it is set (moving the root bone moves the body), else
// the renderer's own transform.
class SkinnedMeshRenderer : public Renderer {
  ENGINE_TYPE(SkinnedMeshRenderer, Renderer, "engine.SkinnedMeshRenderer")
 public:
  Mesh* sharedMesh = nullptr;
  std::vector<Ref<Transform>> bones;
  Ref<Transform> rootBone;

  // Weights (0..100) by blend shape index of sharedMesh; throws std::runtime_error for an index the mesh lacks.
  void SetBlendShapeWeight(int index, float weight);
  float GetBlendShapeWeight(int index) const;

  // For each name, the first transform with exactly that name in root's subtree (root included, inactive objects
  // included, pre-order); an absent Ref where none has it.
  static std::vector<Ref<Transform>> FindBonesByName(const Transform& root, const std::vector<std::string>& names);
  // Rebuilds bones from names under root; returns how many names were not found.
  int SetBonesByName(const Transform& root, const std::vector<std::string>& names);
  // Names of the current bones ("" for an absent one), in order.
  std::vector<std::string> boneNames() const;

  Bounds localBounds() const override;

 protected:
  const Transform& BoundsSpace() const override;

 private:
  void CheckBlendShape(int index, const char* what) const;
  std::vector<float> blendShapeWeights;
  ENGINE_FIELDS(sharedMesh, bones, rootBone, blendShapeWeights)
};

class SpriteRenderer : public Renderer {
  ENGINE_TYPE(SpriteRenderer, Renderer, "engine.SpriteRenderer")
 public:
  Sprite* sprite = nullptr;
  Color color = Color::White();
  bool flipX = false;
  bool flipY = false;
  Bounds localBounds() const override;
  ENGINE_FIELDS(sprite, color, flipX, flipY)
};

}  // namespace engine
