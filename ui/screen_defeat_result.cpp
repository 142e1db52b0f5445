/*
 * Runs the screen after a lost level, from its first fill to the return to the menu. Show clears
 * the flags, hides the buttons and starts slowing game time, while Fill writes the title and works
 * out the reward. Each button handler leads to AddMoney, directly or through a video's answer in
 * onReward, and AddMoney pays and schedules OnContinue. The flags paid_, continued_ and
 * videoPending_ are what keep late taps, tweens and video answers from paying twice. Waits and
 * tweens here must not depend on game time, because Show brings its scale down to 0.
 */
#include "ui/screen_defeat_result.hpp"

#include <algorithm>

#include "data/db.hpp"
#include "data/settings_assets.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "engine/tween/verbs.hpp"
#include "engine/ui/text.hpp"
#include "flow/runtime.hpp"
#include "foundation/time_manager.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager.hpp"
#include "services/ads_manager_new.hpp"
#include "ui/buttons.hpp"
#include "ui/counter.hpp"
#include "ui/result_screen_util.hpp"

namespace Zolt::UI {

using namespace result_screen;
using Zolt::Data::DB;

void ScreenDefeatResult::Start() {
  Screen::Start();
  if (_noThanksButton) _noThanksButton->onClick.AddListener([this] { GetMoney(); });
  if (_take2xButton) _take2xButton->onClick.AddListener([this] { GetX2Money(); });
  if (_take2xButtonNoAds) _take2xButtonNoAds->onClick.AddListener([this] { GetX2MoneyNoAds(); });
  SetVideoBtnPlace(_take2xButton.Get(), Zolt::Ads::AdsManager::fail_x3);
}

void ScreenDefeatResult::Show(Callback onComplete) {
  Screen::Show(std::move(onComplete));
  // The same object can be shown again, and a paid_ or continued_ left over from the last defeat
  // would block every payout of this one.
  paid_ = continued_ = videoPending_ = false;
  const auto* shared = DB::Instance()->sharedGameData();
  // With levelStartRV at 5, saved levels 0 to 3 get the free tripled button and level 4 onward
  // gets the video one. Without shared data the threshold is 1, so level 0 already takes the video
  // branch.
  const bool free = Inventory::Instance()->completion.Value().level < (shared ? shared->levelStartRV : 1) - 1;
  if (noAdsRoot) noAdsRoot->SetActive(free);
  if (adsRoot) adsRoot->SetActive(!free);
  if (_take2xButton) {
    _take2xButton->transform().SetLocalScale({0, 0, 0});
    _take2xButton->SetEnabled(false);
  }
  if (_noThanksButton) {
    SetAlpha(_noThanksButton.Get(), 0);
    _noThanksButton->SetEnabled(false);
  }
  if (_take2xButtonNoAds) {
    engine::Button* button = _take2xButtonNoAds.Get();
    button->transform().SetLocalScale({0, 0, 0});
    button->SetEnabled(false);
    // The button takes taps from the tween's start callback on, not from its end. Testing paid_
    // there keeps it disabled if another button has paid in the meantime.
    engine::tw::Scale(button->transform(), 1, 0.3f)
        ->SetDelay(1)
        .SetUpdate(true)
        .SetTarget(engine::Ref<engine::Object>(this))
        .OnStart([this, button] { button->SetEnabled(!paid_); });
  }
  // Must follow the resets above, because Fill starts the tween that brings the video button back
  // and later the no-thanks button.
  Fill();

  TimeManager* time = TimeManager::Instance();
  // Starts from the scale this owner requests now, so a repeated Show goes on from there instead
  // of jumping. The old tween is killed first, since two of them would write the same owner's
  // scale.
  const float from = time->GetTimeScale(kTimeOwner);
  if (timeTween) timeTween->Kill();
  timeTween = engine::tw::Float(from, 0, 1.5f, [](float v) { TimeManager::Instance()->SetTimeScale(kTimeOwner, v); });
  timeTween->SetEase(engine::Ease::Linear).SetUpdate(true).SetTarget(engine::Ref<engine::Object>(this));
}

void ScreenDefeatResult::ShowInstant() {
  Screen::ShowInstant();
  Fill();
}

void ScreenDefeatResult::Fill() {
  Runtime& runtime = *Runtime::Instance();
  const int L = runtime.CurrentLevel;
  const auto* progression = DB::Instance()->progression();
  // With no progression table, or an empty one, the title keeps the text it already has. L counts
  // from 0, so an ordinary level with L = 4 is titled as 5.
  if (_titleLabel && progression && progression->LevelCount() > 0) {
    switch (progression->GetLevel(L).type) {
      case Zolt::Data::LevelType::Bonus:
        _titleLabel->text = "奖励关卡\n 失败";
        break;
      case Zolt::Data::LevelType::Boss:
        _titleLabel->text = "目标关卡\n 失败";
        break;
      default:
        _titleLabel->text = engine::text::Format("关卡 {0}\n 失败", L + 1);
        break;
    }
  }
  if (_coinsLabel) _coinsLabel->SetValue(0);
  if (_enemyLabel) _enemyLabel->SetValue(0);
  reward = 0;
  // The last row whose fromLevel is not above L wins, so the rows must be in ascending order. With
  // rows (0, 50), (5, 100) and (10, 200), L = 7 gives 100. If no row matches, the reward stays 0.
  if (const auto* locations = DB::Instance()->locations())
    for (const auto& bonus : locations->defeatRewards)
      if (bonus.fromLevel <= L) reward = bonus.reward;
  if (_coinsLabel) _coinsLabel->DoValue(static_cast<float>(reward));
  if (_enemyLabel) _enemyLabel->DoValue(static_cast<float>(std::max(runtime.KilledEnemiesAtLevel(), 0)));
  if (_take2xButton) {
    engine::Button* button = _take2xButton.Get();
    // The zero-length tween serves as the start of a chain: the video button appears at full size,
    // _noThanksDelay passes, then the no-thanks button fades in over 0.3 s and is enabled. Without
    // a video button the chain never starts, and Fill does not bring the no-thanks button in.
    engine::tw::Scale(button->transform(), 1, 0)
        ->SetUpdate(true)
        .SetTarget(engine::Ref<engine::Object>(this))
        .OnComplete([this, button] {
          button->SetEnabled(!paid_);
          RealTimeWait(this, _noThanksDelay, [this] {
            // The player may have been paid during the wait, so paid_ is tested again here and
            // once more after the fade.
            if (!_noThanksButton || paid_) return;
            FadeButton(_noThanksButton.Get(), 1, 0.3f, this)->OnComplete([this] {
              _noThanksButton->SetEnabled(!paid_);
            });
          });
        });
  }
}

void ScreenDefeatResult::GetMoney() {
  if (paid_ || continued_) return;
  // No failed video is ever reported: a tap here while one is awaited gives it up, so a late answer pays nothing.
  if (videoPending_) {
    videoPending_ = false;
    if (AdsManagerNew* bridge = AdsManagerNew::instance()) bridge->CancelRewarded(gameObject());
  }
  if (_noThanksButton) {
    _noThanksButton->interactable = false;
    SetAlpha(_noThanksButton.Get(), 0);
  }
  if (_take2xButton) {
    _take2xButton->interactable = false;
    engine::tw::Scale(_take2xButton->transform(), 0, 0.2f)
        ->SetUpdate(true)
        .SetTarget(engine::Ref<engine::Object>(this));
  }
  AddMoney(1);
}

void ScreenDefeatResult::GetX2Money() {
  if (paid_ || continued_ || videoPending_) return;
  AdsManagerNew* bridge = AdsManagerNew::instance();
  if (!bridge) {
    engine::Log::Warning("ScreenDefeatResult: no ad bridge, no video for the tripled reward");
    return;
  }
  bridge->ShowRewarded([this](const RewardedRequest& request) { onReward(request); }, gameObject(), kGetX3Money);
  // Read back from the bridge rather than assumed, so a request it does not hold leaves the button
  // usable.
  videoPending_ = static_cast<bool>(bridge->PendingRewarded(gameObject()));
  if (videoPending_ && _take2xButton) _take2xButton->interactable = false;
}

// Pays the same triple amount as onReward, but at once and without asking the bridge.
void ScreenDefeatResult::GetX2MoneyNoAds() {
  if (paid_ || continued_ || !_take2xButtonNoAds) return;
  engine::Button* button = _take2xButtonNoAds.Get();
  button->interactable = false;
  if (getX2NoAdsScaleBehaviour) getX2NoAdsScaleBehaviour->SetEnabled(false);
  engine::tw::Scale(button->transform(), 0, 0.2f)
      ->SetUpdate(true)
      .SetTarget(engine::Ref<engine::Object>(this))
      .OnComplete([button] { button->gameObject().SetActive(false); });
  AddMoney(3);
}

// Clears the pending flag even when the answer is then ignored. Only a kGetX3Money answer that
// comes before any payout reaches AddMoney.
void ScreenDefeatResult::onReward(const RewardedRequest& request) {
  videoPending_ = false;
  if (paid_ || continued_ || request.kind != kGetX3Money) {
    engine::Log::Warning("ScreenDefeatResult: a \"" + request.kind +
                         "\" reward after the payout or of another kind: ignored");
    return;
  }
  if (getX2ScaleBehaviour) getX2ScaleBehaviour->SetEnabled(false);
  if (_take2xButton)
    engine::tw::Scale(_take2xButton->transform(), 0, 0.2f)
        ->SetUpdate(true)
        .SetTarget(engine::Ref<engine::Object>(this));
  if (_noThanksButton) {
    SetAlpha(_noThanksButton.Get(), 0);
    _noThanksButton->SetEnabled(false);
  }
  AddMoney(3);
}

// Setting paid_ before anything else makes the first call the only one that pays. The records
// split the sum: with reward 100 and multiplier 3, GamePlusScaled is given 200 for the ad part,
// 100 for the level part and 300 for the coins.
void ScreenDefeatResult::AddMoney(int multiplier) {
  if (paid_) return;
  paid_ = true;
  const int g = Runtime::Instance()->GamePlus();
  Inventory& inv = *Inventory::Instance();
  if (multiplier > 1) {
    inv.analytics.Value().AddReceivedAdLose(GamePlusScaled(reward * (multiplier - 1), g));
    inv.analytics.Save();
  }
  inv.analytics.Value().AddReceivedLevelsLose(GamePlusScaled(reward, g));
  inv.analytics.Save();
  inv.Coins = inv.Coins + GamePlusScaled(reward * multiplier, g);
  // continued_ is still false during this wait; it is paid_ that turns away further taps until
  // OnContinue runs.
  RealTimeWait(this, fxDelay, [this] { OnContinue(); });
}

void ScreenDefeatResult::OnContinue() {
  if (continued_) return;
  continued_ = true;
  if (auto* facade = Zolt::Ads::AdsManager::Instance())
    facade->ShowInterstitial(Zolt::Ads::AdsManager::win_fail_plaque);
  if (AdsManagerNew* bridge = AdsManagerNew::instance()) bridge->CancelRewarded(gameObject());
  if (timeTween) {
    // Has to happen before the Reset below, or a tween still running would write the slowed scale
    // again.
    timeTween->Kill();
    timeTween = nullptr;
  }
  Inventory& inv = *Inventory::Instance();
  // Leaving FIRST_SESSION for NONE means later defeats skip this branch unless the state is set
  // back.
  if (inv.ftueState.Value() == InventoryRecords::FTUEState::FIRST_SESSION) {
    TimeManager::Instance()->Reset();
    inv.ftueState = InventoryRecords::FTUEState::NONE;
  }
  Runtime::Instance()->GoToMenu();
}

}  // namespace Zolt::UI
