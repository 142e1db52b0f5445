#pragma once
// The power asset and its framework: the ability id, levels, the add/hide/show/remove hooks, the effect settings
// played at the moments of a power's life, and the damage roles and talent base that the game database reads.
//
// The hero never runs an asset: Character.AddAbility copies it (authored fields from the asset, every other field
// from the constructor) and drives the copy. See powers/ability_roles.hpp for the other roles.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/item_ids.hpp"
#include "engine/assets/assets.hpp"
#include "engine/tween/tween.hpp"
#include "fx/fx_settings.hpp"

namespace Zolt::RuntimeFlow {
class Character;
}
namespace Zolt::FX {
class FXItem;
}
namespace engine {
class Transform;
}
class Ragdoll;

// Base of every power: a data asset listed in the ability, superpower, talent or booster tables.
class Ability : public engine::Asset {
  ENGINE_TYPE(Ability, engine::Asset, "Ability")

 public:
  using Character = Zolt::RuntimeFlow::Character;

  // One effect a preview play started: the item, how long it plays and the tween that returns it.
  struct PreviewFx {
    engine::Ref<Zolt::FX::FXItem> item;
    float playTime = 0;
    engine::TweenRef tween;
  };
  using PreviewList = std::vector<PreviewFx>;

  Zolt::Data::AbilityItemID abilityID = Zolt::Data::AbilityItemID::NONE;
  std::vector<Zolt::FX::FXSettings> fXSettings;
  // True while a scripted sequence runs that must end before the level may end.
  bool Busy = false;

  ENGINE_FIELDS(abilityID, fXSettings)

 public:
  // Right after the copy joined the hero: a superpower hides every other held copy and ends weapon and berserk
  // punches; with playAddFx the add effects and the add sound play.
  virtual void OnAdd(Character& character, bool playAddFx);
  virtual void Hide(Character&) {}
  virtual void Show(Character&) {}
  // Left the hero through RemoveAbility: a superpower shows the other copies again.
  virtual void OnRemove(Character& character);

  // Whether the superpower table lists this id.
  static bool IsSuperpowerId(Zolt::Data::AbilityItemID id);
  bool IsSuperpower() const { return IsSuperpowerId(abilityID); }

  // The ADD and ADDITIVE_ADD effects on the hero, then the add sound.
  void PlayAddEffects(Character& character);
  // The add sound of this id (the first ability row naming one), when its group exists.
  void PlayAddSound() const;

  // Plays every setting of the class, in array order. Only the preview classes answer a list (and only they use the
  // preview play); other classes answer nothing. A setting without an effect type ends the call with nothing.
  std::optional<PreviewList> PlayFXWithClass(Zolt::FX::FXClass fXClass, engine::Transform& characterTransform,
                                             ::Ragdoll* ragdoll, bool fromUI);
  // PREVIEW then PREVIEW_ADD with fromUI set, joined (empty when neither has settings).
  PreviewList PlayPreviewFX(engine::Transform& characterTransform, ::Ragdoll* ragdoll);

 protected:
  // One effect at a world position, parented in Local space, returned to the pool after playTime seconds of scaled
  // time. Null when the pool has no template for the type.
  Zolt::FX::FXItem* PlayFx(engine::Vec3 position, engine::Transform* parent, float playTime, Zolt::FX::FXType fXType,
                           const Zolt::FX::TranslateContainer& translate, const Zolt::FX::RotateContainer* rotation,
                           bool fromUI);
  // The preview's play: always parented, and faded out for half a second before the item goes back.
  std::optional<PreviewFx> PlayFxWithFade(engine::Vec3 position, engine::Transform* parent, float playTime,
                                          Zolt::FX::FXType fXType, const Zolt::FX::TranslateContainer& translate,
                                          const Zolt::FX::RotateContainer* rotation, bool fromUI);
};

