// The lookups the tables offer: superpower draws and milestones, talent and skin rules, enemy skins and sounds,
// laboratory levels and purchase kinds.
#include <set>

#include "data_fixture.hpp"
#include "engine/serial/serial.hpp"

namespace {

using namespace data_test;
using namespace Zolt::Data;

// Loads small hand-written tables from JSON assets and checks the rules their lookup methods apply
// on top of plain access by id. Each test registers its assets first, loads the table by path,
// then compares answers with values worked out from the rows; a few tests also edit the loaded
// rows to reach an empty or fallback case. Superpower tests share one table builder, and the enemy
// skin tests have a fixture of their own that loads its table during set-up.
class TablesTest : public DataFixture {
 protected:
  // Builds eleven superpower rows and three milestones. Only the keys of inApp count, as ids in
  // text form: an id that is present marks its row as an in-app purchase, whatever value it is
  // paired with.
  TableSuperpowers* Superpowers(json inApp) {
    json rows = json::array();
    for (int id : {1, 2, 3, 4, 5, 8, 10, 24, 400, 401, 402})
      rows.push_back({{"itemId", id}, {"inappPurchase", inApp.contains(std::to_string(id))}});
    AddAsset("t/superpowers",
             Asset("Zolt.Data.TableSuperpowers",
                   {{"items", rows},
                    {"superpowerProgressions", json::array({{{"level", 3}}, {{"level", 8}}, {{"level", 15}}})}}));
    return Load<TableSuperpowers>("t/superpowers");
  }
};

TEST_F(TablesTest, RandomSuperpowersAreDrawnAmongThoseNeitherOwnedNorSoldInApp) {
  using S = SuperpowerItemID;
  TableSuperpowers* t = Superpowers({{"8", true}, {"400", true}});
  // Eleven rows less the two sold in-app (8 and 400) and the two passed as owned leave these
  // seven.
  const std::set<S> allowed{S::LASER_EYES, S::DEEP_FREEZE,     S::TORNADO,    S::SPACE_DUNK,
                            S::BLINK,      S::VIP_DEEP_FREEZE, S::VIP_TORNADO};
  std::set<S> seen;
  // With seven equally likely candidates, the chance that a given one is missing after 400 draws
  // is (6/7)^400, about 10^-27, so the check on the full set does not fail by bad luck.
  for (int i = 0; i < 400; ++i) {
    const S pick = t->GetRandomSuperpower({S::DEBRIS, S::GAUNTLET});
    ASSERT_TRUE(allowed.count(pick)) << engine::EnumText(pick);
    seen.insert(pick);
  }
  EXPECT_EQ(seen, allowed) << "every candidate can be drawn";
  EXPECT_TRUE(log().ContainsSubstring("selected superower - "));
}

TEST_F(TablesTest, WithEverySuperpowerOwnedOrInAppTheDrawGivesNone) {
  using S = SuperpowerItemID;
  // The three in-app rows and the eight owned ones together cover all eleven, so no candidate is
  // left and the draw must answer NONE instead of failing.
  TableSuperpowers* t = Superpowers({{"400", true}, {"401", true}, {"402", true}});
  const std::vector<S> owned{S::DEBRIS,  S::GAUNTLET, S::LASER_EYES, S::DEEP_FREEZE,
                             S::TORNADO, S::TSUNAMI,  S::SPACE_DUNK, S::BLINK};
  EXPECT_EQ(t->GetRandomSuperpower(owned), S::NONE);
}

TEST_F(TablesTest, SuperpowerDeltasAreTheStepsBetweenMilestones) {
  TableSuperpowers* t = Superpowers(json::object());
  // Milestones 3, 8 and 15 give 3 - 0, 8 - 3 and 15 - 8: the first step is counted from zero.
  EXPECT_EQ(t->GetSuperpowersDeltas(), (std::vector<int>{3, 5, 7}));
  t->superpowerProgressions.clear();
  EXPECT_THROW(t->GetSuperpowersDeltas(), std::runtime_error);
}

TEST_F(TablesTest, FirstUnlockLevelsComeFromTheFirstLevelOfTheirKind) {
  TableProgression p;
  for (LevelType type :
       {LevelType::Normal, LevelType::Normal, LevelType::Ability, LevelType::Boss, LevelType::Ability}) {
    LevelScript l;
    // Taken before the push, so the indices run from 0 to 4. The first Ability level has index 2
    // and the Boss level index 3, while the expected unlock levels are 3 and 4: the answers count
    // from one.
    l.levelIndex = static_cast<int>(p.levels.size());
    l.type = type;
    p.levels.push_back(l);
  }
  EXPECT_EQ(TableAbilities::GetFirstAbilityUnlockLevel(p), 3);
  EXPECT_EQ(TableSuperpowers::GetFirstSuperpowerUnlockLevel(p), 4);
  // Drops the last Ability level and the only Boss level. With no Boss left there is no superpower
  // unlock level, and the lookup throws rather than returning a default.
  p.levels.pop_back();
  p.levels.pop_back();
  EXPECT_THROW(TableSuperpowers::GetFirstSuperpowerUnlockLevel(p), std::runtime_error);
}

TEST_F(TablesTest, TheTalentsScreenOpensAtTheSmallestBlockingStage) {
  AddAsset(
      "t/talents",
      Asset("Zolt.Data.TableTalents",
            {{"items", json::array({{{"itemId", 0},
                                     {"progression",
                                      json::array({{{"value", 1}},
                                                   {{"value", 2}, {"blocked", true}, {"blockingStage", 6}},
                                                   {{"value", 3}, {"blocked", true}, {"blockingStage", 4}}})}}})}}));
  AddAsset("t/open_talents", Asset("Zolt.Data.TableTalents", {{"items", json::array({{{"itemId", 0}}})}}));
  auto* t = Load<TableTalents>("t/talents");
  // The blocking stages are 6 and 4, so 4 decides although it is listed later. Completion 2 counts
  // as stage 2 + 1 = 3, one short.
  EXPECT_FALSE(t->ShowTalents(false, 2));
  EXPECT_TRUE(t->ShowTalents(false, 3)) << "completion 3 + 1 reaches stage 4";
  EXPECT_TRUE(t->ShowTalents(true, 0));
  auto* none = Load<TableTalents>("t/open_talents");
  // No step here is blocked, so a fallback threshold applies: 998 + 1 is still too low and 999 + 1
  // = 1000 is enough.
  EXPECT_FALSE(none->ShowTalents(false, 998));
  EXPECT_TRUE(none->ShowTalents(false, 999));
}

TEST_F(TablesTest, SkinLabelsUnlockLevelsAndRarityEffects) {
  // The rarity map is authored as an array of key and value pairs. Its one entry has key 20, which
  // is why the EPIC label is found and the VIP one throws.
  AddAsset("t/skins",
           Asset("Zolt.Data.TableSkins",
                 {{"items", json::array({{{"itemId", 0}, {"levelToUnlock", 0}},
                                         {{"itemId", 20}, {"levelToUnlock", 12}},
                                         {{"itemId", 30}, {"levelToUnlock", 5}, {"rarity", 20}}})},
                  {"_skinRarities",
                   json::array({json::array(
                       {20, {{"rarity", 20}, {"rarityString", "Epic"}, {"rarityStringColor", {1, 0, 0, 1}}}})})}}));
  auto* t = Load<TableSkins>("t/skins");
  // The colour channels 1, 0, 0 become FF0000 and the alpha is not written. The spaces around the
  // name are part of the label.
  EXPECT_EQ(t->GetSkinRarityString(SkinRarity::EPIC), "<color=#FF0000> Epic </color>");
  EXPECT_THROW(t->GetSkinRarityString(SkinRarity::VIP), KeyNotFound);
  // Unlock levels are 0, 12 and 5. Zero does not count as an unlock level, and the smallest of the
  // rest wins, not the first in row order. When all are zero, as set next, the answer is 0.
  EXPECT_EQ(t->GetFirstSkinUnlockLevel(), 5);
  for (SkinData& s : t->items) s.levelToUnlock = 0;
  EXPECT_EQ(t->GetFirstSkinUnlockLevel(), 0);

  SkinData skin;
  const std::pair<SkinRarity, Zolt::FX::FXType> effects[] = {{SkinRarity::COMMON, Zolt::FX::FXType::SkinRegular},
                                                             {SkinRarity::RARE, Zolt::FX::FXType::SkinRare},
                                                             {SkinRarity::EPIC, Zolt::FX::FXType::SkinLegendary},
                                                             {SkinRarity::VIP, Zolt::FX::FXType::SkinVIP}};
  for (const auto& [rarity, fx] : effects) {
    skin.rarity = rarity;
    EXPECT_EQ(TableSkins::GetAppropriateRarityVfx(skin), fx);
  }
  // A value outside the four rarities above must give None and a log entry, not an exception.
  skin.rarity = static_cast<SkinRarity>(5);
  EXPECT_EQ(TableSkins::GetAppropriateRarityVfx(skin), Zolt::FX::FXType::None);
  EXPECT_TRUE(log().Contains("Unknown skin rarity 5"));
}

// Loads one enemy with two health ranges whose skins each carry a readable tag, so that a test can
// tell which skin array GetSkin chose.
class EnemySkinsTest : public DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    // The tag is stored as the only bone of the only container, which is where Pick reads it back.
    auto skin = [](const char* tag) { return json{{"containers", json::array({{{"bones", json::array({tag})}}})}}; };
    // The two ranges differ on purpose: the first has golden and hard arrays that are present but
    // empty, while the second leaves the golden array out. The cases below expect different
    // answers for an empty and a missing golden array.
    AddAsset(
        "t/enemy_skins",
        Asset(
            "Zolt.Data.TableEnemySkins",
            {{"items",
              json::array({{{"itemID", 0},
                            {"Settings",
                             json::array({{{"hpRange", {0, 100}},
                                           {"defaultSkins", json::array({skin("default")})},
                                           {"overrideSkins",
                                            json::array({{{"location", 2}, {"skins", json::array({skin("docks")})}}})},
                                           {"goldenSkins", json::array()},
                                           {"hardSkins", json::array()}},
                                          {{"hpRange", {101, 500}},
                                           {"defaultSkins", json::array({skin("big")})},
                                           {"hardSkins", json::array({skin("hard")})}}})}}})}}));
    t = Load<TableEnemySkins>("t/enemy_skins");
  }
  std::string Pick(float hp, bool hard, LocationItemID where, bool golden) {
    // GetSkin answers null when no skin fits, which becomes "absent" here. An enemy without a row
    // throws instead, and that exception passes through.
    const EnemiesData::SkinData* s = t->GetSkin(EnemyItemID::Fighter, hp, hard, where, golden);
    return s ? s->containers.at(0).bones.at(0) : "absent";
  }
  TableEnemySkins* t = nullptr;
};

