// The shipped hard and ability levels as a player meets them: the sparring lobby and the booster box before the
// fight, the arcade machine's secret boxes after it, and the new-skin popup after a win, tapped on the real screens.
#include <gtest/gtest.h>

#include <algorithm>

#include "../kit/shipped_level_fixture.hpp"
#include "combat/character.hpp"
#include "data/db.hpp"
#include "data/level_format.hpp"
#include "enemies/enemy.hpp"
#include "engine/core/time.hpp"
#include "flow/booster_box.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "save/inventory.hpp"
#include "ui/popup_ability.hpp"
#include "ui/screen_booster.hpp"
#include "ui/screen_new_skin.hpp"

namespace shippedlevel {
namespace {

using Zolt::UI::Composition;

// Shared steps for levels played from a seeded save: StartAt boots into the lobby, and the tests
// then tap objects on the real screens.
class ShippedKinds : public ShippedLevelTest {
 protected:
  // Starts at a saved level, counted from zero: 6 is the seventh level. The seeds come before
  // Boot, so the save is in place when the game starts. A failing ASSERT in here leaves only this
  // helper, not the calling test.
  void StartAt(int level) {
    Seed("COMPLETION",
         "{\"level\":" + std::to_string(level) + ",\"wave\":0,\"superPunchFill\":0.0,\"lastUnlockedLocation\":0}");
    Seed("FTUE_STATE", "99");
    Seed("FTUE_STAGES", R"({"firstTutorial":true,"backdash":true,"laboratoryButton":true})");
    // claimed, so that the first tap on the play button plays instead of collecting a quest reward
    Seed(
        "questRewards",
        R"(["quest_the_1st_meeting_reward","quest_falling_star_reward","quest_grenade_thrower_reward","quest_bandits_vault_reward","quest_king_of_thieves_reward"])");
    Boot();
    ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 10)) << Problems();
    RealSeconds(1.5);
  }
  // Failure text only: gtest evaluates what is streamed into an assertion when it fails, so a
  // passing wait never builds this. An x of -999 stands for no hero, and empty entries in the
  // enemy list are skipped.
  std::string Where() const {
    std::string out = " hero x=" + std::to_string(Hero() ? Hero()->transform().position().x : -999);
    for (const auto& e : Runtime::Instance()->CurrentLocation()->Enemies())
      if (e)
        out += " enemy x=" + std::to_string(e->transform().position().x) + " god=" + std::to_string(e->IsGod) +
               " hp=" + std::to_string(e->Health().CurrentValue()) + " dead=" + std::to_string(e->IsDead());
    return out;
  }
  template <class T>
  T* Find() const {
    return engine::Object::FindObjectOfType<T>();
  }
  // True means a tap was sent to the object's centre on the screen, not that the object reacted;
  // the tests check the effect themselves. A null or inactive object gets no tap and gives false.
  bool TapObject(const engine::GameObject* go) {
    if (!go || !go->activeInHierarchy()) return false;
    TapAt(ScreenCenter(*go));
    return true;
  }
};

TEST_F(ShippedKinds, AHardLevelSparsThenWalksToTheBoxAndTheFreeCardIsKept) {
  StartAt(5);
  ASSERT_NE(Runtime::Instance()->CurrentLocation()->BoosterBox(), nullptr) << "the hard level places its box";
  EXPECT_EQ(AliveEnemies(), 2) << "two sparring dummies" << Problems();
  ASSERT_TRUE(TapButton("PlayWidget/Button"));
  // This wait leaves out the last argument, which makes the other fights tap enemies, so the
  // dummies must fall without a tap from the test.
  ASSERT_TRUE(RunUntil([this] { return AliveEnemies() == 0; }, 30)) << "the dummies fall" << Problems() << Where();
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::BOOSTER_MENU; }, 30)) << Problems();
  auto* screen = Find<Zolt::UI::ScreenBooster>();
  ASSERT_NE(screen, nullptr);
  RealSeconds(0.6);
  ASSERT_EQ(screen->Cards().size(), 3u);
  const auto kind = screen->BoostType(0);
  ASSERT_TRUE(TapObject(&screen->Cards()[0]->gameObject()));
  Step();
  EXPECT_EQ(Inventory::Instance()->boosterStatus.Value().GetItem(kind)->level, 1) << Problems();
  // The condition itself taps: TapButton is tried until it succeeds, and the first success ends
  // the wait, so the button is tapped once.
  ASSERT_TRUE(RunUntil([this] { return TapButton("NoThanks"); }, 5));
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::GAME_HUD_MAIN; }, 20)) << Problems();
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::GAME_WIN_RESULT; }, 240, true))
      << "taps " << taps << ", enemies alive " << AliveEnemies() << Problems();
  EXPECT_EQ(CompletionLevel(), 6);
}

