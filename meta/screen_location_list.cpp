/*
 * Runs a horizontal carousel of location cards and a play button that spends energy to start a
 * game. The screen builds a card per table row and hands it to the list. From then on Layout does
 * the central work: it places the cards from the single scroll value, finds the one nearest the
 * centre, switches the selection and reports it to the owning screen. Dragging, the snap tween and
 * direct selection just change scroll and call Layout. A selected card fades from its still image
 * to a video once the clip is prepared.
 */
#include "meta/screen_location_list.hpp"

#include <cmath>

#include "data/db.hpp"
#include "engine/assets/instantiate.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/verbs.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "flow/runtime.hpp"
#include "save/energy.hpp"
#include "save/inventory.hpp"
#include "ui/ui_manager.hpp"

namespace Zolt::UI {

using Zolt::Data::LocationData;
using Zolt::Data::LocationItemID;

// ---------------------------------------------------------------- card

void LocationListItem::SetData(LocationItemID id) {
  auto* table = Zolt::Data::DB::Instance()->locations();
  // An unknown ID leaves the card exactly as it was, including its previous data and item.
  if (!table || !table->HasItem(id)) {
    engine::Log::Error("LocationListItem " + gameObject().Name() + ": no location " + engine::EnumText(id));
    return;
  }
  data = table->GetItem(id);
  item = id;
  if (videoPlayer) {
    videoPlayer->SetClip(dynamic_cast<engine::VideoClip*>(data.videoClip.Get()));
    // Preparing now, long before the card is centred, lets the video start without a wait later. A
    // missing or wrongly typed asset casts to null and is not prepared.
    if (videoPlayer->clip()) videoPlayer->Prepare();
  }
  if (image) image->sprite = dynamic_cast<engine::Sprite*>(data.icon.Get());
  if (nameText) nameText->text = data.Title();
  if (coinsForCompletion) coinsForCompletion->text = data.bonusForCompletion.displayValue;
  if (root) root->SetActive(true);
  if (lockedRoot) lockedRoot->SetActive(false);
  if (completedRoot) completedRoot->SetActive(false);
}

void LocationListItem::SetSelected(bool on) {
  selected_ = on;
  if (!on) {
    PauseVideo();
    if (glow) glow->SetActive(false);
    return;
  }
  if (glow) glow->SetActive(true);
  RequestPlayVideo();
}

void LocationListItem::RequestPlayVideo() {
  // playing_ means that playback is wanted, not that frames are running: it is set even while the
  // clip is still being prepared.
  if (playing_) return;
  playing_ = true;
  if (videoImage && !renderTexture_) {
    const auto r = videoImage->rectTransform().rect();
    // Created on the first play only, so cards that never reach the centre cost no texture.
    // Fractions are cut off (320.7 becomes 320), and the floor of 1 covers a rect that has no size
    // yet.
    renderTexture_ =
        engine::RenderTexture::New(std::max(1, static_cast<int>(r.width)), std::max(1, static_cast<int>(r.height)), 0);
    videoImage->texture = renderTexture_;
    if (videoPlayer) videoPlayer->targetTexture = dynamic_cast<engine::RenderTexture*>(renderTexture_.Get());
  }
  if (videoPlayer && videoPlayer->isPrepared())
    StartVideo();
  else
    requestedPlay = true;
}

void LocationListItem::StartVideo() {
  requestedPlay = false;
  if (videoPlayer) videoPlayer->Play();
  // A fade-out left from PauseVideo must end here, or its completion would pause the player that
  // has just been started.
  if (imageTweener_) imageTweener_->Kill();
  if (videoImageTweener_) videoImageTweener_->Kill();
  if (image) imageTweener_ = engine::tw::Fade(*image, 0, 0.3f);
  if (videoImage) videoImageTweener_ = engine::tw::Fade(*videoImage, 1, 0.3f);
}

void LocationListItem::PauseVideo() {
  if (!playing_) return;
  playing_ = false;
  // Without this, a clip that finishes preparing after the card has left the centre would be
  // started by Update.
  requestedPlay = false;
  if (imageTweener_) imageTweener_->Kill();
  if (videoImageTweener_) videoImageTweener_->Kill();
  if (image) imageTweener_ = engine::tw::Fade(*image, 1, 0.3f);
  // The callback holds the player instead of the card, so it touches no card member when the fade
  // ends. The video keeps running through the 0.3 second fade and stops only once it is invisible.
  engine::Ref<engine::VideoPlayer> player = videoPlayer;
  if (videoImage) {
    videoImageTweener_ = engine::tw::Fade(*videoImage, 0, 0.3f);
    videoImageTweener_->OnComplete([player] {
      if (player) player->Pause();
    });
  } else if (player) {
    player->Pause();
  }
}

void LocationListItem::Update() {
  if (requestedPlay && videoPlayer && videoPlayer->isPrepared()) StartVideo();
}

void LocationListItem::OnDestroy() {
  if (imageTweener_) imageTweener_->Kill();
  if (videoImageTweener_) videoImageTweener_->Kill();
  // The card made this texture itself, so it also has to destroy it.
  if (renderTexture_) engine::Object::Destroy(renderTexture_.Get());
}

// ---------------------------------------------------------------- carousel

float LocationList::CardWidth() const {
  // The first card stands for all: the layout assumes equal widths. An empty list gives 0.
  return !children.empty() && children.front() ? children.front()->rect().width : 0;
}

// The scroll value that puts card i in the centre. With width 300 and spacing 20, card 2 rests at
// 300 * 2 + 20 * 2 = 640. It must match the x formula in Layout, where that scroll gives x = 0.
float LocationList::RestPosition(int i) const { return CardWidth() * i + spacing * std::max(i, 0); }

void LocationList::AddItem(LocationListItem& item) {
  item.transform().SetParent(&transform(), false);
  // children and children2 are parallel: index i means the same card in both, so they have to grow
  // together and before Layout runs.
  children.push_back(engine::Ref<engine::RectTransform>(dynamic_cast<engine::RectTransform*>(&item.transform())));
  children2.push_back(engine::Ref<LocationListItem>(&item));
  Layout();
}

void LocationList::Layout() {
  const float w = CardWidth();
  if (owner) owner->selectedChild = -1;
  int selected = -1;
  float nearest = 0;
  for (size_t i = 0; i < children.size(); ++i) {
    engine::RectTransform* card = children[i].Get();
    if (!card) continue;
    const float x = w * i + spacing * i - scroll;
    // The strict comparison keeps the lower index when two cards are equally far from the centre.
    if (selected < 0 || std::abs(x) < nearest) {
      selected = static_cast<int>(i);
      nearest = std::abs(x);
    }
    card->SetAnchoredPosition(engine::Vec2(x, 0));
    // the curve is 1 at the centre and falls off with distance, so it weighs the centred look: whole, opaque, white
    const float t = scaleCurve.Evaluate(std::clamp(std::abs(x) - fromTo.x, 0.0f, fromTo.y) / fromTo.y);
    // fromTo.x is the distance that still counts as centred and fromTo.y the length of the falloff
    // after it, not its end; it is a divisor and must be above 0. With fromTo (50, 200), a card at
    // 150 reads the curve at (150 - 50) / 200 = 0.5. If the curve gives 0.5 there and minScale is
    // 0.8, the scale is 0.9.
    card->SetLocalScale(engine::Vec3(minScale + (1 - minScale) * t));
    if (LocationListItem* item = children2[i].Get()) {
      if (item->stroke) item->stroke->color = engine::Color::Lerp(minColor, engine::Color::White(), t);
      if (item->fade) item->fade->alpha = minAlpha + (1 - minAlpha) * t;
    }
  }
  if (owner) owner->selectedChild = selected;
  // Only cards whose state differs are told, so a Layout on every frame of a drag does not restart
  // the glow and video fades.
  for (size_t i = 0; i < children2.size(); ++i)
    if (LocationListItem* item = children2[i].Get(); item && item->Selected() != (static_cast<int>(i) == selected))
      item->SetSelected(static_cast<int>(i) == selected);
  if (owner && selected >= 0 && children2[selected]) owner->SelectedWhat(children2[selected]->data);
  // The upper bound equals the rest position of the last card: four cards of 300 with spacing 20
  // give 3 * 320 = 960.
  bounds = engine::Vec2(0, children.empty() ? 0 : (children.size() - 1) * (w + spacing));
}

void LocationList::SelectChild(int i) {
  // Jumps without animation and without a range check, so the caller has to pass a valid index.
  scroll = RestPosition(i);
  Layout();
}

engine::Vec2 LocationList::PointerPosition() const {
  for (int i = 0; i < engine::Input::touchCount(); ++i) {
    const engine::Touch touch = engine::Input::GetTouch(i);
    if (touch.fingerId == pointer) return touch.position;
  }
  // Reached when no current touch carries the stored ID, as with a mouse.
  const engine::Vec3 mouse = engine::Input::mousePosition();
  return engine::Vec2(mouse.x, mouse.y);
}

void LocationList::OnPointerDown(engine::PointerEventData& data) {
  // The drag flag makes a second finger go unnoticed while the first one is dragging.
  if (!UIManager::Instance()->inputAllowed || drag) return;
  drag = true;
  startedFrom = owner ? owner->selectedChild : -1;
  pointerStartPos = data.position;
  lastPointerX_ = data.position.x;
  startScroll = scroll;
  pointer = data.pointerId;
  // A snap still running would keep writing scroll and fight the finger.
  if (tweener) tweener->Kill();
}

void LocationList::Update() {
  if (!drag) return;
  const engine::Vec2 at = PointerPosition();
  // The unscaled time stands in when game time is stopped and deltaTime is 0.
  const float dt = engine::Time::deltaTime > 0 ? engine::Time::deltaTime : engine::Time::unscaledDeltaTime;
  dragSpeeds[dragSpeedIdx] = dt > 0 ? (at.x - lastPointerX_) / dt : 0;
  dragSpeedIdx = (dragSpeedIdx + 1) % static_cast<int>(dragSpeeds.size());
  lastPointerX_ = at.x;
  // Computed from the start of the drag instead of being added up frame by frame, so clamping at
  // an end loses nothing. Moving left raises scroll: from 640, 100 units left at sensitivity 1
  // gives 740.
  scroll = std::clamp(startScroll - (at.x - pointerStartPos.x) * sensitivity, bounds.x, bounds.y);
  Layout();
}

int LocationList::SnapTarget(float throwAmount) const {
  const int n = static_cast<int>(children.size());
  if (n == 0) return -1;
  int target = 0;
  float best = 0;
  for (int i = 0; i < n; ++i) {
    const float rest = RestPosition(i);
    engine::Log::Info(engine::text::Format("scroll: {0}", rest));
    const float d = std::abs(scroll - throwAmount - rest);
    if (i == 0 || d < best) {
      target = i;
      best = d;
    }
  }
  // One gesture moves at most one card. With rests at 0, 320, 640 and 960, scroll 400 and a throw
  // of -300 aim at 700, so card 2 is nearest; had the drag begun on card 0, the result is held to
  // card 1.
  if (startedFrom >= 0) target = std::clamp(target, std::max(startedFrom - 1, 0), std::min(startedFrom + 1, n - 1));
  return target;
}

void LocationList::OnPointerUp(engine::PointerEventData&) {
  if (!UIManager::Instance()->inputAllowed || !drag) return;
  drag = false;
  pointer = -1;
  float sum = 0;
  for (float s : dragSpeeds) sum += s;
  const float throwAmount =
      std::clamp(sum / static_cast<float>(dragSpeeds.size()) * throwSensitivity, -maxPath, maxPath);
  const int target = SnapTarget(throwAmount);
  // Cleared only after SnapTarget, which needs it for the one-card limit.
  startedFrom = -1;
  if (target < 0) return;
  const float to = RestPosition(target);
  // The throw is already limited to maxPath, so the time lies between half of maxDuration and all
  // of it. With maxPath 600 and maxDuration 0.4, a throw of 150 gives 0.1, raised to 0.2.
  const float duration = std::max(std::abs(throwAmount) / maxPath * maxDuration, maxDuration * 0.5f);
  engine::Ref<LocationList> self(this);
  tweener = engine::tw::Float(scroll, to, duration, [self](float v) {
    if (!self) return;
    self->scroll = v;
    self->Layout();
  });
  tweener->SetEase(ease).SetTarget(engine::Ref<engine::Object>(this));
}

// ---------------------------------------------------------------- screen

void ScreenLocationList::InitializeScreen() {
  screenType = ScreenType::META_LOCATION_LIST;
  if (!itemRoot) {
    engine::Log::Error("ScreenLocationList " + gameObject().Name() + ": itemRoot is not set");
    return;
  }
  // Set before any card is added, because AddItem runs Layout, which reports the selection to the
  // owner.
  itemRoot->owner = this;
  auto* table = Zolt::Data::DB::Instance()->locations();
  if (!itemTemplate) engine::Log::Error("ScreenLocationList " + gameObject().Name() + ": itemTemplate is not set");
  if (table && itemTemplate)
    for (const LocationData& row : table->Items()) {
      engine::GameObject* made = engine::Object::Instantiate(*itemTemplate, &itemRoot->transform(), false);
      auto* card = made ? made->GetComponent<LocationListItem>() : nullptr;
      if (!card) {
        engine::Log::Error("ScreenLocationList " + gameObject().Name() + ": the card template has no LocationListItem");
        if (made) engine::Object::Destroy(made);
        // Every row uses the same template, so the next one would fail in the same way.
        break;
      }
      made->SetName("Location_" + engine::EnumText(row.itemId));
      // The data goes in before AddItem, whose Layout may select the card at once, request its
      // video and pass its data on.
      card->SetData(row.itemId);
      itemRoot->AddItem(*card);
    }
  // The screen opens on the last row of the table.
  if (!itemRoot->children.empty()) itemRoot->SelectChild(static_cast<int>(itemRoot->children.size()) - 1);
  needButtonFx = false;
  if (button) {
    button->interactable = true;
    button->gameObject().SetActive(true);
    engine::Ref<ScreenLocationList> self(this);
    button->onClick.AddListener([self] {
      if (self) self->Play();
    });
  }
  if (buttonFightDisabled) buttonFightDisabled->SetActive(false);
}

void ScreenLocationList::ButtonOn() {
  if (button) {
    button->interactable = true;
    button->gameObject().SetActive(true);
  }
  if (buttonFightDisabled) buttonFightDisabled->SetActive(false);
  if (needButtonFx && buttonFx) buttonFx->Play();
}

void ScreenLocationList::Show(Callback onComplete) {
  Screen::Show(std::move(onComplete));
  ButtonOn();
}

void ScreenLocationList::SelectedWhat(const LocationData& row) {
  (void)row;
  // Layout calls this each time it runs with a card selected, not only when the selection changes,
  // so keep it cheap.
  if (button) button->gameObject().SetActive(true);
  if (buttonDisabled) buttonDisabled->SetActive(false);
  if (needButtonFx && buttonFx) buttonFx->Play();
}

void ScreenLocationList::Play() {
  if (!UIManager::Instance()->inputAllowed) return;
  CheckAndPlay(selectedChild);
}

void ScreenLocationList::CheckAndPlay(int location) {
  std::string row = "none";
  // selectedChild is -1 when there is no card; the log then says "none".
  if (itemRoot && location >= 0 && location < static_cast<int>(itemRoot->children2.size()) &&
      itemRoot->children2[location])
    row = engine::EnumText(itemRoot->children2[location]->item);
  engine::Log::Info(engine::text::Format("attempt to play on location[{0}] : {1}", location, row));
  auto* inventory = ::Inventory::Instance();
  // Having exactly the price is enough: with a cost of 5, 5 passes and 4 opens the popup. Nothing
  // is spent on that early return.
  if (inventory->Energy.Value() < EnergyHelper::Table().energyPerGame) {
    UIManager::Instance()->ShowPopupOfType(ScreenType::POPUP_NO_ENERGY);
    return;
  }
  inventory->EnergySpend();
  Runtime::Instance()->Play();
}

}  // namespace Zolt::UI
