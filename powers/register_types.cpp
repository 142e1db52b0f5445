/*
 * Makes the types of the powers known to the engine's type registry in one pass.
 * RegisterPowersTypes keeps no state and works on the registry its caller hands in, so the caller
 * decides when the types become available. A power that spawns an object with a component of its
 * own takes two entries, one for the power and one for the component, as AbilityFinisherWave and
 * AbilityFinisherWaveWave do.
 */
#include "powers/register_types.hpp"

#include "engine/serial/serial.hpp"
#include "powers/ability.hpp"
#include "powers/ability_attack_drone.hpp"
#include "powers/ability_backdash_mine.hpp"
#include "powers/ability_clones.hpp"
#include "powers/ability_combo_counter.hpp"
#include "powers/ability_damage_mods.hpp"
#include "powers/ability_dot_acid.hpp"
#include "powers/ability_finisher_stun.hpp"
#include "powers/ability_footwork.hpp"
#include "powers/ability_frost_wave.hpp"
#include "powers/ability_grenade.hpp"
#include "powers/ability_health.hpp"
#include "powers/ability_lava_rift.hpp"
#include "powers/ability_lights_of_magic.hpp"
#include "powers/ability_on_hit.hpp"
#include "powers/ability_shield.hpp"
#include "powers/ability_shield_revive.hpp"
#include "powers/ability_shield_stealthy.hpp"
#include "powers/ability_shields.hpp"
#include "powers/ability_spheres.hpp"
#include "powers/ability_tornado.hpp"
#include "powers/ability_waves.hpp"
#include "powers/superpower.hpp"
#include "powers/superpower_blink.hpp"
#include "powers/superpower_debris.hpp"
#include "powers/superpower_deep_freeze.hpp"
#include "powers/superpower_hand_of_god.hpp"
#include "powers/superpower_laser_eyes.hpp"
#include "powers/superpower_space_dunk.hpp"
#include "powers/superpower_tsunami.hpp"
#include "powers/talents.hpp"

void RegisterPowersTypes(engine::TypeRegistry& registry) {
  // Ability and Superpower stand ahead of AbilityTornado, which names Superpower as its base in
  // ENGINE_TYPE.
  registry.Register<Ability>();
  registry.Register<Superpower>();
  // The structs SpecialObject and FlyingBodyTrajectoryRange, used by its fields, have no entry
  // here: they declare no ENGINE_TYPE and bring their own field serialisation.
  registry.Register<AbilityTornado>();
  // Not a power but a Behaviour that sits on a template object; the tornado's weighted list refers
  // to it.
  registry.Register<AbilityTornadoSpecialObject>();
  registry.Register<SuperpowerTsunami>();
  registry.Register<SuperpowerSpaceDunk>();
  registry.Register<AbilityDeepFreeze>();
  registry.Register<SuperpowerHandOfGod_ABGroup_1>();
  registry.Register<SuperpowerDebris_ABGroup_1>();
  registry.Register<ICrutchSwing>();
  registry.Register<Debris>();
  registry.Register<AbilityLaserEyes>();
  registry.Register<AbilityLaserEyes_Flare>();
  registry.Register<SuperpowerBlink>();
  registry.Register<GhostClone>();
  registry.Register<AbilityCritical>();
  // The damage rolls recognise talents and other roles by dynamic_cast on the C++ classes, not by
  // a lookup in this registry.
  registry.Register<Talent>();
  registry.Register<TalentSuperPowers>();
  registry.Register<AbilityComboCounter>();
  registry.Register<AbilityShieldAbsorbing>();
  registry.Register<TalentStrength>();
  registry.Register<TalentPower>();
  registry.Register<TalentAttackSpeed>();
  registry.Register<TalentShield>();
  registry.Register<TalentRecovery>();
  registry.Register<TalentInspiration>();
  registry.Register<TalentIncome>();
  registry.Register<TalentArmorPenetration>();
  registry.Register<TalentGlory>();
  registry.Register<AbilityDotAcid>();
  registry.Register<AbilityShieldStealthy>();
  registry.Register<AbilityShieldRevive>();
  registry.Register<AbilityHealth>();
  registry.Register<AbilityRegeneration>();
  // Has no wave component beside it, because its hits all land within Influnce. Its helper base
  // HeroAttacker declares no ENGINE_TYPE and so has no entry.
  registry.Register<AbilityWave>();
  registry.Register<AbilityFinisherWave>();
  registry.Register<AbilityFinisherWaveWave>();
  registry.Register<AbilityPelmoraPunch>();
  // Only hitOffset is among its declared fields; distance, force, lifetime, curve and damage reach
  // it through Init when the punch spawns it.
  registry.Register<AbilityPelmoraPunchWave>();
  registry.Register<AbilityFrostWave>();
  registry.Register<AbilityFrostWaveWave>();
  registry.Register<AbilityShield>();
  registry.Register<AbilityShieldWave>();
  registry.Register<AbilityLavaRift>();
  registry.Register<AbilityLavaRiftRift>();
  registry.Register<AbilitySpheres>();
  registry.Register<AbilitySpheresSphere>();
  registry.Register<AbilityLightsOfMagic>();
  registry.Register<AbilityLightsOfMagicLight>();
  registry.Register<AbilityGrenade>();
  registry.Register<AbilityGrenadeGrenade>();
  registry.Register<AbilityDamage>();
  registry.Register<AbilityComboDamage>();
  registry.Register<AbilityFinisherDamage>();
  registry.Register<AbilityFury>();
  registry.Register<AbilityVampirism>();
  registry.Register<AbilityDeadlyStrike>();
  registry.Register<AbilityDotFire>();
  registry.Register<AbilityFinisherStun>();
  registry.Register<AbilityFinisherStunStacksMarker>();
  registry.Register<AbilityFootwork>();
  registry.Register<AbilityAttackClone>();
  registry.Register<AbilityAttackCloneClone>();
  registry.Register<AbilityDefensiveClone>();
  registry.Register<AbilityDefensiveCloneClone>();
  registry.Register<AbilityBackdashMine>();
  registry.Register<AbilityBackdashMineMine>();
  registry.Register<AbilityAttackDrone>();
  registry.Register<AbilityAttackDroneDrone>();
  registry.Register<AbilityAttackDroneRay>();
}
