// The load of the saved state: first start, seeding, skin reconciliation, migration steps and refusing newer saves.
#include <algorithm>

#include "engine/serial/serial.hpp"
#include "save_fixture.hpp"

namespace save_test {
namespace {

using ID = Inventory::AbilityID;
using Skin = Inventory::SkinID;

// Each test prepares the rows of an earlier session, lets the load run through
// Inventory::Instance() or Reload(), and compares the values in memory with the text in the store.
// The load checks the saved version first and refuses one it cannot migrate before it writes
// anything. Otherwise it runs one step per version up to 3, fills in the lists that need a row per
// table entry, and matches the skins with the table. After a load the store holds version 3, so a
// test that wants a migration step again has to seed the old version again.
class InventoryLoadTest : public SaveFixture {};

TEST_F(InventoryLoadTest, FirstStartWritesOnlyWhatTheLoadSeeds) {
  Inventory* inv = Inventory::Instance();
  // The exact set catches a superfluous row as well as a missing one. Values such as ENERGY have a
  // default in memory but get no row until something changes them.
  EXPECT_EQ(KeySet(), (std::set<std::string>{"TALENTS", "locationAnnouncers", "TALENTS_COOLDOWNS", "SuperpowersDeltas",
                                             "USED_ABILITES", "USED_SUPERPOWERS", "ABILITIES_DATA", "SKINS_STATUS",
                                             "SAVE_VERSION", "startTimestamp"}));
  EXPECT_EQ(Stored("SAVE_VERSION"), R"({"m_Value":3})");
  // One row per talent of the test table, each at level 0. The lists below are filled from their
  // tables in the same way, so a change to a test table changes these texts too.
  EXPECT_EQ(Stored("TALENTS"), R"({"m_Value":[{"talent":0,"level":0},{"talent":1,"level":0},{"talent":2,"level":0}]})");
  EXPECT_EQ(Stored("TALENTS_COOLDOWNS"),
            R"({"m_Value":[{"talent":0,"timestamp":0},{"talent":1,"timestamp":0},{"talent":2,"timestamp":0}]})");
  EXPECT_EQ(
      Stored("locationAnnouncers"),
      R"({"m_Value":[{"id":0,"shown":false},{"id":1,"shown":false},{"id":2,"shown":false},{"id":3,"shown":false},{"id":4,"shown":false}]})");
  EXPECT_EQ(Stored("SuperpowersDeltas"), R"({"m_Value":[3,5,7]})");
  EXPECT_EQ(Stored("USED_ABILITES"),
            R"({"m_Value":[{"id":4,"used":false},{"id":25,"used":false},{"id":3,"used":false}]})");
  EXPECT_EQ(Stored("ABILITIES_DATA"),
            R"({"m_Value":[{"itemID":4,"watchedADS":0},{"itemID":25,"watchedADS":0},{"itemID":3,"watchedADS":0}]})");
  // STANDARD starts found, unlocked, seen and selected, so the player owns a skin to wear from the
  // first start; the others start locked.
  EXPECT_EQ(Stored("SKINS_STATUS"),
            R"({"m_Value":[{"skinId":0,"found":true,"unlocked":true,"seen":true,"selected":true,"adsWatched":0},)"
            R"({"skinId":20,"found":false,"unlocked":false,"seen":false,"selected":false,"adsWatched":0},)"
            R"({"skinId":30,"found":false,"unlocked":false,"seen":false,"selected":false,"adsWatched":0}]})");
  // The value of the fixture's clock at the load.
  EXPECT_EQ(Stored("startTimestamp"), R"({"m_Value":1700000000})");

  // From here on these are defaults that live in memory only; none of their keys is in the set
  // above.
  EXPECT_EQ(inv->Energy.Value(), 20);
  EXPECT_EQ(inv->selectedAbility.Value(), ID::NONE);
  EXPECT_EQ(inv->selectedSuperpower.Value(), Inventory::SuperpowerID::NONE);
  EXPECT_EQ(inv->ABGroupSprint20.Value(), -1);
  EXPECT_EQ(inv->openedEnemies.Value(), (std::vector<Inventory::EnemyID>{Inventory::EnemyID::Fighter}));
  EXPECT_EQ(inv->levelStartInterstitial.Value(), 7);
  EXPECT_EQ(inv->laboratoryStatus.Value()._openedLocks, (std::deque<bool>{false, false, false}));
  // With no saved version there is nothing to upgrade, yet the closing success line is logged all
  // the same.
  EXPECT_FALSE(log().ContainsSubstring("Migration: upgrading"));
  EXPECT_TRUE(log().Contains("Migration successful!"));
  EXPECT_EQ(inv->gameObject().Name(), "[Inventory]");
}

TEST_F(InventoryLoadTest, LaterLoadsKeepTheStartStampAndTheSavedValues) {
  Inventory* inv = Inventory::Instance();
  // Assigning a value saves it at once; the reload below depends on that.
  inv->Coins = 40;
  inv->startTimestamp = 5;
  inv = Reload();
  EXPECT_EQ(inv->Coins.Value(), 40);
  // The load writes the clock into this stamp only when no stamp is saved. Overwriting it would
  // lose the play time not yet counted.
  EXPECT_EQ(inv->startTimestamp.Value(), 5);
}

// 25 is the id of ATTACK_DRONE. The step from 0 to 1 takes it out of the owned list, where it
// stands twice, and out of the stash, and sets the selection to 777, which is NONE.
TEST_F(InventoryLoadTest, VersionZeroDropsTheAttackDrone) {
  SeedValue("SAVE_VERSION", "0");
  SeedValue("ABILITIES", "[4,25,3,25]");
  SeedValue("ABILITIES_STASH", "[25]");
  SeedValue("SELECTED_ABILITY", "25");
  SeedValue("USED_ABILITES", R"([{"id":25,"used":false},{"id":4,"used":false},{"id":25,"used":false}])");
  Inventory* inv = Inventory::Instance();
  EXPECT_EQ(Stored("ABILITIES"), R"({"m_Value":[4,3]})");
  EXPECT_EQ(Stored("ABILITIES_STASH"), R"({"m_Value":[]})");
  EXPECT_EQ(Stored("SELECTED_ABILITY"), R"({"m_Value":777})");
  // The usage rows are kept, and only the last row for 25 is marked as used. That is the row
  // AbilityUsed reads when an id is listed twice.
  EXPECT_EQ(Stored("USED_ABILITES"),
            R"({"m_Value":[{"id":25,"used":false},{"id":4,"used":false},{"id":25,"used":true}]})");
  EXPECT_EQ(Stored("SAVE_VERSION"), R"({"m_Value":3})");
  EXPECT_EQ(inv->SaveVersion.Value(), 3);
  auto texts = log().Texts();
  // Gives the place of the first matching log line, so the comparisons below check that the steps
  // ran in rising order between the opening and the closing line.
  auto at = [&](const char* line) { return std::find(texts.begin(), texts.end(), line) - texts.begin(); };
  EXPECT_LT(at("STARTING VERSION MIGRATION: 0->3"), at("Migration: upgrading 0->1"));
  EXPECT_LT(at("Migration: upgrading 0->1"), at("Migration: upgrading 1->2"));
  EXPECT_LT(at("Migration: upgrading 1->2"), at("Migration: upgrading 2->3"));
  EXPECT_LT(at("Migration: upgrading 2->3"), at("SAVE VERSION IS NOW CURRENT: 3"));
  EXPECT_FALSE(log().Contains("Migration: upgrading 3->4"));
}

TEST_F(InventoryLoadTest, VersionOneRecordsNoAdsAsAPurchaseOnce) {
  // The step adds purchase 0 to an empty list and leaves a list that already has it alone, so both
  // end as [0].
  for (const char* keys : {"[]", "[0]"}) {
    SCOPED_TRACE(keys);
    // Needed in each round, because the previous load saved version 3 and the step would not run
    // again.
    SeedValue("SAVE_VERSION", "1");
    SeedValue("NoAds", "true");
    SeedValue("purchaseKeys", keys);
    Reload();
    EXPECT_EQ(Stored("purchaseKeys"), R"({"m_Value":[0]})");
  }
  SeedValue("SAVE_VERSION", "1");
  SeedValue("NoAds", "false");
  // The loop above left this row behind. It has to go, so that the check can tell whether the step
  // writes it when NoAds is false.
  Store().DeleteKey("purchaseKeys");
  Reload();
  EXPECT_FALSE(Store().HasKey("purchaseKeys"));
}

TEST_F(InventoryLoadTest, VersionTwoMovesTheStarterPackTimes) {
  SeedValue("SAVE_VERSION", "2");
  SeedValue("starterPackStartedTime", "1700000000");
  SeedValue("starterPackLastChanceTime", "1700500000");
  // The new start lies 2,332,800 s before the seeded one, which is nine times 4320 minutes of 60
  // s. With the fraction kept, each of the nine would be 45 s longer and the result 405 s earlier.
  Inventory::Instance();
  // lifeTime 4320.75 minutes is cut to 4320 before it becomes seconds.
  EXPECT_EQ(Stored("starterPackStartedTime"), R"({"m_Value":1697667200})");
  // The saved last-chance time is cleared, not moved along with the start.
  EXPECT_EQ(Stored("starterPackLastChanceTime"), R"({"m_Value":0})");
}

// A store without a version row is taken as version 3, even when it holds other values. The drone
// therefore stays owned, though the step from version 0 would remove it, and NoAds records no
// purchase, though the step from version 1 would.
TEST_F(InventoryLoadTest, NoVersionCountsAsCurrentAndRunsNoStep) {
  SeedValue("ABILITIES", "[25]");
  SeedValue("NoAds", "true");
  Inventory* inv = Inventory::Instance();
  EXPECT_EQ(inv->abilities.Value(), (std::vector<ID>{ID::ATTACK_DRONE}));
  EXPECT_FALSE(Store().HasKey("purchaseKeys"));
  EXPECT_EQ(Stored("SAVE_VERSION"), R"({"m_Value":3})");
  EXPECT_TRUE(log().Contains("STARTING VERSION MIGRATION: 3->3"));
}

TEST_F(InventoryLoadTest, NewerSaveIsRefusedBeforeAnythingIsWritten) {
  SeedValue("SAVE_VERSION", "4");
  SeedValue("ENERGY", "7");
  // Skin 999 is unknown to the table, so matching the skins would rewrite this row. If the load
  // reached that point before refusing, the snapshots would differ.
  SeedValue("SKINS_STATUS", R"([{"skinId":999,"selected":true}])");
  auto before = Snapshot();
  // The second round shows that a refusal can be repeated: Instance() tries the load again and
  // throws the same error, and does not return an object left over from the first try.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    try {
      Inventory::Instance();
      FAIL() << "the load went on";
    } catch (const SaveLoadError& e) {
      EXPECT_STREQ(e.what(), "Cannot migrate 4->3");
    }
    EXPECT_FALSE(Inventory::HasInstance()) << "no half-loaded inventory stays registered";
    EXPECT_EQ(Snapshot(), before);
  }
  EXPECT_TRUE(log().Contains("Cannot migrate 4->3"));
  // The refusal also reaches the engine, which keeps its message for whoever asks later.
  EXPECT_TRUE(engine().Failed());
  EXPECT_EQ(engine().FailureMessage(), "Cannot migrate 4->3");
}

