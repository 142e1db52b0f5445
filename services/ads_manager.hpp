#pragma once
// The older ad facade the screens used before the host ad bridge took over the work. It still gives the placement
// ids that video buttons and rewarded calls name, the availability answer that greys video buttons, and the
// analytics hooks the inventory, the laboratory and the level flow call at milestones. Its rewarded call grants at
// once (this edition shows no video through it), its interstitial and banner calls do nothing, its hooks only log.
//
// The level hooks take the saved completion level from their caller: the saved state sits above this layer.
#include <functional>
#include <string>
#include <string_view>

#include "data/item_ids.hpp"
#include "foundation/singleton.hpp"

namespace Zolt::Ads {

class AdsManager : public Singleton<AdsManager> {
  ENGINE_TYPE(AdsManager, Singleton<AdsManager>, "Zolt.Ads.AdsManager")

 public:
  // Placement ids.
  static inline const std::string ability = "buff_kelo";
  static inline const std::string skin = "skin_kelo";
  static inline const std::string base_gem = "gold_kelo";
  static inline const std::string win_x2 = "double_kelo";
  static inline const std::string win_Superpower_booter = "add_energy_kelo";
  static inline const std::string win_skin = "dj_kelo";
  static inline const std::string win_Superpower = "mission_kelo";
  static inline const std::string talent_attack = "gift_kelo";
  static inline const std::string talent_hp = "shop_kelo";
  static inline const std::string talent_speed = "upgrade_dj_kelo";
  static inline const std::string revive = "level_fail_kelo";
  static inline const std::string booster = "fast_kelo";
  static inline const std::string fail_x3 = "pass_kelo";
  static inline const std::string secret = "rotary_kelo";
  static inline const std::string win_fail_plaque = "level_win";
  static inline const std::string exit_game = "exit_game";
  static inline const std::string sign = "level_up_kelo";

  // The availability answer inside the engine's editor.
  static inline bool isInternetReady_test = false;
  static inline const std::string appName = "vormi_AD_";
  static constexpr const char* InterstitialPlacement = "DefaultInterstitial";
  static constexpr const char* BannerPlacement = "Default";

  // Shown and set by the debug options only.
  bool hasAds = true;
  bool rvAvailable = true;
  int videoShownCount = 1;
  int interShownCount = 1;
  int boostersShownCount = 1;
  double lastAvailableTime = -10000;

  // The placement id of a talent's video button.
  static const std::string& TalentPlace(Data::TalentItemID talent);

  // Whether a video can be shown for the placement: the channel's answer (always yes), in the editor the test flag.
  bool RVAvailable(const std::string& place) const;
  bool isRewardedAvailable(const std::string& place) const { return RVAvailable(place); }
  // Grants at once: onSuccess runs now, onFail never; nothing is shown, counted or saved.
  void ShowRewardedVideo(const std::function<void()>& onSuccess, const std::function<void()>& onFail,
                         const std::string& place);
  void ShowInterstitial(const std::string&) {}
  void showBanner() {}
  void hideBanner() {}

  // ---- analytics hooks (log only)
  static void OnLevelStart(int completionLevel);
  static void OnLevelFail(int completionLevel);
  static void OnLevelClear(int completionLevel);
  static void OnUnlockSkin(Data::SkinRarity rarity, std::string_view skinName);
  static void OnUnlockAbility(std::string_view abilityName);
  static void OnUnlockSuper(std::string_view superName);
  static void OnUnlockMap(std::string_view mapName);
  static void OnUnlockTalent(std::string_view talentName, int level);
  static void OnUnlockBase(Data::LaboratoryItemID itemId, int level);
  static void OnShowRewardedVideoBtn(std::string_view) {}

 protected:
  void Setup() override;
};

}  // namespace Zolt::Ads
