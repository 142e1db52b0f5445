#pragma once
// A headless engine with the game's types, on Android (the scripted host records every call) or on the desktop.
#include <algorithm>
#include <string>
#include <vector>

#include "bootstrap.hpp"
#include "engine/testing/fixture.hpp"
#include "services/ads_manager_new.hpp"
#include "services/jx_ad_manager.hpp"
#include "services/origin_ads_rect.hpp"
#include "services/ryl_ads.hpp"

class AdsFixture : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    zolt::app::RegisterGameTypes(engine::Engine::Types());
    Jx::ADManager::ResetInstance();
  }
  void Configure(engine::EngineConfig& config) override {
    if (android) config.platform = engine::RuntimePlatform::Android;
  }

  AdsManagerNew* MakeBridge(const std::string& name = "[AdsManagerNew]") {
    auto* bridge = Spawn<AdsManagerNew>(name);
    Frames(1);  // its first frame subscribes to the native bridges
    return bridge;
  }

  // Every host call as "method arg1 arg2".
  std::vector<std::string> HostCalls() {
    std::vector<std::string> out;
    for (const auto& c : HostDouble().Calls()) {
      std::string line = c.method;
      for (size_t i = 0; i < c.args.size(); ++i) line += " " + c.Arg(i);
      out.push_back(line);
    }
    return out;
  }
  int CountCalls(const std::string& line) {
    auto calls = HostCalls();
    return static_cast<int>(std::count(calls.begin(), calls.end(), line));
  }
  int Logged(const std::string& text) {
    auto texts = log().Texts();
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
  }
  bool LoggedContaining(const std::string& part) {
    for (const auto& t : log().Texts())
      if (t.find(part) != std::string::npos) return true;
    return false;
  }

  bool android = true;
};

class DesktopAdsFixture : public AdsFixture {
 protected:
  DesktopAdsFixture() { android = false; }
};
