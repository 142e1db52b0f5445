#pragma once
// The lobby's talents panel: one level-up button per talent. A level-up costs coins from the talent's price list
// (scaled by the game-plus cycle past its end); short of coins, a rewarded video may pay for it once per cooldown. A
// level-up is celebrated by the lobby's talent cutscene and pillars, or (A/B) by a gain text and a stretching bar.
#include <cstdint>
#include <string>
#include <vector>

#include "data/tables_powers.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/routine/routine.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "ui/screen.hpp"

namespace Zolt::RuntimeFlow {
class Character;
}

namespace Zolt::UI {

class TalentWidget;

class TalentListItem : public engine::Behaviour {
  ENGINE_TYPE(TalentListItem, engine::Behaviour, "Zolt.UI.TalentListItem")

 public:
  using ItemID = Zolt::Data::TalentItemID;

  ItemID _type = ItemID::HEALTH;
  engine::Ref<engine::Button> btn;
  engine::Ref<engine::Image> talentImage_unlocked;
  engine::Ref<engine::Text> talentName_unlocked, levelLabel_unlocked;
  engine::Ref<engine::Image> talentImage_locked;
  engine::Ref<engine::Text> talentName_locked, levelLabel_locked;
  engine::Ref<engine::ParticleSystem> upgradeGlow;
  engine::Ref<engine::ParticleSystem> _buyEffect;
  engine::Ref<engine::Transform> _punchRoot;
  engine::Ref<engine::GameObject> priceRootUnlocked, priceRootLocked, priceLockedRoot, priceLockedByLevelRoot,
      maxLvlRoot, buyUnlocked, adsButton;
  engine::Ref<engine::Text> priceText, priceLockedText, lockedByLevelText;
  float curTime = 2;
  float targetTime = 2;

  ENGINE_FIELDS(_type, btn, talentImage_unlocked, talentName_unlocked, levelLabel_unlocked, talentImage_locked,
                talentName_locked, levelLabel_locked, upgradeGlow, _buyEffect, _punchRoot, priceRootUnlocked,
                priceRootLocked, priceLockedRoot, priceLockedByLevelRoot, maxLvlRoot, buyUnlocked, adsButton, priceText,
                priceLockedText, lockedByLevelText, curTime, targetTime)

 public:
  bool canBeUpgraded = false;
  int nextUpgradeCost = 0;
  bool maxLvlReached = false;
  bool enoughMoney = false;
  bool adsActive = false;
  int64_t adsCooldown = 0;
  int64_t timeDiff = 0;
  engine::Ref<TalentWidget> talentWidjet;

  void Initialize(const Zolt::Data::TalentData& row);
  void Initialize2(const Zolt::Data::TalentData& row) { Initialize(row); }
  void Refresh();
  void CheckUpgrade();
  void FinishUpgrade(bool forAds);
  void onReward();
  void CoinsChanged(int value);
  static const std::string& GetPlace(ItemID type);
  void SetInteractable(bool on);
  // The older screen's upgrade sequence (meta/screen_talents.cpp): raise, refresh, effect and punch; move last.
  void Upgraded();
  void Emerge();
  // The level-up button's tap.
  void OnClick();

  ItemID Type() const { return _type; }
  bool CanBeUpgraded() const { return canBeUpgraded; }
  bool HasAdButton() const { return adsButton && adsButton->activeSelf(); }
  int Level() const { return level_; }

  // The next level-up's coins: the game-plus price past the end of the list, else the listed one; at the last level
  // the previous cost. Exposed for the price display's checks.
  static int PriceFor(const Zolt::Data::TalentData& row, int level, int previous);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool AdsAvailable();
  void ShowPriceArea();
  const Zolt::Data::TalentData* Row() const;
  int level_ = 0;
  bool subscribed_ = false;
  bool lobbyLeft_ = false;  // Play was pressed: no more level-ups in this lobby
  engine::Subscription coins_{};
};

class TalentWidget : public Screen {
  ENGINE_TYPE(TalentWidget, Screen, "Zolt.UI.TalentWidget")

 public:
  using ItemID = Zolt::Data::TalentItemID;

  struct BarStyle {
    ItemID talent = ItemID::HEALTH;
    engine::Ref<engine::Sprite> backgroundSprite;
    engine::Color backgroundColor = engine::Color::White();
    engine::Ref<engine::Sprite> handleSprite;
    engine::Color handleColor = engine::Color::White();
    ENGINE_STRUCT_FIELDS(talent, backgroundSprite, backgroundColor, handleSprite, handleColor)
  };

  std::vector<engine::Ref<TalentListItem>> _items;
  engine::Ref<engine::RectTransform> talentsRoot;
  float timeBetweenPillars = 0.5f;
  // The bar's rect; its handle is an image whose fill is the bar's value.
  engine::Ref<engine::RectTransform> upgradeBar;
  engine::Ref<engine::Image> upgradeBarHandle;
  std::vector<BarStyle> barStyles;
  float minNumberSpeedProgress = 0.5f;
  float minVisualProgress = 2.5f;
  float barFadeDuration = 0.3f;
  float barFillDelay = 0.3f;

  ENGINE_FIELDS(_items, talentsRoot, timeBetweenPillars, upgradeBar, upgradeBarHandle, barStyles,
                minNumberSpeedProgress, minVisualProgress, barFadeDuration, barFillDelay)

 public:
  // What a level-up from `level` shows with the gain text: "+10 HP", "+5 DMG", "+0.5% SPD", and the bar's growth.
  struct Gain {
    std::string text;
    float barGrowth = 0;
  };
  Gain GainOf(ItemID talent, int level) const;

  bool talentUpgradeInProgress() const;
  float pillarTime = 0;
  float barFillValue = 0.2f;
  ItemID lastUpgradedTalent = ItemID::ATTACK_SPEED;
  float barMax = 0, barValue = 1, delay = 0;
  // The last gain text shown, for the celebration's checks.
  std::string lastGainText;

  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::TALENT_WIDGET; }
  void InitializeScreen() override;
  void Show(Callback onComplete = {}) override;
  void ShowInstant() override;
  void Hide(Callback onComplete = {}) override;

  const std::vector<engine::Ref<TalentListItem>>& Items() const { return _items; }
  void RefreshTalents();
  void PlayPillarFX();
  void PlayPillarFX(ItemID talent);
  // The celebration of a level-up, read before the level rises.
  void Celebrate(ItemID talent);
  bool BarRunning() const { return barAnim_.IsRunning(); }

 private:
  engine::Routine UpgradeBarAnimation();
  void SetBar();
  bool Available() const;
  void StartTutorial();
  Zolt::RuntimeFlow::Character* character_ = nullptr;
  engine::RoutineHandle barAnim_;
  engine::Ref<engine::CanvasGroup> barCGroup_;
  engine::Ref<engine::Image> barImage_;
  float barDefaultSize_ = 0;
};

}  // namespace Zolt::UI
