#pragma once
// EngineFixture: a headless engine per test with in-memory prefs, a log capture and an empty active scene.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/engine.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/platform/http.hpp"
#include "engine/platform/scripted_host.hpp"
#include "engine/scene/scene_system.hpp"

namespace engine::testing {

// The repository's assets folder, wherever the test runs from.
std::filesystem::path AssetsRoot();

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Override to adjust the configuration before the engine starts.
  virtual void Configure(EngineConfig& config) {}

  Engine& engine() { return *engine_; }
  LogCapture& log() { return *log_; }
  void Frames(int n) { engine_->RunFrames(n); }
  // Steps frames until at least s of scaled (Seconds) or real (RealSeconds) time has passed.
  void Seconds(double s);
  void RealSeconds(double s);
  void SetTimeScale(float s) { Time::timeScale = s; }
  template <class T>
  T* Spawn(std::string name = "Spawned") {
    return GameObject::Create(std::move(name))->AddComponent<T>();
  }
  GameObject* SpawnObject(std::string name = "Object") { return GameObject::Create(std::move(name)); }
  // Registers json as scenes/<name> and loads it at once (Single); returns the scene.
  Scene LoadTestScene(const std::string& name, const json& doc);
  // The scripted host and HTTP doubles installed unless Configure sets others.
  platform::ScriptedHostBridge& HostDouble();
  platform::ScriptedHttpClient& HttpDouble();
  // The scripted input source (installed when Configure sets none).
  input::ScriptedInput& Input() { return input::Scripted(); }
  // Registers a document under an asset path.
  void AddAsset(const std::string& path, const json& doc);

  std::shared_ptr<platform::ScriptedHostBridge> host_;
  std::shared_ptr<platform::ScriptedHttpClient> http_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<LogCapture> log_;
};

}  // namespace engine::testing
