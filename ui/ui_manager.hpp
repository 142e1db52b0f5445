#pragma once
// The parts of the screen manager and the HUD that the fight reaches: the composition on show, the input gate and
// the overlay of world-anchored bars. The manager answers the fight's HUD events (combat/hud.hpp, the combo
// counter's) with its overlay, combo display and announcer.
#include <cstdint>
#include <string>
#include <vector>

#include "combat/hud.hpp"
#include "data/neighbour_types.hpp"
#include "engine/core/gameobject.hpp"
#include "foundation/singleton.hpp"
#include "ui/announcer.hpp"
#include "ui/combo_counter.hpp"

class Parametr;
class Health;

namespace Zolt::UI {

enum class Composition : int32_t {
  NONE = 0,
  GAME_HUD_MAIN = 20,
  META_MAIN = 40,
  GAME_WIN_RESULT = 50,
  GAME_DEFEAT_RESULT = 51,
  GAME_CHOOSE_ABILITIES = 52,
  GAME_ONLY_MONEY_COUNTER = 53,
  BOOSTER_MENU = 90,
  WEEKEND_OFFER = 102,
};

// A bar that follows a transform and shows a Health.
class HealthBar : public engine::Behaviour, public Zolt::RuntimeFlow::IWorldBar {
  ENGINE_TYPE(HealthBar, engine::Behaviour, "Zolt.UI.HealthBar")

 public:
  void Track(engine::Transform& target, engine::Vec3 offset, ::Health* health, bool isHardEnemy) override;
  engine::Transform* Target() const { return _target.Get(); }
  engine::Vec3 Offset() const { return _offset; }
  ::Health* Shown() const { return _health; }
  void SetSelfName(const std::string& name) override { _selfName = name; }
  const std::string& SelfName() const { return _selfName; }

 protected:
  void LateUpdate() override;

 private:
  engine::Ref<engine::Transform> _target;
  engine::Vec3 _offset{0};
  ::Health* _health = nullptr;
  bool _isHard = false;
  std::string _selfName;
};

// The overlay holding the world-anchored bars, one template per kind.
class HPOverlay : public engine::Behaviour {
  ENGINE_TYPE(HPOverlay, engine::Behaviour, "Zolt.UI.HPOverlay")

 public:
  struct Container {
    WorldUIKey key = WorldUIKey::None;
    engine::Ref<engine::GameObject> panel;
    ENGINE_STRUCT_FIELDS(key, panel)
  };
  std::vector<Container> containers;

  // A copy of the template of that kind under the overlay; nullptr when none is registered.
  template <class T>
  T* Add(WorldUIKey key) {
    engine::GameObject* made = AddPanel(key);
    return made ? made->GetComponent<T>() : nullptr;
  }
  engine::GameObject* AddPanel(WorldUIKey key);
  void Remove(engine::Component* panel);
  // Destroys a panel of this overlay; a panel of another overlay is left alone.
  void Remove(engine::GameObject& panel);
  int Count() const { return static_cast<int>(panels_.size()); }

  ENGINE_FIELDS(containers)

 private:
  std::vector<engine::Ref<engine::GameObject>> panels_;
};

class UIManager : public Zolt::Singleton<UIManager> {
  ENGINE_TYPE(UIManager, Zolt::Singleton<UIManager>, "Zolt.UI.UIManager")

 public:
  Composition currentComposition = Composition::NONE;
  bool inputAllowed = true;
  engine::Ref<HPOverlay> hpOverlay;
  engine::Ref<ComboCounter> comboCounter;
  engine::Ref<Announcer> announcer;

  ENGINE_FIELDS(hpOverlay, comboCounter, announcer)

  // Whether this is the registered manager; a manager left over from an earlier registration answers nothing.
  bool IsCurrent() const { return HasInstance() && Instance() == this; }

 protected:
  // Starts answering the fight's HUD events.
  void Setup() override;

 private:
  bool listening_ = false;
};

}  // namespace Zolt::UI

// The counter above the hero (weapon and berserk punches left).
class UpBarCounter : public engine::Behaviour, public Zolt::RuntimeFlow::IBarCounter {
  ENGINE_TYPE(UpBarCounter, engine::Behaviour, "UpBarCounter")

 public:
  void Track(engine::Transform& target, engine::Vec3 offset) override;
  // Fades the label in (not 0) or out (0); the text is the value.
  void ChangeCounter(int value) override;
  int Value() const { return _value; }
  bool Visible() const { return _value != 0; }
  engine::Transform* Target() const { return _target.Get(); }
  engine::Vec3 Offset() const { return _offset; }

 protected:
  void LateUpdate() override;

 private:
  engine::Ref<engine::Transform> _target;
  engine::Vec3 _offset{0};
  int _value = 0;
};

// The HUD's super-punch button, when present. The hero's jump switches it through Hud::SuperPunchEnabled.
class ButtonSuperPunch : public engine::Behaviour {
  ENGINE_TYPE(ButtonSuperPunch, engine::Behaviour, "ButtonSuperPunch")

 public:
  static ButtonSuperPunch* Instance() { return _instance.Get(); }
  void EnableSuperPunch(bool on) { enabledSuperPunch_ = on; }
  bool SuperPunchEnabled() const { return enabledSuperPunch_; }

 protected:
  void Awake() override;

 private:
  static inline engine::Ref<ButtonSuperPunch> _instance;
  bool enabledSuperPunch_ = true;
};

ENGINE_ENUM(Zolt::UI::Composition, (NONE, 0), (GAME_HUD_MAIN, 20), (META_MAIN, 40), (GAME_WIN_RESULT, 50),
            (GAME_DEFEAT_RESULT, 51), (GAME_CHOOSE_ABILITIES, 52), (GAME_ONLY_MONEY_COUNTER, 53), (BOOSTER_MENU, 90),
            (WEEKEND_OFFER, 102));
