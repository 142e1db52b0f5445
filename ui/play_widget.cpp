/*
 * Drives a button with two meanings and fills in the level label. InitializeScreen hooks the
 * button to OnClick, where the state decides between handing out a waiting reward and starting the
 * game. SwitchToQuestReward sets the reward state together with a callback, which a single click
 * uses up.
 */
#include "ui/play_widget.hpp"

#include "engine/audio/audio.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"
#include "flow/runtime.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager_new.hpp"
#include "ui/ui_manager.hpp"

namespace Zolt::UI {

void PlayWidget::InitializeScreen() {
  if (!_playButton) {
    engine::Log::Error("PlayWidget " + gameObject().Name() + ": _playButton is not set");
    return;
  }
  UIManager::mainMenuButtons.push_back(_playButton);
  engine::Ref<PlayWidget> self(this);
  _playButton->onClick.AddListener([self] {
    if (self) self->OnClick();
  });
  SetLabel(playText);
}

void PlayWidget::Show(Callback onComplete) {
  // Starting the game leaves the button off against a second click, so showing the widget turns it
  // on again.
  if (_playButton) _playButton->interactable = true;
  Screen::Show(std::move(onComplete));
}

void PlayWidget::ShowInstant() {
  if (_playButton) _playButton->interactable = true;
  Screen::ShowInstant();
}

// A second call before the click replaces the callback that was waiting.
void PlayWidget::SwitchToQuestReward(std::function<void()> onClick) {
  state = PlayWidgetState::QUEST_REWARD;
  onCollectResult = std::move(onClick);
  SetLabel(questRewardText);
}

void PlayWidget::SetLabel(const std::string& text) {
  if (_playText) _playText->text = text;
}

void PlayWidget::OnClick() {
  // A click refused here leaves the state and the waiting callback as they are.
  if (!UIManager::Instance()->inputAllowed) return;
  if (state == PlayWidgetState::QUEST_REWARD) {
    engine::Log::Info("PlayWidgetState QUEST_REWARD ");
    // The callback is moved out and the state reset before it runs, so a callback that calls
    // SwitchToQuestReward again keeps its new reward.
    auto collect = std::move(onCollectResult);
    onCollectResult = nullptr;
    state = PlayWidgetState::PLAY;
    SetLabel(playText);
    if (collect) collect();
    return;
  }
  engine::Log::Info("!!!PlayWidgetState QUEST_REWARD ");
  if (auto* ads = AdsManagerNew::instance()) ads->ShowBanner();
  UIManager::LockMainMenuButtons(_playButton.Get());
  UIManager::Instance()->HideFade();
  if (_playButton) _playButton->interactable = false;
  engine::AudioSystem::ChangePlaylist("game");
  Runtime::Instance()->Play();
}

void WidgetLevel::Show(Callback onComplete) {
  Screen::Show(std::move(onComplete));
  Fill();
}

void WidgetLevel::ShowInstant() {
  Screen::ShowInstant();
  Fill();
}

void WidgetLevel::Fill() {
  if (!_label) return;
  // The stored level counts from zero: 0 is shown as 1.
  _label->text = engine::text::Format("关卡 {0}", ::Inventory::Instance()->completion.Value().level + 1);
}

}  // namespace Zolt::UI
