#pragma once
// Notifications: the banners in the middle of the screen (wave cleared, level up, an ability's description, any
// text, a location's name) over a shared fading backdrop. A new banner replaces the shown one at once. The wave-end
// sequence of the level waits RoundTripTime (or RoundTripTime2 after an ability description) between banners.
#include <string>
#include <vector>

#include "engine/core/gameobject.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/sequence.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/text.hpp"

class Notifications : public engine::Behaviour {
  ENGINE_TYPE(Notifications, engine::Behaviour, "Notifications")

 public:
  // Each banner text carries its own canvas group.
  engine::Ref<engine::Text> locationName;
  engine::Ref<engine::Text> waveCleared;
  engine::Ref<engine::Text> levelUp;
  engine::Ref<engine::Text> abilityDescription;
  engine::Ref<engine::CanvasGroup> backdrop;
  engine::Ease showEase = engine::Ease::OutExpo;
  engine::Ease hideEase = engine::Ease::InExpo;
  float animationTime = 0.5f;
  float showNotificationFor = 2;
  float showNotificationFor2 = 2;
  float animationTimeBeforeBoss = 0.5f;

  ENGINE_FIELDS(locationName, waveCleared, levelUp, abilityDescription, backdrop, showEase, hideEase, animationTime,
                showNotificationFor, showNotificationFor2, animationTimeBeforeBoss)

 public:
  void ShowWaveCleared();
  void ShowLevelUp();
  void ShowAbilityDescription(const std::string& description);
  void ShowWave(const std::string& text);
  void ShowLocationName(const std::string& name);
  void HideOthers();

  float RoundTripTime() const { return (2 * animationTime + showNotificationFor) * 1.03f; }
  float RoundTripTime2() const { return (2 * animationTime + showNotificationFor2) * 1.03f; }
  float RoundTripTime3() const { return animationTimeBeforeBoss; }
  float AnimationTime() const { return animationTime; }
  float ShowNotificationFor() const { return showNotificationFor; }

 protected:
  void Awake() override;

 private:
  void Show(engine::Text* banner, float hold);

  std::vector<engine::Ref<engine::Text>> notifications;
  engine::SequenceRef currentSeq;
  engine::SequenceRef backdropSeq;
};
