/*
 * Keeps its game object through scene changes at set-up and turns unlock events into log lines.
 * The hooks keep no state and need no instance.
 */
#include "services/ads_manager.hpp"

#include "engine/log/log.hpp"

namespace Zolt::Ads {

void AdsManager::Setup() {
  engine::Log::Info("AdsManager: initialize");
  engine::Object::DontDestroyOnLoad(&gameObject());
}

void AdsManager::OnUnlockSkin(Data::SkinRarity, std::string_view skinName) {
  // The view is copied into a std::string first, as the concatenation needs one.
  engine::Log::Info("--OnUnlockSkin " + std::string(skinName));
}

void AdsManager::OnUnlockAbility(std::string_view abilityName) {
  engine::Log::Info("--OnUnlockAbility " + std::string(abilityName));
}

void AdsManager::OnUnlockSuper(std::string_view superName) {
  engine::Log::Info("--OnUnlockSuper " + std::string(superName));
}

void AdsManager::OnUnlockTalent(std::string_view talentName, int) {
  engine::Log::Info("--OnUnlockTalent " + std::string(talentName));
}

bool AdsManager::RVAvailable(std::string_view) { return true; }

}  // namespace Zolt::Ads
