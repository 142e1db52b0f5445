/*
 * Implements the renderer components: their registration, materials, bounds and saved fields.
 * While enabled, a renderer is listed in the RenderWorld. Its material slots are raw pointers, and
 * held_ keeps renderer-made copies alive, so code that changes the slots must finish with
 * HoldCopies. World bounds combine localBounds, supplied by the concrete renderer, with the matrix
 * of BoundsSpace. The Drawn functions pass the renderer's own property block together with the
 * slot's material to DrawnValues.
 */
#include "engine/render/renderer.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/render/render_world.hpp"
#include "engine/serial/serial.hpp"
#include "engine/text/format.hpp"

namespace engine {

namespace {
// The box around a transformed box: the centre goes through the matrix, each world half-extent is the sum of the
// local half-extents weighted by the absolute matrix entries (the same result as transforming all eight corners).
Bounds WorldBox(const Bounds& local, const Mat4& m) {
  Bounds out;
  out.center = math::MultiplyPoint3x4(m, local.center);
  // The absolute values stop negative entries from shrinking the box. A quarter turn about z takes
  // half extents (2, 1, 0) to (1, 2, 0).
  for (int row = 0; row < 3; ++row)
    out.extents[row] = std::fabs(m[0][row]) * local.extents.x + std::fabs(m[1][row]) * local.extents.y +
                       std::fabs(m[2][row]) * local.extents.z;
  return out;
}
}  // namespace

// ---------------------------------------------------------------- Renderer

Renderer::~Renderer() = default;

void Renderer::SetEnabled(bool on) {
  // Setting the same value again must not trigger another refresh.
  if (enabled_ == on) return;
  enabled_ = on;
  RefreshEnabledState();
}

void Renderer::OnEnable() { RenderWorld::Get().Add(this); }

void Renderer::OnDisable() {
  if (auto* w = RenderWorld::Find()) w->Remove(this);
}

void Renderer::SetSharedMaterial(Material* m) {
  // Replaces the first slot, creating it if needed; further slots keep their materials.
  if (materials_.empty())
    materials_.push_back(m);
  else
    materials_[0] = m;
  HoldCopies();
}

void Renderer::SetSharedMaterials(std::vector<Material*> materials) {
  materials_ = std::move(materials);
  HoldCopies();
}

// Rebuilds held_ from what the slots point at now, which releases copies no slot uses any more.
// Copies made by another renderer are held as well, so one assigned here survives its maker;
// materials with owner 0 are not held.
void Renderer::HoldCopies() {
  std::vector<std::shared_ptr<Material>> keep;
  for (Material* m : materials_) {
    if (!m || m->CopyOwner() == 0) continue;
    // A material that no shared_ptr manages yields null here and is skipped.
    if (auto p = m->weak_from_this().lock()) keep.push_back(std::move(p));
  }
  held_ = std::move(keep);  // after taking the new ones, so a copy moving between slots survives
}

// The first call swaps slot 0 for a private copy, so edits do not reach other users of the shared
// material; later calls return that same copy. A copy owned by a different renderer is copied
// again.
Material* Renderer::material() {
  if (materials_.empty() || !materials_[0]) return nullptr;
  Material* m = materials_[0];
  if (m->CopyOwner() == GetInstanceID()) return m;
  auto copy = Material::MakeRendererCopy(*m, GetInstanceID());
  materials_[0] = copy.get();
  // held_ must own the copy before HoldCopies runs, because that function finds owners only
  // through weak pointers. The copied source may itself live in held_, so it is released only now,
  // after the copying is done.
  held_.push_back(std::move(copy));
  HoldCopies();
  return materials_[0];
}

std::vector<Material*> Renderer::materials() {
  bool changed = false;
  for (Material*& m : materials_) {
    // Empty slots stay empty. Two slots sharing one material end up with two separate copies.
    if (!m || m->CopyOwner() == GetInstanceID()) continue;
    auto copy = Material::MakeRendererCopy(*m, GetInstanceID());
    m = copy.get();
    held_.push_back(std::move(copy));
    changed = true;
  }
  if (changed) HoldCopies();
  return materials_;
}

float Renderer::DrawnFloat(int id, int index) const {
  // An index outside the slots passes on a null material instead of throwing, which leaves the
  // property block as the only source given.
  const Material* m = index >= 0 && index < materialCount() ? materials_[static_cast<size_t>(index)] : nullptr;
  return DrawnValues::Float(&block_, m, id);
}

Color Renderer::DrawnColor(int id, int index) const { return ToColor(DrawnVector(id, index)); }

Vec4 Renderer::DrawnVector(int id, int index) const {
  const Material* m = index >= 0 && index < materialCount() ? materials_[static_cast<size_t>(index)] : nullptr;
  return DrawnValues::Vector(&block_, m, id);
}

Texture* Renderer::DrawnTexture(int id, int index) const {
  const Material* m = index >= 0 && index < materialCount() ? materials_[static_cast<size_t>(index)] : nullptr;
  return DrawnValues::TextureOf(&block_, m, id);
}

// The result is axis-aligned in world space, so for a rotated object it can be larger than the
// object itself.
Bounds Renderer::bounds() const { return WorldBox(localBounds(), BoundsSpace().localToWorldMatrix()); }

void Renderer::WriteFields(json& out, WriteContext& ctx) const {
  Component::WriteFields(out, ctx);
  WriteField(out, "enabled", enabled_, ctx);
  WriteField(out, "materials", materials_, ctx);
  WriteField(out, "sortingOrder", sortingOrder, ctx);
  WriteField(out, "shadowCastingMode", shadowCastingMode, ctx);
  WriteField(out, "receiveShadows", receiveShadows, ctx);
}

void Renderer::ReadFields(const json& in, ReadContext& ctx) {
  Component::ReadFields(in, ctx);
  ReadField(in, "enabled", enabled_, ctx);
  ReadField(in, "materials", materials_, ctx);
  ReadField(in, "sortingOrder", sortingOrder, ctx);
  ReadField(in, "shadowCastingMode", shadowCastingMode, ctx);
  ReadField(in, "receiveShadows", receiveShadows, ctx);
  // The slots were filled directly, without the setters, so held_ has to be brought in line here.
  HoldCopies();
}

// ---------------------------------------------------------------- mesh renderers

Mesh* MeshRenderer::mesh() const {
  // The filter is remembered between calls and looked up again once it is being destroyed. While
  // none is found, each call searches anew.
  if (!filter_ || filter_->IsDestroying()) filter_ = GetComponent<MeshFilter>();
  return filter_ ? filter_->sharedMesh : nullptr;
}

Bounds MeshRenderer::localBounds() const {
  Mesh* m = mesh();
  return m ? m->bounds() : Bounds();
}

void SkinnedMeshRenderer::CheckBlendShape(int index, const char* what) const {
  // Without a mesh the count is 0, so any index throws.
  int count = sharedMesh ? sharedMesh->blendShapeCount() : 0;
  if (index < 0 || index >= count)
    throw std::runtime_error(text::Format("{0}: blend shape index {1} is out of range ({2} has {3} blend shapes)",
                                          std::string(what), index,
                                          sharedMesh ? sharedMesh->Name() : std::string("no mesh"), count));
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
  CheckBlendShape(index, "SetBlendShapeWeight");
  // The weight list grows on demand: setting index 3 on an empty list makes four entries, the
  // first three 0.
  if (blendShapeWeights.size() <= static_cast<size_t>(index))
    blendShapeWeights.resize(static_cast<size_t>(index) + 1, 0.0f);
  blendShapeWeights[static_cast<size_t>(index)] = weight;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
  CheckBlendShape(index, "GetBlendShapeWeight");
  // A valid shape whose weight was never set lies past the end of the list and reads as 0.
  return static_cast<size_t>(index) < blendShapeWeights.size() ? blendShapeWeights[static_cast<size_t>(index)] : 0.0f;
}

std::vector<Ref<Transform>> SkinnedMeshRenderer::FindBonesByName(const Transform& root,
                                                                 const std::vector<std::string>& names) {
  // The keys are views, not copies, so the names must stay unchanged while the map is in use.
  std::unordered_map<std::string_view, Transform*> first;
  detail::PreOrder(root, true, [&](GameObject& go) {
    first.emplace(go.Name(), &go.transform());  // emplace keeps the earliest in pre-order
    return true;
  });
  std::vector<Ref<Transform>> out;
  out.reserve(names.size());
  for (const auto& n : names) {
    // The result lines up with names index by index. An empty or unknown name gives a null entry,
    // even if some object has an empty name.
    auto it = n.empty() ? first.end() : first.find(n);
    out.emplace_back(it == first.end() ? nullptr : it->second);
  }
  return out;
}

// Returns how many bones stayed unresolved, empty names included: "Hip", "" and "Tail" with only
// Hip present gives 2. The bones are replaced either way.
int SkinnedMeshRenderer::SetBonesByName(const Transform& root, const std::vector<std::string>& names) {
  bones = FindBonesByName(root, names);
  return static_cast<int>(std::count_if(bones.begin(), bones.end(), [](const Ref<Transform>& b) { return !b; }));
}

std::vector<std::string> SkinnedMeshRenderer::boneNames() const {
  std::vector<std::string> out;
  out.reserve(bones.size());
  // Missing bones are written as empty strings, which FindBonesByName turns back into null
  // entries, so positions survive a round trip.
  for (const auto& b : bones) out.push_back(b ? b->gameObject().Name() : std::string());
  return out;
}

Bounds SkinnedMeshRenderer::localBounds() const { return sharedMesh ? sharedMesh->bounds() : Bounds(); }

// The mesh bounds are taken relative to the root bone when there is one, so the world box follows
// the skeleton rather than this object's transform.
const Transform& SkinnedMeshRenderer::BoundsSpace() const {
  if (Transform* r = rootBone.Get()) return *r;
  return transform();
}

// Without a sprite the box is a default Bounds, which bounds() still carries through the
// transform.
Bounds SpriteRenderer::localBounds() const { return sprite ? sprite->bounds() : Bounds(); }

}  // namespace engine
