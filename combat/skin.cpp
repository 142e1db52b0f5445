/*
 * Dresses a hero from a row of the skins table and runs the accessories that come with it.
 * HeroSkin picks the row, puts its mesh and materials on the body renderer and hands its accessory
 * templates to SkinAttachedObject, which swaps the old copies for new ones on the ragdoll's bones.
 * The caller owns the accessory list and must pass the same one each time, since it is the only
 * record of what to destroy at the next change.
 */
#include "combat/skin.hpp"

#include "data/db.hpp"
#include "engine/assets/instantiate.hpp"
#include "engine/log/log.hpp"
#include "engine/physics/layer_mask.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/random/random.hpp"
#include "engine/render/mesh.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/runtime.hpp"
#include "save/inventory.hpp"

namespace {
// Walks the whole subtree because SetLayer is called on one object at a time.
void MoveToLayer(engine::Transform& t, int layer) {
  t.gameObject().SetLayer(layer);
  for (auto* child : t.children()) MoveToLayer(*child, layer);
}

// Falls back to the ragdoll's own transform when the bone is absent or has no transform, so
// callers get a usable parent in either case.
engine::Transform& BoneOrBody(Ragdoll& body, BoneType type) {
  const Ragdoll::Bone* bone = body.GetBone(type);
  return bone && bone->Transform() ? *bone->Transform() : body.transform();
}
}  // namespace

// ---------------------------------------------------------------- accessories

std::vector<engine::Ref<engine::Transform>> SkinAttachedObject::PlaceAttachedObject(
    const std::vector<engine::Ref<engine::Transform>>& previous,
    const std::vector<engine::Ref<engine::GameObject>>& templates, Ragdoll& body, const std::string& layer) {
  for (const auto& t : previous)
    if (engine::Transform* old = t.Get()) engine::Object::Destroy(&old->gameObject());
  const int layerIndex = engine::LayerMask::NameToLayer(layer);
  std::vector<engine::Ref<engine::Transform>> placed;
  for (const auto& ref : templates) {
    const engine::GameObject* tmpl = ref.Get();
    const SkinAttachedObject* settings = tmpl ? tmpl->GetComponent<SkinAttachedObject>() : nullptr;
    // A rejected template adds nothing to the result, so with one rejected out of three the list
    // has two entries and its indices no longer match the templates.
    if (!settings) {
      engine::Log::Error("skin accessory " + (tmpl ? tmpl->Name() : std::string("<none>")) +
                         " has no SkinAttachedObject");
      continue;
    }
    engine::GameObject* copy = engine::Object::Instantiate(*tmpl, &BoneOrBody(body, settings->bone), false);
    // A negative index means the layer name was not found; the copy then keeps the layers it came
    // with.
    if (layerIndex >= 0) MoveToLayer(copy->transform(), layerIndex);
    copy->transform().SetLocalPosition(settings->offset);
    copy->transform().SetLocalEulerAngles(settings->angleOffset);
    // Reads the list from the copy's component, not from the template's settings. The simulation
    // space may be a different bone from the one the accessory hangs on.
    if (const auto* own = copy->GetComponent<SkinAttachedObject>()) {
      engine::Transform& space = BoneOrBody(body, own->spaceRoot);
      for (const auto& ps : own->systemsToOverride)
        if (engine::ParticleSystem* system = ps.Get()) {
          system->main().simulationSpace = engine::ParticleSystemSimulationSpace::Custom;
          system->main().customSimulationSpace = &space;
        }
    }
    placed.emplace_back(&copy->transform());
  }
  return placed;
}

void SkinAttachedVipTVMan::Update() { Step(Runtime::Instance()->DeltaTime()); }

// Counts down and moves to the next face at zero, wrapping round: with 3 faces, idx 2 becomes (2 +
// 1) % 3 = 0. A face without an entry in timeToShow gets 0 seconds, so the next step with dt of 0
// or more moves on again. Time overshot is dropped, not carried over.
void SkinAttachedVipTVMan::Step(float dt) {
  time -= dt;
  if (time > 0 || faces.empty()) return;
  idx = (idx + 1) % static_cast<int>(faces.size());
  for (size_t i = 0; i < faces.size(); ++i)
    if (engine::MeshRenderer* face = faces[i].Get()) face->SetEnabled(static_cast<int>(i) == idx);
  time = static_cast<size_t>(idx) < timeToShow.size() ? timeToShow[static_cast<size_t>(idx)] : 0.0f;
}

