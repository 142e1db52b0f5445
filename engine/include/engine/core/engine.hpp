#pragma once
// The engine instance: configuration, the frame loop F0..F16, the object store, scenes, routines and services.
// Facades (Time, Input, SceneManager, Prefs, ...) go through Engine::Current().
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/application.hpp"
#include "engine/core/object.hpp"

namespace engine {

namespace platform {
class HostBridge;
class HttpClient;
}  // namespace platform
namespace input {
class InputSource;
}
class PrefsStore;
class TypeRegistry;
class AssetDatabase;
struct ProjectSettings;
class Scheduler;
class SceneSystem;

struct EngineConfig {
  bool headless = true;
  std::filesystem::path assets = "assets";
  std::string prefsPath = ":memory:";
  uint64_t seed = 1;
  int64_t wallClockEpoch = 1700000000;
  int utcOffsetMinutes = 0;
  RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
  ScreenConfig screen{};
  std::shared_ptr<platform::HostBridge> host;
  std::shared_ptr<platform::HttpClient> http;
  std::shared_ptr<input::InputSource> input;
  bool debugBuild = true;
  bool virtualClock = true;  // headless and tests; the desktop front end reads the OS clocks
};

// Hooks that later modules install into the frame loop, in the order of section "frame phases".
enum class Phase {
  Platform,      // F1: input polling, application pause
  FixedPre,      // F4, each fixed step, before FixedUpdate
  FixedTweens,   // F4, after FixedUpdate
  FixedPhysics,  // F4, physics step and contact callbacks
  Messages,      // F5, after the engine's own queued deliveries
  UIInput,       // F6, after the second Start checkpoint
  Tweens,        // F8
  Animation,     // F10
  Effects,       // F11
  LateTweens,    // F12, after LateUpdate
  Layout,        // F14
  Render,        // F15
  EndOfFrame,    // F16, after end-of-frame routines
};

// Engine-wide services created on first use and destroyed with the engine, in reverse order of creation.
class EngineService {
 public:
  virtual ~EngineService() = default;
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();  // throws when no engine runs
  static Engine* CurrentOrNull();

  const EngineConfig& Config() const { return config_; }
  static TypeRegistry& Types();  // process-wide: every engine registers the same set
  AssetDatabase& Assets();
  ProjectSettings& Project();
  PrefsStore& Prefs();
  Scheduler& Routines();
  SceneSystem& Scenes();

  // Builds the start scene at once (the project's first build scene when empty); its Start calls come in frame 1.
  void Boot(std::string_view startScene = {});
  void Step();
  void RunFrames(int n);
  bool RunUntil(const std::function<bool()>& done, int maxFrames);
  void RequestQuit();
  bool QuitRequested() const { return quit_; }
  // The front end reports the application going to the background (true) or coming back (false). The next
  // platform phase (F1) calls OnApplicationPause with each change, in order, on the behaviours of active objects,
  // enabled or not. Repeating the current state changes nothing.
  void SetApplicationPaused(bool paused);
  bool ApplicationPaused() const;  // the state last delivered
  // Stops the run on an error the game cannot go on from (a saved state it must not touch, say): the loop ends
  // without the orderly quit callbacks, and the front end reports the first message and exits with a failure.
  void Fail(std::string message);
  bool Failed() const { return failed_; }
  const std::string& FailureMessage() const { return failure_; }

  int AddPhaseHook(Phase phase, std::function<void()> fn, int order = 0);
  void RemovePhaseHook(int token);
  // Delivers fn in F5 of a later frame, in arrival order (host messages, HTTP completions, video events).
  void Post(std::function<void()> fn);

  template <class T>
  T& Service() {
    auto it = services_.find(typeid(T));
    if (it != services_.end()) return *static_cast<T*>(it->second);
    auto owned = std::make_unique<T>();
    T* raw = owned.get();
    serviceOrder_.push_back(std::move(owned));
    services_[typeid(T)] = raw;
    return *raw;
  }
  template <class T>
  T* FindService() const {
    auto it = services_.find(typeid(T));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // Object store and lifecycle, used by the core's own modules.
  struct Impl;
  Impl& impl() { return *impl_; }
  int NextInstanceId() { return ++lastInstanceId_; }
  uint64_t FrameIndex() const;

 private:
  void RunPhase(Phase p);
  void FixedPhase();
  void DeliverApplicationPause();
  EngineConfig config_;
  std::unique_ptr<Impl> impl_;
  std::unordered_map<std::type_index, EngineService*> services_;
  std::vector<std::unique_ptr<EngineService>> serviceOrder_;
  int lastInstanceId_ = 0;
  bool quit_ = false;
  bool booted_ = false;
  bool failed_ = false;
  std::string failure_;
};

// Runs at every Engine construction; resets static game state between engine instances (tests).
struct BootHooks {
  static void Add(std::function<void()> fn);
  static void RunAll();
};

}  // namespace engine

#define ENGINE_ON_BOOT_CAT2(a, b) a##b
#define ENGINE_ON_BOOT_CAT(a, b) ENGINE_ON_BOOT_CAT2(a, b)
// Registers a reset at static-initialisation time; the translation unit must be linked (reference it).
#define ENGINE_ON_BOOT(fn) \
  static const bool ENGINE_ON_BOOT_CAT(engine_on_boot_, __LINE__) = (::engine::BootHooks::Add(fn), true)