TEST_F(InventoryLoadTest, DeltasAreReplacedOnlyWhenTheyDifferFromTheTable) {
  SeedValue("SuperpowersDeltas", "[3,5,7]");
  Inventory::Instance();
  // The seeded list equals the table, so nothing is replaced and nothing is logged.
  EXPECT_FALSE(log().ContainsSubstring("deltas old"));

  // One value too many is enough to count as different. The whole list is then replaced, not just
  // cut, and the log shows both lists with a space after each number.
  SeedValue("SuperpowersDeltas", "[3,5,7,2]");
  Reload();
  EXPECT_EQ(Stored("SuperpowersDeltas"), R"({"m_Value":[3,5,7]})");
  EXPECT_TRUE(log().Contains("deltas old: 3 5 7 2 \ndeltas new: 3 5 7 "));
}

// Two superpowers are owned but only one counts as shown, so the load raises the count to 2 and
// saves it.
TEST_F(InventoryLoadTest, SuperpowersShownCatchesUpWithTheOwnedCount) {
  SeedValue("SUPERPOWERS", "[1,2]");
  SeedValue("superpowersShown", "1");
  Inventory* inv = Inventory::Instance();
  EXPECT_EQ(inv->superpowersShown.Value(), 2);
  EXPECT_EQ(Stored("superpowersShown"), R"({"m_Value":2})");
  EXPECT_TRUE(log().Contains("Set show value - 2"));
}

