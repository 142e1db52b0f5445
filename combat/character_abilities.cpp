// The hero's ability host: adding, stacking, removing, hiding and the loading of powers from the saved state.
#include <algorithm>

#include "combat/character.hpp"
#include "combat/punch_attack.hpp"
#include "data/db.hpp"
#include "engine/assets/instantiate.hpp"
#include "engine/log/log.hpp"
#include "engine/random/random.hpp"
#include "engine/text/format.hpp"
#include "powers/ability.hpp"
#include "powers/ability_combo_counter.hpp"
#include "powers/ability_shields.hpp"
#include "save/inventory.hpp"

namespace Zolt::RuntimeFlow {

// Adds a power in one of two ways: a held stackable ability absorbs it, or a copy of the template
// joins the list. A dead hero gets nothing. The template is only read for the copy, apart from its
// abilityID, which is written here so that StackAbility sees the right id on it.
void Character::AddAbility(Ability& tmpl, AbilityID abilityID, bool fromSave, int level) {
  if (_isDead) return;
  tmpl.abilityID = abilityID;
  const bool addEffects = !fromSave;
  if (dynamic_cast<IStackableAbility*>(&tmpl)) {
    // The loop walks a snapshot of the list, so a StackAbility that adds or removes abilities
    // cannot invalidate the iteration.
    bool stacked = false;
    // Every held stackable copy is offered the new one, also after one of them took it.
    for (Ability* held : std::vector<Ability*>(_abilities))
      if (auto* s = dynamic_cast<IStackableAbility*>(held))
        if (s->StackAbility(*this, tmpl, addEffects)) stacked = true;
    if (stacked) return;
  }
  // One ability per id: a duplicate that nothing stacked is dropped without an error.
  const bool held = std::any_of(_abilities.begin(), _abilities.end(),
                                [abilityID](const Ability* a) { return a->abilityID == abilityID; });
  if (!held) {
    Ability* copy = engine::Object::Instantiate(tmpl);
    copy->abilityID = abilityID;
    // Level -1 keeps the level the template was authored with. Other values are clamped, so level
    // 5 of a 3-level ability logs an error and becomes 3, and level 0 becomes 1. It is set before
    // OnAdd, which therefore runs at the final level.
    if (level != -1)
      if (auto* s = dynamic_cast<IStackableAbility*>(copy)) {
        // A level past the progression would leave the copy without data for its level.
        const int top = std::max(1, s->LevelCount());
        if (level < 1 || level > top)
          engine::Log::Error(
              engine::text::Format("{0} was added at level {1} but has {2} levels", abilityID, level, s->LevelCount()));
        s->SetLevel(std::clamp(level, 1, top));
      }
    _abilities.push_back(copy);
    copy->OnAdd(*this, addEffects);
  }
  // Also reached when the id was already held; a stacked upgrade has returned earlier and leaves
  // the swings alone.
  for (Attack* a : _attacks) a->DisableSwings();
}

// An ability that is not in the list is neither notified nor destroyed. The entry is erased before
// OnRemove, so a lookup such as HasAbility made from there no longer finds it.
void Character::RemoveAbility(Ability& ability) {
  auto it = std::find(_abilities.begin(), _abilities.end(), &ability);
  if (it == _abilities.end()) return;
  _abilities.erase(it);
  ability.OnRemove(*this);
  // Copies belong to nobody else; the object goes at the end of the frame, so a caller may still read it now.
  engine::Object::Destroy(&ability);
}

// The flag makes a repeated call do nothing, which keeps Hide and Show paired. It flips only after
// every ability was told, so AbilitiesShown still returns true inside Hide.
void Character::HideAbilities() {
  if (!abilitiesShown) return;
  for (Ability* a : std::vector<Ability*>(_abilities)) a->Hide(*this);
  abilitiesShown = false;
  DeactivateSwings();
}

void Character::ShowAbilities() {
  if (abilitiesShown) return;
  for (Ability* a : std::vector<Ability*>(_abilities)) a->Show(*this);
  abilitiesShown = true;
  ActivateSwings();
}

// Only punch attacks take part; other kinds in the list fail the cast and are skipped.
void Character::ActivateSwings() {
  for (Attack* a : _attacks)
    if (auto* p = dynamic_cast<PunchAttack*>(a)) p->ActivateSwings();
}

void Character::DeactivateSwings() {
  for (Attack* a : _attacks)
    if (auto* p = dynamic_cast<PunchAttack*>(a)) p->DeactivateSwings();
}

AbilityComboCounter* Character::ComboCounter() const {
  for (Ability* a : _abilities)
    if (a->abilityID == AbilityID::COMBO_COUNTER) return dynamic_cast<AbilityComboCounter*>(a);
  return nullptr;
}

// Rebuilds the combos, then adds powers in a fixed order: talents, the selected ability, boosters,
// the combo counter.
void Character::LoadSave() {
  Attack* keep = current;
  BuildCombos();
  // The attack in use before the rebuild stays current; the first attack is taken only when there
  // was none.
  current = keep ? keep : (_attacks.empty() ? nullptr : _attacks.front());
  auto* db = Zolt::Data::DB::Instance();
  Inventory* inv = Inventory::Instance();
  if (auto* talents = db->talents()) {
    for (const auto& saved : inv->talents.Value()) {
      if (!talents->HasItem(saved.talent)) continue;
      auto* asset = dynamic_cast<Talent*>(talents->GetItem(saved.talent).so.Get());
      if (!asset) continue;
      Talent* copy = engine::Object::Instantiate(*asset);
      // Setup runs before the duplicate test below, which compares the copy's talentId.
      copy->Setup();
      // A second load in one level must not apply a talent twice.
      const bool already = std::any_of(_abilities.begin(), _abilities.end(), [copy](const Ability* a) {
        auto* t = dynamic_cast<const Talent*>(a);
        return t && t->talentId == copy->talentId;
      });
      if (already) {
        engine::Object::Destroy(copy);
        continue;
      }
      // Talents enter the list directly, so AddAbility's stacking and id check do not apply to
      // them; talentId alone tells them apart.
      _abilities.push_back(copy);
      copy->OnAdd(*this, true);
    }
  }
  const AbilityID selected = inv->selectedAbility.Value();
  const auto& owned = inv->abilities.Value();
  // The selection counts only while the ability is also owned.
  if (selected != AbilityID::NONE && std::find(owned.begin(), owned.end(), selected) != owned.end())
    if (auto* table = db->abilities())
      if (table->HasItem(selected))
        if (auto* asset = dynamic_cast<Ability*>(table->GetItem(selected).so.Get()))
          AddAbility(*asset, selected, false, -1);
  AddBoosterCharacterEffects();
  if (Ability* counter = abilityComboCounter.Get()) {
    AddAbility(*counter, AbilityID::COMBO_COUNTER, false, -1);
    // The field first holds the authored template and afterwards the hero's own copy. Clearing it
    // first leaves null, not the template, when no counter is in the list.
    abilityComboCounter = nullptr;
    for (Ability* a : _abilities)
      if (a->abilityID == AbilityID::COMBO_COUNTER) {
        abilityComboCounter = dynamic_cast<AbilityComboCounter*>(a);
        break;
      }
  }
}

void Character::AddBoosterCharacterEffects() {
  Inventory* inv = Inventory::Instance();
  const AbilityID chosen = inv->selectedAbility.Value();
  const auto& owned = inv->abilities.Value();
  // A selection that is not owned is treated as NONE, so it cannot narrow the booster draw.
  const AbilityID selected = std::find(owned.begin(), owned.end(), chosen) != owned.end() ? chosen : AbilityID::NONE;
  AddBoosterAbsorbShield();
  AddBoosterAbility(selected);
}

void Character::AddBoosterAbsorbShield() {
  const float v = Inventory::Instance()->boosterStatus.Value().GetValue(Zolt::Data::BoosterItemID::SHIELD, -1);
  if (v == 0) return;
  auto* table = Zolt::Data::DB::Instance()->abilities();
  auto* shield = table ? dynamic_cast<AbilityShieldAbsorbing*>(table->abilityAbsorbShieldBooster.so.Get()) : nullptr;
  // The booster was paid for; a data slip must not cost the rest of the level's powers.
  if (!shield) {
    engine::Log::Error("abilityAbsorbShieldBooster is missing from the abilities table");
    return;
  }
  // The value is written to the table's asset before AddAbility, because the copy is made from
  // that asset.
  shield->absorbValue = v;
  AddAbility(*shield, AbilityID::ABSORBING_SHIELD, false, -1);
}

// Only logs data errors and changes nothing. Two levels are reported, three or more pass; a
// missing asset fails the cast and lands in the else branch.
void Character::DoBoosterAbilityCheck() {
  auto* db = Zolt::Data::DB::Instance();
  auto* boosters = db->boosters();
  auto* abilities = db->abilities();
  if (!boosters || !abilities) return;
  for (AbilityID id : boosters->boosterAbilities) {
    if (!abilities->HasItem(id)) continue;
    auto* asset = dynamic_cast<Ability*>(abilities->GetItem(id).so.Get());
    if (auto* s = dynamic_cast<IStackableAbility*>(asset)) {
      if (s->LevelCount() <= 2)
        engine::Log::Error(
            engine::text::Format("{0} has {1} levels. Should have 3.", engine::EnumText(id), s->LevelCount()));
    } else {
      engine::Log::Error(engine::text::Format("{0} should be StackableAbility (should have level). Need to fix it.",
                                              engine::EnumText(id)));
    }
  }
}

void Character::AddBoosterAbility(AbilityID selected) {
  DoBoosterAbilityCheck();
  Inventory* inv = Inventory::Instance();
  const float v = inv->boosterStatus.Value().GetValue(Zolt::Data::BoosterItemID::ABILITY, -1);
  // The fraction is cut off, so 0.9 counts as 0 and adds nothing, while 2.0 gives level 2 below.
  const int n = static_cast<int>(v);
  if (n == 0) return;
  auto* db = Zolt::Data::DB::Instance();
  auto* boosters = db->boosters();
  if (!boosters) return;
  std::vector<AbilityID> candidates(boosters->boosterAbilities.begin(), boosters->boosterAbilities.end());
  // Blocking abilities exclude each other: if the selected one is in the set, every member of the
  // set leaves the draw. With candidates A, B, C and a set of A and B, selecting A leaves only C.
  if (boosters->blockingAbilities.count(selected))
    std::erase_if(candidates, [&](AbilityID id) { return boosters->blockingAbilities.count(id) != 0; });
  if (candidates.empty()) return;
  const AbilityID id = candidates[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(candidates.size())))];
  // Passing true for fromSave makes OnAdd and StackAbility receive false for their effects
  // argument, unlike the shield booster.
  if (auto* table = db->abilities())
    if (auto* asset = dynamic_cast<Ability*>(table->GetItem(id).so.Get())) AddAbility(*asset, id, true, n);
  // The status is edited in place through Value(), so Save has to follow.
  inv->boosterStatus.Value().lastBoosterAbility = id;
  inv->boosterStatus.Save();
}

}  // namespace Zolt::RuntimeFlow
