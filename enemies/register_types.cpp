/*
 * Enters the enemies, their brains, projectiles, aim marks and the warning-circle types into the
 * registry it is given, with one Register call per type. It keeps no state of its own: what it
 * does lands in the registry passed in. The general types Enemy and AI come first, ahead of brains
 * such as NinjaAI and RollerAI that derive from AI. A new type needs both the include of its
 * header and a line here, since Register takes the complete type as its template argument.
 */
#include "enemies/register_types.hpp"

#include "enemies/ai.hpp"
#include "enemies/armed_melee_ai.hpp"
#include "enemies/biker_ai.hpp"
#include "enemies/boss_bandits_leader_ai.hpp"
#include "enemies/boss_shark_head_ai.hpp"
#include "enemies/crusher_thug_ai.hpp"
#include "enemies/enemy.hpp"
#include "enemies/grenade_thug_ai.hpp"
#include "enemies/melee_ai.hpp"
#include "enemies/molotov_punk_ai.hpp"
#include "enemies/ninja_ai.hpp"
#include "enemies/red_area_controller.hpp"
#include "enemies/rocket_thug_ai.hpp"
#include "enemies/roller_ai.hpp"
#include "enemies/shield_bandit_ai.hpp"
#include "enemies/super_ninja_ai.hpp"
#include "enemies/warnings.hpp"
#include "engine/serial/serial.hpp"

void RegisterEnemiesTypes(engine::TypeRegistry& r) {
  r.Register<Enemy>();
  r.Register<AI>();
  r.Register<ThugAI>();
  r.Register<BanditAI>();
  r.Register<PunkAI>();
  r.Register<ArmedBanditAI>();
  r.Register<GangsterAI>();
  r.Register<ShieldBanditAI>();
  r.Register<ShieldBanditAnimationHandler>();
  r.Register<Boss_BanditsLeader_AI>();
  r.Register<BossSharkHeadAI>();
  r.Register<BossSharkLineAim>();
  r.Register<WarningScaleTween>();
  r.Register<NinjaAI>();
  r.Register<NinjaArmedAI>();
  r.Register<SuperNinjaAI>();
  r.Register<RollerAI>();
  r.Register<CrusherThugAI>();
  r.Register<GrenadeThugAI>();
  r.Register<GrenadeThugGrenade>();
  r.Register<RocketThugAI>();
  r.Register<RocketThugRocket>();
  r.Register<MolotovPunkAI>();
  r.Register<MolotovPunkMolotov>();
  r.Register<BikerAI>();
  r.Register<ThugAim>();
  r.Register<LineAim>();
  r.Register<RadiusAim>();
  r.Register<WarningCircleTracker>();
  r.Register<RedAreaController>();
}
