#pragma once
// The older talents screen, still in the build: its talent buttons in two centred rows (TalentsLayout), the hero in
// its own preview camera, and one upgrade button priced by the sum of all talent levels. The menu tutorial of the
// level flow reads its upgrade button. No composition asks for it.
#include <vector>

#include "engine/render/camera.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "meta/talent_widget.hpp"
#include "ui/screen.hpp"

namespace Zolt::UI::Meta::UI::Components {

class TalentsLayout : public engine::Behaviour {
  ENGINE_TYPE(TalentsLayout, engine::Behaviour, "Zolt.UI.Meta.UI.Components.TalentsLayout")

 public:
  float spacing = 0;
  float verticalStep = 200;

  ENGINE_FIELDS(spacing, verticalStep)

 public:
  std::vector<engine::Ref<engine::RectTransform>> children;
  float currentSpacing = 0;
  float currentVStep = 0;

  void AddItem(engine::RectTransform& item);
  // Five in a first row at y 0, the rest in a second row one step below, each row centred on the layout.
  void Layout();

 protected:
  void Update() override;

 private:
  void Begin();
  engine::Ref<engine::RectTransform> rt_;
  bool begun_ = false;
};

}  // namespace Zolt::UI::Meta::UI::Components

namespace Zolt::UI {

class ScreenTalents : public Screen {
  ENGINE_TYPE(ScreenTalents, Screen, "Zolt.UI.ScreenTalents")

 public:
  engine::Ref<engine::GameObject> itemTemplate;
  engine::Ref<Meta::UI::Components::TalentsLayout> layout;
  engine::Ref<engine::RawImage> heroImage;
  engine::Ref<engine::Camera> previewCamera;
  engine::Ref<engine::GameObject> barRoot;
  engine::Ref<engine::RectTransform> upgradedItem;
  engine::Ref<engine::Button> upgradeButton;
  engine::Ref<engine::GameObject> upgradeButtonInactive;
  engine::Ref<engine::Text> upgradeCostText, inactiveCostText;
  engine::Ref<engine::GameObject> canPurchaseText, maxLevelText, maxLevelButton;
  engine::Ref<engine::CanvasGroup> buttonCanvasGroup;
  engine::Ref<engine::GameObject> upgradeBtnFTUEFx;

  ENGINE_FIELDS(itemTemplate, layout, heroImage, previewCamera, barRoot, upgradedItem, upgradeButton,
                upgradeButtonInactive, upgradeCostText, inactiveCostText, canPurchaseText, maxLevelText, maxLevelButton,
                buttonCanvasGroup, upgradeBtnFTUEFx)

 public:
  std::vector<engine::Ref<TalentListItem>> items;
  engine::Vec2 upgradedItemPosition{0}, upgradedItemSize{0};

  engine::GameObject* UpgradeSkillButtonRoot() const { return upgradeButton ? &upgradeButton->gameObject() : nullptr; }
  engine::GameObject* UpgradeBtnFTUEFx() const { return upgradeBtnFTUEFx.Get(); }

  void InitializeScreen() override;
  void Show(Callback onComplete = {}) override;

 protected:
  void OnDestroy() override;

 private:
  void ShowCost();
  engine::Ref<engine::RenderTexture> heroTexture_;
};

}  // namespace Zolt::UI