// After the load there must be exactly one status per table row, whatever was saved. Comparing
// only the number of rows would miss the second case, where three statuses face three table rows
// but 55 stands in the place of 20.
TEST_F(InventoryLoadTest, SkinsAreReconciledByIdWithTheTable) {
  struct Case {
    const char* name;
    const char* statuses;
    const char* selected;
  };
  // The second list has as many statuses as the table has rows but names a removed skin.
  for (Case c : {Case{"removed selected skin",
                      R"([{"skinId":0},{"skinId":20},{"skinId":30},{"skinId":55,"selected":true}])", "55"},
                 Case{"same count, unknown id", R"([{"skinId":0},{"skinId":55,"selected":true},{"skinId":30}])", "55"},
                 Case{"skin listed twice", R"([{"skinId":0},{"skinId":30,"selected":true},{"skinId":30}])", "30"}}) {
    SCOPED_TRACE(c.name);
    SeedValue("SKINS_STATUS", c.statuses);
    SeedValue("SELECTED_SKINS", c.selected);
    // Reload() and not Instance(), since from the second case on an inventory already exists.
    Inventory* inv = Reload();
    std::vector<Skin> ids;
    for (const auto& s : inv->skinsStatus.Value()) ids.push_back(s.skinId);
    // Sorted because rows that are added or removed may change the order, which this test leaves
    // open. A skin listed twice would still show up as a fourth id.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<Skin>{Skin::STANDARD, Skin::BLACK, Skin::CYCLOPS}));
    // The removed skin 55 gives way to STANDARD. In the last case 30 is a valid skin that was
    // merely listed twice, so it stays worn.
    Skin worn = std::string(c.selected) == "55" ? Skin::STANDARD : Skin::CYCLOPS;
    EXPECT_EQ(inv->selectedSkin.Value(), worn);
    for (const auto& s : inv->skinsStatus.Value())
      EXPECT_EQ(s.selected, s.skinId == worn) << static_cast<int>(s.skinId);
  }
}

