/*
 * Shows one banner text at a time over a backdrop that all banners share. The public show methods
 * first clear the screen through HideOthers, write the text where the banner takes one, and pass
 * the banner with its hold time to the private Show. That starts two separate sequences of the
 * same shape, one for the banner and one for the backdrop, and each switches its own object off at
 * its end. Awake has to run first, since HideOthers reaches the banners through the list filled
 * there.
 */
#include "ui/notifications.hpp"

#include "engine/audio/audio.hpp"
#include "engine/tween/verbs.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_tweens.hpp"

namespace {

// The hold lies between two fades of equal length, so a run takes 2 * time + hold: 0.5 and 2 give
// 3 seconds.
engine::SequenceRef FadeInHoldOut(engine::CanvasGroup& group, float time, engine::Ease in, float hold,
                                  engine::Ease out) {
  auto show = engine::tw::Fade(group, 1, time);
  show->SetEase(in);
  auto hide = engine::tw::Fade(group, 0, time);
  hide->SetEase(out);
  engine::SequenceRef seq = engine::tw::NewSequence();
  seq->Append(show).AppendInterval(hold).Append(hide);
  seq->SetTarget(&group);
  return seq;
}

}  // namespace

void Notifications::Awake() {
  notifications = {locationName, waveCleared, levelUp, abilityDescription};
  HideOthers();
}

void Notifications::HideOthers() {
  if (auto* group = backdrop.Get()) group->gameObject().SetActive(false);
  for (const auto& t : notifications)
    if (engine::Text* text = t.Get()) text->gameObject().SetActive(false);
}

void Notifications::Show(engine::Text* banner, float hold) {
  if (!banner) return;
  // The banner shown before is replaced, not left to fade over the new one.
  if (currentSeq) currentSeq->Kill();
  currentSeq = nullptr;
  banner->gameObject().SetActive(true);
  auto* group = banner->gameObject().GetComponent<engine::CanvasGroup>();
  if (!group) group = banner->gameObject().AddComponent<engine::CanvasGroup>();
  group->alpha = 0;
  // The callback runs long after this call, so it keeps a Ref and tests it before touching the
  // banner.
  const engine::Ref<engine::Text> text(banner);
  currentSeq = FadeInHoldOut(*group, animationTime, showEase, hold, hideEase);
  currentSeq->OnComplete([text] {
    if (text) text->gameObject().SetActive(false);
  });

  engine::CanvasGroup* back = backdrop.Get();
  if (!back) return;
  back->gameObject().SetActive(true);
  back->alpha = 0;
  // The earlier backdrop run is ended before the next one is built, so two sequences never drive
  // the same alpha.
  if (backdropSeq) backdropSeq->Complete(false);
  const engine::Ref<engine::CanvasGroup> backRef(back);
  backdropSeq = FadeInHoldOut(*back, animationTime, showEase, hold, hideEase);
  backdropSeq->OnComplete([backRef] {
    if (backRef) backRef->gameObject().SetActive(false);
  });
}

void Notifications::ShowWaveCleared() {
  HideOthers();
  Show(waveCleared.Get(), showNotificationFor);
}

void Notifications::ShowLevelUp() {
  HideOthers();
  Show(levelUp.Get(), showNotificationFor);
  if (engine::AudioSystem::SoundGroupExists("new_level")) engine::AudioSystem::PlaySound("new_level");
}

void Notifications::ShowWave(const std::string& text) {
  HideOthers();
  if (engine::Text* banner = abilityDescription.Get()) banner->text = text;
  Show(abilityDescription.Get(), showNotificationFor);
}

void Notifications::ShowAbilityDescription(const std::string& description) {
  HideOthers();
  // ShowWave writes to this same text object; the two differ in their hold time.
  if (engine::Text* banner = abilityDescription.Get()) banner->text = description;
  Show(abilityDescription.Get(), showNotificationFor2);
}

void Notifications::ShowLocationName(const std::string& name) {
  HideOthers();
  if (engine::Text* banner = locationName.Get()) banner->text = "Entering " + name;
  Show(locationName.Get(), showNotificationFor);
}
