#pragma once
// Reward flyers: a payment of coins or tokens shown as a swarm of small 3D coins or tokens that fly from the paying
// widget to the currency counter, each crediting its share when it arrives. The callers never credit the amount
// themselves.
//
// Every payment opens a batch in the pending-credit ledger. An arrival moves its share from the batch to the saved
// value; when the application goes to the background or quits, or a flyer dies with its scene before arriving,
// what has not arrived yet is credited and saved at once, so a claimed quest or a bought bundle never loses coins.
#include <memory>
#include <vector>

#include "engine/anim/curve.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/render/camera.hpp"
#include "engine/text/enum.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/graphic.hpp"
#include "foundation/behaviour_extensions.hpp"
#include "foundation/singleton.hpp"
#include "fx/pool.hpp"
#include "ui/screen.hpp"

namespace Zolt::UI {

enum class RewardCurrency : int32_t { Coins = 0, Tokens = 1 };

class RewardLedger : public Zolt::Singleton<RewardLedger> {
  ENGINE_TYPE(RewardLedger, Zolt::Singleton<RewardLedger>, "Zolt.UI.RewardLedger")

 public:
  struct Batch {
    RewardCurrency currency = RewardCurrency::Coins;
    int pending = 0;  // the shares that have not arrived
    bool settled = false;
  };

  // A batch of `total`, all of it pending.
  std::shared_ptr<Batch> Open(RewardCurrency currency, int total);
  // Moves one share from the batch to the saved value; nothing once the batch has been settled.
  static void Credit(const std::shared_ptr<Batch>& batch, int share);
  // Credits and saves what every batch still holds.
  void SettleAll();
  // What the open batches of a currency still hold.
  int Pending(RewardCurrency currency) const;

 protected:
  void Setup() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  static void AddToInventory(RewardCurrency currency, int amount);
  std::vector<std::shared_ptr<Batch>> batches_;
};

// One flyer; the coin and token kinds differ only in their template and currency.
class OverUIObject : public Zolt::PoolObject<engine::Behaviour> {
  ENGINE_TYPE(OverUIObject, Zolt::PoolObject<engine::Behaviour>, "Zolt.UI.OverUIObject")

 public:
  engine::Vec3 fxTokenSpawnOffset{-0.15f, -0.05f, 0};
  float fxTokensMoveDuration = 1.2f;
  float fxTokenSpawnSpread = 0.5f;
  float fxTokenEndScale = 0.35f;
  float fxTokenOscillationXSpread = -0.7f;
  engine::Vec3 fxTokenCenterPathPointOffset{-0.25f, 0, 0};
  engine::Vec3 fxTokenMaxRotateAngle{360, 0, 360};
  float fxTokenRotatePeriodX = 1.2f;
  float fxTokenRotatePeriodY = 1.7f;
  float fxTokenRotatePeriodZ = 1.2f;
  engine::Curve fxTokenRotateXEase = engine::Curve::Linear(0, 0, 1, 1);
  engine::Curve fxTokenRotateYEase = engine::Curve::Linear(0, 0, 1, 1);
  engine::Curve fxTokenRotateZEase = engine::Curve::Linear(0, 0, 1, 1);
  engine::Curve fxTokenMoveEase = engine::Curve::Linear(0, 0, 1, 1);

  ENGINE_FIELDS(fxTokenSpawnOffset, fxTokensMoveDuration, fxTokenSpawnSpread, fxTokenEndScale,
                fxTokenOscillationXSpread, fxTokenCenterPathPointOffset, fxTokenMaxRotateAngle, fxTokenRotatePeriodX,
                fxTokenRotatePeriodY, fxTokenRotatePeriodZ, fxTokenRotateXEase, fxTokenRotateYEase, fxTokenRotateZEase,
                fxTokenMoveEase)

 public:
  virtual RewardCurrency Currency() const { return RewardCurrency::Coins; }
  // Scatters the flyer around the start, hidden, and launches it after a random part of spawnTimeOffset (game
  // time); it credits itemValue through the batch when it arrives.
  void Init(engine::Vec3 startWorldPos, engine::Vec3 destinationWorldPos, float spawnTimeOffset, int itemValue,
            std::shared_ptr<RewardLedger::Batch> batch = nullptr);
  void ReturnToPool() override;

