#pragma once
// The booster menu of a hard level: three cards drawn from the offerable boosters. The first pick is free, each
// further one costs a rewarded video; every pick raises the boost level of the cards still on offer and saves the
// picked ones at their level (1, 2, 3 in pick order). The coin booster pays a share of the level's end reward, once
// per level number. "No thanks" (or the screen itself, a second after the last card) leaves; the booster sequence of
// the level listens to that button too.
//
// A card waiting for its video stays on offer until the video's reward arrives: a video that never answers grants
// nothing, and the next completed pick does not take it along.
#include <string>
#include <vector>

#include "data/item_ids.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui.hpp"
#include "ui/counter.hpp"
#include "ui/screen.hpp"

struct RewardedRequest;

// One card's view, on the card template's root.
class BoosterLevel : public engine::Behaviour {
  ENGINE_TYPE(BoosterLevel, engine::Behaviour, "BoosterLevel")

 public:
  engine::Ref<engine::Text> titleText;
  engine::Ref<engine::Image> cardIcon;
  engine::Ref<engine::GameObject> backgroundMiniCardImage;  // the percentage badge
  engine::Ref<engine::GameObject> moneyText;
  engine::Ref<ValueCounter> moneyCounter;
  engine::Ref<ValueCounter> percentCounter;
  engine::Ref<engine::Button> button;
  ENGINE_FIELDS(titleText, cardIcon, backgroundMiniCardImage, moneyText, moneyCounter, percentCounter, button)
};

namespace Zolt::UI {

class ScreenBooster : public Screen {
  ENGINE_TYPE(ScreenBooster, Screen, "Zolt.UI.ScreenBooster")

 public:
  struct CardSettings {
    Zolt::Data::BoosterItemID boosterType = Zolt::Data::BoosterItemID::NONE;
    std::string title;
    engine::Ref<engine::Object> icon;
    bool showPercent = true;
    ENGINE_STRUCT_FIELDS(boosterType, title, icon, showPercent)
  };

  std::vector<CardSettings> boosterSettings;
  std::vector<engine::Ref<engine::Transform>> boosterSpawnPoints;
  engine::Ref<engine::GameObject> cardTemplate;
  engine::Ref<engine::GameObject> TitleObject;
  engine::Ref<engine::Button> NoThanks;
  std::vector<engine::Ref<engine::Button>> adsButtons;
  std::vector<engine::Ref<engine::GameObject>> checkMarkObjects;
  std::vector<engine::Ref<engine::GameObject>> UpgradeFX;
  float pauseAfterAllBoostersTaken = 1;
  ENGINE_FIELDS(boosterSettings, boosterSpawnPoints, cardTemplate, TitleObject, NoThanks, adsButtons, checkMarkObjects,
                UpgradeFX, pauseAfterAllBoostersTaken)

 public:
  static constexpr int kCards = 3;

  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::START_BOOSTER_BTN; }
  void InitializeScreen() override;
  void Show(Callback onComplete = {}) override;
  void ShowInstant() override;

  // A tap on card index or on its video button.
  void BoosterButtonClick(int index);
  // The watched video's grant for the card waiting for it.
  void onReward(const RewardedRequest& request);
  void ExitScreen();
  // Leaves as "no thanks" does, raising its click so every listener hears it.
  void FinishScreen();
  // Coins of the coin booster at a booster level (-1: its saved level): the level's end reward, or that percentage
  // of it truncated toward zero.
  static int GetBoostersCoinsReward(int level);

  const std::vector<engine::Ref<BoosterLevel>>& Cards() const { return boosterCards; }
  Zolt::Data::BoosterItemID BoostType(int i) const { return boostTypes[static_cast<size_t>(i)]; }
  bool OnOffer(int i) const { return adsButtonActive[static_cast<size_t>(i)]; }
  int BoostLevelOf(int i) const { return boostLevel[static_cast<size_t>(i)]; }
  int ClickedCount() const { return clickedCount; }
  int AddCoins() const { return addCoins; }

 private:
  void BuildOffer();
  void ProcessBtnClick(int index);
  void RefreshCard(int i, bool tween);
  void RefreshMoney(bool tween);
  int CardCount() const { return static_cast<int>(boosterCards.size()); }

  std::vector<engine::Ref<BoosterLevel>> boosterCards;
  std::vector<bool> adsButtonActive = std::vector<bool>(kCards, true);
  std::vector<int> boostLevel = std::vector<int>(kCards, 0);
  std::vector<Zolt::Data::BoosterItemID> boostTypes =
      std::vector<Zolt::Data::BoosterItemID>(kCards, Zolt::Data::BoosterItemID::NONE);
  std::vector<bool> showPercent = std::vector<bool>(kCards, true);
  uint16_t clickedCount = 0;
  int selectedIndex = -1;
  int addCoins = 0;
  int moneyCard = -1;  // the card of the coin booster, when one is offered
  bool built_ = false;
  engine::TweenRef finish_;
};

}  // namespace Zolt::UI
