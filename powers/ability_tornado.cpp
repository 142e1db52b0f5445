#include "powers/ability_tornado.hpp"

#include "combat/character.hpp"
#include "flow/runtime.hpp"

float AbilityTornado::damage = 0;

void AbilityTornado::OnAdd(Character& character, bool playAddFx) {
  holder = &character;
  Ability::OnAdd(character, playAddFx);
}

void AbilityTornado::OnRemove(Character& character) {
  Ability::OnRemove(character);
  if (holder == &character) holder = nullptr;
}

engine::Transform& AbilityTornado::transform() const {
  if (holder) return holder->transform();
  return Runtime::Instance()->transform();
}