TEST_F(EnemySkinsTest, HealthRangesAndTheSkinArrayChoice) {
  using L = LocationItemID;
  struct Case {
    float hp;
    bool hard;
    L where;
    bool golden;
    const char* skin;
  };
  // The location override is keyed 2, which LOCATION_3 matches. Health 100.5 lies between the
  // ranges 0 to 100 and 101 to 500, so it belongs to neither and finds no skin.
  const Case cases[] = {
      {50, false, L::LOCATION_1, false, "default"},
      {50, false, L::LOCATION_3, false, "docks"},
      {50, true, L::LOCATION_3, false, "docks"},   // empty hard skins: the location override
      {50, false, L::LOCATION_1, true, "absent"},  // empty golden skins
      {700, false, L::LOCATION_1, false, "big"},   // the last range has no upper bound
      {700, true, L::LOCATION_1, false, "hard"},
      {700, false, L::LOCATION_1, true, "big"},  // no golden skins at all: the defaults
      {100.5f, false, L::LOCATION_1, false, "absent"},
  };
  for (const Case& c : cases) EXPECT_EQ(Pick(c.hp, c.hard, c.where, c.golden), c.skin) << c.hp << " " << c.hard;
  EXPECT_THROW(t->GetSkin(EnemyItemID::Archer, 50, false, L::LOCATION_1, false), KeyNotFound);
}