// BLACK has 5 videos watched where 3 are needed, but is not unlocked. The count is brought down to
// 2, one below the need, so one more video is left to watch. CYCLOPS needs none, so it becomes
// unlocked, and its seen mark is taken back.
TEST_F(InventoryLoadTest, SkinVideoCountsFollowTheTable) {
  // BLACK asks for 3 videos, CYCLOPS for none.
  SeedValue("SKINS_STATUS",
            R"([{"skinId":0,"selected":true},{"skinId":20,"adsWatched":5},{"skinId":30,"adsWatched":1,"seen":true}])");
  Inventory* inv = Inventory::Instance();
  const auto* black = inv->GetSkinStatus(Skin::BLACK);
  const auto* cyclops = inv->GetSkinStatus(Skin::CYCLOPS);
  EXPECT_EQ(black->adsWatched, 2);
  EXPECT_FALSE(black->unlocked);
  EXPECT_TRUE(cyclops->unlocked);
  EXPECT_FALSE(cyclops->seen);
}

TEST_F(InventoryLoadTest, UnreadableValueLoadsItsDefaultAndTheRestLoads) {
  // The closing brace is missing, so this text is not JSON at all. COMPLETION below is valid JSON
  // with a text where a number belongs. Both load as their defaults, and neither stops the load.
  Seed("COINS", "{\"m_Value\":1");
  Seed("COMPLETION", R"({"m_Value":{"level":"nine"}})");
  Inventory* inv = Inventory::Instance();
  EXPECT_EQ(inv->Coins.Value(), 0);
  EXPECT_EQ(inv->completion.Value().level, 0);
  // The unreadable text is kept under a second key, so the default does not cost the player the
  // only copy.
  EXPECT_EQ(Stored("COINS.corrupt"), "{\"m_Value\":1");
  EXPECT_TRUE(log().ContainsSubstring("\"COINS\""));
  EXPECT_TRUE(log().ContainsSubstring("\"COMPLETION\""));
  inv->Coins = 3;
  // A value that could not be read can still be saved normally afterwards.
  EXPECT_EQ(Stored("COINS"), R"({"m_Value":3})");
}

