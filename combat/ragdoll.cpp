/*
 * Runs a body of bones that is moved either by its animator or by physics, and the looks of that
 * body. Awake notes which bones overlap at spawn, and SetActiveRagdoll uses that list to switch
 * off their mutual collisions when the body goes loose. SetLayer gathers the renderers that Blink
 * and the untagged dissolves write to, so it must run before them. The dissolves share one stored
 * amount, so each starts from where the last one stopped. A loose weapon has its own small set of
 * moves: it is thrown, turned, and faded out before its object is destroyed.
 */
#include "combat/ragdoll.hpp"

#include <algorithm>
#include <cmath>

#include "combat/skin.hpp"
#include "data/db.hpp"
#include "enemies/ai.hpp"
#include "enemies/enemy.hpp"
#include "engine/assets/instantiate.hpp"
#include "engine/log/log.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/dormancy.hpp"
#include "engine/physics/physics.hpp"
#include "engine/random/random.hpp"
#include "engine/render/mesh.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/runtime.hpp"

// ---------------------------------------------------------------- bones

engine::Vec3 Ragdoll::Bone::Position() const { return _transform ? _transform->position() : engine::Vec3(0); }

// Without a transform a bone reads as unrotated, and its position as the origin, so callers need
// no test of their own.
engine::Quat Ragdoll::Bone::Rotation() const { return _transform ? _transform->rotation() : engine::math::Identity(); }

float Ragdoll::Bone::Mass() const { return _rigidbody ? _rigidbody->mass() : 0.0f; }

void Ragdoll::Bone::SetMass(float mass) {
  if (auto* rb = _rigidbody.Get()) rb->SetMass(mass);
}

// Gathered on first use, inactive children included. The flag is set only once a particle system
// exists, so a call made before that does not fix an empty list.
const std::vector<engine::ParticleSystem*>& Ragdoll::Bone::Particles() {
  if (!_particlesGathered && _particleSystem) {
    _particles = _particleSystem->GetComponentsInChildren<engine::ParticleSystem>(true);
    _particlesGathered = true;
  }
  return _particles;
}

bool Ragdoll::Bone::Emission() const { return _particleSystem && _particleSystem->isEmitting(); }

// Switching on starts the whole tree and then enables emission on each system. Switching off does
// not stop them; it only disables emission.
void Ragdoll::Bone::SetEmission(bool on) {
  engine::ParticleSystem* ps = _particleSystem.Get();
  if (!ps) return;
  if (on) ps->Play(true);
  for (auto* system : Particles())
    if (system) system->emission().enabled = on;
}

void Ragdoll::Bone::AddForce(engine::Vec3 force) {
  if (auto* rb = _rigidbody.Get()) rb->AddForce(force, engine::ForceMode::Impulse);
}

// The velocity cap is raised before the torque is added, so that the spin is not held to the old
// cap. A torque of length 30 sets a cap of 900.
void Ragdoll::Bone::AddTorque(engine::Vec3 torque, engine::ForceMode mode) {
  auto* rb = _rigidbody.Get();
  if (!rb) return;
  // The cap is the squared length: every knock-down of the game was tuned with it.
  rb->maxAngularVelocity = glm::dot(torque, torque);
  rb->AddTorque(torque, mode);
}

engine::GameObject* Ragdoll::Bone::TakeItem(const engine::GameObject& item, engine::Vec3 localPosition,
                                            engine::Quat localRotation) {
  if (!_transform) return nullptr;
  engine::GameObject* copy = engine::Object::Instantiate(item, _transform.Get(), false);
  // The copy was parented without keeping its world pose, so these values place it relative to the
  // bone.
  copy->transform().SetLocalPositionAndRotation(localPosition, localRotation);
  _item = copy;
  return copy;
}

// Unparents the item in its world pose, so it does not jump when it leaves the hand. The reference
// stays set, and a later call returns the same item for as long as it exists.
engine::GameObject* Ragdoll::Bone::DropItem() {
  engine::GameObject* item = _item.Get();
  if (item) item->transform().SetParent(nullptr, true);
  return item;
}