TEST_F(TablesTest, EnemyMultipliersAndSounds) {
  AddAsset("t/enemies",
           Asset("Zolt.Data.TableEnemies",
                 {{"items", json::array({{{"id", 0},
                                          {"hardLevelParameters",
                                           json::array({{{"type", 0}, {"value", 1.5}}, {{"type", 0}, {"value", 9}}})},
                                          {"hardEnemyParameters", json::array({{{"type", 1}, {"value", 2}}})}}})}}));
  auto* t = Load<TableEnemies>("t/enemies");
  // Type 0 is listed twice, with 1.5 and 9, and the first entry wins, unlike duplicate rows of a
  // table, where the last does.
  EXPECT_FLOAT_EQ(t->GetHardLvlMultiplier(EnemyItemID::Fighter, ParametrType::Health), 1.5f);
  // A parameter that is not listed gives 1, which leaves a multiplied value unchanged. An enemy
  // without a row throws instead.
  EXPECT_FLOAT_EQ(t->GetHardLvlMultiplier(EnemyItemID::Fighter, ParametrType::Speed), 1);
  EXPECT_FLOAT_EQ(t->GetHardEnemyMultiplier(EnemyItemID::Fighter, ParametrType::Damage), 2);
  EXPECT_THROW(t->GetHardLvlMultiplier(EnemyItemID::Ninja, ParametrType::Health), KeyNotFound);
  using E = EnemyItemID;
  const std::pair<E, const char*> sounds[] = {{E::Fighter, "enemy_hurt"},        {E::ShieldBandit, "enemy_hurt"},
                                              {E::BigFighter, "big_enemy_hurt"}, {E::BossSharkHead, "big_enemy_hurt"},
                                              {E::ArmoredThug, nullptr},         {E::None, nullptr}};
  for (const auto& [enemy, sound] : sounds) {
    const auto got = TableEnemies::GetDeathSoundForEnemyWithKey(enemy);
    // An enemy without a sound gives an empty optional. Both sides turn that into "none", so a
    // null pointer is not compared as text.
    EXPECT_EQ(got.value_or("none"), sound ? sound : "none") << engine::EnumText(enemy);
    EXPECT_EQ(TableEnemies::GetHitSoundForEnemyWithKey(enemy), got);
  }
}