// The new scene has no objects. The inventory must outlive the change, because a pointer fetched
// before it is still in use after it; the same address shows that no second one was built.
TEST_F(InventoryLoadTest, LoadedInventorySurvivesSceneLoads) {
  Inventory* inv = Inventory::Instance();
  LoadTestScene("Other", json{{"format", "zolt-scene/1"}, {"objects", json::array()}});
  // One frame is run so that work put off until after the scene load is covered too.
  Frames(1);
  EXPECT_EQ(Inventory::Instance(), inv);
}

// An ordinary location is announced once per run, whereas the bonus location is announced every
// time. What was shown is kept in memory only: the store gets no ANNOUNCERS row, and after a
// reload LOCATION_2 is announced again.
TEST_F(InventoryLoadTest, ShowAnnouncerOncePerLocationAndRun) {
  using L = Inventory::LocationID;
  Inventory* inv = Inventory::Instance();
  EXPECT_TRUE(inv->ShowAnnouncer(L::LOCATION_2));
  EXPECT_FALSE(inv->ShowAnnouncer(L::LOCATION_2));
  EXPECT_TRUE(inv->ShowAnnouncer(L::BONUS_LOCATION_0));
  EXPECT_TRUE(inv->ShowAnnouncer(L::BONUS_LOCATION_0));
  EXPECT_FALSE(Store().HasKey("ANNOUNCERS"));
  EXPECT_TRUE(Reload()->ShowAnnouncer(L::LOCATION_2));
}

// Thirteen steps become true, while firstTutorial and the three tool tips stay false. The whole
// text is compared, so a step added to the saved record has to be added here as well.
TEST_F(InventoryLoadTest, SkipTutorialSetsTheMenuStepsOnly) {
  Inventory* inv = Inventory::Instance();
  inv->SkipTutorial();
  EXPECT_EQ(Stored("FTUE_STAGES"),
            R"({"m_Value":{"superpowerButton":true,"superpowerScreenSelect":true,"superpowerScreenExit":true,)"
            R"("superpowerUse":true,"talentsUpgrade":true,"abilityButton":true,"abilityScreenSelect":true,)"
            R"("abilityScreenExit":true,"backdash":true,"laboratoryButton":true,"laboratoryKeys":true,)"
            R"("laboratoryTokens":true,"laboratoryBuilding":true,"firstTutorial":false,"abilityLevelToolTip":false,)"
            R"("bossLevelToolTip":false,"bonusLevelToolTip":false}})");
}

