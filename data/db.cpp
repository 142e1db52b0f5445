/*
 * Resolves the active A/B group and the damage table, falling back to group 0, and keeps the
 * database object alive across scene loads.
 */
#include "data/db.hpp"

#include "engine/prefs/prefs.hpp"

namespace Zolt::Data {

const DB::ABGroup& DB::GetGroup() const {
  if (Group < 0 || static_cast<size_t>(Group) >= A_B_Groups.size())
    throw std::runtime_error(
        engine::text::Format("DB: group {0} does not exist ({1} groups)", Group, A_B_Groups.size()));
  return A_B_Groups[static_cast<size_t>(Group)];
}

const DB::ABGroup& DB::FallbackGroup() const {
  if (A_B_Groups.empty()) throw std::runtime_error("DB: no A/B groups");
  return A_B_Groups.front();
}

TableDamage* DB::damage() const {
  auto element = [this](const ABGroup& g) -> TableDamage* {
    // An index past the end counts as absent: with damageIndex 2 and one table in the active
    // group, group 0's third is used.
    if (damageIndex < 0 || static_cast<size_t>(damageIndex) >= g.damages.size()) return nullptr;
    return g.damages[static_cast<size_t>(damageIndex)].Get();
  };
  if (TableDamage* own = element(GetGroup())) return own;
  return element(FallbackGroup());
}

// Group 1 is stored as the text {"m_Value":1}.
void DB::SaveGroup() const { engine::Prefs::SetString("AB_GROUP", "{\"m_Value\":" + std::to_string(Group) + "}"); }

void DB::Setup() { engine::Object::DontDestroyOnLoad(&gameObject()); }

}  // namespace Zolt::Data