TEST_F(TablesTest, LaboratoryLevels) {
  // Makes n steps with the values 0, 10, 20 and so on, so a value shows which step was read.
  auto levels = [](int n) {
    json p = json::array();
    for (int i = 0; i < n; ++i) p.push_back({{"value", i * 10}});
    return p;
  };
  AddAsset("t/laboratory", Asset("Zolt.Data.TableLaboratory",
                                 {{"items", json::array({{{"itemId", 0}, {"progression", levels(4)}},
                                                         {{"itemId", 1}, {"progression", levels(3)}},
                                                         {{"itemId", 2}, {"progression", levels(5)}, {"hide", true}}})},
                                  {"itemGroups", json::array({{{"items", {1, 0}}}})}}));
  auto* t = Load<TableLaboratory>("t/laboratory");
  // The longest progression, with five steps, belongs to the hidden row, so hidden items count
  // towards the maximum.
  EXPECT_EQ(t->GetMaxLaboratoryLevel(), 5);
  EXPECT_EQ(t->GetFirstUnlockedLaboratoryItem(), LaboratoryItemID::HEARTS);
  // Levels index the steps from zero: the four steps hold 0, 10, 20 and 30, so level 3 is the last
  // one and level 4 throws instead of being clamped.
  EXPECT_FLOAT_EQ(t->GetCurrentLevelItemData(LaboratoryItemID::HEARTS, 3).value, 30);
  EXPECT_THROW(t->GetCurrentLevelItemData(LaboratoryItemID::HEARTS, 4), std::out_of_range);
  // The first unlocked item is found through the groups, so without them the call throws even
  // though the item rows are still there.
  t->itemGroups.clear();
  EXPECT_THROW(t->GetFirstUnlockedLaboratoryItem(), std::runtime_error);
}