// ---------------------------------------------------------------- body

Ragdoll::Ragdoll()
    : _stencilProperty(engine::Shader::PropertyToID("_Stencil")),
      _damageColorProperty(engine::Shader::PropertyToID("_DColor")),
      _dissolveKey(engine::Shader::PropertyToID("_DissolveValue")) {}

namespace {
// One collider's bounds with the index of its bone in _rigidbodys; a bone with several colliders
// has several entries.
struct Solid {
  size_t bone;
  engine::Bounds bounds;
};

// Every solid collider of the bones, listed once per spawn in kept room rather than per pair of bones.
void GatherSolids(const std::vector<engine::Ref<engine::Rigidbody>>& bones, std::vector<Solid>& out) {
  const engine::TypeInfo& collider = engine::Collider::StaticType();
  out.clear();
  for (size_t i = 0; i < bones.size(); ++i) {
    if (!bones[i]) continue;
    for (const auto& c : bones[i]->gameObject().components()) {
      // The type test comes first because it makes the static_cast below valid. Components already
      // being destroyed are passed over.
      if (!c->GetType().IsA(collider) || c->IsDestroying()) continue;
      const auto& solid = static_cast<const engine::Collider&>(*c);
      // Triggers do not push bodies apart, so they have no part in the overlap test.
      if (!solid.isTrigger()) out.push_back({i, solid.bounds()});
    }
  }
}
}  // namespace

// Works out which bones overlap in the spawn pose. Left to collide, such pairs would push each
// other apart as soon as the body went loose.
void Ragdoll::Awake() {
  // Both buffers are static and shared by all bodies, and are cleared before each use, so spawns
  // reuse their room.
  static std::vector<Solid> solids;
  GatherSolids(_rigidbodys, solids);
  static std::vector<std::pair<size_t, size_t>> pairs;
  pairs.clear();
  for (size_t i = 0; i < solids.size(); ++i)
    for (size_t k = i + 1; k < solids.size(); ++k) {
      const size_t a = solids[i].bone, b = solids[k].bone;
      // Two colliders of the same bone belong to one rigidbody and need no entry.
      if (a == b || !solids[i].bounds.Intersects(solids[k].bounds)) continue;
      // The smaller index goes first, so bones 3 and 1 give the same pair as 1 and 3, and a pair
      // that touches through several colliders is listed once.
      const std::pair<size_t, size_t> pair{std::min(a, b), std::max(a, b)};
      if (std::find(pairs.begin(), pairs.end(), pair) == pairs.end()) pairs.push_back(pair);
    }
  std::sort(pairs.begin(), pairs.end());
  _overlapping.clear();
  _overlapping.reserve(pairs.size());
  for (const auto& [a, b] : pairs) _overlapping.emplace_back(_rigidbodys[a], _rigidbodys[b]);
  // Applies the stored state again now that the overlap list is filled, since going active reads
  // that list.
  SetActiveRagdoll(_activeRagdoll);
  _enemy = GetComponentInParent<Enemy>();
  if (_enemy && bodyMeshRenderer) _bodyBounds = bodyMeshRenderer->bounds();
  // An animated enemy's bones meet only triggers (a tossed prop, a grenade) and queries: they stay out of the
  // simulation until the body goes ragdoll.
  if (_enemy)
    for (auto& rb : _rigidbodys)
      if (rb) engine::SetDormantWhileKinematic(*rb, true);
}

// Animator and physics must not drive the bones together, so one is switched off as the other
// takes over. The ignored pairs are set on activation only, and a pair with a destroyed body is
// skipped.
void Ragdoll::SetActiveRagdoll(bool active) {
  _activeRagdoll = active;
  if (auto* a = _animator.Get()) a->SetEnabled(!active);
  for (auto& rb : _rigidbodys)
    if (rb) rb->SetKinematic(!active);
  if (active)
    for (auto& [a, b] : _overlapping)
      if (a && b) engine::Physics::IgnoreBodyCollision(*a, *b);
}