// This fight ends at the ability choice instead of the win result. The saved level is read at
// three points: 2 before a box, 3 right after the free box, still 3 at the result. That pins the
// write to the box tap.
TEST_F(ShippedKinds, AnAbilityLevelEndsAtTheArcadeWhoseFreeBoxCompletesIt) {
  StartAt(2);
  ASSERT_TRUE(TapButton("PlayWidget/Button"));
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::GAME_CHOOSE_ABILITIES; }, 240, true))
      << "taps " << taps << ", enemies alive " << AliveEnemies() << Problems();
  auto* popup = Find<Zolt::UI::PopupAbility>();
  ASSERT_NE(popup, nullptr);
  RealSeconds(3);
  ASSERT_EQ(popup->Boxes().size(), 3u);
  EXPECT_EQ(CompletionLevel(), 2) << "nothing is written before a box opens";
  ASSERT_TRUE(TapObject(&popup->Boxes()[2]->gameObject()));
  Step();
  EXPECT_EQ(popup->SelectedCount(), 1);
  EXPECT_EQ(CompletionLevel(), 3) << "the free box completes the level";
  RealSeconds(1.5);
  ASSERT_TRUE(TapObject(&popup->_tapToContinueButton->gameObject()));
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::GAME_WIN_RESULT; }, 30)) << Problems();
  EXPECT_EQ(CompletionLevel(), 3) << "the result does not write an ability level again";
}

TEST_F(ShippedKinds, ABonusLevelOnTheBonusLocationPaysItsWaveCoinsAndItsWinReward) {
  StartAt(4);
  EXPECT_EQ(Runtime::Instance()->currentLocationID, Zolt::Data::LocationItemID::BONUS_LOCATION_0);
  const auto& row = Zolt::Data::DB::Instance()->progression()->GetLevel(4);
  ASSERT_EQ(row.type, Zolt::Data::LevelType::Bonus);
  int waveCoins = 0;
  // A negative wave reward counts as zero: rewards of 10, -1 and 5 would add up to 15.
  for (const auto& wave : row.waves) waveCoins += std::max(0, wave.waveReward);
  // With a sum of zero the wave coin check below would pass at once and prove nothing.
  ASSERT_GT(waveCoins, 0);
  // Taken before the play tap, so the checks compare only what this run adds, whatever the save
  // held.
  const int coins0 = Inventory::Instance()->Coins;
  ASSERT_TRUE(TapButton("PlayWidget/Button"));
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::GAME_WIN_RESULT; }, 240, true))
      << "taps " << taps << ", enemies alive " << AliveEnemies() << Problems();
  EXPECT_TRUE(RunUntil([&] { return Inventory::Instance()->Coins - coins0 >= waveCoins; }, 10))
      << "every wave's coins reach the counter: " << Inventory::Instance()->Coins - coins0 << " of " << waveCoins;
  // The reward is paid by the no-thanks tap, or on reaching the superpower panel when the bar fills.
  for (int i = 0; i < 15 && Inventory::Instance()->Coins - coins0 < waveCoins + row.endLevelReward; ++i) {
    TapButton("LoseIt");  // the video skin this level makes available is declined
    TapButton("NoThanks");
    // Up to 15 rounds, one second each. The results of both taps are ignored, since either button
    // may be absent in a given round.
    RealSeconds(1);
  }
  EXPECT_EQ(Inventory::Instance()->Coins - coins0, waveCoins + row.endLevelReward);
  EXPECT_EQ(CompletionLevel(), 5);
}

TEST_F(ShippedKinds, AWinThatMakesAFlaggedSkinAvailableOffersItAndATapTakesIt) {
  // The seventh level makes a free skin available; the shipped table flags it for the popup.
  const auto skin = static_cast<Zolt::Data::SkinItemID>(30);
  // The next three checks guard the test's assumptions about the shipped table, so a changed row
  // fails here and not as a missing popup much later.
  const auto& row = Zolt::Data::DB::Instance()->skins()->GetItem(skin);
  ASSERT_EQ(row.levelToUnlock, 7);
  ASSERT_TRUE(row.showAfterLevelCompletion);
  ASSERT_EQ(row.adsToUnlock, 0);
  StartAt(6);
  ASSERT_TRUE(TapButton("PlayWidget/Button"));
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::GAME_WIN_RESULT; }, 240, true))
      << "taps " << taps << ", enemies alive " << AliveEnemies() << Problems();
  ::ScreenNewSkin* popup = nullptr;
  ASSERT_TRUE(RunUntil([&] { return (popup = Find<::ScreenNewSkin>()) != nullptr; }, 20)) << "no popup" << Problems();
  // Finding the popup is not enough: its button is tapped only once it accepts input.
  ASSERT_TRUE(RunUntil([popup] { return popup->_getItButton->IsInteractable(); }, 20)) << Problems();
  EXPECT_EQ(popup->SkinToShow(), skin);
  EXPECT_FALSE(popup->_loseItButton->gameObject().activeSelf()) << "a free skin can only be taken";
  // Still locked before the tap, so the unlock checked below is the tap's doing and not the
  // level's.
  EXPECT_FALSE(Inventory::Instance()->GetSkinStatus(skin)->unlocked);
  ASSERT_TRUE(TapObject(&popup->_getItButton->gameObject()));
  Step();
  EXPECT_TRUE(Inventory::Instance()->GetSkinStatus(skin)->unlocked) << Problems();
  EXPECT_EQ(Inventory::Instance()->selectedSkin.Value(), skin);
  EXPECT_TRUE(RunUntil([popup] { return !popup->gameObject().activeInHierarchy(); }, 10)) << "the popup closes";
  EXPECT_TRUE(RunUntil([this] { return TapButton("NoThanks"); }, 10)) << "the win screen goes on";
}

}  // namespace
}  // namespace shippedlevel
