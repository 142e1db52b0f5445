#include "bootstrap.hpp"

// Each game folder registers its types; a folder that is not part of this build is simply absent.
#if __has_include("foundation/register_types.hpp")
#include "foundation/register_types.hpp"
#define ZOLT_HAS_FOUNDATION 1
#endif
#if __has_include("data/register_types.hpp")
#include "data/register_types.hpp"
#define ZOLT_HAS_DATA 1
#endif
#if __has_include("save/register_types.hpp")
#include "save/register_types.hpp"
#define ZOLT_HAS_SAVE 1
#endif
#if __has_include("powers/register_types.hpp")
#include "powers/register_types.hpp"
#define ZOLT_HAS_POWERS 1
#endif
#if __has_include("services/register_types.hpp")
#include "services/register_types.hpp"
#define ZOLT_HAS_SERVICES 1
#endif
#if __has_include("fx/register_types.hpp")
#include "fx/register_types.hpp"
#define ZOLT_HAS_FX 1
#endif
#if __has_include("combat/register_types.hpp")
#include "combat/register_types.hpp"
#define ZOLT_HAS_COMBAT 1
#endif
#if __has_include("flow/register_types.hpp")
#include "flow/register_types.hpp"
#define ZOLT_HAS_FLOW 1
#endif
#if __has_include("enemies/register_types.hpp")
#include "enemies/register_types.hpp"
#define ZOLT_HAS_ENEMIES 1
#endif
#if __has_include("ui/register_types.hpp")
#include "ui/register_types.hpp"
#define ZOLT_HAS_UI 1
#endif
#if __has_include("meta/register_types.hpp")
#include "meta/register_types.hpp"
#define ZOLT_HAS_META 1
#endif

namespace zolt::app {

void RegisterGameTypes(engine::TypeRegistry& registry) {
#ifdef ZOLT_HAS_FOUNDATION
  RegisterFoundationTypes(registry);
#endif
#ifdef ZOLT_HAS_DATA
  RegisterDataTypes(registry);
#endif
#ifdef ZOLT_HAS_SAVE
  RegisterSaveTypes(registry);
#endif
#ifdef ZOLT_HAS_POWERS
  RegisterPowersTypes(registry);
#endif
#ifdef ZOLT_HAS_SERVICES
  RegisterServicesTypes(registry);
#endif
#ifdef ZOLT_HAS_FX
  RegisterFxTypes(registry);
#endif
#ifdef ZOLT_HAS_COMBAT
  RegisterCombatTypes(registry);
#endif
#ifdef ZOLT_HAS_FLOW
  RegisterFlowTypes(registry);
#endif
#ifdef ZOLT_HAS_ENEMIES
  RegisterEnemiesTypes(registry);
#endif
#ifdef ZOLT_HAS_UI
  RegisterUiTypes(registry);
#endif
#ifdef ZOLT_HAS_META
  RegisterMetaTypes(registry);
#endif
  (void)registry;
}

}  // namespace zolt::app
