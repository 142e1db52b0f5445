#pragma once
// The menu's strip of the current location's levels (passed, current, coming) with the icons of this location and
// the next, and one-time tooltips for the first ability, boss and bonus levels met.
#include <vector>

#include "data/level_format.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "ui/screen.hpp"

namespace Zolt::UI {

class WidgetProgression;

class WidgetProgressionLevel : public engine::Behaviour {
  ENGINE_TYPE(WidgetProgressionLevel, engine::Behaviour, "Zolt.UI.WidgetProgressionLevel")

 public:
  // The first letter of Сoming is the Cyrillic Es: the authored data spells it so.
  enum class Status : int32_t { Passed = 0, Current = 1, Сoming = 2 };

  engine::Color _passed = engine::Color(0, 1, 0, 1);
  engine::Color _coming = engine::Color::White();
  engine::Color _current = engine::Color(1, 0.92f, 0.016f, 1);
  engine::Ref<engine::GameObject> _milestoneRoot;
  engine::Ref<engine::GameObject> _normalRoot;
  // One per index: 0 normal or passed, 1 bonus, 2 ability, 3 boss, 4 hard normal.
  std::vector<engine::Ref<engine::GameObject>> _icons;
  std::vector<engine::Ref<engine::Graphic>> _graphics;
  float scale = 1.1f;
  float scaleDuration = 0.5f;

  ENGINE_FIELDS(_passed, _coming, _current, _milestoneRoot, _normalRoot, _icons, _graphics, scale, scaleDuration)

 public:
  engine::Ref<WidgetProgression> owner;

  void Prepare();
  void OnCreate(WidgetProgression& strip);
  void SetType(Data::LevelType type, Data::LevelType nextLevelType, bool isHard);
  void SetStatus(Status status);
  void SetColor(engine::Color color);
  void ShowToolTip(float xOffset);

  Status status() const { return _status; }
  bool Pulsing() const { return _tweener && _tweener->IsActive(); }
  // The active icon's index, -1 when none.
  int ActiveIcon() const;

 protected:
  void OnDestroy() override;

 private:
  void StopPulse();
  Status _status = Status::Passed;
  Data::LevelType _levelType = Data::LevelType::Normal;
  Data::LevelType _nextlevelType = Data::LevelType::Normal;
  bool _isHard = false;
  engine::TweenRef _tweener;
};

class WidgetProgression : public Screen {
  ENGINE_TYPE(WidgetProgression, Screen, "Zolt.UI.WidgetProgression")

 public:
  engine::Ref<engine::GameObject> _rootRegular, _rootBonus, _rootAmbush;
  engine::Ref<engine::Image> _currentLocationIcon, _nextLocationIcon;
  engine::Ref<WidgetProgressionLevel> _levelTemplate;
  engine::Ref<engine::Transform> _levelContent;
  float regularLevelWidth = 20;
  float eventLevelWidth = 40;

  ENGINE_FIELDS(_rootRegular, _rootBonus, _rootAmbush, _currentLocationIcon, _nextLocationIcon, _levelTemplate,
                _levelContent, regularLevelWidth, eventLevelWidth)

 public:
  // The location of the previous fill, kept for the whole run: a change is reported once.
  static inline int curLocation = 0;
  static inline bool isInit = false;

  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::PROGRESSION_WIDGET; }
  void Show(Callback onComplete = {}) override;
  void ShowInstant() override;
  void Fill();
  WidgetProgressionLevel* GetLevel(int i);
  const std::vector<engine::Ref<WidgetProgressionLevel>>& Levels() const { return _levels; }

 protected:
  void Start() override;

 private:
  std::vector<engine::Ref<WidgetProgressionLevel>> _levels;
};

}  // namespace Zolt::UI
