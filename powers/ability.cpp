#include "powers/ability.hpp"

#include "combat/character.hpp"
#include "data/db.hpp"
#include "engine/audio/audio.hpp"
#include "powers/ability_combo_counter.hpp"
#include "save/inventory.hpp"
#include "ui/ui_manager.hpp"

namespace {
bool IsSuperpower(Zolt::Data::AbilityItemID id) {
  auto* table = Zolt::Data::DB::Instance()->superpowers();
  return table && table->IsSuperpower(id);
}
}  // namespace

void Ability::PlayAddSound() const {
  auto* table = Zolt::Data::DB::Instance()->abilities();
  if (!table) return;
  if (auto sound = table->GetAddSoundByAbilityItemID(abilityID))
    if (engine::AudioSystem::SoundGroupExists(*sound)) engine::AudioSystem::PlaySound(*sound);
}

void Ability::OnAdd(Zolt::RuntimeFlow::Character& character, bool playAddFx) {
  if (IsSuperpower(abilityID)) {
    for (Ability* other : std::vector<Ability*>(character.Abilities()))
      if (other != this) other->Hide(character);
    character.SetDropPunchCount(0);
  }
  if (playAddFx) PlayAddSound();
}

void Ability::OnRemove(Zolt::RuntimeFlow::Character& character) {
  if (!IsSuperpower(abilityID)) return;
  for (Ability* other : std::vector<Ability*>(character.Abilities())) other->Show(character);
}

void Talent::Setup() {
  abilityID = Zolt::Data::AbilityItemID::NONE;
  const int level = Inventory::Instance()->TalentGetLevel(talentId);
  auto* db = Zolt::Data::DB::Instance();
  const auto& row = db->talents()->GetItem(talentId);
  const int n = static_cast<int>(row.progression.size());
  float value = 0;
  if (n > 0)
    if (auto* gamePlus = db->gamePlus())
      if (gamePlus->GetTalentValue(talentId, row.progression.back().value, n, level, value)) {
        modifier = value;
        return;
      }
  if (level >= 0 && level < n) modifier = row.progression[static_cast<size_t>(level)].value;
}

void AbilityComboCounter::OnAdd(Zolt::RuntimeFlow::Character& character, bool playAddFx) {
  Ability::OnAdd(character, playAddFx);
  Setup();
}

void AbilityComboCounter::Setup() {
  currentHitsCount = 0;
  showed = false;
}

void AbilityComboCounter::SetCurrentHitsCount(int value) {
  auto* ui = Zolt::UI::UIManager::Instance();
  if (!ui || ui->currentComposition != Zolt::UI::Composition::GAME_HUD_MAIN) return;
  if (value == currentHitsCount) return;
  currentHitsCount = value;
  if (value == hitsToShow) showed = true;
}
