#pragma once
// Numeric fighter stats. A Parametr is an authored raw value plus a list of modifiers that talents, abilities,
// status effects and level rules add and remove; every read recomputes
//   full = (raw + additives) * (1 + percents / 100)
//   base = the same over the modifiers whose source counts towards the base (BASE, EQUIPMENT, TALENT).
// Percentages add up; they never compound. Health adds the hit points left, always kept within [0, full].
//
// A modifier is handed back as a shared handle: its owner keeps it and passes the same handle to RemoveModifier.
// Change clears every modifier, so handles still held elsewhere then no longer remove anything.
//
// No stat may hold NaN: a raw value, modifier or current value that is not a number is refused with
// std::invalid_argument, since a NaN health never counts as empty and the fight could never end.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/neighbour_types.hpp"
#include "engine/serial/context.hpp"
#include "engine/text/enum.hpp"

namespace engine {
class CopyContext;
}

enum class ModifierType : int32_t { ADDITIVE = 0, MULTIPLICATIVE = 1 };

enum class ModifierSource : int32_t { UNKNOWN = 0, BASE = 1, EQUIPMENT = 2, TALENT = 3, ABILITY = 4, UNIQUE = 5 };

// Whether a modifier of this source counts towards BaseValue.
constexpr bool CountsTowardsBase(ModifierSource s) {
  return s == ModifierSource::BASE || s == ModifierSource::EQUIPMENT || s == ModifierSource::TALENT;
}

class Modifier {
 public:
  Modifier() = default;
  float value = 0;  // MULTIPLICATIVE: percent (10 is +10 %)
  ModifierType type = ModifierType::ADDITIVE;
  ModifierSource source = ModifierSource::UNKNOWN;
  int32_t key = -1;  // -1 for ordinary modifiers; the caller's own key for unique ones
};

using ModifierHandle = std::shared_ptr<Modifier>;

class Parametr {
 public:
  Parametr();  // raw 100, type Health, no recomputation
  explicit Parametr(::ParametrType type);
  Parametr(::ParametrType type, float value);
  virtual ~Parametr() = default;
  Parametr(const Parametr&) = default;  // copies share the modifier handles
  Parametr& operator=(const Parametr&) = default;

  float Value() const;
  float BaseValue() const;
  ::ParametrType ParametrType() const { return type_; }
  float RawValue() const { return _value; }
  const std::vector<ModifierHandle>& Modifiers() const { return _modifiers; }

  // Raw value replaced, every modifier removed, recomputed, then the change callback (the only place it runs).
  virtual void Change(float newValue);
  virtual ModifierHandle AddModifier(float value, ModifierType type, ModifierSource source);
  // Removes that very handle (its first occurrence); no recomputation until the next read.
  virtual void RemoveModifier(const ModifierHandle& mod);
  // Replaces the first modifier carrying key (whatever its source) by a UNIQUE one.
  virtual void AddUniqueModifier(float value, ModifierType type, int32_t key);

  // "b: {base}, v: {full}, [BASE ::from TALENT - ADDITIVE:5]    [ABILITY ::]" style debugging line.
  std::string Trace() const;

  // Replaced, not added to.
  std::function<void()> action;

  void EngineWriteFields(engine::json& out, engine::WriteContext& ctx) const;
  void EngineReadFields(const engine::json& in, engine::ReadContext& ctx);
  // A copy (Instantiate) does what the text round trip does, without the text: every fighter holds several stats.
  friend void CopyValue(Parametr& dst, const Parametr& src, engine::CopyContext& ctx);

 protected:
  void Recalculate() const;

  float _value = 100;
  std::vector<ModifierHandle> _modifiers;
  mutable float _calculatedValue = 100;
  mutable float _baseCalculatedValue = 100;
  ::ParametrType type_ = ::ParametrType::Health;
};

class Health : public Parametr {
 public:
  Health();
  Health(const Health&) = default;
  Health& operator=(const Health&) = default;

  float CurrentValue() const { return _currentValue; }
  // Stored clamped to [0, Value()].
  void SetCurrentValue(float value);
  // Below 1 hit point counts as dead, so 0.5 left is empty.
  bool IsEmpty() const { return _currentValue < 1; }
  void SetToMaximum() { SetCurrentValue(Value()); }

  // Keeps the share of health left. With no old full value there is no share to keep: the fighter is filled.
  void Change(float newValue) override;
  // The rise (or fall) of the full value is added to the current value.
  ModifierHandle AddModifier(float value, ModifierType type, ModifierSource source) override;
  void AddUniqueModifier(float value, ModifierType type, int32_t key) override;

  void EngineWriteFields(engine::json& out, engine::WriteContext& ctx) const;
  void EngineReadFields(const engine::json& in, engine::ReadContext& ctx);
  friend void CopyValue(Health& dst, const Health& src, engine::CopyContext& ctx);

 private:
  float _currentValue = 0;
};

ENGINE_ENUM(ModifierType, (ADDITIVE, 0), (MULTIPLICATIVE, 1));
ENGINE_ENUM(ModifierSource, (UNKNOWN, 0), (BASE, 1), (EQUIPMENT, 2), (TALENT, 3), (ABILITY, 4), (UNIQUE, 5));
