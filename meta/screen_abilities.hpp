#pragma once
// The ability screen: the one ability the hero takes into the next level, chosen from cards on pages of six (the none
// card first), unlocked for coins or for a number of videos counted per ability. The choice is saved at once. Beside
// the pages the hero of the preview stage plays the selected ability's preview effects in a loop, drawn by the
// stage's camera into the preview image.
#include <vector>

#include "meta/ability_cards.hpp"
#include "powers/ability.hpp"

class IPreviewable;
class Ragdoll;

namespace Zolt::UI {

class AbilitiesPreviewScene;

class ScreenAbilities : public AbilityPagesScreen {
  ENGINE_TYPE(ScreenAbilities, AbilityPagesScreen, "Zolt.UI.ScreenAbilities")

 public:
  engine::Ref<engine::ScrollRect> abilitiesScroll;
  engine::Ref<engine::GameObject> abilityTemplate;
  engine::Ref<engine::GameObject> emptyTemplate;
  engine::Ref<engine::RawImage> preview;
  float timeBetweenPlays = 2.5f;
  ENGINE_FIELDS(abilitiesScroll, abilityTemplate, emptyTemplate, preview, timeBetweenPlays)

 public:
  static constexpr int ItemsPerPage = 6;
  static constexpr int kNone = static_cast<int>(Zolt::Data::AbilityItemID::NONE);

  Zolt::UI::ScreenType ScreenType() const override { return ScreenType::SCREEN_ABILITIES; }
  void InitializeScreen() override;
  void Show(Callback onComplete = {}) override;
  void Hide(Callback onComplete = {}) override;
  void TrueLayout(float canvasWidth) override;

  void SetDescription(int id) override;
  void PlaySelectedAbilityFX(int id) override;
  void Unselect() override;

  // The first selected ability card's id; NONE when none is or the cards are not built.
  Zolt::Data::AbilityItemID SelectedId() const;
  const std::vector<engine::Ref<ScreenAbilitiesAbilityScrollItem>>& Abilities() const { return abilities; }
  ScreenAbilitiesEmptyAbility* EmptyCard() const;
  Zolt::Data::AbilityItemID CachedId() const { return cachedId; }
  float ParticlesTime() const { return particlesTime; }
  float PassedTime() const { return passedTime; }
  bool CleanUpPending() const { return unselectTween && unselectTween->IsActive(); }

 protected:
  void Update() override;

 private:
  void ClearPreview();
  void RunTutorial();
  void OnBack();
  AbilitiesPreviewScene* Stage() const;

  std::vector<engine::Ref<ScreenAbilitiesAbilityScrollItem>> abilities;
  engine::Ref<Ragdoll> uiIdleRagdoll;
  Ability::PreviewList fxItems;
  IPreviewable* lastPreviewable = nullptr;
  engine::Ref<engine::Object> lastPreviewableAsset;
  Zolt::Data::AbilityItemID cachedId = Zolt::Data::AbilityItemID::NONE;
  float passedTime = 0;
  float particlesTime = 0;
};

}  // namespace Zolt::UI
