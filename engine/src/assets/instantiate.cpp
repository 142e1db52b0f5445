// Copies of live objects, templates and data assets, made field by field from a construction plan: the source's
// objects in hierarchy pre-order with their transform and component types. A template keeps its plan and checks it
// against its current shape before each copy; a live object gets a plan per copy.
#include "engine/assets/instantiate.hpp"

#include <memory>
#include <vector>

#include "../core/pose_epoch.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/renderer.hpp"
#include "engine/serial/level_copy.hpp"
#include "scene_builder.hpp"

namespace engine {

namespace detail {

void FieldAccess::CopyLocalPose(Transform& dst, const Transform& src) {
  dst.localPosition_ = src.localPosition_;
  dst.localRotation_ = src.localRotation_;
  if (dst.localScale_ != src.localScale_) ++detail::scaleEpoch;
  dst.localScale_ = src.localScale_;
  dst.MarkDirty();
}

struct CopyPlan {
  struct Node {
    const GameObject* source;
    int parent;                     // index of the parent node; -1 for the root
    const TypeInfo* transformType;  // nullptr for a plain Transform
    uint32_t firstComponent;        // into components, without the transform
    uint32_t componentCount;
    uint32_t childCount;
  };
  struct Part {
    const Component* source;
    const TypeInfo* type;
  };
  std::vector<Node> nodes;
  std::vector<Part> components;

  void Make(const GameObject& root) {
    nodes.clear();
    components.clear();
    Add(root, -1);
  }

  // Whether root still has the shape this plan was made from: the same objects, components and child order.
  bool Matches(const GameObject& root) const {
    size_t next = 0;
    return !nodes.empty() && Matches(root, next) && next == nodes.size();
  }

 private:
  void Add(const GameObject& go, int parent) {
    const Transform& t = go.transform();
    const TypeInfo& ttype = t.GetType();
    nodes.push_back(Node{&go, parent, &ttype == &Transform::StaticType() ? nullptr : &ttype,
                         static_cast<uint32_t>(components.size()), 0, static_cast<uint32_t>(t.children().size())});
    int self = static_cast<int>(nodes.size() - 1);
    const auto& comps = go.components();
    for (size_t i = 1; i < comps.size(); ++i) components.push_back(Part{comps[i].get(), &comps[i]->GetType()});
    nodes[self].componentCount = static_cast<uint32_t>(comps.size() - 1);
    for (const Transform* c : t.children()) Add(c->gameObject(), self);
  }

