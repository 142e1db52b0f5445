/*
 * Drives the popup that offers a skin, either free or for a video. Activate prepares the preview,
 * effect, caption and buttons, and Tween then brings the buttons in, so Activate has to come
 * first. The player's choice ends in Grant, directly or through onReward, or in LoseIt, and both
 * of these run the stored continuation. The active_ flag ties this together: Activate sets it, any
 * ending clears it, and taps, tween callbacks and video answers do nothing without it.
 */
#include "ui/screen_new_skin.hpp"

#include "data/db.hpp"
#include "engine/log/log.hpp"
#include "engine/render/texture.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "fx/fx_item.hpp"
#include "fx/fx_pool.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager.hpp"
#include "services/ads_manager_new.hpp"
#include "services/origin_ads_rect.hpp"
#include "ui/abilities_preview_scene.hpp"
#include "ui/buttons.hpp"
#include "ui/result_screen_util.hpp"
#include "ui/screen.hpp"
#include "ui/screen_win_result.hpp"
#include "ui/ui_manager.hpp"

using Zolt::Data::SkinData;
using namespace Zolt::UI::result_screen;

namespace {

// Moves the label sideways only and keeps its y. A null label, or one without a RectTransform, is
// left alone.
void SetLabelX(engine::Text* label, float x) {
  if (!label) return;
  if (auto* rect = dynamic_cast<engine::RectTransform*>(&label->transform())) {
    const engine::Vec2 at = rect->anchoredPosition();
    rect->SetAnchoredPosition({x, at.y});
  }
}

}  // namespace

engine::RectTransform* ScreenNewSkin::_RT() {
  if (!rect_) rect_ = dynamic_cast<engine::RectTransform*>(&transform());
  return rect_.Get();
}

Zolt::FX::FXItem* ScreenNewSkin::Vfx() const { return dynamic_cast<Zolt::FX::FXItem*>(_vfx.Get()); }

void ScreenNewSkin::Awake() {
  _RT();
  // Kept before Activate first writes the caption, because the written text no longer holds the
  // placeholder to replace.
  if (auto* caption = _captionText.Get()) _captionTextStringFormat = caption->text;
  for (engine::Button* b : {_getItButton.Get(), _loseItButton.Get()})
    if (b) b->interactable = false;
  if (_getItButton) _getItButton->onClick.AddListener([this] { GetIt(); });
  if (_loseItButton) _loseItButton->onClick.AddListener([this] { LoseIt(); });
  if (AdsManagerNew* bridge = AdsManagerNew::instance()) bridge->ShowInterstitial("game_cnl");
}

// Zero scale and zero alpha are the starting points from which Tween grows one button and fades in
// the other.
void ScreenNewSkin::OnEnable() {
  if (_getItButton) _getItButton->transform().SetLocalScale(engine::Vec3(0));
  if (_loseItButton) SetAlpha(_loseItButton.Get(), 0);
  OriginAdsRect::HideAds();
}

// Dropping the reference after the push keeps a second call, such as Activate after Deactivate,
// from pushing the same item twice.
void ScreenNewSkin::ReturnVfx() {
  if (Zolt::FX::FXItem* item = Vfx()) Zolt::FX::FXPool::Push(*item);
  _vfx = nullptr;
}