TEST_F(TablesTest, DefeatRewardsAndPurchaseKinds) {
  AddAsset("t/locations",
           Asset("Zolt.Data.TableLocations", {{"defeatRewards", json::array({{{"fromLevel", 0}, {"reward", 50}},
                                                                             {{"fromLevel", 8}, {"reward", 100}}})}}));
  auto* loc = Load<TableLocations>("t/locations");
  // The reward comes from the highest fromLevel not above the given level: 7 still falls under 0,
  // while 8 reaches the second entry exactly. Level -1 lies below both entries and earns 0.
  EXPECT_EQ(loc->GetDefeatReward(7), 50);
  EXPECT_EQ(loc->GetDefeatReward(8), 100);
  EXPECT_EQ(loc->GetDefeatReward(-1), 0);

  AddAsset("t/p_noads", Asset("Zolt.Purchasing.PurchaseObject", {{"key", 0}, {"id", "no.ads"}, {"price", "6"}}));
  AddAsset("t/p_bundle", Asset("Zolt.Purchasing.BundlePurchaseObject", {{"key", 2}, {"id", "hero1"}}));
  AddAsset("t/p_starter",
           Asset("Zolt.Purchasing.StarterPackPurchaseObject", {{"key", 1}, {"id", "starter"}, {"lifeTime", 60}}));
  // These rows hold only a reference and no id of their own; they are looked up by the key of the
  // purchase object they point to.
  AddAsset("t/purchases",
           Asset("Zolt.Data.TablePurchases", {{"items", json::array({{{"purchase", Ref("t/p_noads")}},
                                                                     {{"purchase", Ref("t/p_bundle")}},
                                                                     {{"purchase", Ref("t/p_starter")}}})}}));
  auto* t = Load<TablePurchases>("t/purchases");
  EXPECT_EQ(t->GetItem(PurchaseKey::NO_ADS).id(), "no.ads");
  // The new price must show through GetPurchaseObject as well, so both lookups have to reach the
  // same object and not a copy.
  t->GetItem(PurchaseKey::NO_ADS).SetPrice("12");
  EXPECT_EQ(t->GetPurchaseObject(PurchaseKey::NO_ADS)->price, "12");
  // A purchase that exists but is of another kind gives null, not an exception. The kinds nest one
  // way only: a starter pack passes as a bundle, but a plain bundle does not pass as a starter
  // pack.
  EXPECT_EQ(t->GetBundlePurchaseObject(PurchaseKey::NO_ADS), nullptr);
  EXPECT_NE(t->GetBundlePurchaseObject(PurchaseKey::HERO1_BUNDLE), nullptr);
  EXPECT_NE(t->GetBundlePurchaseObject(PurchaseKey::STARTER_PACK), nullptr) << "a starter pack is a bundle";
  EXPECT_EQ(t->GetStarterPackPurchaseObject(PurchaseKey::HERO1_BUNDLE), nullptr);
  // Stops the test on null, because the next line dereferences the offer. The lifetime of 60
  // identifies it as the starter pack.
  ASSERT_NE(t->GetActiveOffer(), nullptr);
  EXPECT_FLOAT_EQ(t->GetActiveOffer()->lifeTime, 60);
}

}  // namespace
