/*
 * Counts the hits on each enemy and turns a full count into a stun. Influnce finds or creates the
 * enemy's entry, raises its count, which also lights a star on the pooled marker, and then walks
 * the list for full or dead entries. DamageMult reads the same list but looks one hit ahead, so it
 * has to be asked before Influnce counts that hit.
 */
#include "powers/ability_finisher_stun.hpp"

#include <algorithm>

#include "combat/affector_effects.hpp"
#include "combat/character.hpp"
#include "combat/punch_attack.hpp"
#include "fx/fx_item.hpp"
#include "fx/fx_pool.hpp"

using Zolt::FX::FXItem;
using Zolt::FX::FXPool;
using Zolt::FX::FXType;
using Zolt::RuntimeFlow::AffectorStun;

void AbilityFinisherStunStacksMarker::ShowStar(int index) {
  // The shorter list sets the limit, so one index fits both; if either is empty this is -1 and
  // nothing is lit.
  const int last = static_cast<int>(std::min(stars.size(), emptyStarts.size())) - 1;
  if (last < 0) return;
  const auto i = static_cast<size_t>(std::clamp(index, 0, last));
  if (engine::GameObject* on = stars[i].Get()) on->SetActive(true);
  if (engine::GameObject* off = emptyStarts[i].Get()) off->SetActive(false);
}

void AbilityFinisherStunStacksMarker::HideAll() {
  for (const auto& s : stars)
    if (engine::GameObject* go = s.Get()) go->SetActive(false);
  for (const auto& s : emptyStarts)
    if (engine::GameObject* go = s.Get()) go->SetActive(true);
}

void AbilityFinisherStunStacksMarker::HideAndRelease() {
  HideAll();
  // Dropping the parent stops LateUpdate from moving the row after its release.
  parentTransform = nullptr;
  if (auto* item = GetComponent<FXItem>(); item && gameObject().activeSelf()) FXPool::Push(*item);
}

void AbilityFinisherStunStacksMarker::LateUpdate() {
  // Only the position is copied, so the row does not turn or scale with the enemy.
  if (engine::Transform* parent = parentTransform.Get()) transform().SetPosition(parent->position() + offset);
}

void AbilityFinisherStun::EnemyHit::SetStacks(int value) {
  stacks = value;
  if (AbilityFinisherStunStacksMarker* marker = stacksMarker.Get()) marker->ShowStar(stacks - 1);
}

void AbilityFinisherStun::OnAdd(Character& character, bool) {
  Ability::OnAdd(character, true);
  hittedEnemies.clear();
  indexToRemove = -1;
  character_ = &character;
}

void AbilityFinisherStun::OnRemove(Character& character) {
  Ability::OnRemove(character);
  // An enemy that carries a different marker by now is left alone, since that row does not belong
  // to this entry.
  for (const EnemyHit& hit : hittedEnemies)
    if (::Enemy* enemy = hit.Enemy(); enemy && enemy->stacksMarker.Get() == hit.stacksMarker.Get())
      enemy->HideStunStacks();
  hittedEnemies.clear();
}

const AbilityFinisherStun::EnemyHit* AbilityFinisherStun::Entry(const Enemy& enemy) const {
  for (const EnemyHit& hit : hittedEnemies)
    if (hit.Enemy() == &enemy) return &hit;
  return nullptr;
}

void AbilityFinisherStun::Influnce(Character&, Enemy& enemy, float) {
  if (enemy.IsDead() || enemy.HasAffector<AffectorStun>()) return;
  auto it = std::find_if(hittedEnemies.begin(), hittedEnemies.end(),
                         [&](const EnemyHit& hit) { return hit.Enemy() == &enemy; });
  if (it != hittedEnemies.end()) {
    it->SetStacks(it->Stacks() + 1);
  } else {
    EnemyHit hit;
    hit.enemy = &enemy;
    const engine::Vec3 offset = enemy._offsetHpBar + engine::Vec3(0, yOffset, 0);
    // Without a pooled item or marker the entry is still made, and its stacks count with no stars
    // shown.
    if (FXItem* item = FXPool::Play(FXType::StunStacks, offset, engine::math::Identity(), enemy.transform().parent()))
      if (auto* marker = item->GetComponent<AbilityFinisherStunStacksMarker>()) {
        marker->HideAll();
        marker->offset = offset;
        marker->parentTransform = &enemy.transform();
        enemy.stacksMarker = marker;
        hit.stacksMarker = marker;
      }
    // Comes after the marker is stored, because SetStacks lights the first star through it.
    hit.SetStacks(1);
    hittedEnemies.push_back(hit);
  }
  for (size_t i = 0; i < hittedEnemies.size(); ++i) {
    EnemyHit& hit = hittedEnemies[i];
    ::Enemy* target = hit.Enemy();
    if (!target || target->IsDead()) {
      indexToRemove = static_cast<int>(i);
    } else if (hit.Stacks() == stacksToStun) {
      if (affector) target->AddAffector(*affector.Get());
      indexToRemove = static_cast<int>(i);
    }
  }
  // Erasing waits until the loop is over, so the indices stay valid while it runs.
  if (indexToRemove >= 0) {
    hittedEnemies.erase(hittedEnemies.begin() + indexToRemove);
    indexToRemove = -1;
  }
}

float AbilityFinisherStun::DamageMult(Zolt::Data::DamageItemID) const {
  auto* hero = dynamic_cast<Character*>(character_.Get());
  if (!hero) return 0;
  const auto& attacks = hero->Attacks();
  const int index = hero->CurrentAttack();
  if (index < 0 || index >= static_cast<int>(attacks.size())) return 0;
  auto* punch = dynamic_cast<PunchAttack*>(attacks[static_cast<size_t>(index)]);
  if (!punch) return 0;
  // With stacksToStun 4, a target at 3 stacks gives 3 + 1 = 4 and earns finalAttackAddedDamage,
  // while one at 2 gives 0.
  for (const auto& ref : punch->Targets())
    if (const ::Enemy* target = ref.Get())
      if (const EnemyHit* hit = Entry(*target)) return hit->Stacks() + 1 == stacksToStun ? finalAttackAddedDamage : 0;
  return 0;
}