void ScreenNewSkin::Activate(const SkinData& skin, const std::vector<const SkinData*>& allUnlocked,
                             std::function<void()> continuation) {
  // Only the id is kept, so Grant looks the row up again and can find it absent.
  skinToShow_ = skin.itemId;
  onContinue = std::move(continuation);
  active_ = true;
  Inventory& inv = *Inventory::Instance();

  // The hero of the preview stage wears the skin; its camera draws while the popup shows.
  if (Zolt::UI::AbilitiesPreviewScene::HasInstance()) {
    Zolt::UI::AbilitiesPreviewScene* stage = Zolt::UI::AbilitiesPreviewScene::Instance();
    stage->SetSkin(&skin);
    engine::RectTransform* picture = _preview ? &_preview->rectTransform() : nullptr;
    const engine::Rect r = picture ? picture->rect() : engine::Rect{};
    // The target takes the size of the preview picture in whole units. The casts drop the
    // fraction, so a width of 511.6 asks for 511.
    engine::RenderTexture* target = stage->EnsureTarget(static_cast<int>(r.width), static_cast<int>(r.height), false);
    if (_preview) _preview->texture = target;
    stage->SetCameraOn(true);
  } else {
    engine::Log::Info("ScreenNewSkin: no hero preview stage in the scene; the skin is not shown on it");
  }

  // Gives back the effect of an earlier activation before another is played. A COMMON skin then
  // shows none.
  ReturnVfx();
  if (skin.rarity != Zolt::Data::SkinRarity::COMMON) {
    const Zolt::FX::FXType type = Zolt::Data::TableSkins::GetAppropriateRarityVfx(skin);
    _vfx = Zolt::FX::FXPool::Play(type, engine::Vec3(0), engine::Quat(1, 0, 0, 0), _vfxRoot.Get());
  }

  // Marks every listed skin that has a saved status as found, before the player chooses, and
  // LoseIt does not undo it. A skin without a status is logged and skipped so that the rest still
  // get marked, and one save after the loop covers them all.
  for (const SkinData* other : allUnlocked) {
    if (!other) continue;
    RuntimeSkinStatus* status = inv.GetSkinStatus(other->itemId);
    if (!status) {
      engine::Log::Error(engine::text::Format("ScreenNewSkin: skin {0} has no saved status; it stays hidden",
                                              engine::EnumText(other->itemId)));
      continue;
    }
    status->found = true;
  }
  inv.skinsStatus.Save();

  if (auto* caption = _captionText.Get()) {
    std::string rarity;
    // A failed rarity lookup must not stop the popup: the error is logged and the placeholder is
    // replaced with nothing.
    try {
      rarity = Zolt::Data::DB::Instance()->skins()->GetSkinRarityString(skin.rarity);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("ScreenNewSkin: ") + e.what());
    }
    std::string text = _captionTextStringFormat;
    const std::string key = "{rarity}";
    // Only the first placeholder is replaced. "New {rarity} skin" with the rarity "Epic" becomes
    // "New Epic skin", and a caption without the placeholder stays as it is.
    if (const size_t at = text.find(key); at != std::string::npos) text.replace(at, key.size(), rarity);
    caption->text = text;
  }

  // Any non-zero adsToUnlock makes this a video skin. That one flag decides the icon, the label's
  // offset beside it, whether declining is offered, and which path GetIt takes.
  videoSkin_ = skin.adsToUnlock != 0;
  if (auto* icon = _getItVideoIcon.Get()) icon->SetActive(videoSkin_);
  SetLabelX(_getItBtnText.Get(), videoSkin_ ? 56.0f : 6.0f);
  if (auto* lose = _loseItButton.Get()) lose->gameObject().SetActive(videoSkin_);
  engine::Button* get = _getItButton.Get();
  if (videoSkin_) {
    Zolt::UI::Screen::SetVideoBtnPlace(get, Zolt::Ads::AdsManager::win_skin);
  } else if (auto* state = get ? get->gameObject().GetComponent<Zolt::UI::ButtonAdsAvailable>() : nullptr) {
    // A free skin needs no video: polling for one would grey out and lock the only way on when none is ready.
    state->place.clear();
    state->SetInteractable(true);
    get->interactable = false;  // inert until Tween brings it in
  }
}

