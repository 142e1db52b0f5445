#include "ui/screen_win_result.hpp"

#include <algorithm>
#include <cmath>

#include "data/db.hpp"
#include "data/settings_assets.hpp"
#include "engine/log/log.hpp"
#include "engine/render/mesh.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "engine/tween/verbs.hpp"
#include "engine/ui/layout_element.hpp"
#include "engine/ui/layout_group.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "flow/runtime.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager.hpp"
#include "services/ads_manager_new.hpp"
#include "services/origin_ads_rect.hpp"
#include "ui/buttons.hpp"
#include "ui/combo_counter.hpp"
#include "ui/counter.hpp"
#include "ui/result_screen_util.hpp"
#include "ui/screen_new_skin.hpp"
#include "ui/ui_manager.hpp"

namespace Zolt::UI {

using namespace result_screen;
using Zolt::Data::DB;

namespace {

std::vector<Inventory::SuperpowerID> Owned() { return Inventory::Instance()->superpowers.Value(); }

Zolt::Data::SuperpowerItemID RandomSuperpower() {
  const auto* table = DB::Instance()->superpowers();
  return table ? table->GetRandomSuperpower(Owned()) : Zolt::Data::SuperpowerItemID::NONE;
}

const std::vector<Zolt::Data::SuperpowerData::SuperpowerProgression>& Progressions() {
  static const std::vector<Zolt::Data::SuperpowerData::SuperpowerProgression> none;
  const auto* table = DB::Instance()->superpowers();
  return table ? table->superpowerProgressions : none;
}

}  // namespace

void ScreenWinResult::Start() {
  Screen::Start();
  if (_noThanksButton) _noThanksButton->onClick.AddListener([this] { GetMoney(_noThanksButton.Get()); });
  if (_take2xButton)
    _take2xButton->onClick.AddListener([this] { GetX2Money(_take2xButton.Get(), getX2AdsScaleBeahviour.Get(), true); });
  if (getX2MoneyNoAds)
    getX2MoneyNoAds->onClick.AddListener(
        [this] { GetX2Money(getX2MoneyNoAds.Get(), getX2NoAdsScaleBehaviour.Get(), false); });
  if (_getItSuperpowerButton) _getItSuperpowerButton->onClick.AddListener([this] { GetSuperpowerForAds(); });
  if (_loseItSuperpowerButton) _loseItSuperpowerButton->onClick.AddListener([this] { PassSuperpower(); });
  if (_getSuperpowerButtonNoAds) _getSuperpowerButtonNoAds->onClick.AddListener([this] { GetSuperpowerNoAds(); });
  if (boostSuperowerButton) boostSuperowerButton->onClick.AddListener([this] { BoostSuperpower(); });
  const float width = CanvasWidth(this);
  if (unlockRoot) unlockRoot->SetAnchoredPosition({width, 0});
  if (::ScreenNewSkin* popup = newSkinRootScript.Get())
    if (engine::RectTransform* rect = popup->_RT()) rect->SetAnchoredPosition({width, 0});
  SetVideoBtnPlace(_take2xButton.Get(), Zolt::Ads::AdsManager::win_x2);
  SetVideoBtnPlace(getX2MoneyNoAds.Get(), Zolt::Ads::AdsManager::win_x2);
  SetVideoBtnPlace(_getItSuperpowerButton.Get(), Zolt::Ads::AdsManager::win_Superpower);
  SetVideoBtnPlace(_getSuperpowerButtonNoAds.Get(), Zolt::Ads::AdsManager::win_Superpower);
  SetVideoBtnPlace(boostSuperowerButton.Get(), Zolt::Ads::AdsManager::win_Superpower_booter);
}

int ScreenWinResult::ShownReward() const {
  const auto* progression = DB::Instance()->progression();
  if (!progression || progression->LevelCount() == 0) return 0;
  const int r0 = std::max(0, progression->GetLevel(Runtime::Instance()->CurrentLevel).endLevelReward);
  return GamePlusScaled(r0, Runtime::Instance()->GamePlus());
}

void ScreenWinResult::Show(Callback onComplete) {
  Inventory& inv = *Inventory::Instance();
  const auto& progressions = Progressions();
  superpowersShown = inv.superpowersShown;
  paid_ = continued_ = videoPending_ = buttonsShown_ = false;
  moneyForAdsGet = false;
  hasCurrentProgression = superpowersShown >= 0 && superpowersShown < static_cast<int>(progressions.size());
  bool grantNow = false;
  if (hasCurrentProgression) {
    const auto& entry = progressions[static_cast<size_t>(superpowersShown)];
    nextUnlockedSuperpower = entry.random ? RandomSuperpower() : entry.itemID;
    grantNow = !entry.openedForAds;
  }
  getSuperpowerPressed = false;
  if (UIManager::HasInstance() && UIManager::Instance()->comboCounter) UIManager::Instance()->comboCounter->Hide();

  for (engine::Button* b : {_take2xButton.Get(), getX2MoneyNoAds.Get(), _getItSuperpowerButton.Get()}) {
    if (!b) continue;
    b->transform().SetLocalScale({0, 0, 0});
    b->SetEnabled(false);
  }
  for (engine::Button* b : {_noThanksButton.Get(), _loseItSuperpowerButton.Get()}) {
    if (!b) continue;
    SetAlpha(b, 0);
    b->SetEnabled(false);
  }

  const auto* shared = DB::Instance()->sharedGameData();
  moneyForAds = inv.completion.Value().level >= (shared ? shared->levelStartRV : 1);
  if (moneyAdsRoot) moneyAdsRoot->SetActive(moneyForAds);
  if (moneyNoAdsRoot) moneyNoAdsRoot->SetActive(!moneyForAds);

  if (inv.ftueState.Value() == InventoryRecords::FTUEState::FIRST_SESSION)
    inv.ftueState = InventoryRecords::FTUEState::NONE;

  if (grantNow) UnlockSuperpower();

  if (rewardsRoot) rewardsRoot->SetLocalScale({0, 0, 0});
  if (screenRoot) screenRoot->gameObject().SetActive(false);
  if (boostSuperowerButton) {
    boostSuperowerButton->interactable = false;
    boostSuperowerButton->transform().SetLocalScale({0, 0, 0});
  }
  Screen::Show([this, onComplete = std::move(onComplete)] {
    if (onComplete) onComplete();
    if (screenRoot) screenRoot->gameObject().SetActive(true);
    Fill();
  });
}

void ScreenWinResult::ShowInstant() {
  Screen::ShowInstant();
  Fill();
}

void ScreenWinResult::Fill() {
  Inventory& inv = *Inventory::Instance();
  Runtime& runtime = *Runtime::Instance();
  const auto* progression = DB::Instance()->progression();
  const auto* superTable = DB::Instance()->superpowers();
  const auto& progressions = Progressions();
  const int count = static_cast<int>(progressions.size());
  const int L = runtime.CurrentLevel;

  // title
  if (_titleLabel && progression && progression->LevelCount() > 0) {
    const auto& row = progression->GetLevel(L);
    int lastOfLocation = -1;
    for (int i = 0; i < progression->LevelCount(); ++i)
      if (progression->levels[static_cast<size_t>(i)].location == static_cast<int>(runtime.currentLocationID))
        lastOfLocation = i;
    if (row.type == Zolt::Data::LevelType::Bonus)
      _titleLabel->text = "奖励关卡\n 胜利";
    else if (L % progression->LevelCount() == lastOfLocation)  // the row's index, so game plus ends locations too
      _titleLabel->text = runtime.locationData.Title() + " 胜利";
    else
      _titleLabel->text = engine::text::Format("关卡 {0}\n 胜利", L + 1);
  }

  const bool lacksSuperpower = !inv.AllSuperpowersGet();
  if (lacksSuperpower && superTable) {
    int savedLevel = inv.LevelLastSuperpowerOpened;
    if (savedLevel == 0 && !inv.superpowers.Value().empty() && superpowersShown >= 1 && superpowersShown < count)
      savedLevel = progressions[static_cast<size_t>(superpowersShown - 1)].level - 1;
    if (superpowersShown >= 0 && superpowersShown < count) {
      if (inv.SuperpowerUnlocked(nextUnlockedSuperpower)) {
        for (int i = 0; i < superpowersShown; ++i) {
          const auto id = progressions[static_cast<size_t>(i)].itemID;
          if (!inv.SuperpowerUnlocked(id)) {
            nextUnlockedSuperpower = id;
            break;
          }
        }
      }
      const bool forAds = progressions[static_cast<size_t>(superpowersShown)].openedForAds;
      if (noAdsRoot) noAdsRoot->SetActive(!forAds);
      if (adsRoot) adsRoot->SetActive(forAds);
      const auto& deltas = inv.superpowersDeltas.Value();
      if (superpowersShown < static_cast<int>(deltas.size())) {
        delta = deltas[static_cast<size_t>(superpowersShown)];
      } else {
        delta = superTable->levelsCountCycle;
        engine::Log::Warning(engine::text::Format(
            "ScreenWinResult: no saved superpower delta for progression index {0}; using the cycle length {1}",
            superpowersShown, delta));
      }
      last = savedLevel == 0 ? 0 : savedLevel + 1;
    } else {
      if (noAdsRoot) noAdsRoot->SetActive(false);
      if (adsRoot) adsRoot->SetActive(true);
      nextUnlockedSuperpower = RandomSuperpower();
      last = savedLevel;
      delta = superTable->levelsCountCycle;
    }
    if (delta <= 0) {
      engine::Log::Warning(engine::text::Format("ScreenWinResult: bar length {0} levels; taken as 1", delta));
      delta = 1;
    }
    next = last + delta;
    const float b = inv.currentBoost / 100.0f;
    p = b + static_cast<float>(L - last + 1) / static_cast<float>(delta);
    lastP = b + static_cast<float>(L - last) / static_cast<float>(delta);
    if (boostText) boostText->text = engine::text::Format("+{0}%", superTable->boost);
    engine::Log::Info(engine::text::Format(
        "Level {0}, savedLevel {1}, last {2}, next {3}, delta {4}, progression {5}, nextUnlockedSuperpower {6}", L,
        savedLevel, last, next, delta, p, engine::EnumText(nextUnlockedSuperpower)));
  } else {
    p = lastP = 0;
  }

  if (progressFill) {
    SetGroupAlpha(progressFill.Get(), 1);
    progressFill->fillAmount = std::min(lastP, 1.0f);
  }
  if (progressCompleteFill) SetGroupAlpha(progressCompleteFill.Get(), 0);
  SetProgressText(lastP);

  if (_enemyLabel) _enemyLabel->SetValue(static_cast<float>(runtime.KilledEnemiesAtLevel()));
  if (_coinsLabel) _coinsLabel->SetValue(0);

  unlockedSkins_.clear();
  skinsToShow_.clear();
  if (const auto* skins = DB::Instance()->skins()) {
    for (const auto& skin : skins->items) {
      if (skin.levelToUnlock != L + 1) continue;
      const RuntimeSkinStatus* status = inv.GetSkinStatus(skin.itemId);
      if (status && status->found) continue;
      unlockedSkins_.push_back(&skin);
      if (skin.showAfterLevelCompletion) skinsToShow_.push_back(&skin);
    }
  }
  if (!skinsToShow_.empty() && !newSkinRootScript) {
    engine::Log::Warning(engine::text::Format(
        "ScreenWinResult: {0} new skin(s) at level {1} but no new-skin popup; the screen goes on with the bar",
        static_cast<int>(skinsToShow_.size()), L + 1));
    skinsToShow_.clear();
  }
  const bool newSkin = !skinsToShow_.empty();

  if (progressBarRoot) progressBarRoot->SetActive(lacksSuperpower && !newSkin);

  superpowerBoostAvailable = !inv.superpowers.Value().empty() && !Full(p) && lacksSuperpower;
  if (boostSuperowerButton) boostSuperowerButton->gameObject().SetActive(superpowerBoostAvailable);
  if (!superpowerBoostAvailable) {
    if (boostSuperowerButtonRoot) {
      boostSuperowerButtonRoot->preferredWidth = 0;
      boostSuperowerButtonRoot->preferredHeight = 0;
    }
    if (horizontalLayout) horizontalLayout->spacing = 0;
  }

  const int shownReward = ShownReward();
  const int kills = std::max(0, runtime.KilledEnemiesAtLevel());
  auto countUp = [this, shownReward, kills, lacksSuperpower, newSkin] {
    if (!newSkin && (!Full(p) || !lacksSuperpower)) ShowButtons();
    engine::TweenRef coins = _coinsLabel ? _coinsLabel->DoValue(static_cast<float>(shownReward)) : nullptr;
    if (_enemyLabel) _enemyLabel->DoValue(static_cast<float>(kills));
    auto after = [this, lacksSuperpower, newSkin] {
      if (newSkin) {
        ShowNewSkin();
        return;
      }
      if (!lacksSuperpower) return;
      MakeFill(lastP, p, [this] {
        if (Full(p)) MoveToNewSuperpower();
      });
    };
    if (coins)
      coins->OnComplete(after);
    else
      after();
  };
  if (rewardsRoot) {
    engine::tw::Scale(*rewardsRoot, 1, rewardTime)
        ->SetDelay(rewardDelay)
        .SetEase(rewardEase)
        .SetUpdate(true)
        .SetTarget(engine::Ref<engine::Object>(this))
        .OnComplete(countUp);
  } else {
    countUp();
  }
}

void ScreenWinResult::SetProgressText(float fill) {
  const int percent = static_cast<int>(std::floor(std::min(fill, 1.0f) * 100));
  for (auto& t : progressText)
    if (t) t->text = engine::text::Format("{0}%", percent);
}

void ScreenWinResult::MakeFill(float from, float to, Callback onComplete) {
  if (progressFill) SetGroupAlpha(progressFill.Get(), 1);
  if (progressCompleteFill) SetGroupAlpha(progressCompleteFill.Get(), 0);
  from = std::min(from, 1.0f);
  to = std::min(to, 1.0f);
  if (progressFill) progressFill->fillAmount = from;
  if (Full(from) || !progressFill) {
    if (onComplete) onComplete();
    return;
  }
  engine::Image* fill = progressFill.Get();
  engine::tw::Float(from, to, fillTime,
                    [this, fill](float v) {
                      fill->fillAmount = v;
                      SetProgressText(v);
                      MoveProgressFX(v);
                    })
      ->SetDelay(fillDelay)
      .SetEase(fillEase)
      .SetUpdate(true)
      .SetTarget(engine::Ref<engine::Object>(this))
      .OnStart([this] {
        if (progressFX) progressFX->Play();
      })
      .OnComplete([this, onComplete] {
        if (progressFX) progressFX->Stop();
        if (!Full(p)) {
          if (onComplete) onComplete();
          return;
        }
        if (progressFill) FadeGroup(progressFill.Get(), 0, crossFadeTime, this);
        if (progressCompleteFill) FadeGroup(progressCompleteFill.Get(), 1, crossFadeTime, this);
        Wait(crossFadeTime, [this, onComplete] {
          if (progressCompleteFX) progressCompleteFX->Play();
          Wait(gettingSuperpowerScreenDelay, onComplete);
        });
      });
}

void ScreenWinResult::MoveProgressFX(float fill) {
  if (!progressFX || !progressFill) return;
  auto* spark = dynamic_cast<engine::RectTransform*>(&progressFX->transform());
  auto* bar = dynamic_cast<engine::RectTransform*>(&progressFill->transform());
  if (spark && bar) spark->SetAnchoredPosition({bar->rect().width * fill + 7, 0});
}

void ScreenWinResult::ShowButtons() {
  if (buttonsShown_) return;
  buttonsShown_ = true;
  auto pop = [this](engine::Button* b, float delay, Callback then) {
    b->SetEnabled(true);
    b->interactable = false;
    engine::tw::Scale(b->transform(), 1, 0)
        ->SetDelay(delay)
        .SetUpdate(true)
        .SetTarget(engine::Ref<engine::Object>(this))
        .OnComplete(std::move(then));
  };
  if (!moneyForAds) {
    if (getX2MoneyNoAds) pop(getX2MoneyNoAds.Get(), 0, [this] { getX2MoneyNoAds->interactable = !paid_; });
  } else if (_take2xButton) {
    pop(_take2xButton.Get(), 0, [this] {
      _take2xButton->interactable = !paid_ && !videoPending_;
      Wait(_noThanksDelay, [this] {
        if (!_noThanksButton || !NoThanksLeadsOn()) return;
        _noThanksButton->SetEnabled(true);
        _noThanksButton->interactable = false;
        noThanksAppearTween = FadeButton(_noThanksButton.Get(), 1, appearTime, this);
        noThanksAppearTween->OnComplete([this] {
          _noThanksButton->interactable = NoThanksLeadsOn();
          noThanksAppearTween = nullptr;
        });
      });
    });
  }
  if (superpowerBoostAvailable && boostSuperowerButton) {
    engine::Button* boost = boostSuperowerButton.Get();
    engine::tw::Scale(boost->transform(), 1, 0)
        ->SetDelay(appearDelayBoostSuperpowerButton)
        .SetUpdate(true)
        .SetTarget(engine::Ref<engine::Object>(this))
        .OnComplete([this, boost] { boost->interactable = superpowerBoostAvailable && !videoPending_; });
  }
}

void ScreenWinResult::HideNoThanksBtn() {
  if (noThanksAppearTween) {
    noThanksAppearTween->Kill(true);
    noThanksAppearTween = nullptr;
  }
  if (!_noThanksButton) return;
  SetAlpha(_noThanksButton.Get(), 0);
  _noThanksButton->SetEnabled(false);
}

void ScreenWinResult::HideAdButton(engine::LayoutElement* element) {
  if (!element) return;
  const float w = element->preferredWidth, h = element->preferredHeight;
  const float s = horizontalLayout ? horizontalLayout->spacing : 0;
  engine::Ref<engine::LayoutElement> ref(element);
  engine::tw::Float(1, 0, hideAdBtnTime,
                    [this, ref, w, h, s](float t) {
                      if (!ref) return;
                      ref->preferredWidth = w * t;
                      ref->preferredHeight = h * t;
                      if (horizontalLayout) horizontalLayout->spacing = s * t;
                    })
      ->SetUpdate(true)
      .SetTarget(engine::Ref<engine::Object>(this));
}

bool ScreenWinResult::RequestVideo(const char* kind) {
  AdsManagerNew* bridge = AdsManagerNew::instance();
  if (!bridge) {
    engine::Log::Warning(std::string("ScreenWinResult: no ad bridge, no video for ") + kind);
    return false;
  }
  videoPending_ = true;
  SetPayButtonsInteractable(false);
  bridge->ShowRewarded([this](const RewardedRequest& request) { onReward(request); }, gameObject(), kind);
  // Off the host nothing is asked and nothing will answer: the buttons come back.
  if (!bridge->PendingRewarded(gameObject())) {
    videoPending_ = false;
    SetPayButtonsInteractable(true);
    return false;
  }
  return true;
}

void ScreenWinResult::SetPayButtonsInteractable(bool on) {
  if (_take2xButton && _take2xButton->enabled()) _take2xButton->interactable = on && !paid_ && !continued_;
  if (boostSuperowerButton && superpowerBoostAvailable) boostSuperowerButton->interactable = on && !continued_;
}

void ScreenWinResult::DropPendingVideo() {
  if (!videoPending_) return;
  videoPending_ = false;
  if (AdsManagerNew* bridge = AdsManagerNew::instance()) bridge->CancelRewarded(gameObject());
  engine::Log::Info("ScreenWinResult: the awaited video is given up");
}

// Before the payout it pays; once a video doubled the reward while the boost is still offered, it is the way on.
bool ScreenWinResult::NoThanksLeadsOn() const {
  return !continued_ && (!paid_ || (moneyForAdsGet && superpowerBoostAvailable));
}

void ScreenWinResult::GetMoney(engine::Button* sender) {
  if (!NoThanksLeadsOn()) return;
  // The bridge never reports a failed video, so a tap here while one is awaited means it is not coming: forget it,
  // so that a late answer grants nothing, and pay plainly.
  DropPendingVideo();
  if (sender) {
    sender->interactable = false;
    SetAlpha(sender, 0);
  }
  for (engine::Button* b : {_take2xButton.Get(), boostSuperowerButton.Get()}) {
    if (!b) continue;
    b->interactable = false;
    engine::tw::Scale(b->transform(), 0, 0.2f)->SetUpdate(true).SetTarget(engine::Ref<engine::Object>(this));
  }
  if (moneyForAdsGet)
    OnContinue();
  else
    AddMoney(1, true);
}

void ScreenWinResult::GetX2Money(engine::Button* sender, ButtonScaleBehaviour* scaleBehaviour, bool forAds) {
  if (paid_ || continued_ || videoPending_) return;
  sender_ = engine::Ref<engine::Button>(sender);
  scaleBehaviour_ = engine::Ref<ButtonScaleBehaviour>(scaleBehaviour);
  forAds_ = forAds;
  if (forAds) {
    RequestVideo(kGetX2Money);
    return;
  }
  // Below the video threshold the doubling is free: no video stands between the player and the way on.
  RewardedRequest free;
  free.kind = kGetX2Money;
  onReward(free);
}

void ScreenWinResult::BoostSuperpower() {
  if (continued_ || videoPending_ || !superpowerBoostAvailable) return;
  RequestVideo(kBoostSuperpower);
}

void ScreenWinResult::GetSuperpowerForAds() {
  if (getSuperpowerPressed || continued_) return;
  getSuperpowerPressed = true;
  if (_getItSuperpowerButton) engine::tw::Kill(engine::Ref<engine::Object>(&_getItSuperpowerButton->transform()), true);
  if (!RequestVideo(kGetSuperpowerForAds)) getSuperpowerPressed = false;
}

void ScreenWinResult::onReward(const RewardedRequest& request) {
  videoPending_ = false;
  if (continued_) {
    engine::Log::Warning("ScreenWinResult: a " + request.kind + " reward after leaving the screen: ignored");
    return;
  }
  if (request.kind == kGetX2Money) {
    if (paid_) {
      engine::Log::Warning("ScreenWinResult: a doubling reward after the payout: ignored");
      return;
    }
    engine::Button* sender = sender_.Get();
    if (sender) sender->interactable = false;
    if (scaleBehaviour_) scaleBehaviour_->SetEnabled(false);
    bool go = true;
    if (forAds_) {
      moneyForAdsGet = true;
      go = !superpowerBoostAvailable;
      if (go) HideNoThanksBtn();
    } else if (sender) {
      engine::tw::Kill(engine::Ref<engine::Object>(&sender->transform()), true);
    }
    if (sender)
      engine::tw::Scale(sender->transform(), 0, 0.2f)
          ->SetUpdate(true)
          .SetTarget(engine::Ref<engine::Object>(this))
          .OnComplete([this] { HideAdButton(takeX2ButtonRoot.Get()); });
    AddMoney(2, go);
    SetPayButtonsInteractable(true);
    return;
  }
  if (request.kind == kBoostSuperpower) {
    if (!superpowerBoostAvailable) return;
    superpowerBoostAvailable = false;
    if (boostSuperowerButton) {
      engine::Button* boost = boostSuperowerButton.Get();
      boost->interactable = false;
      engine::tw::Scale(boost->transform(), 0, 0.2f)
          ->SetUpdate(true)
          .SetTarget(engine::Ref<engine::Object>(this))
          .OnComplete([this, boost] {
            boost->gameObject().SetActive(false);
            HideAdButton(boostSuperowerButtonRoot.Get());
          });
    }
    if (moneyForAdsGet) HideNoThanksBtn();
    SetPayButtonsInteractable(true);
    Inventory& inv = *Inventory::Instance();
    const float boost = DB::Instance()->superpowers() ? DB::Instance()->superpowers()->boost : 0;
    lastP = p;
    p = std::min(1.0f, p + boost / 100);
    inv.currentBoost = inv.currentBoost + boost;
    if (Full(p)) {
      if (_take2xButton) {
        _take2xButton->interactable = false;
        engine::tw::Scale(_take2xButton->transform(), 0, 0.2f)
            ->SetUpdate(true)
            .SetTarget(engine::Ref<engine::Object>(this))
            .OnComplete([this] { HideAdButton(takeX2ButtonRoot.Get()); });
      }
      HideNoThanksBtn();
    }
    MakeFill(lastP, p, [this] {
      if (Full(p)) {
        if (adsRoot) adsRoot->SetActive(false);
        if (noAdsRoot) noAdsRoot->SetActive(true);
        MoveToNewSuperpower();
      } else if (moneyForAdsGet) {
        OnContinue();
      }
    });
    return;
  }
  if (request.kind == kGetSuperpowerForAds) {
    UnlockSuperpower();
    Inventory::Instance()->selectedSuperpower = nextUnlockedSuperpower;
    OnContinue();
    return;
  }
  engine::Log::Warning("ScreenWinResult: a reward of unknown kind \"" + request.kind + "\": ignored");
}

void ScreenWinResult::GetSuperpowerNoAds() {
  if (continued_ || !_getSuperpowerButtonNoAds) return;
  engine::Button* button = _getSuperpowerButtonNoAds.Get();
  engine::tw::Kill(engine::Ref<engine::Object>(&button->transform()), true);
  button->interactable = false;
  engine::tw::Scale(button->transform(), 0, 0.2f)->SetUpdate(true).SetTarget(engine::Ref<engine::Object>(this));
  Wait(appearTime, [this, button] {
    button->gameObject().SetActive(false);
    Inventory& inv = *Inventory::Instance();
    inv.SuperpowerAdd(nextUnlockedSuperpower);
    // The free grant deals with the progression entry as the other grants do, so the next win leads on.
    AdvanceSuperpowerProgress();
    inv.superpowers.Save();
    OnContinue();
  });
}

void ScreenWinResult::AdvanceSuperpowerProgress() {
  Inventory& inv = *Inventory::Instance();
  if (inv.AllSuperpowersGet()) return;
  if (inv.superpowersShown < static_cast<int>(Progressions().size())) inv.superpowersShown = inv.superpowersShown + 1;
  inv.LevelLastSuperpowerOpened = Runtime::Instance()->CurrentLevel;
  inv.currentBoost = 0.0f;
}

void ScreenWinResult::UnlockSuperpower() {
  if (AdsManagerNew* bridge = AdsManagerNew::instance()) bridge->ShowInterstitial("game_cnl");
  Inventory& inv = *Inventory::Instance();
  inv.SuperpowerAdd(nextUnlockedSuperpower);
  AdvanceSuperpowerProgress();
  inv.superpowers.Save();
}

void ScreenWinResult::PassSuperpower() {
  if (continued_) return;
  AdvanceSuperpowerProgress();
  OnContinue();
}

void ScreenWinResult::MoveToNewSuperpower() {
  OriginAdsRect::HideAds();
  if (!moneyForAdsGet) AddMoney(1, false);
  if (unlockImageSlot)
    if (const auto* table = DB::Instance()->superpowers(); table && table->HasItem(nextUnlockedSuperpower))
      unlockImageSlot->sprite =
          dynamic_cast<engine::Sprite*>(table->GetItem(nextUnlockedSuperpower).unlockPreview.Get());
  Wait(superpowerWaitDelay, [this] {
    auto showPass = [this] {
      Wait(_loseItSuperpowerDelay, [this] {
        // Shown whatever was pressed, so a video that never answers does not hold the player here.
        if (!_loseItSuperpowerButton || continued_) return;
        noThanksAppearTween = FadeButton(_loseItSuperpowerButton.Get(), 1, appearTime, this);
        noThanksAppearTween->OnComplete([this] {
          _loseItSuperpowerButton->SetEnabled(true);
          _loseItSuperpowerButton->interactable = true;
          noThanksAppearTween = nullptr;
        });
      });
    };
    engine::TweenRef in = MoveToScreen(screenRoot.Get(), unlockRoot.Get());
    auto popGet = [this, showPass] {
      if (!_getItSuperpowerButton) {
        showPass();
        return;
      }
      _getItSuperpowerButton->SetEnabled(true);
      engine::tw::Scale(_getItSuperpowerButton->transform(), 1, appearTime)
          ->SetDelay(appearDelay)
          .SetEase(appear2Ease)
          .SetUpdate(true)
          .SetTarget(engine::Ref<engine::Object>(this))
          .OnComplete(showPass);
    };
    if (in)
      in->OnComplete(popGet);
    else
      popGet();
  });
}

void ScreenWinResult::ShowNewSkin() {
  ::ScreenNewSkin* popup = newSkinRootScript.Get();
  popup->gameObject().SetActive(true);
  popup->Activate(*skinsToShow_.front(), unlockedSkins_, [this] { BackFromNewSkin(); });
  engine::TweenRef in = MoveToScreen(screenRoot.Get(), popup->_RT());
  auto arrived = [this] {
    if (progressBarRoot) progressBarRoot->SetActive(!Inventory::Instance()->AllSuperpowersGet());
    if (screenRoot) screenRoot->SetAnchoredPosition({CanvasWidth(this), 0});
    if (::ScreenNewSkin* p = newSkinRootScript.Get()) p->Tween(appearTime, appearDelay);
  };
  if (in)
    in->OnComplete(arrived);
  else
    arrived();
}

void ScreenWinResult::BackFromNewSkin() {
  if (Inventory::Instance()->AllSuperpowersGet()) {
    AddMoney(1, false);
    OnContinue();
    return;
  }
  ::ScreenNewSkin* popup = newSkinRootScript.Get();
  engine::TweenRef in = MoveToScreen(popup ? popup->_RT() : nullptr, screenRoot.Get());
  auto back = [this] {
    if (::ScreenNewSkin* p = newSkinRootScript.Get()) {
      p->Deactivate();
      p->gameObject().SetActive(false);
    }
    MakeFill(lastP, p, [this] {
      if (Full(p))
        MoveToNewSuperpower();
      else
        ShowButtons();
    });
  };
  if (in)
    in->OnComplete(back);
  else
    back();
}

engine::TweenRef ScreenWinResult::MoveToScreen(engine::RectTransform* from, engine::RectTransform* to) {
  const float width = CanvasWidth(this);
  if (from)
    engine::tw::AnchorPosX(*from, -width, fillUnlockTime)
        ->SetDelay(fillUnlockDelay)
        .SetEase(fillUnlockEase)
        .SetUpdate(true)
        .SetTarget(engine::Ref<engine::Object>(this));
  if (!to) return nullptr;
  engine::TweenRef in = engine::tw::AnchorPosX(*to, 0, fillUnlockTime);
  in->SetDelay(fillUnlockDelay).SetEase(fillUnlockEase).SetUpdate(true).SetTarget(engine::Ref<engine::Object>(this));
  return in;
}

void ScreenWinResult::AddMoney(int multiplier, bool continuee) {
  if (paid_) {
    engine::Log::Warning("ScreenWinResult: the reward was already paid in this showing");
  } else {
    paid_ = true;
    const auto* progression = DB::Instance()->progression();
    const int r0 = progression && progression->LevelCount() > 0
                       ? std::max(0, progression->GetLevel(Runtime::Instance()->CurrentLevel).endLevelReward)
                       : 0;
    const int g = Runtime::Instance()->GamePlus();
    Inventory& inv = *Inventory::Instance();
    if (multiplier > 1) inv.analytics.Value().AddReceivedAdWin(GamePlusScaled(r0 * (multiplier - 1), g));
    inv.analytics.Value().AddReceivedLevelsWin(GamePlusScaled(r0, g));
    inv.analytics.Save();
    inv.Coins = inv.Coins + GamePlusScaled(r0 * multiplier, g);
  }
  if (continuee) Wait(fxDelay, [this] { OnContinue(); });
}

void ScreenWinResult::OnContinue() {
  if (continued_) return;
  continued_ = true;
  if (auto* facade = Zolt::Ads::AdsManager::Instance())
    facade->ShowInterstitial(Zolt::Ads::AdsManager::win_fail_plaque);
  if (AdsManagerNew* bridge = AdsManagerNew::instance()) bridge->CancelRewarded(gameObject());
  Runtime::Instance()->GoToMenu();
}

void ScreenWinResult::Wait(float delay, Callback action) { RealTimeWait(this, delay, std::move(action)); }

}  // namespace Zolt::UI
