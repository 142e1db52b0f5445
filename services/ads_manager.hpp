#pragma once
// The older ad facade, as far as the saved state calls it: its set-up and the unlock hooks, which only log.
#include <string>
#include <string_view>

#include "data/item_ids.hpp"
#include "foundation/singleton.hpp"

namespace Zolt::Ads {

class AdsManager : public Singleton<AdsManager> {
  ENGINE_TYPE(AdsManager, Singleton<AdsManager>, "Zolt.Ads.AdsManager")

 public:
  static void OnUnlockSkin(Data::SkinRarity rarity, std::string_view skinName);
  static void OnUnlockAbility(std::string_view abilityName);
  static void OnUnlockSuper(std::string_view superName);
  static void OnUnlockTalent(std::string_view talentName, int level);
  // Whether a rewarded video of the placement can play; the channel framework always has one.
  static bool RVAvailable(std::string_view place);
  // A video button of the placement has become active; nothing is reported further.
  static void OnShowRewardedVideoBtn(std::string_view place) {}

 protected:
  void Setup() override;
};

}  // namespace Zolt::Ads