// The keys are the saved layout itself: a misspelt one would silently start that value afresh on every device.
TEST_F(InventoryLoadTest, EveryValueLivesUnderItsOwnKey) {
  Inventory* inv = Inventory::Instance();
  // The left side points at the key each value really uses, and the right side spells it out again
  // by hand. Keys do not always follow the member names: interstitialsCoint is saved under
  // interstitialsCount, and USED_ABILITES is spelt that way in the store. Correcting such a
  // spelling would make the load look for a row that existing saves do not have. A newly saved
  // value needs a line here.
  const std::vector<std::pair<const std::string*, const char*>> keys = {
      {&inv->Point.Key(), "POINT"},
      {&inv->Coins.Key(), "COINS"},
      {&inv->Keys.Key(), "KEYS"},
      {&inv->Tokens.Key(), "TOKENS"},
      {&inv->Energy.Key(), "ENERGY"},
      {&inv->Gems.Key(), "GEMS"},
      {&inv->talents.Key(), "TALENTS"},
      {&inv->talentsCooldowns.Key(), "TALENTS_COOLDOWNS"},
      {&inv->completion.Key(), "COMPLETION"},
      {&inv->ftueState.Key(), "FTUE_STATE"},
      {&inv->lastEnergyUse.Key(), "UNIX_TIME"},
      {&inv->lastEnergyAdUse.Key(), "UNIX_TIME2"},
      {&inv->abilities.Key(), "ABILITIES"},
      {&inv->abilitiesStash.Key(), "ABILITIES_STASH"},
      {&inv->notifyAbilities.Key(), "ABILITIES_NOTIFY"},
      {&inv->notifySuperpower.Key(), "SUPERPOWER_NOTIFY"},
      {&inv->selectedAbility.Key(), "SELECTED_ABILITY"},
      {&inv->usedAbilities.Key(), "USED_ABILITES"},
      {&inv->abilitiesData.Key(), "ABILITIES_DATA"},
      {&inv->superpowers.Key(), "SUPERPOWERS"},
      {&inv->selectedSuperpower.Key(), "SELECTED_SUPERPOWER"},
      {&inv->usedSuperpowers.Key(), "USED_SUPERPOWERS"},
      {&inv->selectedSkin.Key(), "SELECTED_SKINS"},
      {&inv->skinsStatus.Key(), "SKINS_STATUS"},
      {&inv->ftueStages.Key(), "FTUE_STAGES"},
      {&inv->shownAnnouncers.Key(), "ANNOUNCERS"},
      {&inv->LevelLastSuperpowerOpened.Key(), "LevelLastSuperpowerOpened"},
      {&inv->InterstitialTimestamp.Key(), "InterstitialTimestamp"},
      {&inv->NoAds.Key(), "NoAds"},
      {&inv->OfferNoAds.Key(), "OfferNoAds"},
      {&inv->rateUsShown.Key(), "rateUsShown"},
      {&inv->starterPackLastChanceTime.Key(), "starterPackLastChanceTime"},
      {&inv->starterPackHidden.Key(), "starterPackHidden"},
      {&inv->lastLoginTime.Key(), "lastLoginTime"},
      {&inv->starterPackStartedTime.Key(), "starterPackStartedTime"},
      {&inv->purchaseKeys.Key(), "purchaseKeys"},
      {&inv->interstitialsCoint.Key(), "interstitialsCount"},
      {&inv->rewardedVideosCount.Key(), "rewardedVideosCount"},
      {&inv->totalSecondsInGame.Key(), "totalSecondsInGame"},
      {&inv->startTimestamp.Key(), "startTimestamp"},
      {&inv->levelStartTimestamp.Key(), "levelStartTimestamp"},
      {&inv->levelTime.Key(), "levelTime"},
      {&inv->locationAnnouncers.Key(), "locationAnnouncers"},
      {&inv->openedEnemies.Key(), "OPENED_ENEMIES"},
      {&inv->laboratoryStatus.Key(), "LABORATORY_STATUS"},
      {&inv->superpowersDeltas.Key(), "SuperpowersDeltas"},
      {&inv->currentBoost.Key(), "CurrentBoost"},
      {&inv->superpowersShown.Key(), "superpowersShown"},
      {&inv->boosterStatus.Key(), "boostersStatus"},
      {&inv->audioStatus.Key(), "audioStatus"},
      {&inv->analytics.Key(), "analytics"},
      {&inv->ABGroupSprint19.Key(), "abGroupSprint19"},
      {&inv->ABGroupSprint20.Key(), "abGroupSprint20"},
      {&inv->levelStartInterstitial.Key(), "levelStartInterstitial"},
      {&inv->weekendOfferStatus.Key(), "weekendOfferStatus"},
      {&inv->questRewards.Key(), "questRewards"},
      {&inv->SaveVersion.Key(), "SAVE_VERSION"},
  };
  std::set<std::string> distinct;
  for (const auto& [key, expected] : keys) {
    // Compares the text, as one side is a std::string.
    EXPECT_EQ(*key, expected);
    distinct.insert(*key);
  }
  // A set keeps equal keys once, so it is smaller than the list as soon as two values use the same
  // one. Such values would overwrite each other's row with every save.
  EXPECT_EQ(distinct.size(), keys.size()) << "two values share a key";
}

}  // namespace
}  // namespace save_test
