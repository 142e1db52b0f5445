#pragma once
// The narrator's quest bubbles. Each time the screen shows it queues the quests of the level about to be played that
// fit the current composition (before the level in the menu, during it, after it) and shows them one by one. A
// reward quest turns the play button into a collect button; collecting records the quest as claimed at once and pays
// through the reward flyers, whose ledger credits whatever is still in flight if the menu goes away.
#include <functional>
#include <map>
#include <vector>

#include "data/tables_world.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/text.hpp"
#include "foundation/behaviour_extensions.hpp"
#include "ui/screen.hpp"

namespace Zolt::UI {

class ScreenQuests : public Screen {
  ENGINE_TYPE(ScreenQuests, Screen, "Zolt.UI.ScreenQuests")

 public:
  using QuestData = Zolt::Data::QuestData;

  engine::Ref<engine::Sprite> defaultFace;
  engine::Ref<engine::Image> face;
  engine::Ref<engine::Transform> root;
  engine::Ref<engine::Transform> ingamePlacement;
  std::map<Zolt::Data::QuestBubble, engine::Ref<engine::Image>> bubbles;
  std::map<Zolt::Data::QuestBubble, engine::Ref<engine::Text>> bubbleTexts;
  std::map<Zolt::Data::QuestBubble, engine::Ref<engine::Sprite>> bubbleTexture;
  float bubbleShowTime = 0.45f;
  engine::Ease bubbleShowEase = engine::Ease::OutElastic;
  float bubbleHideTime = 0.3f;
  engine::Ease bubbleHideEase = engine::Ease::OutExpo;
  engine::Ref<engine::Transform> coinsRoot;
  engine::Ref<engine::Transform> tokensRoot;
  bool lockForFTUE = false;

  ENGINE_FIELDS(defaultFace, face, root, ingamePlacement, bubbles, bubbleTexts, bubbleTexture, bubbleShowTime,
                bubbleShowEase, bubbleHideTime, bubbleHideEase, coinsRoot, tokensRoot, lockForFTUE)

 public:
  std::vector<QuestData> showOrder;
  engine::TweenRef tweener;

  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::QUESTS; }
  void InitializeScreen() override;
  void Show(Callback onComplete = {}) override;
  void ShowInstant() override;
  void ShowRe() override;
  void Hide(Callback onComplete = {}) override;
  void HideInstant() override;

  // One quest now, over the other UI: the tutorials of the controls and the super punch ask for it.
  void ShowSpecific(Zolt::Data::QuestItemID what);
  // The quest whose bubble is up, if any.
  const QuestData* Current() const { return hasCurrent_ ? &current_ : nullptr; }

  // The placements a composition shows: in-level, after the level, and before it in the menu.
  static bool Fits(Zolt::UI::Composition composition, Zolt::Data::QuestPlacement placement);
  // Flyer counts of a claim: coins always fly 10, tokens one each up to 50.
  static int CoinFlyers(int coins) { return coins > 0 ? 10 : 0; }
  static int TokenFlyers(int tokens) { return tokens > 0 ? std::min(tokens, 50) : 0; }

 protected:
  void OnDestroy() override;

 private:
  void InitAutoSequence();
  void ShiftQueue();
  engine::Transform* SetupBubble(const QuestData& quest);
  void Tween(engine::Transform& bubble, float time, engine::Ease ease, std::function<void()> onComplete);
  void HidePreviousBubble(std::function<void()> onComplete);
  void ShowBubble(const QuestData& quest, std::function<void()> onShown = {});
  void Claim(const QuestData& quest);
  void AllBubblesOff();
  void ShowFace(engine::Object* sprite);
  void SetSorting(int order);
  void MoveRootIngame();

  QuestData current_;
  bool hasCurrent_ = false;
  engine::Vec3 menuPlacement_{0};
  Zolt::Waiter chain_;
  engine::Subscription requests_{};
};

}  // namespace Zolt::UI