  int itemValue = 0;
  engine::Vec3 destination{0};
  bool Flying() const { return flying_; }

  engine::TweenRef pathTween, scaleTween, blendRotAroundTween, blendRotXTween, blendRotYTween, blendRotZTween;

 protected:
  void OnDestroy() override;

 private:
  void Launch();
  void Arrive();
  void KillTweens();
  std::shared_ptr<RewardLedger::Batch> batch_;
  bool owed_ = false;  // the share has not reached the saved value yet
  bool flying_ = false;
  Zolt::Waiter start_;
  engine::TweenRef startTween_;
};

class CoinOverUIObject : public OverUIObject {
  ENGINE_TYPE(CoinOverUIObject, OverUIObject, "Zolt.UI.CoinOverUIObject")

 public:
  RewardCurrency Currency() const override { return RewardCurrency::Coins; }
  // The flyer template of the running level.
  static engine::GameObject* FlyerTemplate() { return template_.Get(); }
  static void SetFlyerTemplate(engine::GameObject* t) { template_ = t; }

 private:
  static inline engine::Ref<engine::GameObject> template_;
};

class TokenOverUIObject : public OverUIObject {
  ENGINE_TYPE(TokenOverUIObject, OverUIObject, "Zolt.UI.TokenOverUIObject")

 public:
  RewardCurrency Currency() const override { return RewardCurrency::Tokens; }
  static engine::GameObject* FlyerTemplate() { return template_.Get(); }
  static void SetFlyerTemplate(engine::GameObject* t) { template_ = t; }

 private:
  static inline engine::Ref<engine::GameObject> template_;
};

// The screen showing what the flyer camera renders, above the UI; it spawns the flyers.
class WidgetGameOverUI : public Screen {
  ENGINE_TYPE(WidgetGameOverUI, Screen, "Zolt.UI.WidgetGameOverUI")

 public:
  engine::Ref<engine::RawImage> gameOverUITexture;
  float fxTokenSpawnDurationOffset = 0.015f;
  float fxCoinSpawnDurationOffset = 0.015f;
  // The level's second camera, which renders the flyers, and the flyer templates.
  engine::Ref<engine::Camera> gameOverUICamera;
  engine::Ref<engine::GameObject> coinFlyerTemplate;
  engine::Ref<engine::GameObject> tokenFlyerTemplate;

  ENGINE_FIELDS(gameOverUITexture, fxTokenSpawnDurationOffset, fxCoinSpawnDurationOffset, gameOverUICamera,
                coinFlyerTemplate, tokenFlyerTemplate)

 public:
  // Flies `count` flyers under `parent` from `widget` to the counter, crediting `overall` in all: each carries
  // overall / count, the last one the remainder too. A count below 1 flies and credits nothing.
  void PlayGetCoinsAnimation(engine::Transform* parent, engine::Transform& widget, int count, int overallCoinsValue,
                             float dist);
  void PlayGetTokensAnimation(engine::Transform* parent, engine::Transform& widget, int count, int overallTokensValue,
                              float dist);
  void SpawnCoin(engine::Transform* parent, engine::Vec3 start, engine::Vec3 destination, float spawnTimeOffset,
                 int itemValue, std::shared_ptr<RewardLedger::Batch> batch = nullptr);
  void SpawnToken(engine::Transform* parent, engine::Vec3 start, engine::Vec3 destination, float spawnTimeOffset,
                  int itemValue, std::shared_ptr<RewardLedger::Batch> batch = nullptr);

  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::WIDGET_GAME_OVER_UI; }
  void InitializeScreen() override;
  void InitRenderTexture();
  void Show(Callback onComplete = {}) override;
  void ShowInstant() override;
  void Hide(Callback onComplete = {}) override;
  void HideInstant() override;
  void OnCompositionChanged() override;

 private:
  void Play(RewardCurrency currency, engine::Transform* parent, engine::Transform& widget, int count, int overall,
            float dist);
  void Spawn(RewardCurrency currency, engine::Transform* parent, engine::Vec3 start, engine::Vec3 destination,
             float spawnTimeOffset, int itemValue, std::shared_ptr<RewardLedger::Batch> batch);
  void SetCameraActive(bool on);
};

}  // namespace Zolt::UI

ENGINE_ENUM(Zolt::UI::RewardCurrency, (Coins, 0), (Tokens, 1));
