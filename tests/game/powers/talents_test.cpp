// Talents: the modifier from the saved level (with the game-plus tail and the clamp past the table), the ids that
// three classes force, what each class changes on the hero, and the shipped talent assets.
#include "data/tables_powers.hpp"
#include "engine/serial/serial.hpp"
#include "powers_kit.hpp"

namespace {

using namespace powers_test;
using Zolt::Data::TalentItemID;

class Talents : public PowersKit {
 protected:
  void SetUp() override {
    PowersKit::SetUp();
    SpawnHero();
  }
  // A copy of a talent asset of that type reading `id` at the saved level; the kit's rows are worth 0 and 5.
  Talent& SetUpCopy(const char* type, TalentItemID id, int level) {
    // The level goes into the inventory before Setup, which reads it once to work out the
    // modifier.
    Inventory::Instance()->TalentSetLevel(id, level);
    // The counter gives each asset its own path, so a later call can't get an earlier asset with
    // another type or id.
    auto& asset = Make<Talent>("powers/setup" + std::to_string(made_++), type, {{"talentId", static_cast<int>(id)}});
    // Setup writes to the talent, so it runs on a copy and the loaded asset keeps its authored
    // values.
    Talent* copy = engine::Object::Instantiate(asset);
    copy->Setup();
    return *copy;
  }
  int made_ = 0;
};

TEST_F(Talents, SetupReadsTheSavedLevelAndThreeClassesForceTheirId) {
  struct Case {
    const char* type;
    TalentItemID authored;
    int level;
    TalentItemID read;
  } cases[] = {
      {"TalentShield", TalentItemID::DAMAGE, 1, TalentItemID::DAMAGE},
      {"TalentIncome", TalentItemID::ATTACK_SPEED, 0, TalentItemID::ATTACK_SPEED},
      {"TalentStrength", TalentItemID::DAMAGE, 1, TalentItemID::HEALTH},
      {"TalentPower", TalentItemID::HEALTH, 1, TalentItemID::DAMAGE},
      {"TalentAttackSpeed", TalentItemID::HEALTH, 1, TalentItemID::ATTACK_SPEED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Only the id that is read has the level; the authored one stays at 0.
    for (TalentItemID id : engine::EnumValues<TalentItemID>()) Inventory::Instance()->TalentSetLevel(id, 0);
    // With the other levels at 0, the modifier tells which id was looked up: TalentStrength
    // authored as DAMAGE yields 5 only if it reads HEALTH, and would yield 0 from DAMAGE.
    Inventory::Instance()->TalentSetLevel(c.read, c.level);
    auto& asset =
        Make<Talent>("powers/case" + std::to_string(made_++), c.type, {{"talentId", static_cast<int>(c.authored)}});
    // Starts from a real ability id so that the check for NONE below proves that Setup clears it.
    asset.abilityID = AbilityItemID::VAMPIRE;
    Talent* copy = engine::Object::Instantiate(asset);
    copy->Setup();
    EXPECT_EQ(copy->talentId, c.read);
    EXPECT_FLOAT_EQ(copy->modifier, c.level == 1 ? 5 : 0);
    EXPECT_EQ(copy->abilityID, AbilityItemID::NONE);
  }
}

TEST_F(Talents, PastItsTableATalentTakesTheGamePlusValueOrHoldsItsLastLevel) {
  Zolt::Data::TableGamePlus::Talent row;
  row.id = TalentItemID::DAMAGE;
  row.typeProgression = Zolt::Data::TableGamePlus::Talent::Type::Steped;
  // The first number is the multiplier at the first game-plus level, the second is what every
  // further level adds to it; both apply to the table's last value, 5.
  row.steped = {2, 0.5f};
  Zolt::Data::DB::Instance()->gamePlus()->talents.push_back(row);
  // Two base levels: level 2 is the first game-plus level, 2 x 5; level 3 is (2 + 0.5) x 5.
  EXPECT_FLOAT_EQ(SetUpCopy("TalentShield", TalentItemID::DAMAGE, 2).modifier, 10);
  // Level 3 is one step into game plus: (2 + 1 x 0.5) x 5 = 12.5.
  EXPECT_FLOAT_EQ(SetUpCopy("TalentShield", TalentItemID::DAMAGE, 3).modifier, 12.5f);
  EXPECT_FLOAT_EQ(SetUpCopy("TalentShield", TalentItemID::DAMAGE, 1).modifier, 5) << "inside the table";

  // HEALTH was given no game-plus row, so level 4 falls back to the last of its levels 0 and 1 and
  // takes that value, 5. The fallback is logged, not silent.
  EXPECT_FLOAT_EQ(SetUpCopy("TalentShield", TalentItemID::HEALTH, 4).modifier, 5);
  EXPECT_TRUE(log().Contains("talent HEALTH level 4 lies outside its 2 levels; using level 1"));
}

TEST_F(Talents, ATalentWithoutASavedLevelIsAnError) {
  // An empty list is different from a saved level of 0: level 0 is a valid row worth 0, whereas a
  // missing entry makes Setup throw.
  Inventory::Instance()->talents.Value().clear();
  auto& asset = Make<Talent>("powers/unsaved", "TalentShield");
  Talent* copy = engine::Object::Instantiate(asset);
  try {
    copy->Setup();
    FAIL() << "no saved level";
  } catch (const std::runtime_error& e) {
    // The asset sets no talentId, and the message shows that the default is HEALTH.
    EXPECT_STREQ(e.what(), "talent HEALTH not found in inventory!");
  }
}

TEST_F(Talents, StrengthRaisesCurrentHealthWithTheMaximum) {
  // Opens a gap of 30 below the maximum. This separates adding the bonus to the current health
  // from a full refill, which would end 30 higher than expected.
  hero->Health().SetCurrentValue(hero->Health().Value() - 30);
  const float max = hero->Health().Value(), current = hero->Health().CurrentValue();
  ASSERT_NE(GiveTalent("TalentStrength", TalentItemID::HEALTH, 25), nullptr);
  EXPECT_FLOAT_EQ(hero->Health().Value(), max + 25);
  EXPECT_FLOAT_EQ(hero->Health().CurrentValue(), current + 25);
  // The bonus goes into the base value, so whatever is worked out from the base includes the
  // talent.
  EXPECT_FLOAT_EQ(hero->Health().BaseValue(), max + 25) << "a talent modifier is part of the base";
}

TEST_F(Talents, AttackSpeedSetsTheHerosOwnTimeFactor) {
  ASSERT_NE(GiveTalent("TalentAttackSpeed", TalentItemID::ATTACK_SPEED, 1.25f), nullptr);
  EXPECT_FLOAT_EQ(hero->TimeScale(), 1.25f);
  Frames(1);
  // The factor multiplies the level's own delta time, so it adds to global slow-downs instead of
  // replacing them.
  EXPECT_NEAR(hero->DeltaTime(), Runtime::Instance()->DeltaTime() * 1.25f, 1e-6f);
}

TEST_F(Talents, RecoveryGrowsHeartHealsOnceForEveryCopy) {
  ASSERT_NE(GiveTalent("TalentRecovery", TalentItemID::HEALTH, 3, {{"talentId", 0}}), nullptr);
  ASSERT_NE(GiveTalent("TalentRecovery", TalentItemID::DAMAGE, 4, {{"talentId", 1}}), nullptr);
  auto healed = [&](float amount, Zolt::RuntimeFlow::HealSource source) {
    // Health is reset before each heal so that the three results don't build on one another, and
    // it starts low enough to leave room for the largest heal of 17.
    hero->Health().SetCurrentValue(10);
    hero->Heal(amount, source);
    return hero->Health().CurrentValue() - 10;
  };
  // Both copies add their modifier to a heart's heal: 10 + 3 + 4 = 17. The other two sources stay
  // at the plain 10.
  EXPECT_FLOAT_EQ(healed(10, Zolt::RuntimeFlow::HealSource::HEART), 17);
  EXPECT_FLOAT_EQ(healed(10, Zolt::RuntimeFlow::HealSource::VAMPIRISM), 10);
  EXPECT_FLOAT_EQ(healed(10, Zolt::RuntimeFlow::HealSource::OTHER), 10);
}

TEST_F(Talents, InspirationHealsAShareOfTheMaximum) {
  auto* t = dynamic_cast<TalentInspiration*>(GiveTalent("TalentInspiration", TalentItemID::HEALTH, 10));
  ASSERT_NE(t, nullptr);
  // Starts at 1 so that the heal can't be cut off at the maximum.
  hero->Health().SetCurrentValue(1);
  t->Heal(*hero);
  // The modifier is a percentage of maximum health, so 10 gives a tenth of it, whatever the kit's
  // hero has.
  EXPECT_FLOAT_EQ(hero->Health().CurrentValue(), 1 + hero->Health().Value() / 10);
}

TEST_F(Talents, IncomeRaisesTheWaveCoinsRoundedDown) {
  auto* t = dynamic_cast<TalentIncome*>(GiveTalent("TalentIncome", TalentItemID::DAMAGE, 15));
  ASSERT_NE(t, nullptr);
  // 10 coins plus 15 % are 11.5, and the half coin is dropped. 20 coins give exactly 23, so
  // rounding down must not lose a coin there through float error.
  EXPECT_EQ(t->ModifyCoins(10), 11);
  EXPECT_EQ(t->ModifyCoins(20), 23);
  EXPECT_EQ(t->ModifyCoins(0), 0);
  t->modifier = 0;
  EXPECT_EQ(t->ModifyCoins(7), 7);
}

TEST_F(Talents, PowerAddsToEveryPunch) {
  ASSERT_NE(GiveTalent("TalentPower", TalentItemID::DAMAGE, 5), nullptr);
  // 1000 health lets the enemy outlive the punch, so the loss is the full damage and not what was
  // left of its health.
  Enemy* enemy = SpawnEnemy(2.6f, 1000);
  Tap(1);
  UntilIdle();
  // A plain punch of 40 plus the talent's 5; the health is read after the hero is idle, when the
  // hit has landed.
  EXPECT_NEAR(1000 - enemy->_health.CurrentValue(), 45, 1e-3f);
}

TEST_F(Talents, TheyPlayTheirAddOnlyWhereTheClassDoesAndAreNeverAddedTwice) {
  // Setup sets a talent's abilityID to NONE, so the add sound needs a row under that id.
  AddSoundRow(AbilityItemID::NONE);
  json fx = json::array(
      {json{{"fxClass", 1}, {"fXType", static_cast<int>(Zolt::FX::FXType::Dash)}, {"playTime", 30}, {"spawnRoot", 1}}});
  const float max = hero->Health().Value();
  // Strength gets the same effect settings as power below, so the silence comes from the class and
  // not from missing data.
  ASSERT_NE(GiveTalent("TalentStrength", TalentItemID::HEALTH, 40, {{"fXSettings", fx}}), nullptr);
  EXPECT_EQ(ActiveEffects(Zolt::FX::FXType::Dash), 0);
  EXPECT_EQ(Played("ability_add"), 0);
  ASSERT_NE(GiveTalent("TalentPower", TalentItemID::DAMAGE, 5, {{"fXSettings", fx}}), nullptr);
  EXPECT_EQ(ActiveEffects(Zolt::FX::FXType::Dash), 1);
  EXPECT_EQ(Played("ability_add"), 1);

  // Each GiveTalent reloaded the powers: the strength counted once, and another load changes nothing.
  hero->LoadSave();
  // The bonus of 40 must count once although the powers were loaded several times; adding it again
  // on a load would give 80 or more.
  EXPECT_FLOAT_EQ(hero->Health().Value(), max + 40);
  int talents = 0;
  for (Ability* a : hero->Abilities()) talents += dynamic_cast<Talent*>(a) != nullptr;
  EXPECT_EQ(talents, 2);
  // A repeated add would have started a second effect, so the count of one shows that the reload
  // left the running talent alone.
  EXPECT_EQ(ActiveEffects(Zolt::FX::FXType::Dash), 1);
}

// ---------------------------------------------------------------- the shipped assets

class ShippedTalents : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The plain engine fixture does not know the game's classes; they must be registered before
    // the table and the talent assets it points at can be loaded.
    zolt::app::RegisterGameTypes(engine::Engine::Types());
  }
};

TEST_F(ShippedTalents, EachRowPointsAtATalentOfTheClassItsIdNeeds) {
  auto* table = engine().Assets().Load<Zolt::Data::TableTalents>("data/group0/talents");
  ASSERT_NE(table, nullptr);
  std::map<TalentItemID, std::string> expected = {{TalentItemID::HEALTH, "TalentStrength"},
                                                  {TalentItemID::DAMAGE, "TalentPower"},
                                                  {TalentItemID::ATTACK_SPEED, "TalentAttackSpeed"}};
  for (const auto& row : table->items) {
    SCOPED_TRACE(engine::EnumText(row.itemId));
    // Stops here on an unresolved asset, because the next line dereferences it.
    ASSERT_TRUE(row.so) << "the row's asset must resolve";
    // Compares the exact class name, since a talent of another class would still pass the cast
    // below. An id outside the map makes at() throw, which fails the test as well.
    EXPECT_EQ(row.so->GetType().name, expected.at(row.itemId));
    EXPECT_NE(dynamic_cast<Talent*>(row.so.Get()), nullptr);
  }
  // The loop would pass on an empty table, so the number of rows is checked separately.
  EXPECT_EQ(table->items.size(), 3u);
}

}  // namespace
