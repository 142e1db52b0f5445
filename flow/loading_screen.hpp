#pragma once
// The loading screen of the "Loading" scene: it loads "Menu" behind itself, holds for loadingDuration seconds of
// real time while the level is built, makes "Menu" the active scene, applies the level's fog, fades out, releases
// the hero's landing (FadingEnd) and unloads "Loading". While it shows, the device's tilt moves its camera around
// backTransform and its billboards keep facing the camera.
//
// PreLoadingSceen, on the start scene, waits a few frames and then loads "Loading" as the only scene.
#include <string>
#include <vector>

#include "engine/math/math.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/text.hpp"
#include "foundation/singleton.hpp"

namespace Zolt::Loading {

class LoadingScreen : public Zolt::Singleton<LoadingScreen> {
  ENGINE_TYPE(LoadingScreen, Zolt::Singleton<LoadingScreen>, "Zolt.Loading.LoadingScreen")

 public:
  engine::Ref<engine::Camera> cam;
  // Clamp ranges (min, max) of the tilt; the camera moves only when both lower bounds are non-zero.
  engine::Vec2 xConstraints{0, 0}, yConstraints{0, 0};
  float tweenDuration = 0.6f;
  float sensitivity = 1.5f;
  float xOffset = 10, yOffset = 10;
  std::vector<engine::Ref<engine::GameObject>> sprites;       // billboards turned to the camera
  std::vector<engine::Ref<engine::SpriteRenderer>> sprites2;  // faded out at the end
  engine::Ref<engine::Transform> backTransform;
  float loadingDuration = 3;
  float dotsDuration = 0.5f;
  int dotsCount = 3;
  engine::Ref<engine::Text> dotsText;
  float fadeDuration = 0.3f;
  std::vector<engine::Ref<engine::Image>> FadingImages;

  ENGINE_FIELDS(cam, xConstraints, yConstraints, tweenDuration, sensitivity, xOffset, yOffset, sprites, sprites2,
                backTransform, loadingDuration, dotsDuration, dotsCount, dotsText, fadeDuration, FadingImages)

 public:
  float passedLoadingTime = 0;
  float dotsPercent = 0;
  engine::TweenRef rotateTween;
  engine::Vec3 startRot{0};
  std::string text;

  // False from the start of loading until the screen has faded out; true in a scene started without it.
  static inline bool FadingEnd = true;

  float GetFadingAlpha() const;
  void SetFadingAlpha(float alpha);

 protected:
  // Nothing to set up: the screen dies with its scene.
  void Setup() override {}
  void Start() override;
  void Update() override;

 private:
  engine::Routine LoadingRoutine();
  void StartDots();
  // Starts the fade of the sprites and the overlay; the wait ends with the overlay's fade.
  engine::Awaitable StartFade();
  void MoveCamera(engine::Vec3 to);
  engine::TweenRef _dots;
};

class PreLoadingSceen : public engine::Behaviour {
  ENGINE_TYPE(PreLoadingSceen, engine::Behaviour, "Zolt.Loading.PreLoadingSceen")

 protected:
  void Start() override;

 private:
  engine::Routine Preload();
};

}  // namespace Zolt::Loading

// The menus' root component; it has no fields and no behaviour.
class MainMenu : public engine::Behaviour {
  ENGINE_TYPE(MainMenu, engine::Behaviour, "MainMenu")
};