// Returns null for a bone this body lacks, so callers must test it. The pointer leads into _bones
// and is valid only while that list is unchanged.
Ragdoll::Bone* Ragdoll::GetBone(BoneType bone) {
  for (auto& b : _bones)
    if (b._key == bone) return &b;
  return nullptr;
}

const Ragdoll::Bone* Ragdoll::GetBone(BoneType bone) const {
  for (const auto& b : _bones)
    if (b._key == bone) return &b;
  return nullptr;
}

float Ragdoll::TotalMass() const {
  float sum = 0;
  for (const auto& rb : _rigidbodys)
    if (rb) sum += rb->mass();
  return sum;
}

void Ragdoll::SetTotalMass(float mass) {
  // The sign is dropped, and a total near zero leaves the masses as they are.
  const float total = std::fabs(mass);
  if (engine::math::Approximately(total, 0)) return;
  const Bone* body = GetBone(BoneType::Body);
  const Bone* pelvis = GetBone(BoneType::Pelvis);
  engine::Rigidbody* bodyRb = body ? body->Rigidbody() : nullptr;
  engine::Rigidbody* pelvisRb = pelvis ? pelvis->Rigidbody() : nullptr;
  if (body && pelvis) {
    // Body and pelvis take 5/32 of the total each and the other rigidbodies split the remaining
    // 22/32 evenly. A total of 64 gives 10 to each of the two and leaves 44, or 4 apiece for
    // eleven others.
    constexpr float kCoreShare = 5.0f / 32.0f;
    std::vector<engine::Rigidbody*> others;
    for (const auto& rb : _rigidbodys)
      if (rb && rb.Get() != bodyRb && rb.Get() != pelvisRb) others.push_back(rb.Get());
    if (bodyRb) bodyRb->SetMass(total * kCoreShare);
    if (pelvisRb) pelvisRb->SetMass(total * kCoreShare);
    const float rest = total * (1 - 2 * kCoreShare);
    for (auto* rb : others) rb->SetMass(rest / static_cast<float>(others.size()));
    return;
  }
  // Without both core bones the mass is shared evenly: 60 over 12 bodies is 5 each.
  if (_rigidbodys.empty()) return;
  for (const auto& rb : _rigidbodys)
    if (rb) rb->SetMass(total / static_cast<float>(_rigidbodys.size()));
}

namespace {
// A walk of our own, in pre-order and through inactive objects as the components-in-children list goes, which
// makes a list per object. The parent is the level's root, so every spawn walks every object of the level: the type
// test is the registry's, a dynamic cast per component cost most of a spawn.
void GatherRenderers(const engine::Transform& t, std::vector<engine::Ref<engine::Renderer>>& out) {
  const engine::TypeInfo& renderer = engine::Renderer::StaticType();
  for (const auto& c : t.gameObject().components())
    if (c->GetType().IsA(renderer) && !c->IsDestroying()) out.emplace_back(static_cast<engine::Renderer*>(c.get()));
  for (const engine::Transform* child : t.children()) GatherRenderers(*child, out);
}
}  // namespace

// Rebuilds the renderer list and sets the draw order on it. The list is a snapshot: a renderer
// added later is missed by Blink and the untagged dissolve until this runs again.
void Ragdoll::SetLayer(int value) {
  _renderers.clear();
  engine::Transform* root = transform().parent() ? transform().parent() : &transform();
  GatherRenderers(*root, _renderers);
  for (const auto& ref : _renderers) {
    engine::Renderer* r = ref.Get();
    _layer = value;
    r->sortingOrder = value;
    // The shared material is asked first, so material() is called only for renderers whose shader
    // has the stencil property. The stencil runs against the layer: layer 3 writes 7.
    engine::Material* shared = r->sharedMaterial();
    if (shared && shared->HasProperty(_stencilProperty))
      if (engine::Material* own = r->material()) own->SetInt(_stencilProperty, 10 - value);
  }
}

