// Stats and modifiers: the two-pass algebra, the base value's sources, unique keys, Change clearing, the Health
// clamp, the refusal of NaN, and a copy that does what the text round trip does.
#include "data/parametr.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "engine/serial/copy.hpp"

namespace {

struct Mod {
  float value;
  ModifierType type;
  ModifierSource source;
};

struct AlgebraCase {
  const char* name;
  float raw;
  std::vector<Mod> mods;
  float full;
  float base;
};

class ParametrAlgebra : public ::testing::TestWithParam<AlgebraCase> {};

TEST_P(ParametrAlgebra, FullAndBaseValues) {
  const AlgebraCase& c = GetParam();
  Parametr p(ParametrType::Damage, c.raw);
  for (const Mod& m : c.mods) p.AddModifier(m.value, m.type, m.source);
  EXPECT_FLOAT_EQ(p.Value(), c.full) << c.name;
  EXPECT_FLOAT_EQ(p.BaseValue(), c.base) << c.name;
}

using MT = ModifierType;
using MS = ModifierSource;

INSTANTIATE_TEST_SUITE_P(
    Cases, ParametrAlgebra,
    ::testing::Values(
        AlgebraCase{"no modifiers", 100, {}, 100, 100},
        // raw 10 + 5 talent, then +50 % from an ability: 15 * 1.5 and the base keeps the talent only
        AlgebraCase{"talent add, ability percent",
                    10,
                    {{5, MT::ADDITIVE, MS::TALENT}, {50, MT::MULTIPLICATIVE, MS::ABILITY}},
                    22.5f,
                    15},
        AlgebraCase{"percents add up",
                    10,
                    {{50, MT::MULTIPLICATIVE, MS::TALENT}, {50, MT::MULTIPLICATIVE, MS::TALENT}},
                    20,
                    20},
        // percentages apply to the sum after every additive, whatever the order of addition
        AlgebraCase{
            "percent before additive", 10, {{100, MT::MULTIPLICATIVE, MS::BASE}, {10, MT::ADDITIVE, MS::BASE}}, 40, 40},
        AlgebraCase{"minus hundred percent", 10, {{-100, MT::MULTIPLICATIVE, MS::ABILITY}}, 0, 10},
        AlgebraCase{"below minus hundred goes negative", 10, {{-150, MT::MULTIPLICATIVE, MS::ABILITY}}, -5, 10},
        AlgebraCase{"equipment and base count towards base",
                    10,
                    {{2, MT::ADDITIVE, MS::EQUIPMENT}, {3, MT::ADDITIVE, MS::BASE}, {4, MT::ADDITIVE, MS::UNKNOWN}},
                    19,
                    15},
        AlgebraCase{"unknown type is ignored", 10, {{7, static_cast<MT>(5), MS::BASE}}, 10, 10}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(Parametr, DefaultsReadHundredForBoth) {
  Parametr p;
  EXPECT_FLOAT_EQ(p.Value(), 100);
  EXPECT_FLOAT_EQ(p.BaseValue(), 100);
  EXPECT_EQ(p.ParametrType(), ParametrType::Health);
}

TEST(Parametr, ChangeClearsModifiersAndRunsTheCallbackOnlyThere) {
  Parametr p(ParametrType::Speed, 10);
  int calls = 0;
  p.action = [&] { ++calls; };
  ModifierHandle held = p.AddModifier(5, MT::ADDITIVE, MS::ABILITY);
  p.AddUniqueModifier(50, MT::MULTIPLICATIVE, 7);
  EXPECT_EQ(calls, 0);
  p.Change(20);
  EXPECT_EQ(calls, 1);
  EXPECT_FLOAT_EQ(p.Value(), 20);
  // A handle from before the change no longer removes anything.
  p.AddModifier(1, MT::ADDITIVE, MS::ABILITY);
  p.RemoveModifier(held);
  EXPECT_FLOAT_EQ(p.Value(), 21);
}

TEST(Parametr, RemoveTakesThatVeryHandleOnly) {
  Parametr p(ParametrType::Damage, 10);
  ModifierHandle a = p.AddModifier(5, MT::ADDITIVE, MS::ABILITY);
  ModifierHandle b = p.AddModifier(5, MT::ADDITIVE, MS::ABILITY);
  p.RemoveModifier(a);
  EXPECT_FLOAT_EQ(p.Value(), 15);
  p.RemoveModifier(a);  // not there any more
  EXPECT_FLOAT_EQ(p.Value(), 15);
  p.RemoveModifier(b);
  EXPECT_FLOAT_EQ(p.Value(), 10);
}

TEST(Parametr, UniqueModifierReplacesByKeyWhateverItsSource) {
  Parametr p(ParametrType::Damage, 10);
  p.AddUniqueModifier(10, MT::ADDITIVE, 42);
  p.AddUniqueModifier(20, MT::ADDITIVE, 42);
  EXPECT_FLOAT_EQ(p.Value(), 30);
  ASSERT_EQ(p.Modifiers().size(), 1u);
  EXPECT_EQ(p.Modifiers()[0]->source, MS::UNIQUE);
  // Ordinary modifiers carry key -1, so a unique key of -1 replaces the first of them.
  Parametr q(ParametrType::Damage, 10);
  q.AddModifier(5, MT::ADDITIVE, MS::TALENT);
  q.AddModifier(7, MT::ADDITIVE, MS::TALENT);
  q.AddUniqueModifier(1, MT::ADDITIVE, -1);
  EXPECT_FLOAT_EQ(q.Value(), 18);
  EXPECT_FLOAT_EQ(q.BaseValue(), 17);  // the unique one does not count towards the base
}

TEST(Parametr, TraceListsBaseAndAbilitySources) {
  Parametr p(ParametrType::Damage, 10);
  p.AddModifier(5, MT::ADDITIVE, MS::TALENT);
  p.AddModifier(50, MT::MULTIPLICATIVE, MS::ABILITY);
  EXPECT_EQ(p.Trace(),
            "b: 15, v: 22.5, [BASE ::from TALENT - ADDITIVE:5 ::]    [ABILITY :: ::from ABILITY - MULTIPLICATIVE:50]");
}

TEST(Health, ModifiersMoveTheCurrentValueAndChangeKeepsTheShare) {
  Health h;
  h.SetToMaximum();
  h.SetCurrentValue(40);
  h.AddModifier(20, MT::ADDITIVE, MS::TALENT);
  EXPECT_FLOAT_EQ(h.Value(), 120);
  EXPECT_FLOAT_EQ(h.CurrentValue(), 60);
  h.Change(200);
  EXPECT_FLOAT_EQ(h.Value(), 200);
  EXPECT_FLOAT_EQ(h.CurrentValue(), 100);  // 60 / 120 of 200
  h.AddUniqueModifier(-50, MT::MULTIPLICATIVE, 3);
  EXPECT_FLOAT_EQ(h.CurrentValue(), 0);  // the fall of 100 takes it all, clamped at 0
}

TEST(Health, CurrentValueIsClampedAndBelowOneIsEmpty) {
  Health h;
  h.AddModifier(20, MT::ADDITIVE, MS::TALENT);  // full 120
  h.SetCurrentValue(130);
  EXPECT_FLOAT_EQ(h.CurrentValue(), 120);
  h.SetCurrentValue(-5);
  EXPECT_FLOAT_EQ(h.CurrentValue(), 0);
  h.SetCurrentValue(0.99f);
  EXPECT_TRUE(h.IsEmpty());
  h.SetCurrentValue(1);
  EXPECT_FALSE(h.IsEmpty());
}

TEST(Health, RemovingAModifierLeavesTheCurrentValueUntilTheNextAssignment) {
  Health h;
  ModifierHandle m = h.AddModifier(20, MT::ADDITIVE, MS::TALENT);
  h.SetToMaximum();
  h.RemoveModifier(m);
  EXPECT_FLOAT_EQ(h.CurrentValue(), 120);
  h.SetCurrentValue(h.CurrentValue());
  EXPECT_FLOAT_EQ(h.CurrentValue(), 100);
}

TEST(Health, ChangeFromAZeroFullValueFillsInsteadOfTurningNaN) {
  // 0 / 0 would leave a health that never counts as empty, so the fighter could never die.
  Health h;
  h.Change(0);
  EXPECT_FLOAT_EQ(h.CurrentValue(), 0);
  h.Change(50);
  EXPECT_FLOAT_EQ(h.CurrentValue(), 50);
  EXPECT_FALSE(std::isnan(h.CurrentValue()));
  h.SetCurrentValue(0.5f);
  EXPECT_TRUE(h.IsEmpty());
  // A full value driven to exactly 0 by a modifier, then changed, fills as well.
  Health g;
  g.SetToMaximum();
  g.AddModifier(-100, MT::MULTIPLICATIVE, MS::ABILITY);
  g.Change(80);
  EXPECT_FLOAT_EQ(g.CurrentValue(), 80);
}

TEST(Health, NaNIsRefusedEverywhere) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Health h;
  h.SetToMaximum();
  EXPECT_THROW(h.SetCurrentValue(nan), std::invalid_argument);
  EXPECT_THROW(h.Change(nan), std::invalid_argument);
  EXPECT_THROW(h.AddModifier(nan, MT::ADDITIVE, MS::TALENT), std::invalid_argument);
  EXPECT_THROW(h.AddUniqueModifier(nan, MT::ADDITIVE, 1), std::invalid_argument);
  EXPECT_FLOAT_EQ(h.CurrentValue(), 100);
  EXPECT_FLOAT_EQ(h.Value(), 100);
}

// Instantiate copies a fighter's stats without their text: the raw value, the type and the hit points left travel,
// and the modifiers stay with the original, as when the stats are written and read back.
TEST(StatCopies, ACopyHoldsWhatTheTextRoundTripHolds) {
  Health hp;
  hp.Change(250);
  hp.SetCurrentValue(120);
  hp.AddModifier(50, MT::ADDITIVE, MS::TALENT);
  Parametr damage(ParametrType::Damage, 33);  // away from the default type, which a copy must not keep
  damage.AddModifier(10, MT::MULTIPLICATIVE, MS::ABILITY);
  const std::vector<Health> hps{hp};
  const std::vector<Parametr> stats{damage};

  engine::WriteContext w;
  engine::ReadContext r;
  engine::json hpText, statText;
  engine::WriteValue(hpText, hps, w);
  engine::WriteValue(statText, stats, w);
  std::vector<Health> hpsRead;
  std::vector<Parametr> statsRead;
  engine::ReadValue(hpText, hpsRead, r);
  engine::ReadValue(statText, statsRead, r);

  engine::CopyContext ctx(engine::CopyContext::Outside::Keep, "stats");
  std::vector<Health> hpsCopied;
  std::vector<Parametr> statsCopied;
  engine::CopyValue(hpsCopied, hps, ctx);
  engine::CopyValue(statsCopied, stats, ctx);
  ctx.Finish();

  engine::json hpCopyText, statCopyText;
  engine::WriteValue(hpCopyText, hpsCopied, w);
  engine::WriteValue(statCopyText, statsCopied, w);
  EXPECT_EQ(hpCopyText.dump(), hpText.dump());
  EXPECT_EQ(statCopyText.dump(), statText.dump());
  ASSERT_EQ(hpsCopied.size(), 1u);
  ASSERT_EQ(statsCopied.size(), 1u);
  EXPECT_FLOAT_EQ(hpsCopied[0].Value(), hpsRead[0].Value());
  EXPECT_FLOAT_EQ(hpsCopied[0].Value(), 250);
  EXPECT_FLOAT_EQ(hpsCopied[0].CurrentValue(), hpsRead[0].CurrentValue());
  EXPECT_FLOAT_EQ(hpsCopied[0].CurrentValue(), 170);
  EXPECT_TRUE(hpsCopied[0].Modifiers().empty());
  EXPECT_EQ(statsCopied[0].ParametrType(), statsRead[0].ParametrType());
  EXPECT_EQ(statsCopied[0].ParametrType(), ParametrType::Damage);
  EXPECT_FLOAT_EQ(statsCopied[0].Value(), 33);
  EXPECT_TRUE(statsCopied[0].Modifiers().empty());
}

}  // namespace
