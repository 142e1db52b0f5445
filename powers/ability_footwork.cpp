/*
 * Runs the back-dash power as a small state machine on three flags. A tap away from the look
 * direction sets dash and isBackDash and schedules the fist effects; the next forward tap uses up
 * isBackDash and decides isAttack, which switches the damage percent on. Influnce uses up dash on
 * the first hit and sends out the fireball. The routines hold references and look their objects up
 * again after each wait, since the power, hero or enemy may be gone by then.
 */
#include "powers/ability_footwork.hpp"

#include "combat/character.hpp"
#include "combat/punch_attack.hpp"
#include "enemies/enemy.hpp"
#include "fx/fx_item.hpp"
#include "fx/fx_pool.hpp"

using Zolt::FX::FXClass;
using Zolt::FX::FXItem;
using Zolt::FX::FXPool;
using Zolt::FX::FXType;

namespace {
constexpr float kFireballLife = 2;
}

FXItem* AbilityFootwork::Hand(int index) const {
  FXItem* item = hands_[index].Get();
  // Once the item is back in the pool (or out again for another user) it is no longer ours.
  if (!item || item->Activation() != handActivations_[index]) return nullptr;
  // An item that now hangs under another parent counts as lost too.
  if (item->transform().parent() != handBones_[index].Get()) return nullptr;
  return item;
}

void AbilityFootwork::OnRemove(Character&) {
  // Stopped first, or the pending routine could light the fists after the removal.
  delay_.Stop();
  for (int i = 0; i < 2; ++i) {
    if (FXItem* item = Hand(i)) {
      item->EnableEmission(false);
      FXPool::Push(*item);
    }
    hands_[i] = nullptr;
  }
}

void AbilityFootwork::ActionAbility(engine::Vec2Int direction, Character& character) {
  hero_ = &character;
  if (direction != character.DirectionLook()) {
    // While dash is still set, another backward tap changes nothing, so the pending delay is not
    // restarted.
    if (dash) return;
    dash = true;
    PlayFXWithClass(FXClass::BACKDASH, character.transform(), character.Ragdoll(), false);
    delay_.Stop();
    StopHands();
    delay_ = character.StartRoutine(LightHandsAfter(engine::Ref<engine::Object>(this), dashDuration));
    isBackDash = true;
    return;
  }
  PunchAttack* punch = character.CurrentPunchAttack();
  if (isBackDash && punch) {
    isAttack = punch->IsPossible(direction, character, character.location());
    if (isAttack) {
      StopHands();
      PlayFXWithClass(FXClass::DASH, character.transform(), character.Ragdoll(), false);
      delay_.Stop();
    }
  } else {
    isAttack = false;
  }
  // Cleared even when the punch was not possible, so one back-dash gives one chance at a charged
  // attack.
  isBackDash = false;
}

void AbilityFootwork::Influnce(Character& character, Enemy& enemy, float) {
  if (!dash) return;
  if (FXItem* fireball = FXPool::Play(FXType::FootworkFireball, engine::Vec3(0), engine::math::Identity())) {
    fireball->Push(kFireballLife);
    // The activation number lets the routine tell this use of the fireball from a later one of the
    // same pooled item.
    character.StartRoutine(FollowBody(fireball, fireball->Activation(), engine::Ref<engine::Object>(&enemy)));
  }
  dash = false;
  StopHands();
  // Emission is already off here; the delay gives particles in the air handsFXDisableDelay seconds
  // before their objects are switched off.
  character.StartRoutine(SwitchHandsOffAfter(engine::Ref<engine::Object>(this), handsFXDisableDelay));
}

void AbilityFootwork::ShowHands(Character& character) {
  ::Ragdoll* body = character.Ragdoll();
  const BoneType bones[2] = {BoneType::LeftHand, BoneType::RightHand};
  for (int i = 0; i < 2; ++i) {
    if (FXItem* item = Hand(i)) {
      item->gameObject().SetActive(true);
      // Switching the object on can count as a new use, so the number is read again; with the old
      // one Hand would no longer accept the item.
      handActivations_[i] = item->Activation();
      item->Play();
      continue;
    }
    ::Ragdoll::Bone* bone = body ? body->GetBone(bones[i]) : nullptr;
    // Without a ragdoll or hand bone the effect hangs on the character itself.
    engine::Transform* parent = bone && bone->Transform() ? bone->Transform() : &character.transform();
    FXItem* item = FXPool::Play(FXType::FootworkHands, parent);
    hands_[i] = item;
    handBones_[i] = parent;
    if (item) handActivations_[i] = item->Activation();
  }
}

// Emission off rather than a stop: a stopped item would go back to the pool by itself.
void AbilityFootwork::StopHands() {
  for (int i = 0; i < 2; ++i)
    if (FXItem* item = Hand(i)) item->EnableEmission(false);
}

void AbilityFootwork::SwitchHandsOff() {
  for (int i = 0; i < 2; ++i)
    if (FXItem* item = Hand(i)) item->gameObject().SetActive(false);
}

engine::Routine AbilityFootwork::LightHandsAfter(engine::Ref<engine::Object> self, float seconds) {
  co_await engine::Wait::Seconds(seconds);
  auto* footwork = dynamic_cast<AbilityFootwork*>(self.Get());
  auto* hero = footwork ? dynamic_cast<Character*>(footwork->hero_.Get()) : nullptr;
  if (hero) footwork->ShowHands(*hero);
}

engine::Routine AbilityFootwork::SwitchHandsOffAfter(engine::Ref<engine::Object> self, float seconds) {
  co_await engine::Wait::Seconds(seconds);
  if (auto* footwork = dynamic_cast<AbilityFootwork*>(self.Get())) footwork->SwitchHandsOff();
}

engine::Routine AbilityFootwork::FollowBody(engine::Ref<FXItem> fireball, uint64_t activation,
                                            engine::Ref<engine::Object> enemy) {
  for (;;) {
    FXItem* item = fireball.Get();
    if (!item || item->Activation() != activation || !item->gameObject().activeInHierarchy()) co_return;
    // If the enemy is gone, the fireball stays at its last position until its item ends.
    if (auto* target = dynamic_cast<Enemy*>(enemy.Get())) {
      ::Ragdoll* body = target->Ragdoll();
      ::Ragdoll::Bone* bone = body ? body->GetBone(BoneType::Body) : nullptr;
      item->transform().SetPosition(bone && bone->Transform() ? bone->Transform()->position() : target->Position());
    }
    co_await engine::Wait::NextFrame();
  }
}
