#pragma once
// The test arena's control panel: one row per choice (ability, superpower, enemy, location, skin) and three toggles
// (hero invulnerable, enemies immortal, hard enemies). Every choice lives in the preference store under a "POLYGON_"
// key, so the arena comes back as it was left; the saved progress is never touched.
#include <functional>
#include <string>
#include <vector>

#include "data/item_ids.hpp"
#include "engine/text/enum.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "ui/screen.hpp"

namespace Zolt::UI {

enum class AllowedLocations : int32_t {
  LOCATION_1 = 0,
  LOCATION_2 = 1,
  LOCATION_3 = 2,
  LOCATION_4 = 3,
  LOCATION_5 = 4
};

}  // namespace Zolt::UI

ENGINE_ENUM(Zolt::UI::AllowedLocations, (LOCATION_1, 0), (LOCATION_2, 1), (LOCATION_3, 2), (LOCATION_4, 3),
            (LOCATION_5, 4));

namespace Zolt::UI {

// One choice row: left and right step through the names, apply hands the shown one on.
class PolygonControlItem : public engine::Behaviour {
  ENGINE_TYPE(PolygonControlItem, engine::Behaviour, "Zolt.UI.PolygonControlItem")

 public:
  using OnApply = std::function<void(const std::string&)>;

  engine::Ref<engine::Button> left, right, apply;
  engine::Ref<engine::Text> state;

  ENGINE_FIELDS(left, right, apply, state)

 public:
  int current = 0;
  std::vector<std::string> names;
  std::string key;

  template <engine::ReflectedEnum E>
  engine::Button* Setup(E value, const std::string& prefKey, OnApply onApply) {
    std::vector<std::string> all;
    for (E v : engine::EnumValues<E>()) all.emplace_back(engine::EnumName(v));
    return Setup(engine::EnumText(value), std::move(all), prefKey, std::move(onApply));
  }
  // Starts at the stored text under prefKey (value when none is stored or it is not among the names) and applies it
  // once at once.
  engine::Button* Setup(const std::string& value, std::vector<std::string> choices, const std::string& prefKey,
                        OnApply onApply);
  // Steps by side, wrapping at both ends, and stores the new choice at once.
  void Chainge(int side);

 private:
  void Show();
  OnApply onApply_;
  bool wired_ = false;
};

class ScreenPolygonControl : public Screen {
  ENGINE_TYPE(ScreenPolygonControl, Screen, "Zolt.UI.ScreenPolygonControl")

 public:
  engine::Ref<engine::GameObject> container;
  Zolt::Data::AbilityItemID selectedAbility = Zolt::Data::AbilityItemID::NONE;
  Zolt::Data::SuperpowerItemID selectedSuperpower = Zolt::Data::SuperpowerItemID::NONE;
  Zolt::Data::EnemyItemID selectedEnemy = Zolt::Data::EnemyItemID::Fighter;
  AllowedLocations selectedLocation = AllowedLocations::LOCATION_1;
  Zolt::Data::SkinItemID selectedSkin = Zolt::Data::SkinItemID::STANDARD;
  float EnamySpawnOffset = 3;
  engine::Ref<engine::Toggle> ImmortalSelf, ImmortalEnemies, IsHardToggle;
  engine::Ref<engine::GameObject> ItemTemplate;

  ENGINE_FIELDS(container, selectedAbility, selectedSuperpower, selectedEnemy, selectedLocation, selectedSkin,
                EnamySpawnOffset, ImmortalSelf, ImmortalEnemies, IsHardToggle, ItemTemplate)

 public:
  static ScreenPolygonControl* Instance();
  static inline bool IsHard = false;

  Zolt::UI::ScreenType ScreenType() const override { return Zolt::UI::ScreenType::SCREEN_POLYGON_CONTROL; }
  void InitializeScreen() override;

  Zolt::Data::AbilityItemID GetAbility() const;
  Zolt::Data::LocationItemID GetLocation() const;
  void TurnActive();
  template <engine::ReflectedEnum E>
  engine::Button* CreateItem(E value, const std::string& key, PolygonControlItem::OnApply onApply) {
    PolygonControlItem* item = NewItem();
    return item ? item->Setup(value, key, std::move(onApply)) : nullptr;
  }
  engine::Button* CreateItem(const std::string& value, std::vector<std::string> names, const std::string& key,
                             PolygonControlItem::OnApply onApply);
  void AddAbility();
  void UpdateSuperpower();
  void UpdateSkin();
  void SpawnEnamy();

  // The rows made so far, in order: ability, superpower, enemy, location, skin.
  const std::vector<engine::Ref<PolygonControlItem>>& Items() const { return items_; }
  bool Initialized() const { return initialized_; }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void Init();
  PolygonControlItem* NewItem();
  static inline engine::Ref<ScreenPolygonControl> instance;
  std::vector<engine::Ref<PolygonControlItem>> items_;
  engine::Subscription locationAsked_{}, superpowerAsked_{};
  bool initialized_ = false;
};

// The button that shows and hides the control panel.
class PolygonControlBtn : public Screen {
  ENGINE_TYPE(PolygonControlBtn, Screen, "Zolt.UI.PolygonControlBtn")

 public:
  engine::Ref<engine::Button> button;
  ENGINE_FIELDS(button)

  Zolt::UI::ScreenType ScreenType() const override { return Zolt::UI::ScreenType::SCREEN_POLYGON_CONTROL; }
  void InitializeScreen() override;
};

}  // namespace Zolt::UI