  bool Matches(const GameObject& go, size_t& next) const {
    if (next >= nodes.size()) return false;
    const Node& n = nodes[next++];
    const auto& comps = go.components();
    if (n.source != &go || comps.size() != n.componentCount + 1 || go.transform().children().size() != n.childCount)
      return false;
    for (uint32_t i = 0; i < n.componentCount; ++i)
      if (comps[i + 1].get() != components[n.firstComponent + i].source) return false;
    for (const Transform* c : go.transform().children())
      if (!Matches(c->gameObject(), next)) return false;
    return true;
  }
};

}  // namespace detail

detail::CopyPlan* AssetDatabase::TemplatePlan(const GameObject& root) {
  auto it = loaded_.find(root.AssetPath());
  if (it == loaded_.end() || it->second.object != &root) return nullptr;
  if (!it->second.plan) it->second.plan = std::make_shared<detail::CopyPlan>();
  return it->second.plan.get();
}

namespace {

// Every enemy bone has a body: what its text round trip would do, mass and type applied through their setters.
void CopyRigidbody(Serializable& dst, const Serializable& src, CopyContext& ctx) {
  auto& d = static_cast<Rigidbody&>(dst);
  const auto& s = static_cast<const Rigidbody&>(src);
  detail::CopyFieldsOf<Rigidbody::Super>(d, s, ctx);
  d.drag = s.drag;
  d.angularDrag = s.angularDrag;
  d.rollingFriction = s.rollingFriction;
  d.spinningFriction = s.spinningFriction;
  d.useGravity = s.useGravity;
  d.constraints = s.constraints;
  d.SetMass(s.mass());
  d.SetKinematic(s.isKinematic());
}
[[maybe_unused]] const bool kRigidbodyCopiedByHand = RegisterLevelCopy<Rigidbody>(&CopyRigidbody);

// Every bone has a collider too. Out of the world, the trigger setter marks nothing, and the enabled one only stores
// the flag of an object not yet awake, as the reader does.
void CopyCollider(Serializable& dst, const Serializable& src, CopyContext& ctx) {
  auto& d = static_cast<Collider&>(dst);
  const auto& s = static_cast<const Collider&>(src);
  detail::CopyFieldsOf<Collider::Super>(d, s, ctx);
  d.SetTrigger(s.isTrigger());
  d.SetEnabled(s.enabled());
}
[[maybe_unused]] const bool kColliderCopiedByHand = RegisterLevelCopy<Collider>(&CopyCollider);

// Nothing of a copy is awake yet, so the enabled setter only stores the flag, as the reader does.
void CopyRenderer(Serializable& dst, const Serializable& src, CopyContext& ctx) {
  auto& d = static_cast<Renderer&>(dst);
  const auto& s = static_cast<const Renderer&>(src);
  detail::CopyFieldsOf<Renderer::Super>(d, s, ctx);
  d.SetEnabled(s.enabled());
  std::vector<Material*> materials;
  CopyValue(materials, s.sharedMaterials(), ctx);
  d.SetSharedMaterials(std::move(materials));
  d.sortingOrder = s.sortingOrder;
  d.shadowCastingMode = s.shadowCastingMode;
  d.receiveShadows = s.receiveShadows;
}
[[maybe_unused]] const bool kRendererCopiedByHand = RegisterLevelCopy<Renderer>(&CopyRenderer);

template <class T>
T* Made(const TypeInfo& type) {
  if (!type.factory) throw SerializationError("type " + type.name + " cannot be copied: it has no default constructor");
  auto made = type.factory();
  auto* typed = dynamic_cast<T*>(made.get());
  if (!typed) throw SerializationError("a copy of type " + type.name + " is not a component");
  made.release();
  return typed;
}

// Builds the copy's objects in the plan's order, maps every source object to its copy and copies the fields.
// Returns the copy's root, not yet placed in a scene; throws with nothing of the copy left in the engine.
GameObject* BuildCopy(const detail::CopyPlan& plan, bool isTemplate, CopyContext& ctx) {
  auto& impl = Engine::Current().impl();
  std::vector<GameObject*> made(plan.nodes.size());
  ctx.Reserve(plan.nodes.size() * 2 + plan.components.size());
  GameObject* root = nullptr;
  try {
    for (size_t i = 0; i < plan.nodes.size(); ++i) {
      const auto& node = plan.nodes[i];
      const GameObject& src = *node.source;
      std::unique_ptr<Component> t(node.transformType ? Made<Transform>(*node.transformType) : new Transform());
      auto owned = std::make_unique<GameObject>();
      GameObject* go = owned.get();
      go->SetName(src.Name());
      SceneBuildAccess::SetTemplate(*go, isTemplate);
      SceneBuildAccess::SetActiveSelf(*go, src.activeSelf());
      go->SetLayer(src.layer());
      go->SetTag(src.tag());
      auto* transform = static_cast<Transform*>(t.get());
      SceneBuildAccess::AttachTransform(*go, std::move(t), node.componentCount + 1);
      impl.Adopt(std::move(owned));
      if (node.parent < 0)
        root = go;
      else
        SceneBuildAccess::SetParent(*transform, &made[static_cast<size_t>(node.parent)]->transform());
      made[i] = go;
      ctx.MapObject(&src, go);
      ctx.MapObject(&src.transform(), transform);
      for (uint32_t k = 0; k < node.componentCount; ++k) {
        const auto& part = plan.components[node.firstComponent + k];
        std::unique_ptr<Component> c(Made<Component>(*part.type));
        if (auto* b = dynamic_cast<Behaviour*>(c.get()))
          SceneBuildAccess::SetEnabled(*b, static_cast<const Behaviour*>(part.source)->enabled());
        ctx.MapObject(part.source, c.get());
        SceneBuildAccess::AttachComponent(*go, std::move(c));
      }
    }
    // every object exists before any field is copied: references may point anywhere in the copy
    for (size_t i = 0; i < plan.nodes.size(); ++i) {
      const auto& node = plan.nodes[i];
      const Transform& st = node.source->transform();
      Transform& dt = made[i]->transform();
      if (!node.transformType)
        detail::FieldAccess::CopyLocalPose(dt, st);
      else
        CopyAllFields(dt, st, ctx);
      const auto& comps = made[i]->components();
      for (uint32_t k = 0; k < node.componentCount; ++k)
        CopyAllFields(*comps[k + 1], *plan.components[node.firstComponent + k].source, ctx);
    }
    ctx.Finish();
  } catch (...) {
    if (root) Lifecycle::DestroyNow(root);
    throw;
  }
  return root;
}

void SetSceneBelow(GameObject& go, int handle) {
  SceneBuildAccess::SetScene(go, handle);
  for (auto* c : go.transform().children()) SetSceneBelow(c->gameObject(), handle);
}

}  // namespace

GameObject* InstantiateGameObject(const GameObject& src, Transform* parent, bool worldPositionStays, const Vec3* pos,
                                  const Quat* rot) {
  if (!src.IsAlive()) throw MissingReference("The object you want to instantiate is null.");
  auto& engine = Engine::Current();
  detail::CopyPlan local;
  detail::CopyPlan* plan = nullptr;
  if (src.IsTemplate() && !src.AssetPath().empty()) plan = engine.Assets().TemplatePlan(src);
  if (!plan) plan = &local;
  if (!plan->Matches(src)) plan->Make(src);
  bool intoTemplate = parent && parent->gameObject().IsTemplate();
  CopyContext ctx(CopyContext::Outside::Keep, "copy of " + src.Name());
  GameObject* root = BuildCopy(*plan, intoTemplate, ctx);
  root->SetName(src.Name() + "(Clone)");
  if (parent) {
    SetSceneBelow(*root, parent->gameObject().sceneHandle());
    SceneBuildAccess::SetParent(root->transform(), parent);
  } else {
    engine.Scenes().AddRoot(root, engine.Scenes().Active());
  }
  if (pos) {
    root->transform().SetPosition(*pos);
    root->transform().SetRotation(rot ? *rot : Quat(1, 0, 0, 0));
  } else if (!parent || worldPositionStays) {
    root->transform().SetPosition(src.transform().position());
    root->transform().SetRotation(src.transform().rotation());
  }
  SceneBuilder::ComputeActive(*root);
  if (root->activeInHierarchy()) Lifecycle::AwakeTree(*root);
  return root;
}

Object* InstantiateAsset(const Object& src) {
  auto* asset = dynamic_cast<const Asset*>(&src);
  if (!asset) throw std::runtime_error("cannot copy an object of type " + src.GetType().name);
  auto copy = asset->Clone();
  copy->SetName(src.Name() + "(Clone)");
  Object* raw = copy.get();
  Engine::Current().impl().looseObjects.emplace(raw, std::move(copy));
  return raw;
}

}  // namespace engine
