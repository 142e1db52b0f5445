/*
 * Checks the reflection that ENGINE_ENUM adds to an enum, in both directions: value to name and
 * name to value. The enums in namespace game are built with awkward values, and the macro lists
 * register them, while Unreflected stays out as the counterexample. The static_asserts settle at
 * compile time what is reflected; the tests then cover listed members, values that are no member,
 * and the way text::Format prints both kinds.
 */
#include "engine/text/enum.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "engine/text/format.hpp"

namespace game {
struct AbilityData {
  // The values are out of order, far apart and partly negative, so a lookup that used the value as
  // an array index or assumed a sorted list would fail here.
  enum class ItemID { NONE = 777, SWORD = 1, SHIELD = 2, BIG = 100000, NEG = -5 };
};
// An unscoped enum whose values fall from 3 to 0, so the first listed member is not the zero one.
enum Plain { PLAIN_A = 3, PLAIN_B = 0 };
enum class Unreflected { X = 1 };
// TOP needs all 64 unsigned bits; passing it through a signed or 32-bit integer would change it.
enum class Wide : unsigned long long { TOP = 0xFFFFFFFFFFFFFFFFull };
enum class Many {
  M0,
  M1,
  M2,
  M3,
  M4,
  M5,
  M6,
  M7,
  M8,
  M9,
  M10,
  M11,
  M12,
  M13,
  M14,
  M15,
  M16,
  M17,
  M18,
  M19,
  M20,
  M21,
  M22,
  M23,
  M24,
  M25,
  M26,
  M27,
  M28,
  M29,
  M30,
  M31,
  M32,
  M33,
  M34,
  M35,
  M36,
  M37,
  M38,
  M39,
  M40,
  M41,
  M42,
  M43,
  M44,
  M45,
  M46,
  M47,
  M48,
  M49,
  M50,
  M51,
  M52,
  M53,
  M54,
  M55,
  M56,
  M57,
  M58,
  M59,
  M60,
  M61,
  M62,
  M63,
  M64,
  M65,
  M66,
  M67,
  M68,
  M69,
  M70,
  M71,
  M72,
  M73,
  M74,
  M75,
  M76,
  M77,
  M78,
  M79,
  M80,
  M81,
  M82,
  M83,
  M84,
  M85,
  M86,
  M87,
  M88,
  M89,
  M90,
  M91,
  M92,
  M93,
  M94,
  M95,
  M96,
  M97,
  M98,
  M99,
  M100,
  M101,
  M102,
  M103,
  M104,
  M105,
  M106,
  M107,
  M108,
  M109,
  M110,
  M111,
  M112,
  M113,
  M114,
  M115,
  M116,
  M117,
  M118,
  M119,
  M120,
  M121,
  M122,
  M123,
  M124,
  M125,
  M126,
  M127
};
}  // namespace game

// The lists sit at global scope, after namespace game closes, so each enum is named with its full
// path. NONE is given as a pair with its value, which has to agree with the 777 in the
// declaration.
ENGINE_ENUM(game::AbilityData::ItemID, (NONE, 777), SWORD, SHIELD, BIG, NEG);
ENGINE_ENUM(game::Plain, PLAIN_A, PLAIN_B);
ENGINE_ENUM(game::Wide, TOP);
ENGINE_ENUM(game::Many, M0, M1, M2, M3, M4, M5, M6, M7, M8, M9, M10, M11, M12, M13, M14, M15, M16, M17, M18, M19, M20,
            M21, M22, M23, M24, M25, M26, M27, M28, M29, M30, M31, M32, M33, M34, M35, M36, M37, M38, M39, M40, M41,
            M42, M43, M44, M45, M46, M47, M48, M49, M50, M51, M52, M53, M54, M55, M56, M57, M58, M59, M60, M61, M62,
            M63, M64, M65, M66, M67, M68, M69, M70, M71, M72, M73, M74, M75, M76, M77, M78, M79, M80, M81, M82, M83,
            M84, M85, M86, M87, M88, M89, M90, M91, M92, M93, M94, M95, M96, M97, M98, M99, M100, M101, M102, M103,
            M104, M105, M106, M107, M108, M109, M110, M111, M112, M113, M114, M115, M116, M117, M118, M119, M120, M121,
            M122, M123, M124, M125, M126, M127);

namespace engine {
namespace {

using game::AbilityData;
using Item = AbilityData::ItemID;

static_assert(EnumTraits<Item>::reflected);
static_assert(!EnumTraits<game::Unreflected>::reflected);
static_assert(!EnumTraits<int>::reflected);
static_assert(EnumName(Item::SHIELD) == "SHIELD");  // usable at compile time

TEST(TextEnum, NamesParseAndValuesRoundTrip) {
  std::vector<Item> values(EnumValues<Item>().begin(), EnumValues<Item>().end());
  // Values come back in the order of the macro list, not by number: sorted, NEG (-5) would be
  // first and NONE (777) fourth.
  EXPECT_EQ(values, (std::vector<Item>{Item::NONE, Item::SWORD, Item::SHIELD, Item::BIG, Item::NEG}));
  for (Item v : EnumValues<Item>()) {
    std::string_view name = EnumName(v);
    // A stray value yields an empty name, so a listed member must not; the ASSERT stops before the
    // parse below works on nothing.
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(EnumParse<Item>(name), v);
    EXPECT_EQ(EnumText(v), name);
    EXPECT_TRUE(EnumIsDefined(v));
  }
  EXPECT_EQ(EnumName(Item::NONE), "NONE");
  EXPECT_EQ(static_cast<int>(*EnumParse<Item>("NONE")), 777);
}

TEST(TextEnum, NonMembersAndUnknownNames) {
  // One past NONE. The underlying type is int, so the cast is well defined even though no member
  // has this value.
  auto stray = static_cast<Item>(778);
  EXPECT_EQ(EnumName(stray), "");
  EXPECT_EQ(EnumText(stray), "778");
  EXPECT_EQ(EnumText(static_cast<Item>(-9)), "-9");
  EXPECT_FALSE(EnumIsDefined(stray));
  // Parsing wants the exact name: other case, a trailing space, the number as text and a longer
  // word that starts with SWORD are all refused.
  for (const char* bad : {"", "none", "NONE ", "777", "SWORDS"}) EXPECT_FALSE(EnumParse<Item>(bad).has_value()) << bad;
  EXPECT_EQ(EnumText(game::Wide::TOP), "TOP");
  EXPECT_EQ(EnumText(static_cast<game::Wide>(5)), "5");
}

TEST(TextEnum, PlainEnumAndFormatting) {
  EXPECT_EQ(EnumName(game::PLAIN_B), "PLAIN_B");
  EXPECT_EQ(EnumParse<game::Plain>("PLAIN_A"), game::PLAIN_A);
  EXPECT_EQ(EnumValues<game::Plain>().size(), 2u);
  // An ASSERT, since the two checks on the first and last entries mean little if the list was cut
  // short.
  ASSERT_EQ(EnumValues<game::Many>().size(), 128u);  // the largest list the macro takes
  EXPECT_EQ(EnumName(game::Many::M127), "M127");
  EXPECT_EQ(EnumParse<game::Many>("M0"), game::Many::M0);
  // Reflected enums print by name like the original runtime, unreflected ones by number.
  EXPECT_EQ(text::Format("add ability {0}", Item::SWORD), "add ability SWORD");
  EXPECT_EQ(text::Format("{0}", static_cast<Item>(778)), "778");
  EXPECT_EQ(text::Format("{0}", game::Unreflected::X), "1");
}

}  // namespace
}  // namespace engine
