/*
 * Both powers act on the hero's health from OnAdd and again from each accepted StackAbility. The
 * base class goes first in both, so CurrentLevelData is read after it has dealt with the new
 * level.
 */
#include "powers/ability_health.hpp"

#include "combat/character.hpp"
#include "data/parametr.hpp"

void AbilityHealth::OnAdd(Character& character, bool playAddFx) {
  AbilityStackable<float>::OnAdd(character, playAddFx);
  ModifyHealth(character.Health());
}

bool AbilityHealth::StackAbility(Character& character, Ability& ability, bool playAddFX) {
  if (!AbilityStackable<float>::StackAbility(character, ability, playAddFX)) return false;
  ModifyHealth(character.Health());
  return true;
}

void AbilityHealth::ModifyHealth(::Health& health) {
  // The power's instance id is the modifier's key, so two copies do not share one.
  health.AddUniqueModifier(CurrentLevelData(), ModifierType::MULTIPLICATIVE, GetInstanceID());
}

void AbilityRegeneration::OnAdd(Character& character, bool playAddFx) {
  AbilityStackable<float>::OnAdd(character, playAddFx);
  EndWave(character);
}

bool AbilityRegeneration::StackAbility(Character& character, Ability& ability, bool playAddFX) {
  if (!AbilityStackable<float>::StackAbility(character, ability, playAddFX)) return false;
  EndWave(character);
  return true;
}

void AbilityRegeneration::EndWave(Character& character) {
  character.StartRoutine(Regenerate(engine::Ref<engine::Object>(&character), CurrentLevelData()));
}

engine::Routine AbilityRegeneration::Regenerate(engine::Ref<engine::Object> hero, float percent) {
  auto* character = dynamic_cast<Character*>(hero.Get());
  if (!character) co_return;
  // Fixed before the first wait: a health value of 200 at 10 percent gives parts of 200 * 10 / 100
  // / 5 = 4.
  const float part = character->Health().Value() * percent / 100 / 5;
  for (int i = 0; i < 5; ++i) {
    // The hero may vanish during a wait, so it is looked up again for each part.
    auto* h = dynamic_cast<Character*>(hero.Get());
    if (!h) co_return;
    h->Heal(part, Zolt::RuntimeFlow::HealSource::OTHER);
    co_await engine::Wait::Seconds(0.2f);
  }
}