// A power with levels: a repeated add of the same id raises the held copy's level instead of adding a copy.
class IStackableAbility {
 public:
  virtual ~IStackableAbility() = default;
  virtual int Level() const = 0;
  virtual void SetLevel(int value) = 0;
  virtual int LevelCount() const = 0;
  virtual bool IsMaxLevel() const = 0;
  // True, with the level raised by one, when the offered ability has this copy's id and this copy is below its top
  // level; false otherwise.
  virtual bool StackAbility(Zolt::RuntimeFlow::Character& character, Ability& ability, bool playAddFX) = 0;
};

// A power that adds to every damage roll of the hero: DamageMult in percent, DamageAdd as a flat amount; 0 is none.
class IAbilityDamage {
 public:
  virtual ~IAbilityDamage() = default;
  virtual float DamageMult() const = 0;
  virtual float DamageAdd() const = 0;
};

// The same per attack id.
class IAbilityCombo {
 public:
  virtual ~IAbilityCombo() = default;
  virtual float DamageMult(Zolt::Data::DamageItemID attack) const = 0;
  virtual float DamageAdd(Zolt::Data::DamageItemID attack) const = 0;
};

// A power with levels; progression[0] is level 1. The level is not authored, so a fresh copy starts at level 1.
template <class TProgression>
class AbilityStackable : public Ability, public IStackableAbility {
  ENGINE_TYPE(AbilityStackable, Ability, "AbilityStackable")

 public:
  std::vector<TProgression> progression;
  int level = 1;

  ENGINE_FIELDS(progression)

 public:
  void OnAdd(Character& character, bool playAddFx) override { Ability::OnAdd(character, playAddFx); }
  int Level() const override { return level; }
  void SetLevel(int value) override { level = value; }
  int LevelCount() const override { return static_cast<int>(progression.size()); }
  // At or past the last record: a level set beyond the progression must not stack any further.
  bool IsMaxLevel() const override { return level >= LevelCount(); }
  bool StackAbility(Character& character, Ability& ability, bool playAddFX) override {
    if (ability.abilityID != abilityID || IsMaxLevel()) return false;
    ++level;
    if (playAddFX) PlayAddEffects(character);
    return true;
  }
  const TProgression& CurrentLevelData() const {
    if (level < 1 || level > LevelCount())
      throw std::runtime_error("ability " + engine::EnumText(abilityID) + " has no progression entry for level " +
                               std::to_string(level));
    return progression[static_cast<size_t>(level - 1)];
  }
};

// Per-level records shared by several powers.
struct ChanceModifier {
  float chance = 0;      // percent
  float multiplier = 0;  // percent
  ENGINE_STRUCT_FIELDS(chance, multiplier)
};

struct ChancePerEnemyType {
  float regular = 0;  // percent each
  float armored = 0;
  float boss = 0;
  ENGINE_STRUCT_FIELDS(regular, armored, boss)
};

// Adds the chance of its current level to the critical chance of every punch, and its percent to every punch,
// critical or not.
class AbilityCritical : public AbilityStackable<ChanceModifier>, public IAbilityDamage {
  ENGINE_TYPE(AbilityCritical, AbilityStackable<ChanceModifier>, "AbilityCritical")

 public:
  float AddedChance() const { return CurrentLevelData().chance; }
  float DamageMult() const override { return CurrentLevelData().multiplier; }
  float DamageAdd() const override { return 0; }
};

// A permanent upgrade bought level by level; its modifier comes from the saved talent level. The classes are in
// powers/talents.hpp; the base lives here because the damage table tells talent modifiers apart.
class Talent : public Ability {
  ENGINE_TYPE(Talent, Ability, "Talent")

 public:
  Zolt::Data::TalentItemID talentId = Zolt::Data::TalentItemID::HEALTH;
  float modifier = 0;  // set at setup from the saved level

  ENGINE_FIELDS(talentId)

 public:
  // Id NONE; modifier = the talent table's value at the saved level, or the game-plus value past the table's end.
  virtual void Setup();
};

// Its modifier (percent) raises the damage of powers: factor 1 + modifier / 100.
class TalentSuperPowers : public Talent {
  ENGINE_TYPE(TalentSuperPowers, Talent, "TalentSuperPowers")
};