void Ragdoll::Blink() {
  auto* shared = Zolt::Data::DB::Instance()->sharedGameData();
  if (!shared) return;
  // One flash a body, kept and restarted by every hit: a new one per hit cost a tween, a curve and a callable.
  if (_damageTweener && _damageTweener->IsActive()) {
    // Starts the kept flash over from full strength, so quick hits do not stack. It goes on using
    // the colour captured when the tween was made.
    _damageTweener->Restart();
    return;
  }
  const engine::Color colour = shared->damageColor;
  // The tween holds a reference rather than a bare pointer, so a step that runs after the body is
  // gone does nothing.
  engine::Ref<Ragdoll> self(this);
  _damageTweener = engine::tw::Float(colour.a, 0, shared->damageColorDuration, [self, colour](float alpha) {
    Ragdoll* body = self.Get();
    if (!body) return;
    for (const auto& ref : body->_renderers) {
      engine::Renderer* r = ref.Get();
      if (!r || !r->sharedMaterial() || !r->sharedMaterial()->HasProperty(body->_damageColorProperty)) continue;
      if (engine::Material* own = r->material())
        own->SetColor(body->_damageColorProperty, engine::Color(colour.r, colour.g, colour.b, alpha));
    }
  });
  // Without this the tween would be dropped at its end, and the next hit would find nothing to
  // restart.
  _damageTweener->SetEase(shared->damageColorCurve).SetTarget(engine::Ref<engine::Object>(this)).SetAutoKill(false);
}

void Ragdoll::SetVisualActive(bool active) {
  for (const auto& slot : skinMeshDatas)
    if (auto* r = slot.skinnedMeshRenderer.Get()) r->SetEnabled(active);
}

// Writes the stored amount to one of three sets: with no tag, every gathered renderer that has the
// property; with an empty tag, every skin slot; with any other tag, just the slots whose object
// carries it.
void Ragdoll::ApplyDissolve(std::optional<std::string> tag) {
  if (!tag) {
    for (const auto& ref : _renderers)
      if (engine::Renderer* r = ref.Get())
        if (engine::Material* own = r->material(); own && own->HasProperty(_dissolveKey))
          own->SetFloat(_dissolveKey, _dissolve);
    return;
  }
  for (const auto& slot : skinMeshDatas) {
    engine::SkinnedMeshRenderer* r = slot.skinnedMeshRenderer.Get();
    if (!r || (!tag->empty() && !r->gameObject().CompareTag(*tag))) continue;
    if (engine::Material* own = r->material()) own->SetFloat(_dissolveKey, _dissolve);
  }
}

// Tweens from the amount held when it starts, so a fade to 1 begun at 0.3 covers only the
// remaining 0.7. The amount is stored before it is applied, because ApplyDissolve reads it from
// the body.
engine::TweenRef Ragdoll::Dissolve(float value, float duration, std::optional<std::string> targetTag) {
  engine::Ref<Ragdoll> self(this);
  auto tween = engine::tw::ValueOf<float>([self] { return self ? self->_dissolve : 0.0f; },
                                          [self, targetTag](float v) {
                                            if (Ragdoll* body = self.Get()) {
                                              body->_dissolve = v;
                                              body->ApplyDissolve(targetTag);
                                            }
                                          },
                                          value, duration);
  tween->SetTarget(engine::Ref<engine::Object>(this));
  return tween;
}

namespace {
void DissolveObject(engine::GameObject& go, float amount, int key) {
  for (auto* r : go.GetComponentsInChildren<engine::Renderer>(true))
    if (engine::Material* own = r->material(); own && own->HasProperty(key)) own->SetFloat(key, amount);
}
}  // namespace

