/*
 * Pays out coins and tokens as flying objects while making sure the amount reaches the inventory
 * even when the flight is cut short. Play opens a ledger batch for the whole payment, splits it
 * into shares and spawns one pooled flyer per share; each flyer waits, flies and credits its share
 * on arrival. The ledger and the flyers share the batch through shared_ptr, and its settled flag
 * stops a share from being paid twice. Where no flyer can be made, the amount is credited at once.
 */
#include "ui/reward_flyers.hpp"

#include <cmath>

#include "engine/log/log.hpp"
#include "engine/random/random.hpp"
#include "engine/render/texture.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/runtime.hpp"
#include "fx/eye.hpp"
#include "save/inventory.hpp"
#include "ui/currency_counters.hpp"
#include "ui/ui_manager.hpp"
#include "ui/ui_util.hpp"

namespace Zolt::UI {

// ---------------------------------------------------------------- ledger

void RewardLedger::Setup() { engine::Object::DontDestroyOnLoad(&gameObject()); }

// Drops finished batches first, so the list does not grow with each payment. A dropped batch lives
// on while a flyer still holds it.
std::shared_ptr<RewardLedger::Batch> RewardLedger::Open(RewardCurrency currency, int total) {
  std::erase_if(batches_, [](const std::shared_ptr<Batch>& b) { return b->settled || b->pending == 0; });
  auto batch = std::make_shared<Batch>();
  batch->currency = currency;
  batch->pending = total;
  batches_.push_back(batch);
  return batch;
}

// Inventory must exist here; the OnDestroy paths, which can run during teardown, check HasInstance
// before coming this way.
void RewardLedger::AddToInventory(RewardCurrency currency, int amount) {
  auto* inventory = ::Inventory::Instance();
  auto& saved = currency == RewardCurrency::Coins ? inventory->Coins : inventory->Tokens;
  saved = saved.Value() + amount;
}

void RewardLedger::Credit(const std::shared_ptr<Batch>& batch, int share) {
  if (!batch) return;
  // Flyers may still land after a settlement. Take 100 coins on three flyers, 33, 33 and 34: one
  // lands and leaves 67 pending, a pause credits those 67, and the two later arrivals stop here
  // and add nothing.
  if (batch->settled) return;
  batch->pending -= share;
  AddToInventory(batch->currency, share);
}

void RewardLedger::SettleAll() {
  for (const auto& batch : batches_) {
    if (batch->settled) continue;
    // The flag is set on the shared batch, so flyers in the air see it even after the list is
    // cleared below.
    batch->settled = true;
    if (batch->pending == 0) continue;
    const int rest = batch->pending;
    batch->pending = 0;
    engine::Log::Info(engine::text::Format("reward flyers: credited {0} {1} still in flight", rest,
                                           engine::EnumText(batch->currency)));
    AddToInventory(batch->currency, rest);
  }
  batches_.clear();
}

// A batch whose flyers have all landed may stay in the list until the next Open, but it adds 0 to
// the sum.
int RewardLedger::Pending(RewardCurrency currency) const {
  int sum = 0;
  for (const auto& batch : batches_)
    if (!batch->settled && batch->currency == currency) sum += batch->pending;
  return sum;
}

void RewardLedger::OnApplicationPause(bool paused) {
  // Only going to the background settles, since a mobile system may end a paused application
  // without another callback. On return the flyers finish their flight just for show.
  if (paused) SettleAll();
}

void RewardLedger::OnApplicationQuit() { SettleAll(); }

void RewardLedger::OnDestroy() {
  // the saved state may already be gone when the engine shuts down; an orderly quit has settled before
  if (::Inventory::HasInstance()) SettleAll();
}

// ---------------------------------------------------------------- flyer

void OverUIObject::Init(engine::Vec3 start, engine::Vec3 destinationWorldPos, float spawnTimeOffset, int value,
                        std::shared_ptr<RewardLedger::Batch> batch) {
  // A pooled flyer can carry tweens or a start delay from its last use; they are stopped before
  // the new flight's state is written.
  KillTweens();
  start_.Kill();
  if (startTween_) startTween_->Kill();
  destination = destinationWorldPos;
  itemValue = value;
  batch_ = std::move(batch);
  owed_ = true;
  flying_ = false;
  // The scatter lies in the XY plane within fxTokenSpawnSpread of the start, 0.5 units by default;
  // depth is left alone.
  const engine::Vec2 scatter = engine::Random::insideUnitCircle() * fxTokenSpawnSpread;
  transform().SetPosition(start + engine::Vec3(scatter, 0) + fxTokenSpawnOffset);
  transform().SetRotation(engine::math::Euler(0, engine::Random::Range(0.0f, 360.0f), 0));
  gameObject().SetActive(false);
  // The offset is an upper bound, not the delay itself. With the default stagger of 0.015 the
  // tenth coin (index 9) starts somewhere between 0 and 0.135 s. A negative offset counts as 0.
  const float delay = engine::Random::Range(0.0f, std::max(0.0f, spawnTimeOffset));
  engine::Ref<OverUIObject> self(this);
  auto launch = [self] {
    if (self) self->Launch();
  };
  // the level hosts the start delays, so that leaving the level stops them
  if (Runtime::HasInstance() && Runtime::Instance()->isActiveAndEnabled())
    start_ = BehaviourExtensions::Wait(*Runtime::Instance(), delay, launch);
  else
    startTween_ = engine::tw::Delay(delay, launch);
}

void OverUIObject::Launch() {
  gameObject().SetActive(true);
  flying_ = true;
  engine::Transform& t = transform();
  const engine::Vec3 from = t.position();
  const float spread = fxTokenOscillationXSpread;
  // The path bends through a point near the middle. With the defaults, the random part is -0.7 to
  // 0.7 and the fixed offset -0.25, so the midpoint moves sideways by -0.95 to 0.45.
  const engine::Vec3 middle = (from + destination) * 0.5f + engine::Vec3(engine::Random::Range(spread, -spread), 0, 0) +
                              fxTokenCenterPathPointOffset;
  const float d = fxTokensMoveDuration;
  pathTween = engine::tw::Path(t, {middle, destination}, d, engine::PathType::CatmullRom, engine::PathMode::Full3D, 10);
  pathTween->SetEase(fxTokenMoveEase);
  engine::Ref<OverUIObject> self(this);
  // The shrink lasts exactly as long as the path, so its completion serves as the moment of
  // arrival.
  scaleTween = engine::tw::Scale(t, fxTokenEndScale, d);
  scaleTween->OnComplete([self] {
    if (self) self->Arrive();
  });
  // The rotations are blendable so that several can act on one transform together. They loop
  // without end and stop only through KillTweens.
  blendRotAroundTween = engine::tw::BlendableRotateBy(t, {0, 360, 0}, fxTokenRotatePeriodY, true);
  blendRotAroundTween->SetEase(fxTokenRotateYEase).SetLoops(-1, engine::LoopType::Restart);
  const engine::Vec3 m = fxTokenMaxRotateAngle;
  blendRotXTween = engine::tw::BlendableRotateBy(t, {engine::Random::Range(0.0f, m.x), 0, 0}, fxTokenRotatePeriodX);
  blendRotXTween->SetEase(fxTokenRotateXEase).SetLoops(-1, engine::LoopType::Yoyo);
  // With the default maximum angle of 0 for y, this tween adds no turn; the steady spin above
  // gives the y rotation.
  blendRotYTween = engine::tw::BlendableRotateBy(t, {0, engine::Random::Range(0.0f, m.y), 0}, fxTokenRotatePeriodY);
  blendRotYTween->SetEase(fxTokenRotateYEase).SetLoops(-1, engine::LoopType::Yoyo);
  blendRotZTween = engine::tw::BlendableRotateBy(t, {0, 0, engine::Random::Range(0.0f, m.z)}, fxTokenRotatePeriodZ);
  blendRotZTween->SetEase(fxTokenRotateZEase).SetLoops(-1, engine::LoopType::Yoyo);
}

void OverUIObject::Arrive() {
  flying_ = false;
  // The batch and the debt are taken off the flyer before it goes back to the pool, so destroying
  // the pooled object later cannot credit the share again. itemValue is still read after the
  // return, so ReturnToPool must not change it.
  auto batch = std::move(batch_);
  const bool owed = owed_;
  owed_ = false;
  ReturnToPool();
  if (!owed) return;
  // A flyer started without a batch gets one of exactly its own value, opened and emptied on the
  // spot.
  if (batch)
    RewardLedger::Credit(batch, itemValue);
  else
    RewardLedger::Credit(RewardLedger::Instance()->Open(Currency(), itemValue), itemValue);
}

void OverUIObject::KillTweens() {
  for (engine::TweenRef* tw :
       {&pathTween, &scaleTween, &blendRotAroundTween, &blendRotXTween, &blendRotYTween, &blendRotZTween}) {
    if (*tw) (*tw)->Kill();
    tw->reset();
  }
}

void OverUIObject::ReturnToPool() {
  KillTweens();
  transform().SetRotation(engine::Quat(1, 0, 0, 0));
  // The flight ends at fxTokenEndScale, 0.35 by default; without this reset the next flight would
  // begin already shrunk.
  transform().SetLocalScale(engine::Vec3(1));
  // A flyer that has no pool or no template to go back to is only hidden.
  if (Pool::HasInstance() && Template())
    Pool::Instance()->Return(this);
  else
    gameObject().SetActive(false);
}

void OverUIObject::OnDestroy() {
  // torn down with its scene before arriving: its share is credited now rather than lost
  if (owed_ && batch_ && ::Inventory::HasInstance()) RewardLedger::Credit(batch_, itemValue);
  // Clearing the debt and the batch leaves nothing for a late callback to pay.
  owed_ = false;
  batch_.reset();
  start_.Kill();
  if (startTween_) startTween_->Kill();
  KillTweens();
}

// ---------------------------------------------------------------- widget

void WidgetGameOverUI::InitializeScreen() {
  screenType = ScreenType::WIDGET_GAME_OVER_UI;
  // The templates are static and shared by all spawns; an unset field leaves the earlier template
  // in place.
  if (coinFlyerTemplate) CoinOverUIObject::SetFlyerTemplate(coinFlyerTemplate.Get());
  if (tokenFlyerTemplate) TokenOverUIObject::SetFlyerTemplate(tokenFlyerTemplate.Get());
  engine::Ref<WidgetGameOverUI> self(this);
  // The manager hosts the wait, so it must exist by now. The texture is sized from the rectangle
  // as it stands after 0.1 s, and the reference check covers a widget destroyed in the meantime.
  BehaviourExtensions::Wait(*UIManager::Instance(), 0.1f, [self] {
    if (self) self->InitRenderTexture();
  });
}

void WidgetGameOverUI::InitRenderTexture() {
  engine::RawImage* image = gameOverUITexture.Get();
  if (!image) return;
  const engine::Rect r = image->rectTransform().rect();
  // One texel per unit of the rectangle, rounded to the nearest: a width of 1079.6 gives 1080.
  auto* texture = engine::RenderTexture::New(static_cast<int>(std::lround(r.width)),
                                             static_cast<int>(std::lround(r.height)), 16, 1);
  image->texture = texture;
  if (auto* camera = gameOverUICamera.Get()) camera->targetTexture = texture;
}

// The show and hide overrides call this so that the second camera runs only along with the screen.
void WidgetGameOverUI::SetCameraActive(bool on) {
  if (auto* camera = gameOverUICamera.Get()) camera->gameObject().SetActive(on);
}

void WidgetGameOverUI::Show(Callback onComplete) {
  Screen::Show(std::move(onComplete));
  SetCameraActive(true);
}

void WidgetGameOverUI::ShowInstant() {
  Screen::ShowInstant();
  SetCameraActive(true);
}

void WidgetGameOverUI::Hide(Callback onComplete) {
  Screen::Hide(std::move(onComplete));
  SetCameraActive(false);
}

void WidgetGameOverUI::HideInstant() {
  Screen::HideInstant();
  SetCameraActive(false);
}

void WidgetGameOverUI::OnCompositionChanged() {
  Screen::OnCompositionChanged();
  engine::Camera* flyer = gameOverUICamera.Get();
  engine::Camera* game = Eye::HasInstance() ? Eye::Instance()->Camera() : nullptr;
  if (!flyer || !game) return;
  // Field of view and pose are copied from the game camera, so a flyer appears in the flyer camera
  // where the same world point appears in the game view.
  flyer->fieldOfView = game->fieldOfView;
  flyer->transform().SetPositionAndRotation(game->transform().position(), game->transform().rotation());
}

void WidgetGameOverUI::PlayGetCoinsAnimation(engine::Transform* parent, engine::Transform& widget, int count,
                                             int overallCoinsValue, float dist) {
  Play(RewardCurrency::Coins, parent, widget, count, overallCoinsValue, dist);
}

void WidgetGameOverUI::PlayGetTokensAnimation(engine::Transform* parent, engine::Transform& widget, int count,
                                              int overallTokensValue, float dist) {
  Play(RewardCurrency::Tokens, parent, widget, count, overallTokensValue, dist);
}

void WidgetGameOverUI::Play(RewardCurrency currency, engine::Transform* parent, engine::Transform& widget, int count,
                            int overall, float dist) {
  // Leaves before a batch is opened, so no pending amount is left behind without flyers to bring
  // it in.
  if (count < 1) return;
  auto batch = RewardLedger::Instance()->Open(currency, overall);
  // The cast gives both branches one pointer type, which the conditional needs.
  CurrencyCounter* counter = currency == RewardCurrency::Coins ? static_cast<CurrencyCounter*>(CoinsCounter::Instance())
                                                               : TokensCounter::Instance();
  engine::Camera* game = Eye::HasInstance() ? Eye::Instance()->Camera() : nullptr;
  if (!game || !counter) {
    // nowhere to fly: the payment is made all the same
    engine::Log::Error(engine::text::Format("WidgetGameOverUI '{0}': no {1}; {2} {3} credited without flyers", Name(),
                                            game ? "currency counter" : "game camera", overall,
                                            engine::EnumText(currency)));
    RewardLedger::Credit(batch, overall);
    return;
  }
  // The shift moves points from the game camera's surroundings to the flyer camera's. With the
  // game camera at z = -10 and the flyer camera at 90 it is -100, so a point at 5 becomes 105, 15
  // ahead of either camera. Without a flyer camera it stays 0.
  engine::Vec3 shift{0};
  if (auto* flyerCamera = gameOverUICamera.Get())
    shift = game->transform().position() - flyerCamera->transform().position();
  const engine::Transform& target =
      counter->CounterT() ? static_cast<engine::Transform&>(*counter->CounterT()) : counter->transform();
  const engine::Vec3 start = UIUtil::GetUIWdigetWorldPos(widget, *game, dist) - shift;
  const engine::Vec3 destination = UIUtil::GetUIWdigetWorldPos(target, *game, dist) - shift;
  const float stagger = currency == RewardCurrency::Coins ? fxCoinSpawnDurationOffset : fxTokenSpawnDurationOffset;
  // Integer division drops a remainder, which the last flyer carries so that the shares add up to
  // the total. 100 on 7 flyers gives 14 each and 16 for the last; 3 on 5 gives four empty flyers
  // and one with 3.
  const int share = overall / count;
  const int rest = overall - share * count;
  for (int i = 0; i < count; ++i)
    Spawn(currency, parent, start, destination, stagger * static_cast<float>(i), share + (i == count - 1 ? rest : 0),
          batch);
}

void WidgetGameOverUI::SpawnCoin(engine::Transform* parent, engine::Vec3 start, engine::Vec3 destination,
                                 float spawnTimeOffset, int itemValue, std::shared_ptr<RewardLedger::Batch> batch) {
  Spawn(RewardCurrency::Coins, parent, start, destination, spawnTimeOffset, itemValue, std::move(batch));
}

void WidgetGameOverUI::SpawnToken(engine::Transform* parent, engine::Vec3 start, engine::Vec3 destination,
                                  float spawnTimeOffset, int itemValue, std::shared_ptr<RewardLedger::Batch> batch) {
  Spawn(RewardCurrency::Tokens, parent, start, destination, spawnTimeOffset, itemValue, std::move(batch));
}

void WidgetGameOverUI::Spawn(RewardCurrency currency, engine::Transform* parent, engine::Vec3 start,
                             engine::Vec3 destination, float spawnTimeOffset, int itemValue,
                             std::shared_ptr<RewardLedger::Batch> batch) {
  // A direct SpawnCoin or SpawnToken call may pass no batch; opening one here puts the share under
  // the ledger's protection during the flight.
  if (!batch) batch = RewardLedger::Instance()->Open(currency, itemValue);
  engine::GameObject* tmpl =
      currency == RewardCurrency::Coins ? CoinOverUIObject::FlyerTemplate() : TokenOverUIObject::FlyerTemplate();
  engine::GameObject* made = tmpl ? Pool::Instance()->Get(tmpl, parent) : nullptr;
  // The lookup by the base class finds coin and token flyers alike.
  OverUIObject* flyer = made ? made->GetComponent<OverUIObject>() : nullptr;
  if (!flyer) {
    engine::Log::Error(engine::text::Format("WidgetGameOverUI '{0}': {1}; {2} {3} credited without a flyer", Name(),
                                            tmpl ? "the flyer template has no flyer component" : "no flyer template",
                                            itemValue, engine::EnumText(currency)));
    // The object has already been taken from the pool, so it is hidden rather than left standing
    // in the scene.
    if (made) made->SetActive(false);
    RewardLedger::Credit(batch, itemValue);
    return;
  }
  flyer->Init(start, destination, spawnTimeOffset, itemValue, std::move(batch));
}

}  // namespace Zolt::UI
