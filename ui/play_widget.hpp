#pragma once
// The lobby's play button and the menu's level number. The play button starts the level; while a quest reward waits
// it turns into the collect button for that reward, and the next click after a collect plays.
#include <functional>
#include <string>

#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "ui/screen.hpp"

namespace Zolt::UI {

class PlayWidget : public Screen {
  ENGINE_TYPE(PlayWidget, Screen, "Zolt.UI.PlayWidget")

 public:
  enum class PlayWidgetState : int32_t { PLAY = 0, QUEST_REWARD = 1 };

  std::string playText = "点击开始游戏";
  std::string questRewardText = "领取奖励";
  engine::Ref<engine::Button> _playButton;
  engine::Ref<engine::Text> _playText;

  ENGINE_FIELDS(playText, questRewardText, _playButton, _playText)

 public:
  PlayWidgetState state = PlayWidgetState::PLAY;
  std::function<void()> onCollectResult;

  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::PLAY_WIDGET; }
  void InitializeScreen() override;
  void Show(Callback onComplete = {}) override;
  void ShowInstant() override;

  // The quests screen's due reward: the next click collects it instead of playing.
  void SwitchToQuestReward(std::function<void()> onClick);
  void OnClick();

 private:
  void SetLabel(const std::string& text);
};

class WidgetLevel : public Screen {
  ENGINE_TYPE(WidgetLevel, Screen, "Zolt.UI.WidgetLevel")

 public:
  engine::Ref<engine::Text> _label;

  ENGINE_FIELDS(_label)

 public:
  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::WIDGET_LEVEL; }
  void Show(Callback onComplete = {}) override;
  void ShowInstant() override;
  void Fill();
};

}  // namespace Zolt::UI
