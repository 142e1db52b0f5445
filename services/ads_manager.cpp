#include "services/ads_manager.hpp"

#include "engine/core/application.hpp"
#include "engine/log/log.hpp"
#include "services/jx_ad_manager.hpp"

namespace Zolt::Ads {

void AdsManager::Setup() {
  engine::Log::Info("AdsManager: initialize");
  engine::Object::DontDestroyOnLoad(&gameObject());
}

const std::string& AdsManager::TalentPlace(Data::TalentItemID talent) {
  switch (talent) {
    case Data::TalentItemID::HEALTH:
      return talent_hp;
    case Data::TalentItemID::ATTACK_SPEED:
      return talent_speed;
    default:
      return talent_attack;
  }
}

bool AdsManager::RVAvailable(const std::string& place) const {
  if (engine::Application::isEditor()) return isInternetReady_test;
  return Jx::ADManager::Instance()->IsAdReady(place);
}

void AdsManager::ShowRewardedVideo(const std::function<void()>& onSuccess, const std::function<void()>&,
                                   const std::string&) {
  if (onSuccess) onSuccess();
}

void AdsManager::OnLevelStart(int completionLevel) {
  engine::Log::Info("--OnLevelStart " + std::to_string(completionLevel + 1));
}

void AdsManager::OnLevelFail(int completionLevel) {
  engine::Log::Info("--OnLevelFail " + std::to_string(completionLevel + 1));
}

void AdsManager::OnLevelClear(int completionLevel) {
  engine::Log::Info("--OnLevelClear " + std::to_string(completionLevel + 1));
}

void AdsManager::OnUnlockSkin(Data::SkinRarity, std::string_view skinName) {
  engine::Log::Info("--OnUnlockSkin " + std::string(skinName));
}

void AdsManager::OnUnlockAbility(std::string_view abilityName) {
  engine::Log::Info("--OnUnlockAbility " + std::string(abilityName));
}

void AdsManager::OnUnlockSuper(std::string_view superName) {
  engine::Log::Info("--OnUnlockSuper " + std::string(superName));
}

void AdsManager::OnUnlockMap(std::string_view mapName) { engine::Log::Info("--OnUnlockMap " + std::string(mapName)); }

void AdsManager::OnUnlockTalent(std::string_view talentName, int) {
  engine::Log::Info("--OnUnlockTalent " + std::string(talentName));
}

void AdsManager::OnUnlockBase(Data::LaboratoryItemID itemId, int) {
  std::string name;
  switch (itemId) {
    case Data::LaboratoryItemID::HEARTS:
      name = "healing_station_level";
      break;
    case Data::LaboratoryItemID::TOSSABLES:
      name = "graviboot_level";
      break;
    case Data::LaboratoryItemID::WEAPONS:
      name = "battle_staff_level";
      break;
    default:
      name = engine::EnumText(itemId);
      break;
  }
  engine::Log::Info("--OnUnlockBase " + name);
}

}  // namespace Zolt::Ads