// Brings the buttons in one after the other. With duration 0.3 and noThanksDelay 1, the get button
// becomes usable after about 1.3 s and the lose button after about 1.6 s. The callbacks hold a Ref
// and test it along with active_, since the popup may be gone or answered by then.
void ScreenNewSkin::Tween(float duration, float noThanksDelay) {
  engine::Button* get = _getItButton.Get();
  if (!get) return;
  const engine::Ref<ScreenNewSkin> self(this);
  tween = engine::tw::Scale(get->transform(), 1, duration);
  tween->SetDelay(noThanksDelay).SetUpdate(true).OnComplete([self, duration] {
    if (!self || !self->active_) return;
    if (auto* g = self->_getItButton.Get()) g->interactable = true;
    engine::Button* lose = self->_loseItButton.Get();
    // Activate has switched this button off for a free skin, so the chain ends here in that case.
    if (!lose || !lose->gameObject().activeSelf()) return;
    self->tween = FadeButton(lose, 1, duration, self.Get());
    self->tween->OnComplete([self] {
      if (self && self->active_ && self->_loseItButton) self->_loseItButton->interactable = true;
    });
  });
}

// Closes the popup without an answer: the continuation is not run, and a video reward that arrives
// later is ignored by onReward.
void ScreenNewSkin::Deactivate() {
  active_ = false;
  ReturnVfx();
  if (Zolt::UI::AbilitiesPreviewScene::HasInstance()) Zolt::UI::AbilitiesPreviewScene::Instance()->SetCameraOn(false);
}

// Counterpart of the HideAds in OnEnable, but it acts only while the win screen is showing.
void ScreenNewSkin::ReopenFeedAd() {
  if (!Zolt::UI::UIManager::HasInstance()) return;
  auto* win = Zolt::UI::UIManager::Instance()->GetScreen<Zolt::UI::ScreenWinResult>();
  if (win && win->Shown()) OriginAdsRect::ShowAds();
}

void ScreenNewSkin::GetIt() {
  if (!active_) return;
  // The video path only sends the request and leaves active_ set, because onReward needs it to
  // accept the answer.
  if (videoSkin_) {
    AdsManagerNew* bridge = AdsManagerNew::instance();
    if (!bridge) {
      engine::Log::Warning("ScreenNewSkin: no ad bridge, no video for the skin");
    } else {
      const engine::Ref<ScreenNewSkin> self(this);
      bridge->ShowRewarded(
          [self](const RewardedRequest& request) {
            if (self) self->onReward(request);
          },
          gameObject(), kRewardKind);
    }
  } else {
    Grant();
  }
  ReopenFeedAd();
}

void ScreenNewSkin::onReward(const RewardedRequest&) {
  if (!active_) {
    engine::Log::Warning("ScreenNewSkin: a skin reward after the popup closed: ignored");
    return;
  }
  Grant();
}

// A skin without a table row is logged and not granted, yet the continuation still runs, so the
// flow behind the popup goes on.
void ScreenNewSkin::Grant() {
  Inventory& inv = *Inventory::Instance();
  const auto* table = Zolt::Data::DB::Instance()->skins();
  if (!table || !table->HasItem(skinToShow_)) {
    engine::Log::Error("ScreenNewSkin: skin " + engine::EnumText(skinToShow_) + " has no row; nothing granted");
  } else {
    inv.SetSkinUnlocked(table->GetItem(skinToShow_));
    inv.SetSelectedSkin(skinToShow_);
    if (RuntimeSkinStatus* status = inv.GetSkinStatus(skinToShow_)) status->seen = false;
    inv.skinsStatus.Save();
  }
  // Stops a scale-in still under way, whose completion would go on to bring in the lose button.
  if (auto* get = _getItButton.Get()) engine::tw::Kill(engine::Ref<engine::Object>(&get->transform()));
  active_ = false;
  // Calls a copy, since the continuation may activate this popup again and so replace onContinue
  // while it runs. An empty continuation is skipped.
  if (auto next = onContinue) next();
}

void ScreenNewSkin::LoseIt() {
  if (!active_) return;
  active_ = false;
  if (auto next = onContinue) next();
  // Comes after the continuation, so the win screen is tested in the state the continuation left
  // it in.
  ReopenFeedAd();
}