// Clearing first leaves the list empty when the object has no skinned mesh.
void SkinBonesGetter::GetBones() {
  bones.clear();
  if (auto* mesh = GetComponent<engine::SkinnedMeshRenderer>()) bones = mesh->boneNames();
}

// ---------------------------------------------------------------- renderer sets

void Skin::RendererContainer::SetActive(bool active) {
  engine::Renderer* r = _renderer.Get();
  if (!r) return;
  r->gameObject().SetActive(active);
  if (active) RandomMaterial();
}

void Skin::RendererContainer::RandomMaterial() {
  engine::Renderer* r = _renderer.Get();
  if (!r || _materials.empty()) return;
  r->SetSharedMaterial(
      _materials[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(_materials.size())))].Get());
}

void Skin::SetActive(bool active) {
  for (auto& c : _renderers) c.SetActive(active);
}

void Skin::ForEach(const std::function<void(engine::Renderer&)>& action) const {
  for (const auto& c : _renderers)
    if (engine::Renderer* r = c.Renderer()) action(*r);
}

// ---------------------------------------------------------------- heroes

namespace Zolt::RuntimeFlow {

// Linear search in which the first matching row wins. The pointer leads into the table itself, so
// it must not outlive the table's rows.
const Zolt::Data::SkinData* HeroSkin::Find(Zolt::Data::SkinItemID id) {
  auto* table = Zolt::Data::DB::Instance()->skins();
  if (!table) return nullptr;
  for (const auto& row : table->items)
    if (row.itemId == id) return &row;
  return nullptr;
}

const Zolt::Data::SkinData* HeroSkin::Selected(bool testArena) {
  Zolt::Data::SkinItemID id = Inventory::Instance()->selectedSkin.Value();
  if (testArena) {
    // The saved id's own name is the default, so an unset preference parses back to the saved
    // skin, and a name that does not parse leaves id as it was.
    const std::string name = engine::Prefs::GetString("POLYGON_SKIN", engine::EnumText(id));
    if (auto parsed = engine::EnumParse<Zolt::Data::SkinItemID>(name)) id = *parsed;
  }
  return Find(id);
}

void HeroSkin::Apply(const Zolt::Data::SkinData* row, engine::SkinnedMeshRenderer* mesh,
                     std::vector<engine::Ref<engine::Transform>>& attachedObjects, Ragdoll* body) {
  if (!row) return;
  if (mesh) {
    mesh->sharedMesh = dynamic_cast<engine::Mesh*>(row->mesh.Get());
    std::vector<engine::Material*> materials;
    // An entry that is not a Material becomes null but keeps its place, so the later materials
    // stay in their slots.
    for (const auto& m : row->materials) materials.push_back(dynamic_cast<engine::Material*>(m.Get()));
    mesh->SetSharedMaterials(std::move(materials));
  }
  // Without a body the old accessories stay. With one, the list is both read as the previous set
  // and overwritten by the result.
  if (body)
    attachedObjects =
        SkinAttachedObject::PlaceAttachedObject(attachedObjects, row->attachedObjects, *body, "Character");
}

void HeroSkin::SetAccessoriesActive(const std::vector<engine::Ref<engine::Transform>>& attachedObjects, bool active) {
  for (const auto& t : attachedObjects)
    if (engine::Transform* accessory = t.Get()) accessory->gameObject().SetActive(active);
}

engine::TweenRef HeroSkin::DissolveBody(engine::SkinnedMeshRenderer& mesh, std::function<float()> get,
                                        std::function<void(float)> set, float target, float duration) {
  engine::Ref<engine::SkinnedMeshRenderer> meshRef(&mesh);
  auto tween = engine::tw::ValueOf<float>(
      std::move(get),
      [meshRef, set = std::move(set)](float v) {
        set(v);
        // The reference is looked up at each step because the mesh may go away during the tween.
        // The caller's value has been set by then, so it advances even without a mesh or material.
        if (engine::SkinnedMeshRenderer* m = meshRef.Get())
          if (engine::Material* own = m->material()) own->SetFloat("_DissolveValue", v);
      },
      target, duration);
  tween->SetTarget(engine::Ref<engine::Object>(&mesh));
  return tween;
}

// Every enable puts the selected skin on again, which also rebuilds the accessories when there is
// a ragdoll.
void CharacterHeroBase::OnEnable() { UpdateSkin(); }

void CharacterHeroBase::UpdateSkin() { HeroSkin::Apply(GetSkin(), _skin.Get(), attachedObjects, ragdoll.Get()); }

}  // namespace Zolt::RuntimeFlow
