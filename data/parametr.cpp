/*
 * Computes a fighter stat from its raw value and modifier list, once with every modifier and once
 * with just those that count towards the base. Both results are caches that Value and BaseValue
 * refill on each call, so a modifier changed through its shared handle shows at the next read.
 * Health adds current hit points: its overrides measure the full value, let the base class act,
 * then adjust the current value and clamp it.
 */
#include "data/parametr.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/serial/serial.hpp"
#include "engine/text/format.hpp"

namespace {

// Refuses NaN but lets infinities pass. The setters and adders call it before touching the stat,
// so a refused number leaves the old state whole.
void RequireNumber(float v, const char* what) {
  if (std::isnan(v)) throw std::invalid_argument(std::string("stat ") + what + " is not a number");
}

}  // namespace

Parametr::Parametr() = default;

Parametr::Parametr(::ParametrType type) : type_(type) { Recalculate(); }

Parametr::Parametr(::ParametrType type, float value) : _value(value), type_(type) {
  RequireNumber(value, "raw value");
  Recalculate();
}

// Additives are summed in a first pass, so list order does not affect which sum the percentages
// use. Raw 100 with TALENT +20 and ABILITY +50 % gives full 120 + 60 = 180 and base 120.
void Parametr::Recalculate() const {
  float full = _value;
  float base = _value;
  for (const auto& m : _modifiers) {
    if (m->type != ModifierType::ADDITIVE) continue;
    full += m->value;
    if (CountsTowardsBase(m->source)) base += m->value;
  }
  // Percentages apply to the sums after the additives, not to each other.
  const float f = full;
  const float b = base;
  for (const auto& m : _modifiers) {
    if (m->type != ModifierType::MULTIPLICATIVE) continue;
    full += f * m->value / 100.0f;
    if (CountsTowardsBase(m->source)) base += b * m->value / 100.0f;
  }
  _calculatedValue = full;
  _baseCalculatedValue = base;
}

float Parametr::Value() const {
  Recalculate();
  return _calculatedValue;
}

float Parametr::BaseValue() const {
  Recalculate();
  return _baseCalculatedValue;
}

void Parametr::Change(float newValue) {
  RequireNumber(newValue, "raw value");
  _value = newValue;
  _modifiers.clear();
  Recalculate();
  // Runs last, so the callback reads the new value with the modifiers already gone.
  if (action) action();
}

ModifierHandle Parametr::AddModifier(float value, ModifierType type, ModifierSource source) {
  RequireNumber(value, "modifier");
  auto mod = std::make_shared<Modifier>();
  mod->value = value;
  mod->type = type;
  mod->source = source;
  mod->key = -1;
  _modifiers.push_back(mod);
  Recalculate();
  return mod;
}

// Compares handles, not contents: a different modifier with equal fields stays, and an unknown
// handle changes nothing.
void Parametr::RemoveModifier(const ModifierHandle& mod) {
  auto it = std::find(_modifiers.begin(), _modifiers.end(), mod);
  if (it != _modifiers.end()) _modifiers.erase(it);
}

// The key must not be -1, which ordinary modifiers carry and the search would match. The
// replacement gets a new handle, so the old one no longer removes anything.
void Parametr::AddUniqueModifier(float value, ModifierType type, int32_t key) {
  RequireNumber(value, "modifier");
  auto it =
      std::find_if(_modifiers.begin(), _modifiers.end(), [key](const ModifierHandle& m) { return m->key == key; });
  if (it != _modifiers.end()) _modifiers.erase(it);
  auto mod = std::make_shared<Modifier>();
  mod->value = value;
  mod->type = type;
  mod->source = ModifierSource::UNIQUE;
  mod->key = key;
  _modifiers.push_back(mod);
  Recalculate();
}

