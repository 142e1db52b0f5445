/*
 * Starts a power's effects and add sound, and hides or shows the hero's other powers around a
 * superpower. PlayFXWithClass picks the settings of one class, turns each spawn root into a
 * position and a parent, and hands them to PlayFx or, for the two preview classes, to
 * PlayFxWithFade. Both take an item from FXPool and start a FollowAnchor tween, which is the
 * effect's clock and, in World space, also moves it. The pool can give an item to a new user while
 * an old callback is pending, so callbacks compare the activation number noted at the start before
 * they touch it.
 */
#include "powers/ability.hpp"

#include <algorithm>

#include "combat/character.hpp"
#include "combat/ragdoll.hpp"
#include "data/db.hpp"
#include "engine/audio/audio.hpp"
#include "engine/log/log.hpp"
#include "engine/tween/verbs.hpp"
#include "fx/fx_item.hpp"
#include "fx/fx_pool.hpp"

using Zolt::FX::AddFxRootType;
using Zolt::FX::FXClass;
using Zolt::FX::FXItem;
using Zolt::FX::FXPool;
using Zolt::FX::FXSpace;
using Zolt::FX::FXType;

namespace {

constexpr const char* kPreviewLayer = "TalentsHeroPreview";
// Counted after playTime, so live particles can die out once emission stops: a preview with a
// playTime of 2 goes back to the pool after 2.5 seconds.
constexpr float kPreviewFadeTime = 0.5f;

// The rotation an effect takes: the given Euler record, else a look along the orientation axis.
engine::Quat EffectRotation(const Zolt::FX::TranslateContainer& translate, const Zolt::FX::RotateContainer* rotation) {
  return rotation ? engine::math::Euler(rotation->rotation) : Zolt::FX::OrientationRotation(translate.orientation);
}

// The per-step update of an effect in World space: placed at its anchor plus the offset, turned as in Local space.
// The item carries the anchoring and the tween targets the item, so the callbacks hold only the item and its
// activation, small enough for a callback's own room.
engine::TweenRef FollowAnchor(FXItem& item, engine::Transform* parent, float playTime,
                              const Zolt::FX::TranslateContainer& translate, const Zolt::FX::RotateContainer* rotation,
                              bool fromUI) {
  FXItem::Anchoring& a = item.anchoring;
  // Written on each play, because a pooled item may still carry the anchoring of its previous use.
  a.anchor = engine::Ref<engine::Transform>(parent);
  a.offset = translate.offset;
  a.rotation = EffectRotation(translate, rotation);
  a.world = translate.space == FXSpace::World;
  a.fromUI = fromUI;
  FXItem* fx = &item;
  const uint64_t activation = item.Activation();
  engine::TweenRef tween = engine::tw::Float(0, 1, playTime, [fx, activation](float) {
    const FXItem::Anchoring& at = fx->anchoring;
    // Outside World space the item is not moved here, and the tween then serves just as a timer.
    if (fx->Activation() != activation || !at.world) return;
    fx->transform().SetRotation(at.rotation);
    // If the anchor is destroyed during the play, the effect stays where it was last placed and
    // still runs to its end.
    if (engine::Transform* anchor = at.anchor.Get()) fx->transform().SetPosition(anchor->position() + at.offset);
  });
  tween->SetTarget(engine::Ref<engine::Object>(&item));
  return tween;
}

// Returns the item unless it went back to the pool and out to another user since it was played. The caller's
// tween targets the item, so it is alive here.
void ReturnIfStillOurs(FXItem& item, uint64_t activation) {
  // An inactive item is skipped even when the activation matches, so what is pushed is an item
  // still showing.
  if (item.Activation() != activation || !item.gameObject().activeSelf()) return;
  // Undoes the layer change made for the preview before the pool can hand the item to a user
  // outside the menu.
  if (item.anchoring.fromUI) item.ChangeLayer("Default");
  FXPool::Push(item);
}

}  // namespace

bool Ability::IsSuperpowerId(Zolt::Data::AbilityItemID id) {
  // Without the table the answer is false, so the power is treated as an ordinary one and hides
  // nothing.
  auto* table = Zolt::Data::DB::Instance()->superpowers();
  return table && table->IsSuperpower(id);
}

void Ability::PlayAddSound() const {
  auto* table = Zolt::Data::DB::Instance()->abilities();
  if (!table) return;
  if (auto sound = table->GetAddSoundByAbilityItemID(abilityID))
    if (engine::AudioSystem::SoundGroupExists(*sound)) engine::AudioSystem::PlaySound(*sound);
}

