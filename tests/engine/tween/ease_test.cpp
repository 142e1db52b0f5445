/*
 * Compares EaseValue with a table of closed-form results, one row for each ease. The first test
 * walks the table and also checks both ends and the range outside them. The second passes explicit
 * overshoot, amplitude and period values, which the table leaves at their defaults. The last
 * checks that eases can be looked up by name through the enum reflection.
 */
#include "engine/tween/ease.hpp"

#include <gtest/gtest.h>

#include <array>

using namespace engine;

namespace {

struct EaseRow {
  Ease ease;
  // For example, InOutQuad at 0.7 is in its second half: 1 - 2 * 0.3 * 0.3 = 0.82.
  std::array<double, 3> at;  // closed-form values at t = 0.2, 0.5, 0.7
};

// Reference values from the textbook closed forms (back overshoot 1.70158, elastic period 0.3 / 0.45).
const EaseRow kTable[] = {
    {Ease::Linear, {0.2, 0.5, 0.7}},
    {Ease::InSine, {0.04894348, 0.2928932, 0.5460095}},
    {Ease::OutSine, {0.309017, 0.7071068, 0.8910065}},
    {Ease::InOutSine, {0.0954915, 0.5, 0.7938926}},
    {Ease::InQuad, {0.04, 0.25, 0.49}},
    {Ease::OutQuad, {0.36, 0.75, 0.91}},
    {Ease::InOutQuad, {0.08, 0.5, 0.82}},
    {Ease::InCubic, {0.008, 0.125, 0.343}},
    {Ease::OutCubic, {0.488, 0.875, 0.973}},
    {Ease::InOutCubic, {0.032, 0.5, 0.892}},
    {Ease::InQuart, {0.0016, 0.0625, 0.2401}},
    {Ease::OutQuart, {0.5904, 0.9375, 0.9919}},
    {Ease::InOutQuart, {0.0128, 0.5, 0.9352}},
    {Ease::InQuint, {0.00032, 0.03125, 0.16807}},
    {Ease::OutQuint, {0.67232, 0.96875, 0.99757}},
    {Ease::InOutQuint, {0.00512, 0.5, 0.96112}},
    {Ease::InExpo, {0.00390625, 0.03125, 0.125}},
    {Ease::OutExpo, {0.75, 0.96875, 0.9921875}},
    {Ease::InOutExpo, {0.0078125, 0.5, 0.96875}},
    {Ease::InCirc, {0.0202041, 0.1339746, 0.2858572}},
    {Ease::OutCirc, {0.6, 0.8660254, 0.9539392}},
    {Ease::InOutCirc, {0.04174243, 0.5, 0.9}},
    {Ease::InElastic, {-0.001953125, -0.015625, 0.125}},
    {Ease::OutElastic, {1.125, 1.015625, 1.003906}},
    {Ease::InOutElastic, {-0.00390625, 0.5, 0.9760611}},
    {Ease::InBack, {-0.04645056, -0.0876975, 0.09286774}},
    {Ease::OutBack, {0.7058022, 1.087697, 1.0802}},
    {Ease::InOutBack, {-0.09255566, 0.5, 1.078833}},
    {Ease::InBounce, {0.06, 0.234375, 0.319375}},
    {Ease::OutBounce, {0.3025, 0.765625, 0.930625}},
    {Ease::InOutBounce, {0.11375, 0.5, 0.955}},
};

TEST(Ease, MatchesClosedFormsAndPinsTheEnds) {
  // Ties the table to the reflected enum: an ease added there without a row here fails at once
  // instead of going untested.
  ASSERT_EQ(std::size(kTable), EnumValues<Ease>().size()) << "every ease has a row";
  const float ts[3] = {0.2f, 0.5f, 0.7f};
  for (const auto& row : kTable) {
    // The trace names the ease, since a failure inside the loop would otherwise show only the
    // row's numbers.
    SCOPED_TRACE(std::string(EnumName(row.ease)));
    // The tolerance leaves room for float arithmetic and for the table's rounded digits.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(EaseValue(row.ease, ts[i]), row.at[i], 2e-6) << "t=" << ts[i];
    // Exact on purpose. The bare exponential formula gives 2^-10, about 0.001, at t = 0, so the
    // ends have to be set apart from the formula or a tween would start with a small jump.
    EXPECT_EQ(EaseValue(row.ease, 0), 0.0f);
    EXPECT_EQ(EaseValue(row.ease, 1), 1.0f);
    // Outside [0,1] the ends hold.
    EXPECT_EQ(EaseValue(row.ease, -0.5f), 0.0f);
    EXPECT_EQ(EaseValue(row.ease, 1.5f), 1.0f);
  }
}

// The third argument is the overshoot for back eases and the amplitude for elastic ones; the
// fourth is the elastic period. InBack at 0.3 is about -0.08 by default and -0.162 with overshoot
// 3.
TEST(Ease, OvershootAndElasticParameters) {
  // A zero overshoot turns the back eases into plain cubics.
  EXPECT_NEAR(EaseValue(Ease::InBack, 0.5f, 0, 0), 0.125f, 1e-6);
  // A larger overshoot dips further.
  EXPECT_LT(EaseValue(Ease::InBack, 0.3f, 3, 0), EaseValue(Ease::InBack, 0.3f));
  // Elastic amplitude above 1 swings wider but still ends at 1; another period moves the swings.
  EXPECT_GT(EaseValue(Ease::OutElastic, 0.05f, 2, 0), EaseValue(Ease::OutElastic, 0.05f));
  // Checked without tolerance, because a changed amplitude and period shift the sine wave and must
  // still not move the end point.
  EXPECT_EQ(EaseValue(Ease::OutElastic, 1, 2, 0.5f), 1.0f);
  EXPECT_NE(EaseValue(Ease::OutElastic, 0.3f, 1, 0.6f), EaseValue(Ease::OutElastic, 0.3f));
}

TEST(Ease, NamesParseForTheProjectSetting) {
  EXPECT_EQ(EnumParse<Ease>("OutQuad"), Ease::OutQuad);
  EXPECT_EQ(EnumParse<Ease>("InOutBounce"), Ease::InOutBounce);
  // Lookup is case-sensitive, so a setting in lower case gives no value and the caller has to
  // handle that.
  EXPECT_FALSE(EnumParse<Ease>("outquad").has_value());
}

}  // namespace
