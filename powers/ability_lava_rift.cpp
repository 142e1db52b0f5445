/*
 * Turns a matching hit into a pooled rift that burns a fixed span of x. Influnce works out the
 * span and the base damage, and DoLava hands both to the Init of a rift from the pool. From then
 * on the rift's own Update records who is inside, strikes them on a timer and at the end returns
 * the rift, which frees its place under maxCount through RemoveRift.
 */
#include "powers/ability_lava_rift.hpp"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

#include "combat/character.hpp"
#include "combat/ragdoll.hpp"
#include "data/db.hpp"
#include "data/fx_type.hpp"
#include "enemies/enemy.hpp"
#include "engine/log/log.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/world.hpp"
#include "foundation/gameplay_clock.hpp"
#include "foundation/scratch_copy.hpp"
#include "fx/fx_item.hpp"
#include "fx/fx_pool.hpp"

using Zolt::FX::FXItem;
using Zolt::FX::FXPool;
using Zolt::RuntimeFlow::AttackType;
using Zolt::RuntimeFlow::Character;

namespace {

// A hit may move or remove enemies, and lanes, while a power walks them: it walks copies.
using Lanes = std::remove_cvref_t<decltype(std::declval<const Character&>().Layers())>;
// Tags for ScratchCopy, which need no definition. Update nests an enemy walk inside a lane walk,
// and each has its own tag.
struct RiftLanes;
struct RiftEnemies;

}  // namespace

// ---------------------------------------------------------------- flames

bool LavaFires::Burns(const Enemy& enemy) const {
  return std::any_of(fires.begin(), fires.end(), [&](const EnemyFire& f) { return f.id == enemy.GetInstanceID(); });
}

// Update calls this each frame for an enemy inside, so one already listed is left alone. The flame
// hangs on the ragdoll's body bone, or on the enemy itself when the ragdoll, the bone or its
// transform is missing.
void LavaFires::AddFire(Enemy& enemy) {
  if (Burns(enemy)) return;
  ::Ragdoll* body = enemy.Ragdoll();
  Ragdoll::Bone* bone = body ? body->GetBone(BoneType::Body) : nullptr;
  engine::Transform* at = bone && bone->Transform() ? bone->Transform() : &enemy.transform();
  FXItem* fire = FXPool::Play(Zolt::FX::FXType::LavaFire, at);
  if (fire) fire->EnableEmission(true);
  // Recorded even when no effect came back: the enemy then counts as burning and is not tried
  // again each frame.
  fires.push_back(EnemyFire{enemy.GetInstanceID(), engine::Ref<FXItem>(fire)});
}

void LavaFires::RemoveFire(Enemy& enemy) {
  auto it = std::find_if(fires.begin(), fires.end(), [&](const EnemyFire& f) { return f.id == enemy.GetInstanceID(); });
  if (it == fires.end()) return;
  // Copied out first, since the erase ends the iterator. With the entry gone, the enemy can catch
  // fire again while the old flame dies down for fxDelay.
  engine::Ref<FXItem> fire = it->fire;
  fires.erase(it);
  if (FXItem* item = fire.Get()) {
    item->EnableEmission(false);
    FXPool::Push(*item, fxDelay);
  }
}

// ---------------------------------------------------------------- power

void AbilityLavaRift::OnAdd(Character& character, bool playAddFx) {
  AbilityStackable<AbilityLavaRiftLevel>::OnAdd(character, playAddFx);
  rifts.clear();
  // A fresh list, not a cleared one: rifts made before this call keep the old list and put out
  // their own flames there.
  fires = std::make_shared<LavaFires>();
  fires->fxDelay = fxDelay;
}

int AbilityLavaRift::LiveRifts() const {
  int n = 0;
  // A rift back in the pool may still be a live object, so the count relies on RemoveRift having
  // dropped it.
  for (const auto& r : rifts) n += r.Get() != nullptr;
  return n;
}

void AbilityLavaRift::RemoveRift(AbilityLavaRiftRift& rift) {
  std::erase_if(rifts, [&](const engine::Ref<AbilityLavaRiftRift>& r) { return !r.Get() || r.Get() == &rift; });
}

void AbilityLavaRift::Influnce(Character& character, Enemy&, float) {
  if (LiveRifts() >= maxCount) return;
  SetHero(character);
  baseDamage =
      Zolt::Data::DB::Instance()->damage()->GetBaseDamage(Zolt::Data::DamageItemID::PUNCH_0, character.Abilities());
  if (character.CurrentAttackId() != actionPunch) return;
  const float x = character.Position().x;
  const float d = static_cast<float>(character.Direction().x);
  // With the default zone and the hero at x = 10, facing right (1) gives 10.3 to 14.3. Facing left
  // (-1) gives 9.7 and 5.7, which min and max swap so that damageZone.x is the lower edge.
  const float a = x + damageZoneOffset * d;
  const float b = x + (damageZoneOffset + damageZoneLength) * d;
  damageZone = engine::Vec2(std::min(a, b), std::max(a, b));
  DoLava(character);
}

