#pragma once
// The shipped game as a player meets it: the project boots at its loading screen (or its first build scene, the
// consent gate) with a fresh in-memory store (or one seeded before the boot), and the driver steps it frame by frame at
// 60 fps, tapping the screen where the controls and buttons are. It records the active scene, each composition the
// screen manager settles on and the waves the HUD counted, so a test reads the level road from what the screens did.
#include <functional>
#include <string>
#include <vector>

#include "data/screen_type.hpp"
#include "engine/core/event.hpp"
#include "engine/testing/fixture.hpp"

class Enemy;
namespace Zolt::RuntimeFlow {
class Character;
}

namespace shippedlevel {

class ShippedLevelTest : public engine::testing::EngineFixture {
 protected:
  void Configure(engine::EngineConfig& config) override { config.seed = 1; }
  void SetUp() override;
  void TearDown() override;

  // A saved value, written as the game writes it ({"m_Value": value}); before Boot.
  static void Seed(const std::string& key, const std::string& value);
  // The saved text of a key ("" when absent).
  static std::string Saved(const std::string& key);
  int CompletionLevel() const;

  // Loads the loading screen, as a start with the consent already given does after the consent gate.
  void Boot();
  // Loads that scene; "" is the project's first build scene (the consent gate).
  void BootAt(const std::string& scene);
  static constexpr const char* kLoadingScene = "Loading";
  // A player past the first levels and their lessons (level 3 next), seeded before the boot.
  static void SeedPastTheFirstLevels();
  // That player booted and waiting in the lobby (a failed check when the lobby does not come).
  void BootToTheMenu();
  // One frame, then the records.
  void Step();
  // Steps until done() holds or maxSeconds of real time passed; while fighting, taps toward the nearest living
  // enemy close to the hero, at most once every 0.2 s.
  bool RunUntil(const std::function<bool()>& done, double maxSeconds, bool fight = false);

  // ---------------------------------------------------------------- the screen
  // Where an object of a screen-space canvas sits on the screen, in pixels.
  static engine::Vec2 ScreenCenter(const engine::GameObject& go);
  // A tap there: down this frame, up the next.
  void TapAt(engine::Vec2 screen);
  // A finger pressed at `from`, moved to `to` over `frames` frames and lifted there.
  void DragAt(engine::Vec2 from, engine::Vec2 to, int frames);
  // Taps the active, interactable button at a path: an object's name, then the path below it ("PlayWidget/Button");
  // false when none is shown.
  bool TapButton(const std::string& path);
  // The controls' panel of a side (-1 left, 1 right), by its place on the screen.
  engine::Vec2 ControlsPoint(int side) const;

  // ---------------------------------------------------------------- what happened
  std::string ActiveScene() const;
  Zolt::UI::Composition CurrentComposition() const;
  Zolt::RuntimeFlow::Character* Hero() const;
  int AliveEnemies() const;
  // The warnings and errors logged so far, and the engine's failure, for a failed check to show.
  std::string Problems();
  int taps = 0;
  // Each change of the active scene and of the settled composition, in order.
  std::vector<std::string> scenes;
  std::vector<Zolt::UI::Composition> compositions;
  // The wave counter's passed waves, each time it changed.
  std::vector<int> wavesPassed;
  // Real time at each entry of `compositions`.
  std::vector<double> compositionTimes;
  // Every scene load, by name, in order.
  std::vector<std::string> loads;

 private:
  double lastTap_ = -1;
  engine::Subscription loaded_{};
};

}  // namespace shippedlevel
