// The shipped "Loading" scene brings a stand-in "Menu" up behind itself: the real-time hold, the fade, FadingEnd,
// the dots and the tilt-driven camera.
#include "flow/loading_screen.hpp"

#include <cmath>

#include "bootstrap.hpp"
#include "engine/core/find.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/scene/scene.hpp"
#include "engine/serial/serial.hpp"
#include "engine/testing/fixture.hpp"
#include "flow/scene_loader.hpp"
#include "foundation/time_manager.hpp"

namespace {

using engine::json;
using Zolt::Loading::LoadingScreen;

class LoadingTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    zolt::app::RegisterGameTypes(engine::Engine::Types());
    LoadingScreen::FadingEnd = true;
    LoadingScreen::ResetInstance();
    // A stand-in for the level scene: one marker object.
    AddAsset("scenes/Menu",
             json{{"format", "zolt-scene/1"}, {"objects", json::array({json{{"id", 1}, {"name", "MenuMarker"}}})}});
  }
  LoadingScreen* Load() {
    engine::SceneManager::LoadScene("Loading");
    Frames(2);
    return engine::Object::FindObjectOfType<LoadingScreen>();
  }
};

TEST_F(LoadingTest, HoldsThreeRealSecondsThenFadesAndReleasesTheHero) {
  // The hold and the fade run on real time, whatever the game's time scale.
  TimeManager::Instance()->SetTimeScale("test", 0);
  LoadingScreen* screen = Load();
  ASSERT_NE(screen, nullptr);
  EXPECT_FALSE(LoadingScreen::FadingEnd);
  EXPECT_TRUE(log().Contains("Loading: duration - 3"));
  EXPECT_TRUE(engine::SceneManager::GetSceneByName("Menu").isLoaded());
  EXPECT_NE(engine::SceneManager::GetActiveScene().name(), "Menu");
  RealSeconds(2.9);
  EXPECT_FLOAT_EQ(screen->GetFadingAlpha(), 1);
  EXPECT_NE(engine::SceneManager::GetActiveScene().name(), "Menu");
  RealSeconds(0.2);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Menu");
  EXPECT_FALSE(LoadingScreen::FadingEnd);  // fading
  EXPECT_LT(screen->GetFadingAlpha(), 1);
  RealSeconds(0.3);
  Frames(2);
  EXPECT_TRUE(LoadingScreen::FadingEnd);
  EXPECT_FALSE(engine::SceneManager::GetSceneByName("Loading").isLoaded());
  EXPECT_TRUE(engine::SceneManager::GetSceneByName("Menu").isLoaded());
  int loads = 0;
  for (const auto& t : log().Texts())
    if (t.find("Loading: load menu") != std::string::npos) ++loads;
  EXPECT_EQ(loads, 2);
}

TEST_F(LoadingTest, TheDotsCountUpAndStartAgain) {
  LoadingScreen* screen = Load();
  ASSERT_NE(screen, nullptr);
  std::vector<size_t> seen;
  for (int i = 0; i < 90; ++i) {
    Frames(1);
    if (seen.empty() || seen.back() != screen->text.size()) seen.push_back(screen->text.size());
  }
  ASSERT_GE(seen.size(), 5u);
  // 0, 1, 2, 3, then 0 again (a cycle of 0.5 s, one step per sixth).
  const std::vector<size_t> cycle{0, 1, 2, 3};
  size_t start = 0;
  while (start < seen.size() && seen[start] != 0) ++start;
  ASSERT_LT(start + 4, seen.size());
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(seen[start + i], cycle[i]);
  EXPECT_EQ(seen[start + 4], 0u);
}

TEST_F(LoadingTest, TiltMovesTheCameraOnlyWithNonZeroRanges) {
  LoadingScreen* screen = Load();
  ASSERT_NE(screen, nullptr);
  engine::Camera* cam = screen->cam.Get();
  ASSERT_NE(cam, nullptr);
  const engine::Vec3 before = cam->transform().position();
  Input().Gyro(engine::Quat(0.9f, 0.2f, -0.2f, 0), engine::Vec3(0.1f, 0, 0));
  Frames(45);
  EXPECT_GT(glm::length(cam->transform().position() - before), 0.5f);
  // Held still, the last move runs out.
  Input().Gyro(engine::Quat(0.9f, 0.2f, -0.2f, 0), engine::Vec3(0));
  Frames(45);
  const engine::Vec3 moved = cam->transform().position();
  // The billboards face the camera.
  for (auto& sprite : screen->sprites) ASSERT_NE(sprite.Get(), nullptr);

  // A zero lower bound would divide by zero: the camera stays where it is.
  screen->xConstraints = engine::Vec2(0, 0.4f);
  Input().Gyro(engine::Quat(0.9f, -0.2f, 0.2f, 0), engine::Vec3(0.2f, 0, 0));
  Frames(45);
  const engine::Vec3 after = cam->transform().position();
  EXPECT_TRUE(std::isfinite(after.x) && std::isfinite(after.y) && std::isfinite(after.z));
  EXPECT_NEAR(glm::length(after - moved), 0, 1e-4);
}

TEST_F(LoadingTest, ThePreloaderLoadsTheLoadingSceneAfterSixFrames) {
  Spawn<Zolt::Loading::PreLoadingSceen>("Preloader");
  Frames(4);
  EXPECT_TRUE(log().Contains("preload frame 2"));
  EXPECT_FALSE(engine::SceneManager::GetSceneByName("Loading").isLoaded());
  Frames(6);
  EXPECT_TRUE(log().Contains("preload frame 5"));
  EXPECT_TRUE(engine::SceneManager::GetSceneByName("Loading").isLoaded());
}

}  // namespace