std::string Parametr::Trace() const {
  // This call refreshes both caches, which is why the full value can be read straight from its
  // field next.
  const float base = BaseValue();
  const float full = _calculatedValue;
  std::string out = engine::text::Format("b: {0}, v: {1}, [BASE", base, full);
  auto entry = [](const Modifier& m) {
    return engine::text::Format("from {0} - {1}:{2}", engine::EnumText(m.source), engine::EnumText(m.type), m.value);
  };
  // The separator is printed for every modifier in both sections, so an empty slot marks one
  // listed in the other section. UNKNOWN and UNIQUE sources appear under ABILITY.
  for (const auto& m : _modifiers) {
    out += " ::";
    if (CountsTowardsBase(m->source)) out += entry(*m);
  }
  out += "]    [ABILITY";
  for (const auto& m : _modifiers) {
    out += " ::";
    if (!CountsTowardsBase(m->source)) out += entry(*m);
  }
  out += "]";
  return out;
}

// Modifiers are not written, and reading leaves those of the target in place.
void Parametr::EngineWriteFields(engine::json& out, engine::WriteContext& ctx) const {
  engine::WriteField(out, "_value", _value, ctx);
  engine::WriteField(out, "ParametrType", type_, ctx);
}

void Parametr::EngineReadFields(const engine::json& in, engine::ReadContext& ctx) {
  engine::ReadField(in, "_value", _value, ctx);
  engine::ReadField(in, "ParametrType", type_, ctx);
  RequireNumber(_value, "raw value");
  Recalculate();
}

// The values the original's reader already passed, so no checks; the modifiers and action stay the copy's own.
void CopyValue(Parametr& dst, const Parametr& src, engine::CopyContext&) {
  dst._value = src._value;
  dst.type_ = src.type_;
  dst.Recalculate();
}

// Raw health starts at 100 but current health at 0, so a new object is empty until it is filled,
// read or copied into.
Health::Health() : Parametr(::ParametrType::Health) {}

void CopyValue(Health& dst, const Health& src, engine::CopyContext& ctx) {
  // The casts select the base overload; without them this function would call itself forever.
  CopyValue(static_cast<Parametr&>(dst), static_cast<const Parametr&>(src), ctx);
  dst._currentValue = src._currentValue;
}

void Health::SetCurrentValue(float value) {
  RequireNumber(value, "current health");
  // The inner max keeps the upper bound at 0 or more when modifiers push the full value negative,
  // since std::clamp needs ordered bounds.
  _currentValue = std::clamp(value, 0.0f, std::max(0.0f, Value()));
}

// The share must be taken before the base call clears the modifiers. With 50 of 200 left, a new
// raw value of 400 gives 0.25 * 400 = 100.
void Health::Change(float newValue) {
  const float oldFull = Value();
  const float share = oldFull > 0 ? _currentValue / oldFull : 1.0f;
  Parametr::Change(newValue);
  SetCurrentValue(share * Value());
}

// With 40 of 100 left, +10 % raises full to 110 and current to 50. An additive -50 instead would
// give -10, clamped to 0.
ModifierHandle Health::AddModifier(float value, ModifierType type, ModifierSource source) {
  const float before = Value();
  ModifierHandle mod = Parametr::AddModifier(value, type, source);
  SetCurrentValue(_currentValue + (Value() - before));
  return mod;
}

// The difference also covers the modifier being replaced: swapping an additive 30 for 50 under the
// same key raises current health by 20, not 50.
void Health::AddUniqueModifier(float value, ModifierType type, int32_t key) {
  const float before = Value();
  Parametr::AddUniqueModifier(value, type, key);
  SetCurrentValue(_currentValue + (Value() - before));
}

void Health::EngineWriteFields(engine::json& out, engine::WriteContext& ctx) const {
  Parametr::EngineWriteFields(out, ctx);
  engine::WriteField(out, "_currentValue", _currentValue, ctx);
}

void Health::EngineReadFields(const engine::json& in, engine::ReadContext& ctx) {
  Parametr::EngineReadFields(in, ctx);
  engine::ReadField(in, "_currentValue", _currentValue, ctx);
  RequireNumber(_currentValue, "current health");
}
