/*
 * Enters the combat component types into the engine's type registry, which the caller supplies.
 * One function makes one Register call per type and keeps no state of its own.
 */
#include "combat/register_types.hpp"

#include "combat/affector.hpp"
#include "combat/affector_effects.hpp"
#include "combat/character.hpp"
#include "combat/character_nodes.hpp"
#include "combat/drop.hpp"
#include "combat/drop_object.hpp"
#include "combat/drop_pickups.hpp"
#include "combat/punch_attack.hpp"
#include "combat/ragdoll.hpp"
#include "combat/skin.hpp"
#include "combat/super_punch_meter.hpp"
#include "combat/toss_attack.hpp"
#include "combat/weapon_hooks.hpp"
#include "engine/serial/serial.hpp"

void RegisterCombatTypes(engine::TypeRegistry& r) {
  using namespace Zolt::RuntimeFlow;
  r.Register<Attack>();
  r.Register<PunchAttack>();
  r.Register<Character>();
  r.Register<SuperPunchMeter>();
  r.Register<WeaponAnimAppear>();
  r.Register<WeaponAnimDissolver>();
  r.Register<WeaponStickHider>();
  r.Register<Ragdoll>();
  r.Register<Affector>();
  r.Register<Drop>();
  r.Register<LandingCharacter>();
  r.Register<CharacterDeath>();
  r.Register<TossableObject>();
  r.Register<TossAttack>();
  r.Register<Gun>();
  r.Register<AffectorDot>();
  r.Register<AffectorFire>();
  r.Register<AffectorAcid>();
  r.Register<AffectorSpeed>();
  r.Register<AffectorStun>();
  r.Register<DropObject>();
  r.Register<DropCoin>();
  r.Register<DropPickup>();
  r.Register<DropHeart>();
  r.Register<DropBerserk>();
  r.Register<DropWeapon>();
  // These three derive from engine::Behaviour. Skin and HeroSkin from the same header do not: they
  // are plain types, so they have no entry here.
  r.Register<SkinAttachedObject>();
  r.Register<SkinAttachedVipTVMan>();
  r.Register<SkinBonesGetter>();
  // CharacterHeroBase is declared in Zolt::RuntimeFlow, and the using directive at the top of the
  // function lets it be named unqualified here.
  r.Register<CharacterHeroBase>();
}