// Fades the body as Dissolve does without a tag, and takes the hero's attached objects and their
// particles along in the same steps.
engine::TweenRef Ragdoll::DissolveHeroBaseCharacter(float value, float duration,
                                                    Zolt::RuntimeFlow::CharacterHeroBase& hero) {
  engine::Ref<Ragdoll> self(this);
  engine::Ref<Zolt::RuntimeFlow::CharacterHeroBase> heroRef(&hero);
  auto tween =
      engine::tw::ValueOf<float>([self] { return self ? self->_dissolve : 0.0f; },
                                 [self, heroRef, value](float v) {
                                   Ragdoll* body = self.Get();
                                   if (!body) return;
                                   body->_dissolve = v;
                                   body->ApplyDissolve(std::nullopt);
                                   Zolt::RuntimeFlow::CharacterHeroBase* menuHero = heroRef.Get();
                                   if (!menuHero) return;
                                   // Judged by the target value, not by the current step. On the
                                   // way to 1 the particles stop at the first step rather than at
                                   // the end; on the way to any other value they start at once.
                                   const bool gone = value == 1;
                                   for (const auto& t : menuHero->attachedObjects) {
                                     if (!t) continue;
                                     for (auto* ps : t->GetComponentsInChildren<engine::ParticleSystem>(true)) {
                                       // These steps repeat throughout the fade, so the state is
                                       // tested first and a system that is already playing is not
                                       // started again.
                                       if (!gone && !ps->isPlaying()) ps->Play(true);
                                       if (gone && !ps->isStopped()) ps->Stop(true);
                                     }
                                     DissolveObject(t->gameObject(), v, body->_dissolveKey);
                                   }
                                 },
                                 value, duration);
  tween->SetTarget(engine::Ref<engine::Object>(this));
  return tween;
}

// Both values are written either way, so calling it with false takes the hard look off again.
void Ragdoll::SetRimAndOffset(bool isHard) {
  for (const auto& slot : skinMeshDatas) {
    engine::SkinnedMeshRenderer* r = slot.skinnedMeshRenderer.Get();
    engine::Material* own = r ? r->material() : nullptr;
    if (!own) continue;
    own->SetFloat(RimBlur, isHard ? 0.8f : 0.0f);
    own->SetFloat(RimOffset, isHard ? 2.5f : 0.0f);
  }
}

void Ragdoll::SetRandomSkin(Enemy& enemy) {
  auto* table = Zolt::Data::DB::Instance()->enemySkins();
  if (!table) return;
  // Without a runtime instance the look-up goes on as for an ordinary level at LOCATION_1.
  const bool bonus = Runtime::HasInstance() && Runtime::Instance()->IsBonusLevel();
  const auto location =
      Runtime::HasInstance() ? Runtime::Instance()->currentLocationID : Zolt::Data::LocationItemID::LOCATION_1;
  const Zolt::Data::EnemiesData::SkinData* skin =
      table->GetSkin(enemy.Key, enemy.Health().Value(), enemy.IsHard, location, bonus);
  if (!skin) return;
  for (const auto& slot : skinMeshDatas) {
    engine::SkinnedMeshRenderer* r = slot.skinnedMeshRenderer.Get();
    if (!r) continue;
    // The first container for the slot's part is used. A slot that the skin has no container for
    // keeps its present mesh and material.
    const Zolt::Data::EnemiesData::SkinContainer* part = nullptr;
    for (const auto& c : skin->containers)
      if (c.part == slot.part) {
        part = &c;
        break;
      }
    if (!part) continue;
    // A skinned mesh refers to its bones by index, so the bone list has to match the mesh set
    // below. An empty list keeps the bones already there.
    if (!part->bones.empty()) r->bones = engine::SkinnedMeshRenderer::FindBonesByName(transform(), part->bones);
    auto* mesh = dynamic_cast<engine::Mesh*>(part->mesh.Get());
    r->sharedMesh = mesh;
    r->SetSharedMaterial(dynamic_cast<engine::Material*>(part->material.Get()));
    if (part->changeTransform)
      if (engine::Transform* root = r->rootBone.Get()) {
        // These changes are added to the root bone's present pose, not set as absolute values: a
        // scale of 1.5 on a bone at 2 makes 3.
        root->Translate(part->offset, engine::Space::World);
        root->Rotate(part->additionalRotation);
        root->SetLocalScale(engine::math::Scale(root->localScale(), part->scale));
      }
    if (slot.part != Zolt::Data::EnemySkinPart::Weapon) continue;
    if (enemy.Key != Zolt::Data::EnemyItemID::Gangster && enemy.Key != Zolt::Data::EnemyItemID::ArmedBandit) continue;
    // The weapon is told from the mesh name in any letter case, so "Bat_01" counts as a bat. A
    // missing mesh counts as not a bat.
    const bool isBat = mesh && engine::text::ToLower(mesh->Name()).find("bat") != std::string::npos;
    if (auto* receiver = dynamic_cast<IWeaponSkinReceiver*>(enemy.AI())) receiver->OnWeaponSkin(isBat);
  }
}

