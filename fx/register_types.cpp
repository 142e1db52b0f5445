/*
 * Adds the types of the included fx headers to the registry the caller passes in, one call per
 * type. Nothing is discovered automatically, so a new type needs its own line. The shared pool
 * bases, IPoolObject and PoolObject, are not listed, only concrete types.
 */
#include "fx/register_types.hpp"

#include "engine/serial/serial.hpp"
#include "fx/attack_fx.hpp"
#include "fx/audio_manager.hpp"
#include "fx/damage_numbers.hpp"
#include "fx/eye.hpp"
#include "fx/fx_components.hpp"
#include "fx/fx_pool.hpp"
#include "fx/pool.hpp"

void RegisterFxTypes(engine::TypeRegistry& registry) {
  registry.Register<Pool>();
  registry.Register<SimplePoolObject>();
  registry.Register<Zolt::FX::FXPool>();
  registry.Register<Zolt::FX::FXItem>();
  registry.Register<Zolt::FX::FXStun>();
  registry.Register<Zolt::FX::FXAttack>();
  registry.Register<Zolt::FX::FXPunchAttack>();
  registry.Register<Eye>();
  registry.Register<DamageVisualizer>();
  registry.Register<DamageDig>();
  registry.Register<CritDamageDig>();
  registry.Register<HealDig>();
  registry.Register<AudioManager>();
  registry.Register<Zolt::FX::FXTrailMeshController>();
  registry.Register<Continiously>();
  registry.Register<AnimatorEventHandler>();
}
