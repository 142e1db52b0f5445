// Attack effects chosen by the hero's abilities, and the records that describe an ability's visuals.
#include "fx/attack_fx.hpp"

#include <memory>

#include "data/db.hpp"
#include "engine/serial/serial.hpp"
#include "fx/fx_settings.hpp"
#include "fx_fixture.hpp"
#include "powers/ability.hpp"

namespace fx_test {
namespace {

using Zolt::Data::AbilityItemID;
using Zolt::FX::AttackFXContainer;
using Zolt::FX::FXAttack;
using Zolt::FX::FXType;

// Just the list the table reads: abilities in the hero's order.
struct TestHero {
  // Raw pointers that own nothing; whoever fills the list must keep the abilities alive for as
  // long as a table reads it.
  std::vector<Ability*> abilities;
};

// Owns the abilities that hero.abilities points to. Each one sits in its own heap block, so its
// address stays the same when the owned vector grows and moves its elements. The object has to
// outlive every use of its hero.
struct HeldAbilities {
  std::vector<std::unique_ptr<Ability>> owned;
  TestHero hero;
  explicit HeldAbilities(const std::vector<AbilityItemID>& ids) {
    for (AbilityItemID id : ids) {
      owned.push_back(std::make_unique<Ability>());
      owned.back()->abilityID = id;
      hero.abilities.push_back(owned.back().get());
    }
  }
};

// Sets the two fields that the selection tests look at and leaves the rest of the container at its
// defaults.
AttackFXContainer Entry(AbilityItemID id, FXType type) {
  AttackFXContainer c;
  c.abilityID = id;
  c.fXType = type;
  return c;
}

struct GetFXCase {
  const char* name;
  std::vector<AbilityItemID> held;
  std::vector<AttackFXContainer> table;
  // None doubles as the mark for "GetFX returns a null pointer", so a case cannot use it to expect
  // an entry whose own type is None.
  FXType expected;  // None: no entry at all
};

// Runs the cases through GetFX on a hero that holds the listed abilities. The hero's order is what
// counts: with the abilities vampire, fire and the table fire, vampire, none, the answer is
// VampirismSwing although the fire entry stands first in the table. With no match the NONE entry
// is the fallback, and without one the result is null.
TEST(FXAttackTest, TheFirstHeldAbilityWithAnEntryDecides) {
  const auto fire = Entry(AbilityItemID::DOT_FIRE, FXType::FireSwing);
  const auto vampire = Entry(AbilityItemID::VAMPIRE, FXType::VampirismSwing);
  const auto none = Entry(AbilityItemID::NONE, FXType::SwingPunch0);
  const std::vector<GetFXCase> cases = {
      {"only the second ability has an entry",
       {AbilityItemID::SHIELD, AbilityItemID::VAMPIRE},
       {none, vampire},
       FXType::VampirismSwing},
      {"hero order beats table order",
       {AbilityItemID::VAMPIRE, AbilityItemID::DOT_FIRE},
       {fire, vampire, none},
       FXType::VampirismSwing},
      {"no ability gives the NONE entry", {}, {fire, none}, FXType::SwingPunch0},
      {"abilities without entries fall back", {AbilityItemID::SHIELD}, {fire, none}, FXType::SwingPunch0},
      {"no NONE entry gives nothing", {AbilityItemID::SHIELD}, {fire}, FXType::None},
      {"a NONE entry never matches an ability of id NONE", {AbilityItemID::NONE}, {fire}, FXType::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Table and hero are built anew for each case, so no entry or ability carries over. Both stay
    // in scope until the returned pointer has been read.
    FXAttack table;
    table.containers = c.table;
    HeldAbilities held(c.held);
    const AttackFXContainer* found = table.GetFX(held.hero);
    if (c.expected == FXType::None) {
      EXPECT_EQ(found, nullptr);
    } else {
      // ASSERT leaves the test here, because the next line dereferences the pointer; the remaining
      // cases are then skipped too.
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->fXType, c.expected);
    }
  }
}

// Reads a container from JSON, where enums are stored as numbers: 4 is DOT_FIRE as an ability, 65
// is FireSwing, and 4 as a bone is RightHand. Renumbering one of these enums would change the
// meaning of stored assets, and this test would fail.
TEST(FXAttackTest, AnEntryReadFromItsAssetKeepsOffsetAndBone) {
  engine::Engine::Types().Register<FXAttack>();  // a type's fields are read through its registration
  FXAttack table;
  engine::ReadContext ctx;
  engine::json fields = {
      {"containers", engine::json::array(
                         {engine::json{{"abilityID", 4}, {"fXType", 65}, {"fxOffset", {0.5, 1, 0}}, {"fxBone", 4}}})}};
  table.ReadFields(fields, ctx);
  // The hero holds fire, so the lookup succeeds only if abilityID was read from the JSON as well.
  HeldAbilities held({AbilityItemID::DOT_FIRE});
  const AttackFXContainer* found = table.GetFX(held.hero);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->fXType, FXType::FireSwing);
  EXPECT_EQ(found->fxOffset, engine::Vec3(0.5f, 1, 0));
  EXPECT_EQ(found->fxBone, BoneType::RightHand);
}

// Adds the small test database after the base SetUp, which has to come first because it starts the
// engine and registers the game types that the database assets name.
class FXPunchAttackTest : public FxFixture {
 protected:
  void SetUp() override {
    FxFixture::SetUp();
    UseTestDatabase();
  }
};

// Walks one FXPunchAttack through several Reselect calls, so every step depends on the state left
// by the one before it; reordering the steps changes what they prove.
TEST_F(FXPunchAttackTest, ReselectTakesTheFirstKnownAbilityAndKeepsItUntilReset) {
  using Zolt::FX::AttackFXType;
  using Zolt::FX::PunchAttackFXContainer;
  // The test table knows fire, shield and vampire.
  auto* table = Zolt::Data::DB::Instance()->abilities();
  // The rest of the test relies on these rows, so a missing one stops it here instead of showing
  // up later as a wrong selection.
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(table->HasItem(AbilityItemID::DOT_FIRE));
  ASSERT_TRUE(table->HasItem(AbilityItemID::VAMPIRE));

  auto row = [](AttackFXType kind, AbilityItemID id, FXType type) {
    PunchAttackFXContainer c;
    c.attackFXType = kind;
    c.abilityID = id;
    c.fXType = type;
    return c;
  };
  Zolt::FX::FXPunchAttack punch;
  // The rows are uneven on purpose: vampire has a swing but no punch, fire a punch but no swing. A
  // selection that mixed entries of two abilities would therefore show.
  punch.containers = {row(AttackFXType::Punch, AbilityItemID::NONE, FXType::Punch0),
                      row(AttackFXType::Swing, AbilityItemID::NONE, FXType::SwingPunch0),
                      row(AttackFXType::Swing, AbilityItemID::VAMPIRE, FXType::VampirismSwing),
                      row(AttackFXType::Punch, AbilityItemID::DOT_FIRE, FXType::FirePreview)};

  // Shield has no row in these containers, so both slots are filled from the NONE rows.
  HeldAbilities none({AbilityItemID::SHIELD});
  punch.Reselect(none.hero);
  ASSERT_NE(punch.punchFX, nullptr);
  EXPECT_EQ(punch.punchFX->fXType, FXType::Punch0);
  EXPECT_EQ(punch.swingFX->fXType, FXType::SwingPunch0);

  // Fire comes second and does have a punch row, yet punchFX must be null: a slot that the chosen
  // ability lacks is filled neither from the next ability nor from the NONE row.
  HeldAbilities vampireFirst({AbilityItemID::VAMPIRE, AbilityItemID::DOT_FIRE});
  punch.Reselect(vampireFirst.hero);
  EXPECT_EQ(punch.selectedAbilityID, AbilityItemID::VAMPIRE);
  EXPECT_EQ(punch.punchFX, nullptr) << "vampire has no punch entry";
  EXPECT_EQ(punch.swingFX->fXType, FXType::VampirismSwing);

  // The selection is not cleared first: a hero without table abilities keeps the vampire entries.
  punch.Reselect(none.hero);
  EXPECT_EQ(punch.selectedAbilityID, AbilityItemID::VAMPIRE);
  EXPECT_EQ(punch.swingFX->fXType, FXType::VampirismSwing);

  // Reset puts the id back to NONE but leaves swingFX set, so a non-null pointer does not mean
  // that an ability is selected. The next Reselect replaces the old vampire entry with the NONE
  // one.
  punch.Reset();
  EXPECT_EQ(punch.selectedAbilityID, AbilityItemID::NONE);
  EXPECT_NE(punch.swingFX, nullptr) << "outside the test arena the entries stay";
  punch.Reselect(none.hero);
  EXPECT_EQ(punch.swingFX->fXType, FXType::SwingPunch0);
}

// Fixes the printed format: enum names instead of numbers, and vector parts with two decimals, so
// 1.5 prints as 1.50. The rotate container's space is not set here, which makes Local its default.
TEST(FXSettingsTest, ContainersPrintTheirEnumNamesAndVector) {
  Zolt::FX::TranslateContainer t;
  t.orientation = Zolt::FX::FXOrientation::MinusY;
  t.space = Zolt::FX::FXSpace::World;
  t.offset = {0, 1.5f, -2};
  EXPECT_EQ(t.ToString(), "orientation: MinusY, space: World, offset: (0.00, 1.50, -2.00)");
  Zolt::FX::RotateContainer r;
  r.rotation = {0, 90, 0};
  EXPECT_EQ(r.ToString(), "space: Local, rotation: (0.00, 90.00, 0.00)");
}

// Ties two functions together: turning the forward vector (0, 0, 1) by OrientationRotation must
// give OrientationAxis for the same value. A new orientation has to be handled in both and added
// to this list.
TEST(FXSettingsTest, EachOrientationLooksAlongItsAxis) {
  using Zolt::FX::FXOrientation;
  for (FXOrientation o : {FXOrientation::Z, FXOrientation::Y, FXOrientation::X, FXOrientation::MinusZ,
                          FXOrientation::MinusY, FXOrientation::MinusX}) {
    SCOPED_TRACE(engine::EnumText(o));
    const engine::Vec3 forward = engine::math::Rotate(Zolt::FX::OrientationRotation(o), {0, 0, 1});
    // Compares by distance with a small tolerance, since rotating by a quaternion leaves rounding
    // errors.
    EXPECT_NEAR(glm::distance(forward, Zolt::FX::OrientationAxis(o)), 0, 1e-5);
  }
}

TEST(FXSettingsTest, DefaultsAndDerivedFlags) {
  Zolt::FX::FXSettings s;
  EXPECT_FALSE(s.HasClass());
  EXPECT_FLOAT_EQ(s.playTime, 2);
  EXPECT_EQ(s.spawnRoot, Zolt::FX::AddFxRootType::Body);
  s.fxClass = Zolt::FX::FXClass::USE;
  s.spawnRoot = Zolt::FX::AddFxRootType::BodyRootUp;
  EXPECT_TRUE(s.HasClass());
  EXPECT_TRUE(s.NeedYSpawn());
}

// Covers text conversion in both directions, including a shared number and a number without a
// name.
TEST(FXTypeTest, NamesAndNumbersOfTheFullList) {
  using engine::EnumText;
  // Two enumerators share one value, so they cannot be told apart at run time: converting Punch3
  // to text gives "Punch2", and a switch cannot have a case for both.
  EXPECT_EQ(FXType::Punch3, FXType::Punch2);
  EXPECT_EQ(EnumText(FXType::Punch3), "Punch2");
  EXPECT_EQ(EnumText(FXType::HandOfGod_ABGroup_1), "HandOfGod_ABGroup_1");
  EXPECT_EQ(engine::EnumParse<FXType>("SkinVIP"), FXType::SkinVIP);
  // A value outside the list turns into its digits rather than an empty text or a failure.
  EXPECT_EQ(EnumText(static_cast<FXType>(9999)), "9999");
}

}  // namespace
}  // namespace fx_test