void Ability::PlayAddEffects(Character& character) {
  // The returned lists are ignored: neither class is a preview class, so both calls answer
  // nothing.
  PlayFXWithClass(FXClass::ADD, character.transform(), character.Ragdoll(), false);
  PlayFXWithClass(FXClass::ADDITIVE_ADD, character.transform(), character.Ragdoll(), false);
  PlayAddSound();
}

// Runs once when the copy joins. A later level-up goes through StackAbility, which calls
// PlayAddEffects directly and so does not hide the other powers again.
void Ability::OnAdd(Character& character, bool playAddFx) {
  if (IsSuperpower()) {
    // The loop walks a copy of the list, so a Hide that changes the hero's powers cannot
    // invalidate the iteration.
    for (Ability* other : std::vector<Ability*>(character.Abilities()))
      if (other != this) other->Hide(character);
    character.SetDropPunchCount(0);
  }
  if (playAddFx) PlayAddEffects(character);
}

void Ability::OnRemove(Character& character) {
  // An ordinary power hid nothing in OnAdd, so there is nothing to show again.
  if (!IsSuperpower()) return;
  for (Ability* other : std::vector<Ability*>(character.Abilities())) other->Show(character);
}

// ---------------------------------------------------------------- effects

std::optional<Ability::PreviewList> Ability::PlayFXWithClass(FXClass fXClass, engine::Transform& characterTransform,
                                                             ::Ragdoll* ragdoll, bool fromUI) {
  if (fXClass == FXClass::NONE) return std::nullopt;
  // Walked in place: a hit plays these, and a list of the matches would be a heap block per hit.
  const auto matches = [fXClass](const Zolt::FX::FXSettings& s) { return s.fxClass == fXClass; };
  // A preview class without settings answers nullopt, whereas one whose effects all failed to
  // start answers an empty list.
  if (std::none_of(fXSettings.begin(), fXSettings.end(), matches)) return std::nullopt;

  const bool preview = fXClass == FXClass::PREVIEW || fXClass == FXClass::PREVIEW_ADD;
  PreviewList started;
  engine::Transform* body = ragdoll ? &ragdoll->transform() : &characterTransform;
  // Shared by the whole call, so a missing bone can reuse a position from an earlier setting. With
  // the left hand at (1, 2, 0) and no right hand, both effects play at (1, 2, 0), the second
  // without a parent. With no ragdoll, both play at the character's position.
  engine::Vec3 lastPosition = characterTransform.position();

  for (const Zolt::FX::FXSettings& setting : fXSettings) {
    if (!matches(setting)) continue;
    const Zolt::FX::FXSettings* s = &setting;
    // Effects already started by earlier settings keep playing and return through their own
    // tweens, although a preview caller gets no list of them.
    if (s->fXType == FXType::None) return std::nullopt;
    const Zolt::FX::RotateContainer* rotation = s->specificRotation ? &s->fxRotation : nullptr;
    auto play = [&](engine::Vec3 position, engine::Transform* parent, const Zolt::FX::RotateContainer* rot) {
      if (preview) {
        if (auto fx = PlayFxWithFade(position, parent, s->playTime, s->fXType, s->fxTranslate, rot, fromUI))
          started.push_back(std::move(*fx));
      } else {
        // Passes false whatever the caller gave, so an effect outside the preview classes is not
        // moved to the preview layer.
        PlayFx(position, parent, s->playTime, s->fXType, s->fxTranslate, rot, false);
      }
    };
    // One effect per bone of the pair; a missing bone plays where the previous one did, unparented.
    auto pair = [&](BoneType first, BoneType second) {
      for (BoneType type : {first, second}) {
        Ragdoll::Bone* bone = ragdoll ? ragdoll->GetBone(type) : nullptr;
        engine::Transform* t = bone ? bone->Transform() : nullptr;
        if (t) lastPosition = t->position();
        play(lastPosition, t, rotation);
      }
    };
    // Head and weapon effects need their bone; without it the setting is skipped rather than placed at random.
    auto single = [&](BoneType type) {
      Ragdoll::Bone* bone = ragdoll ? ragdoll->GetBone(type) : nullptr;
      engine::Transform* t = bone ? bone->Transform() : nullptr;
      if (!t) {
        engine::Log::Error("ability " + engine::EnumText(abilityID) + " plays " + engine::EnumText(s->fXType) +
                           " on the " + engine::EnumText(type) + " bone, which the body lacks");
        return;
      }
      // Outside the preview the authored rotation is dropped here, and the effect turns along its
      // orientation axis instead.
      play(t->position(), t, preview ? rotation : nullptr);
    };
    switch (s->spawnRoot) {
      case AddFxRootType::Body:
        play(body->position(), body, rotation);
        break;
      case AddFxRootType::Hands:
        pair(BoneType::LeftHand, BoneType::RightHand);
        break;
      case AddFxRootType::BodyRootUp:
        play(characterTransform.position() + engine::Vec3(0, s->yFxOffset, 0), preview ? body : &characterTransform,
             rotation);
        break;
      case AddFxRootType::Legs:
        pair(BoneType::LeftLeg, BoneType::RightLeg);
        break;
      case AddFxRootType::Head:
        single(BoneType::Head);
        break;
      case AddFxRootType::Weapon:
        single(BoneType::TopStick);
        break;
      case AddFxRootType::None:
        break;
    }
  }
  if (!preview) return std::nullopt;
  return started;
}

