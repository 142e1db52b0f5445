/*
 * Covers the build-up of the menu scene with a screen that holds for a set real time and then
 * fades. The start scene's component loads Loading, where Start launches the main routine and the
 * dots while Update moves the camera and turns the billboards. The routine loads Menu additively
 * so the screen stays visible, holds, makes Menu active, awaits the fade and only then sets
 * FadingEnd and unloads its own scene.
 */
#include "flow/loading_screen.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/find.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/runtime.hpp"
#include "flow/scene_loader.hpp"
#include "services/shop_manager.hpp"

namespace Zolt::Loading {

// The first image still alive stands for all, since SetFadingAlpha gives them the same alpha. With
// none left the fade starts from 0.
float LoadingScreen::GetFadingAlpha() const {
  for (const auto& image : FadingImages)
    if (const engine::Image* i = image.Get()) return i->color.a;
  return 0;
}

void LoadingScreen::SetFadingAlpha(float alpha) {
  for (auto& image : FadingImages)
    if (engine::Image* i = image.Get()) i->color.a = alpha;
}

void LoadingScreen::Start() {
  if (engine::Camera* c = cam.Get()) startRot = engine::math::EulerAngles(c->transform().rotation());
  StartRoutine(LoadingRoutine());
  // Must be set before StartDots, whose tween divides by it. Three dots give 1/3; a count of 0
  // gives 1 instead of a division by zero.
  dotsPercent = dotsCount > 0 ? 1.0f / static_cast<float>(dotsCount) : 1.0f;
  StartDots();
  FadingEnd = false;
}

engine::Routine LoadingScreen::LoadingRoutine() {
  engine::Log::Info("Loading: load menu");
  SceneLoader* loader = SceneLoader::Instance();
  loader->GoToSceneAsync("Menu", engine::LoadSceneMode::Additive);
  engine::Log::Info(engine::text::Format("Loading: duration - {0}", loadingDuration));
  while (passedLoadingTime < loadingDuration) {
    passedLoadingTime += engine::Time::unscaledDeltaTime;
    co_await engine::Wait::NextFrame();
  }
  engine::Log::Info("Loading: load menu");
  engine::SceneManager::SetActiveScene(loader->GetSceneByName("Menu"));
  ShopManager* shop = ShopManager::Instance();
  shop->canBeInitialized = true;
  shop->Initialize();
  // Asking Runtime::Instance would make a runtime of its own when "Menu" has none.
  if (auto* runtime = engine::Object::FindObjectOfType<Runtime>()) runtime->SetRenderSettings();

  co_await StartFade();

  FadingEnd = true;
  loader->UnloadSceneAsync("Loading");
  gameObject().SetActive(false);
  co_await engine::Wait::NextFrame();
}

engine::Awaitable LoadingScreen::StartFade() {
  // The fade runs on real time, like the hold: a level that starts at time scale 0 still gets its hero.
  for (auto& sprite : sprites2) {
    if (!sprite.Get()) continue;
    // The tween holds a Ref, not a pointer, because the sprite may be destroyed before the fade
    // ends.
    engine::Ref<engine::SpriteRenderer> ref = sprite;
    engine::tw::Float(sprite->color.a, 0, fadeDuration,
                      [ref](float a) {
                        if (auto* s = ref.Get()) s->color.a = a;
                      })
        ->SetUpdate(true)
        .SetTarget(engine::Ref<engine::Object>(ref.Get()));
  }
  // Only this tween is waited for; the sprites' fades have the same duration but are not checked.
  engine::TweenRef fade = engine::tw::Float(GetFadingAlpha(), 0, fadeDuration, [this](float a) { SetFadingAlpha(a); });
  fade->SetUpdate(true).SetTarget(engine::Ref<engine::Object>(this));
  return engine::Wait::Until([fade] { return !fade->IsActive(); });
}

void LoadingScreen::StartDots() {
  if (!dotsText.Get() || dotsDuration <= 0) return;
  _dots = engine::tw::Float(0, dotsDuration, dotsDuration, [this](float t) {
    // t / dotsDuration is the share of the cycle done. With 0.5 seconds and 3 dots, t = 0.2 gives
    // 0.4 / (1/3) = 1.2, so one dot, and t = 0.45 gives 2.7, so three.
    const int n = static_cast<int>(std::nearbyint(t / dotsDuration / dotsPercent));  // halves to even
    text.assign(static_cast<size_t>(std::max(0, n)), '.');
    if (engine::Text* label = dotsText.Get()) label->text = text;
  });
  _dots->SetEase(engine::Ease::Linear).SetUpdate(true).SetLoops(-1).SetTarget(engine::Ref<engine::Object>(this));
}

void LoadingScreen::Update() {
  engine::Transform* back = backTransform.Get();
  engine::Camera* camera = cam.Get();
  if (!back || !camera) return;
  const engine::Gyroscope& gyro = engine::Input::gyro();
  // With a zero lower bound the move would divide by zero: such a screen keeps its camera still.
  const bool canMove = std::abs(xConstraints.x) > 0 && std::abs(yConstraints.x) > 0;
  // No new move starts while the device reports no acceleration; a running one still finishes.
  if (canMove && glm::length(gyro.userAcceleration) > 0) {
    const engine::Quat q = gyro.attitude;
    const float gx = q.x, gy = -q.y;  // the attitude in the scene's handedness: (x, -y, -z, -w)
    const float a = std::clamp(gy * sensitivity, yConstraints.x, yConstraints.y);
    const float c = std::clamp(gx * sensitivity, xConstraints.x, xConstraints.y);
    const engine::Vec3 pos = camera->transform().position();
    MoveCamera(engine::Vec3(xOffset * a / std::abs(xConstraints.x), yOffset * c / std::abs(yConstraints.x), pos.z));
  }
  const engine::Vec3 camPos = camera->transform().position();
  for (auto& sprite : sprites) {
    engine::GameObject* go = sprite.Get();
    if (!go) continue;
    const engine::Vec3 d = camPos - go->transform().position();
    // The yaw from the sprite to the camera in degrees, turned by half a circle so that the
    // sprite's forward axis points away from the camera: a camera straight along +x gives 90 - 180
    // = -90.
    const float yaw = std::atan2(d.x, d.z) * 57.29578f - 180.0f;
    const engine::Vec3 e = engine::math::EulerAngles(go->transform().rotation());
    go->transform().SetRotation(engine::math::Euler(e.x, yaw, e.z));
  }
}

// Needs a live cam, which Update has checked. A new target replaces the running tween and starts
// from where the camera is now, so two tweens do not fight over its position.
void LoadingScreen::MoveCamera(engine::Vec3 to) {
  if (rotateTween && rotateTween->IsActive()) rotateTween->Kill();
  engine::Camera* camera = cam.Get();
  const engine::Vec3 from = camera->transform().position();
  rotateTween = engine::tw::Float(0, 1, tweenDuration, [this, from, to](float t) {
    engine::Camera* c = cam.Get();
    engine::Transform* back = backTransform.Get();
    if (!c || !back) return;
    c->transform().SetPosition(from + (to - from) * t);
    const engine::Vec3 look = back->position() - c->transform().position();
    // With the camera exactly on backTransform there is no direction to look in, so the rotation
    // is kept.
    if (glm::length(look) <= 0) return;
    const engine::Vec3 e = engine::math::EulerAngles(engine::math::LookRotation(look));
    // The roll is the one saved in Start, so the tilt changes only pitch and yaw.
    c->transform().SetRotation(engine::math::Euler(e.x, e.y, startRot.z));
  });
  rotateTween->SetTarget(engine::Ref<engine::Object>(this)).OnComplete([this] { rotateTween = nullptr; });
}

void PreLoadingSceen::Start() { StartRoutine(Preload()); }

engine::Routine PreLoadingSceen::Preload() {
  co_await engine::Wait::EndOfFrame();
  // With the wait above, seven frame ends pass before the scene changes.
  for (int i = 0; i < 6; ++i) {
    engine::Log::Info(engine::text::Format("preload frame {0}", i));
    co_await engine::Wait::EndOfFrame();
  }
  SceneLoader::Instance()->GoToScene("Loading", engine::LoadSceneMode::Single);
}

}  // namespace Zolt::Loading
