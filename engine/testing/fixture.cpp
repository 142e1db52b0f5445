/*
 * Gives each test a fresh engine with scripted host and HTTP doubles, and advances time by
 * stepping frames instead of sleeping.
 */
#include "engine/testing/fixture.hpp"

#include "engine/scene/scene_system.hpp"
#include "engine/serial/serial.hpp"

namespace engine::testing {

std::filesystem::path AssetsRoot() {
#ifdef ZOLT_SOURCE_DIR
  return std::filesystem::path(ZOLT_SOURCE_DIR) / "assets";
#else
  return "assets";
#endif
}

void EngineFixture::SetUp() {
  log_ = std::make_unique<LogCapture>();
  EngineConfig config;
  config.assets = AssetsRoot();
  config.prefsPath = ":memory:";
  host_ = std::make_shared<platform::ScriptedHostBridge>();
  http_ = std::make_shared<platform::ScriptedHttpClient>();
  config.host = host_;
  config.http = http_;
  // Runs after the defaults are filled in and before the engine is built, so an override can
  // replace any of them.
  Configure(config);
  engine_ = std::make_unique<Engine>(config);
  engine_->Scenes().CreateEmpty("Test");
}

void EngineFixture::TearDown() {
  // The engine goes first, so messages it logs while shutting down are still captured.
  engine_.reset();
  log_.reset();
}

platform::ScriptedHostBridge& EngineFixture::HostDouble() { return *host_; }
platform::ScriptedHttpClient& EngineFixture::HttpDouble() { return *http_; }

void EngineFixture::Seconds(double s) {
  // The small slack absorbs rounding: ten steps of 0.1 sum to just under 1, which would otherwise
  // cost an extra frame. The guard ends the loop when scaled time stands still.
  double end = Time::timeAsDouble + s - 1e-9;
  int guard = 0;
  while (Time::timeAsDouble < end && guard++ < 200000) engine_->Step();
}

void EngineFixture::RealSeconds(double s) {
  double end = Time::realtimeAsDouble + s - 1e-9;
  int guard = 0;
  while (Time::realtimeAsDouble < end && guard++ < 200000) engine_->Step();
}

void EngineFixture::AddAsset(const std::string& path, const json& doc) { engine_->Assets().AddDocument(path, doc); }

Scene EngineFixture::LoadTestScene(const std::string& name, const json& doc) {
  engine_->Assets().AddDocument("scenes/" + name, doc);
  int h = engine_->Scenes().LoadNow(name, LoadSceneMode::Single);
  return Scene{h};
}

}  // namespace engine::testing