Ability::PreviewList Ability::PlayPreviewFX(engine::Transform& characterTransform, ::Ragdoll* ragdoll) {
  PreviewList all;
  for (FXClass c : {FXClass::PREVIEW, FXClass::PREVIEW_ADD})
    if (auto list = PlayFXWithClass(c, characterTransform, ragdoll, true))
      for (auto& fx : *list) all.push_back(std::move(fx));
  return all;
}

FXItem* Ability::PlayFx(engine::Vec3 position, engine::Transform* parent, float playTime, FXType fXType,
                        const Zolt::FX::TranslateContainer& translate, const Zolt::FX::RotateContainer* rotation,
                        bool fromUI) {
  const engine::Quat given = rotation ? engine::math::Euler(rotation->rotation) : engine::Quat(1, 0, 0, 0);
  FXItem* item = FXPool::Play(fXType, position, given);
  if (!item) return nullptr;
  if (fromUI) item->ChangeLayer(kPreviewLayer);
  // Parenting comes first because the local rotation and offset are relative to the new parent.
  // With a null parent the item stays at the given position.
  if (parent && translate.space == FXSpace::Local) {
    item->transform().SetParent(parent, true);
    item->transform().SetLocalRotation(EffectRotation(translate, rotation));
    item->transform().SetLocalPosition(translate.offset);
  }
  const uint64_t activation = item->Activation();
  FollowAnchor(*item, parent, playTime, translate, rotation, fromUI)->OnComplete([item, activation] {
    ReturnIfStillOurs(*item, activation);
  });
  return item;
}

std::optional<Ability::PreviewFx> Ability::PlayFxWithFade(engine::Vec3 position, engine::Transform* parent,
                                                          float playTime, FXType fXType,
                                                          const Zolt::FX::TranslateContainer& translate,
                                                          const Zolt::FX::RotateContainer* rotation, bool fromUI) {
  FXItem* item = FXPool::Play(fXType, position, engine::Quat(1, 0, 0, 0));
  if (!item) return std::nullopt;
  if (fromUI) item->ChangeLayer(kPreviewLayer);
  // World-space items are parented here too, but FollowAnchor goes on setting their world position
  // and rotation.
  if (parent) {
    item->transform().SetParent(parent, true);
    if (translate.space == FXSpace::Local) {
      item->transform().SetLocalRotation(EffectRotation(translate, rotation));
      item->transform().SetLocalPosition(translate.offset);
    }
  }
  const uint64_t activation = item->Activation();
  engine::TweenRef tween = FollowAnchor(*item, parent, playTime, translate, rotation, fromUI);
  // The end has two stages: emission stops, then the item is returned after the fade. The
  // activation is checked in both, since the item may change hands before either. The tween handed
  // to the caller covers the first stage, and both stages depend on its completion.
  tween->OnComplete([item, activation] {
    if (item->Activation() != activation) return;
    item->EnableEmission(false);
    engine::tw::Delay(kPreviewFadeTime, [item, activation] {
      ReturnIfStillOurs(*item, activation);
    })->SetTarget(engine::Ref<engine::Object>(item));
  });
  return PreviewFx{engine::Ref<FXItem>(item), playTime, tween};
}