void AbilityLavaRift::DoLava(Character& character) {
  engine::GameObject* tmpl = abilityLavaRiftRift.Get();
  if (!tmpl) {
    engine::Log::Error("ability " + engine::EnumText(abilityID) + " has no rift template");
    return;
  }
  const AbilityLavaRiftLevel& level = CurrentLevelData();
  const float s = character.Direction().x < 0 ? -1.0f : 1.0f;
  engine::Vec3 end = character.Position() + engine::Vec3(s * (damageZoneOffset + damageZoneLength), 0, 0);
  // Near a tall object the burst stops inside the hero's own vertical domain; the strip keeps its length.
  Location* location = Runtime::HasInstance() ? Runtime::Instance()->CurrentLocation() : nullptr;
  if (World* world = location ? location->World() : nullptr) {
    auto here = world->GetVerticalDomain(character.Position().x);
    auto there = world->GetVerticalDomain(end.x);
    // Going left the limit is the left bound of the hero's own domain, going right that of the
    // next domain; the burst stops one unit short of it on the hero's side.
    if (here && there && here != there) end.x = s < 0 ? here->leftBound + 1 : there->leftBound - 1;
  }
  engine::Transform* root = Runtime::HasInstance() ? &Runtime::Instance()->transform() : nullptr;
  engine::GameObject* go = Pool::Instance()->Get(tmpl, root, character.Position(), engine::Quat(1, 0, 0, 0));
  auto* rift = go ? go->GetComponent<AbilityLavaRiftRift>() : nullptr;
  if (!rift) {
    engine::Log::Error("the rift template of ability " + engine::EnumText(abilityID) + " has no rift");
    return;
  }
  rift->Init(*this, character, engine::Vec3(damageZone.x, damageZone.y, 0), baseDamage, level);
  rifts.emplace_back(rift);
  const engine::Ref<engine::Object> ref(rift);
  engine::tw::Delay(activationDelay, [ref, end] {
    if (auto* r = dynamic_cast<AbilityLavaRiftRift*>(ref.Get()); r && r->active) r->Move(end);
  })->SetTarget(ref);
}

// ---------------------------------------------------------------- rift

void AbilityLavaRiftRift::Init(AbilityLavaRift& owner_, Character& hero, engine::Vec3 damageZone_, float baseDamage_,
                               const AbilityLavaRiftLevel& level) {
  owner = engine::Ref<engine::Object>(&owner_);
  fires = owner_.fires;
  character = engine::Ref<engine::Object>(&hero);
  damageZone = damageZone_;
  baseDamage = baseDamage_;
  firstDamageMP = level.firstDamageMP;
  lifetime = level.lifetime;
  // At least 1, as damageDelta divides by it: 3 s over 7 ticks is one about every 0.43 s.
  ticksPerLifetime = std::max(1, level.ticksPerLifetime);
  damageMPPerTick = level.damageMPPerTick;
  // The burst is placed at the hero's world position, whatever the pose of the level's root.
  engine::Transform* root = Runtime::HasInstance() ? &Runtime::Instance()->transform() : nullptr;
  fx = FXPool::Play(Zolt::FX::FXType::LavaRiftBurst_ABGroup_0, hero.Position(), root);
  damaged.clear();
  // Nothing is recorded inside the strip yet, so the opening strike reaches no one.
  Damage(baseDamage * firstDamageMP);
  damageTime = 0;
  time = 0;
  damageDelta = lifetime / static_cast<float>(ticksPerLifetime);
  active = true;
}

// Moves just the burst effect; the damage zone stays as Init set it.
void AbilityLavaRiftRift::Move(engine::Vec3 finalPosition) {
  if (FXItem* item = fx.Get()) item->transform().SetPosition(finalPosition);
}

void AbilityLavaRiftRift::Damage(float amount) {
  for (const engine::Ref<Enemy>& ref : Zolt::ScratchCopy<RiftEnemies, engine::Ref<Enemy>>(damaged))
    if (Enemy* e = ref.Get()) e->AddDamage(amount, this, AttackType::NORMAL, true, true);
}

void AbilityLavaRiftRift::Update() {
  if (!active) return;
  const float dt = GameplayClock::DeltaTime();
  damageTime += dt;
  // The tick strikes the enemies recorded up to the previous frame, since the list is brought up
  // to date after it. Time beyond damageDelta is dropped, so a long frame gives one tick at most.
  if (damageTime >= damageDelta) {
    Damage(baseDamage * damageMPPerTick);
    damageTime = 0;
  }
  auto* hero = dynamic_cast<Character*>(character.Get());
  if (hero && fires) {
    for (const auto& lane : Zolt::ScratchCopy<RiftLanes, Lanes::value_type>(hero->Layers())) {
      if (!lane) continue;
      for (const engine::Ref<Enemy>& ref : Zolt::ScratchCopy<RiftEnemies, engine::Ref<Enemy>>(lane->enemies())) {
        Enemy* e = ref.Get();
        if (!e) continue;
        const float x = e->Position().x;
        auto it =
            std::find_if(damaged.begin(), damaged.end(), [&](const engine::Ref<Enemy>& d) { return d.Get() == e; });
        // Entering needs a living enemy strictly between the edges; leaving needs death or a place
        // strictly outside. A living enemy exactly on an edge matches neither and stays as it was.
        if (!e->IsDead() && x > damageZone.x && x < damageZone.y) {
          fires->AddFire(*e);
          if (it == damaged.end()) damaged.emplace_back(e);
        } else if (e->IsDead() || x < damageZone.x || x > damageZone.y) {
          fires->RemoveFire(*e);
          if (it != damaged.end()) damaged.erase(it);
        }
      }
    }
  }
  if (time >= lifetime)
    ReturnToPool();
  else
    time += dt;
}

// Also the reset for the next use. The effect's reference is cleared because its pool may hand the
// item to someone else. The power may be gone by now, so it is told only if it still exists.
void AbilityLavaRiftRift::ReturnToPool() {
  active = false;
  if (FXItem* item = fx.Get()) FXPool::Push(*item);
  fx = nullptr;
  if (fires)
    for (const engine::Ref<Enemy>& ref : damaged)
      if (Enemy* e = ref.Get()) fires->RemoveFire(*e);
  damaged.clear();
  if (auto* o = dynamic_cast<AbilityLavaRift*>(owner.Get())) o->RemoveRift(*this);
  damageTime = 0;
  time = 0;
  Pool::Instance()->Return(this);
}
