#pragma once
// The host-activity ad bridge: turns the game's ad requests into host calls by name. Off Android every host call
// is skipped and only the log lines remain.
#include <functional>
#include <string>

#include "engine/core/gameobject.hpp"

class AdsManagerNew : public engine::Behaviour {
  ENGINE_TYPE(AdsManagerNew, engine::Behaviour, "AdsManagerNew")

 public:
  bool noSdk = false;

  ENGINE_FIELDS(noSdk)

 public:
  // The registered bridge; none before one has been created.
  static AdsManagerNew* instance() { return instance_.Get(); }

  std::string flavors = "editor";
  std::string stlId;

  // Stores the slot and asks the host for it one second later.
  void ShowInterstitial(const std::string& slotIdStr);
  void HideBanner();

 protected:
  void Awake() override;

 private:
  static inline engine::Ref<AdsManagerNew> instance_;
};
