/*
 * Carries out what four on-hit powers do to an enemy: heal the hero, kill outright, or leave acid
 * or fire behind. Each Influnce reads its own level's numbers, and the two that work by chance
 * draw first and leave early on a miss. Acid and fire take their strength from the damage table,
 * which is given the hero's list of powers.
 */
#include "powers/ability_on_hit.hpp"

#include "combat/affector_effects.hpp"
#include "combat/character.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "engine/random/random.hpp"
#include "fx/fx_pool.hpp"
#include "powers/ability_dot_acid.hpp"

using Zolt::Data::EnemyItemID;
using Zolt::FX::FXClass;
using Zolt::RuntimeFlow::AffectorAcid;
using Zolt::RuntimeFlow::AffectorFire;
using Zolt::RuntimeFlow::AttackType;
using Zolt::RuntimeFlow::HealSource;

void AbilityVampirism::Hide(Character& character) { character.DeactivateSwings(); }

void AbilityVampirism::Show(Character& character) { character.ActivateSwings(); }

void AbilityVampirism::Influnce(Character& character, Enemy&, float) {
  // The level is a percent: with a health value of 200 and a level of 5, each hit heals 10.
  character.Heal(character.Health().Value() * CurrentLevelData() / 100, HealSource::VAMPIRISM);
  PlayFXWithClass(FXClass::USE, character.transform(), character.Ragdoll(), false);
}

float ChanceForEnemy(const ChancePerEnemyType& chances, EnemyItemID enemyKey) {
  switch (enemyKey) {
    case EnemyItemID::BigFighter:
    case EnemyItemID::GrenadeThrower1:
    case EnemyItemID::GrenadeThrower3:
    case EnemyItemID::RocketThug1:
    case EnemyItemID::RocketThug3:
    case EnemyItemID::CrusherThug:
      return chances.armored;
    // A kind not listed above gets the regular chance, so a new armoured enemy needs its own case.
    default:
      return chances.regular;
  }
}

void AbilityDeadlyStrike::OnAdd(Character& character, bool playAddFx) {
  AbilityStackable<ChancePerEnemyType>::OnAdd(character, playAddFx);
  hero_ = &character;
}

// Influnce passes this power to AddDamage as the attacker, so it must be able to answer with a
// place; an empty hero_ throws.
engine::Transform& AbilityDeadlyStrike::transform() const {
  if (auto* hero = dynamic_cast<Character*>(hero_.Get())) return hero->transform();
  throw std::logic_error("the deadly strike was asked for its place before it joined a hero");
}

void AbilityDeadlyStrike::Influnce(Character& character, Enemy& enemy, float) {
  if (!hero_) hero_ = &character;
  const float r = engine::Random::Range(0.0f, 100.0f);
  // A draw equal to the chance still kills, so a chance of 100 never misses.
  if (r > ChanceForEnemy(CurrentLevelData(), enemy.Key)) return;
  enemy.AddDamage(enemy.Health().CurrentValue(), this, AttackType::NORMAL, true, true);
  ::Ragdoll* body = enemy.Ragdoll();
  ::Ragdoll::Bone* bone = body ? body->GetBone(BoneType::Body) : nullptr;
  // The effect hangs on the body bone, or on the enemy itself when there is no ragdoll or bone.
  engine::Transform* parent = bone && bone->Transform() ? bone->Transform() : &enemy.transform();
  Zolt::FX::FXPool::Play(useFx, parent);
}

void AbilityDotAcid::Influnce(Character& character, Enemy& enemy, float) {
  auto* table = Zolt::Data::DB::Instance()->damage();
  const float base = table ? table->GetBaseDamage(Zolt::Data::DamageItemID::PUNCH_0, character.Abilities()) : 0.0f;
  if (!_affector) return;
  enemy.AddAffector(*_affector.Get());
  // The strength goes to the affector found on the enemy after the add. The level is a plain
  // factor, not a percent: base 10 at level 2 gives 20.
  if (auto* acid = enemy.HasAffector<AffectorAcid>()) acid->Init(*this, base * CurrentLevelData());
}

void AbilityDotFire::Hide(Character& character) { character.DeactivateSwings(); }

void AbilityDotFire::Show(Character& character) { character.ActivateSwings(); }

void AbilityDotFire::Influnce(Character& character, Enemy& enemy, float) {
  const ChanceModifier& level = CurrentLevelData();
  // The draw includes 100, so a full chance is checked on its own to burn every time.
  if (level.chance < 100 && !(engine::Random::Range(0.0f, 100.0f) < level.chance)) return;
  auto* table = Zolt::Data::DB::Instance()->damage();
  const float special = table ? table->GetSpecialDamage(character.CurrentAttackId(), character.Abilities()) : 0.0f;
  if (!_affector) return;
  enemy.AddAffector(*_affector.Get());
  // Here the multiplier is a percent: special damage 40 with multiplier 50 burns for 20.
  if (auto* fire = enemy.HasAffector<AffectorFire>()) fire->SetDamage(special * level.multiplier / 100);
}