// Fills the animator and rigidbody references that Awake and SetActiveRagdoll work on, inactive
// children included, and leaves the body in its animated state. Bones without a transform are
// logged but stay in the list.
void Ragdoll::CollectRigidbody() {
  _animator = GetComponent<engine::Animator>();
  _rigidbodys.clear();
  for (auto* rb : GetComponentsInChildren<engine::Rigidbody>(true)) _rigidbodys.emplace_back(rb);
  SetActiveRagdoll(false);
  for (const auto& b : _bones)
    if (!b._transform)
      engine::Log::Error(engine::text::Format("Has no bone transform at {0}, {1}", Name(), engine::EnumText(b._key)));
}

// ---------------------------------------------------------------- loose weapon

void Gun::Drop(engine::Vec3 force) {
  engine::Rigidbody* rb = _rigidbody.Get();
  if (!rb) return;
  // A kinematic body ignores forces, so it is released before the push and the spin.
  rb->SetKinematic(false);
  rb->AddForce(force, engine::ForceMode::Impulse);
  // A random axis and strength, up to a length of 20, so that weapons do not all tumble alike.
  rb->AddRelativeTorque(engine::Random::insideUnitSphere() * 20.0f);
}

void Gun::Rotate(float angle, float duration, float delay) {
  engine::Transform* root = _root.Get();
  if (!root) return;
  engine::Ref<engine::Transform> rootRef(root);
  // Shared by both callbacks: the start callback writes it and each step reads it. It is read
  // again after the delay, because the root may have turned in the meantime.
  auto start = std::make_shared<engine::Quat>(root->localRotation());
  engine::tw::Float(0, angle, duration,
                    [rootRef, start](float a) {
                      // Each step turns from the start rotation by the whole angle so far, so
                      // rounding does not build up and the end is exactly the given angle about
                      // local x.
                      if (engine::Transform* t = rootRef.Get())
                        t->SetLocalRotation(*start * engine::math::AngleAxis(a, {1, 0, 0}));
                    })
      ->SetDelay(delay)
      .OnStart([rootRef, start] {
        if (engine::Transform* t = rootRef.Get()) *start = t->localRotation();
      })
      .SetTarget(engine::Ref<engine::Object>(this));
}

// After the delay, runs the dissolve value from 1 down to 0 in one second and then destroys the
// whole object. Both callbacks hold references, so an object destroyed earlier by other code is
// left alone.
void Gun::Disolve(float delay) {
  engine::Renderer* gun = _gun.Get();
  engine::Material* own = gun ? gun->material() : nullptr;
  if (!own) return;
  engine::Ref<engine::Renderer> gunRef(gun);
  engine::Ref<engine::GameObject> self(&gameObject());
  engine::tw::Float(1, 0, 1,
                    [gunRef](float v) {
                      if (engine::Renderer* r = gunRef.Get())
                        if (engine::Material* m = r->material()) m->SetFloat("_DissolveValue", v);
                    })
      ->SetDelay(delay)
      .OnComplete([self] {
        if (engine::GameObject* go = self.Get()) engine::Object::Destroy(go);
      })
      .SetTarget(engine::Ref<engine::Object>(this));
}
