#include "powers/ability_combo_counter.hpp"

#include <stdexcept>

#include "combat/character.hpp"
#include "engine/core/find.hpp"
#include "engine/core/time.hpp"
#include "ui/ui_manager.hpp"

namespace {
// The scene's screen manager, if it has one: counting a hit or hiding the display is no reason to make one.
Zolt::UI::UIManager* Ui() {
  using Zolt::UI::UIManager;
  return UIManager::HasInstance() ? UIManager::Instance() : engine::Object::FindObjectOfType<UIManager>();
}
Zolt::UI::ComboCounter* Display() {
  auto* ui = Ui();
  return ui ? ui->comboCounter.Get() : nullptr;
}
}  // namespace

int AbilityComboCounter::MaxHits() const {
  if (progression.empty()) throw std::runtime_error("the combo counter " + Name() + " has no milestones");
  return progression.back().hitsCount;
}

void AbilityComboCounter::SetCurrentHitsCount(int value) {
  auto* ui = Ui();
  if (!ui || ui->currentComposition != Zolt::UI::Composition::GAME_HUD_MAIN) return;
  if (value == currentHitsCount) return;
  currentHitsCount = value;
  Zolt::UI::ComboCounter* display = ui->comboCounter.Get();
  if (value == hitsToShow) {
    if (display) display->Show();
    showed = true;
  }
  if (showed) {
    if (display) display->UpdateCounter(currentHitsCount, progression.empty() ? 0 : MaxHits());
    FireMilestones();
  }
  if (currentHitsCount > 0) passedDiscardTime = 0;
}

void AbilityComboCounter::FireMilestones() {
  auto* ui = Ui();
  Zolt::UI::ComboCounter* display = ui->comboCounter.Get();
  Zolt::UI::Announcer* announcer = ui->announcer.Get();
  for (size_t i = 0; i < progression.size(); ++i) {
    const ComboCounterProgression& milestone = progression[i];
    if (milestone.hitsCount != currentHitsCount) continue;
    _countCombo = static_cast<int>(i) + 1;
    if (display) {
      display->IncreaseTextSize();
      display->SetGradient(milestone.gradient);
    }
    if (milestone.hasAnnouncer && announcer) {
      announcer->Init(milestone.announcer);
      announcer->Fly();
    }
  }
}

void AbilityComboCounter::Setup() {
  passedDiscardTime = 0;
  currentHitsCount = 0;
  _countCombo = 0;
  if (!countingBeginDelay) {
    passedBeginWaveDelay = 0;
    blockDiscardTime = false;
  }
  showed = false;
  if (Zolt::UI::ComboCounter* display = Display()) {
    display->Hide();
    display->Reset();
  }
}

void AbilityComboCounter::OnAdd(Character& character, bool playAddFx) {
  Ability::OnAdd(character, playAddFx);
  _character = &character;
  Setup();
}

void AbilityComboCounter::UpdateAbility(Character&) {
  if (currentHitsCount <= 0 || blockDiscardTime) return;
  const float dt = engine::Time::deltaTime;
  if (passedBeginWaveDelay < beginWaveDelay) {
    passedBeginWaveDelay += dt;
    return;
  }
  countingBeginDelay = false;
  if (passedDiscardTime >= discardTime) Setup();
  passedDiscardTime += dt;
}

void AbilityComboCounter::BeginWave(Character&) {
  blockDiscardTime = false;
  countingBeginDelay = true;
  passedBeginWaveDelay = 0;
}

void AbilityComboCounter::EndWave(Character&) { blockDiscardTime = true; }
