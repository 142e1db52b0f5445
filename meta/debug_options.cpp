/*
 * Feeds the debug panel with values to read or set and actions to run, and carries them out on the
 * hero, the inventory and the scenes. Properties() and Actions() wrap the methods below in lambdas
 * bound to the object that Shared() keeps. Some properties act at once, such as coins or god mode,
 * while others only store a choice for a later action: Ability for AddAbility, the talent level
 * for the Set actions, level and wave for SetCompletion. Unlocks go into the inventory and then
 * reload the scene; a restart wipes the prefs and drops the persistent singletons before it loads.
 */
#include "meta/debug_options.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "combat/character.hpp"
#include "combat/super_punch_meter.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "engine/clock/wall_clock.hpp"
#include "engine/core/application.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/scene/scene.hpp"
#include "engine/text/format.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager.hpp"
#include "services/notification_manager.hpp"
#include "services/shop_manager.hpp"
#include "ui/screen_controls.hpp"
#include "ui/ui_manager.hpp"

namespace {

using engine::debug::ActionInfo;
using engine::debug::PropertyInfo;
using engine::debug::Value;
using Zolt::Data::TalentItemID;

// Looked up afresh on each call, because the hero belongs to the current location. Null without a
// runtime or a location, so callers test the result.
Zolt::RuntimeFlow::Character* Hero() {
  if (!Runtime::HasInstance()) return nullptr;
  Location* location = Runtime::Instance()->CurrentLocation();
  return location ? location->Character() : nullptr;
}

int AsInt(const Value& v) {
  if (const int* i = std::get_if<int>(&v)) return *i;
  if (const double* d = std::get_if<double>(&v)) return static_cast<int>(*d);
  return 0;
}

// Without a setter the entry carries an empty set function, as ABGroup does: the group changes
// through its own actions, which also restart the game.
PropertyInfo Property(std::string category, std::string name, std::function<Value()> get,
                      std::function<void(Value)> set = {}, int sort = 0) {
  PropertyInfo p;
  p.category = std::move(category);
  p.displayName = std::move(name);
  p.sortPriority = sort;
  p.get = std::move(get);
  p.set = std::move(set);
  return p;
}

ActionInfo Action(std::string category, std::string name, std::function<void()> invoke, int sort = 0) {
  ActionInfo a;
  a.category = std::move(category);
  a.displayName = std::move(name);
  a.sortPriority = sort;
  a.invoke = std::move(invoke);
  return a;
}

// Weapon and berserk hits share the hero's one drop-punch counter, and the punch state tells whose
// hits it holds. So at most one of Weapon() and Berserk() is above 0 at a time.
int SpecialHits(::CharacterStatePunches state) {
  const auto* hero = Hero();
  return hero && hero->PunchState() == state ? hero->DropPunchCount() : 0;
}

}  // namespace

std::shared_ptr<DebugOptions> DebugOptions::Shared() {
  // Created on the first call and kept until the program ends, so the chosen level, wave and
  // ability outlast scene loads.
  static const std::shared_ptr<DebugOptions> shared = std::make_shared<DebugOptions>();
  return shared;
}

void DebugOptions::Install() {
  if (!engine::Application::isDebugBuild()) return;
  engine::debug::Panel::SetOptions(Shared());
}

int DebugOptions::ABGroup() const { return Inventory::Instance()->ABGroupSprint20.Value(); }

int DebugOptions::Weapon() const { return SpecialHits(::CharacterStatePunches::Weapon); }
int DebugOptions::Berserk() const { return SpecialHits(::CharacterStatePunches::Berserk); }

void DebugOptions::SetWeapon(int v) {
  using S = ::CharacterStatePunches;
  auto* hero = Hero();
  if (!hero) return;
  // Already in the weapon state, only the difference is added: with 3 hits left, setting 5 adds 2
  // and setting 2 adds -1.
  if (v > 0 && hero->PunchState() == S::Weapon) {
    hero->AddWeapon(v - hero->DropPunchCount());
  } else if (v > 0) {
    // Entering the state passes 1 whatever v is; a later set made in the weapon state goes by the
    // difference. The SetBerserk(0) call cannot come back here, since only a positive value leads
    // to the other setter.
    hero->AddWeapon(1);
    SetBerserk(0);
    // The berserk value was changed from here and not through its own entry, so listeners must be
    // told by name.
    PropertyChanged.Invoke("Berserk");
  } else if (hero->PunchState() == S::Weapon) {
    // Cleared only in the weapon state, because the counter may otherwise hold berserk hits.
    hero->SetDropPunchCount(0);
  }
}

// Mirror image of SetWeapon: the difference within the berserk state, 1 on entering it, and a
// clear that leaves weapon hits alone.
void DebugOptions::SetBerserk(int v) {
  using S = ::CharacterStatePunches;
  auto* hero = Hero();
  if (!hero) return;
  if (v > 0 && hero->PunchState() == S::Berserk) {
    hero->AddBerserk(v - hero->DropPunchCount());
  } else if (v > 0) {
    hero->AddBerserk(1);
    SetWeapon(0);
    PropertyChanged.Invoke("Weapon");
  } else if (hero->PunchState() == S::Berserk) {
    hero->SetDropPunchCount(0);
  }
}

void DebugOptions::SetLocationIdx(int v) {
  _levelIdx = v;
  // The wave limit depends on the level, so the stored wave is fitted again after the level is
  // set: wave 5 becomes 3 on a level with 3 waves.
  SetWave(_waveIdx);
}

void DebugOptions::SetWave(int v) {
  const auto* progression = Zolt::Data::DB::Instance()->progression();
  const int waves = progression && progression->LevelCount() > 0
                        ? static_cast<int>(progression->GetLevel(_levelIdx).waves.size())
                        : 0;
  // The upper end is the wave count itself: with 3 waves, 7 becomes 3 and -1 becomes 0. With no
  // progression or no levels the wave is 0.
  _waveIdx = std::clamp(v, 0, waves);
}

// Getters read the live value at each call, so the list need not be rebuilt when the game changes.
// Many lambdas hold a bare this and must not outlive the object.
std::vector<PropertyInfo> DebugOptions::Properties() {
  std::vector<PropertyInfo> out;
  out.push_back(Property("A/B Testing", "ABGroup", [this] { return Value(ABGroup()); }));
  out.push_back(Property(
      "Abilities", "Ability", [this] { return Value(static_cast<int>(Ability)); },
      [this](Value v) { Ability = static_cast<Zolt::Data::AbilityItemID>(AsInt(v)); }));
  // The bool setters use std::get, which throws on a value of another type, whereas the number
  // setters go through AsInt and fall back to 0.
  out.push_back(Property(
      "Superpowers", "Is Always Superpower", [] { return Value(SuperPunchMeter::isAlwaysFill); },
      [](Value v) { SuperPunchMeter::isAlwaysFill = std::get<bool>(v); }));
  out.push_back(Property(
      "God Mode", "IsInvulnerable", [] { return Value(Zolt::RuntimeFlow::Character::IsInvulnerable()); },
      [](Value v) { Zolt::RuntimeFlow::Character::SetInvulnerable(std::get<bool>(v)); }));
  // Reading shows the balance but setting adds to it: with 100 coins, entering 50 gives 150 and
  // entering -30 gives 70. The member pointer lets one lambda serve three currencies.
  auto currency = [](const char* name, PrefsData<int> Inventory::*member) {
    return Property(
        "Resources", name, [member] { return Value((Inventory::Instance()->*member).Value()); },
        [member](Value v) {
          auto& value = Inventory::Instance()->*member;
          value = value.Value() + AsInt(v);
        });
  };
  out.push_back(currency("AddCoins", &Inventory::Coins));
  out.push_back(currency("AddKeys", &Inventory::Keys));
  out.push_back(currency("AddTokens", &Inventory::Tokens));
  out.push_back(Property(
      "Talents", "Level", [this] { return Value(_talentLevel); }, [this](Value v) { _talentLevel = AsInt(v); }, 0));
  PropertyInfo weapon = Property(
      "Talents", "Weapon", [this] { return Value(Weapon()); }, [this](Value v) { SetWeapon(AsInt(v)); });
  // The upper end is the largest 32-bit int, which a double holds exactly, so a number within the
  // range passes through AsInt without overflow.
  weapon.range = std::make_pair(0.0, 2147483647.0);
  out.push_back(weapon);
  PropertyInfo berserk = Property(
      "Talents", "Berserk", [this] { return Value(Berserk()); }, [this](Value v) { SetBerserk(AsInt(v)); });
  berserk.range = std::make_pair(0.0, 2147483647.0);
  out.push_back(berserk);
  out.push_back(Property(
      "Completion", "Level", [this] { return Value(_levelIdx); }, [this](Value v) { SetLocationIdx(AsInt(v)); }));
  out.push_back(Property(
      "Completion", "Wave", [this] { return Value(_waveIdx); }, [this](Value v) { SetWave(AsInt(v)); }));
  out.push_back(Property(
      "Ads", "Has ads", [] { return Value(Zolt::Ads::AdsManager::Instance()->hasAds); },
      [](Value v) { Zolt::Ads::AdsManager::Instance()->hasAds = std::get<bool>(v); }));
  out.push_back(Property(
      "Ads", "AdsAvailable", [] { return Value(Zolt::Ads::AdsManager::Instance()->rvAvailable); },
      [](Value v) { Zolt::Ads::AdsManager::Instance()->rvAvailable = std::get<bool>(v); }));
  return out;
}

std::vector<ActionInfo> DebugOptions::Actions() {
  using T = TalentItemID;
  std::vector<ActionInfo> out;
  out.push_back(Action("A/B Testing", "New Version B - 1", [this] { ChangeABGroup(1); }));
  out.push_back(Action("A/B Testing", "Default Version A - 0", [this] { ChangeABGroup(0); }));
  out.push_back(Action("Abilities", "AddAbility", [this] { AddAbility(); }));
  out.push_back(Action("Abilities", "SuperPunch", [this] { SuperPunch(); }));
  out.push_back(Action("Abilities", "UnlockAllAbilities", [this] { UnlockAllAbilities(); }));
  out.push_back(Action("Superpowers", "UnlockAllSuperpowers", [this] { UnlockAllSuperpowers(); }));
  out.push_back(Action("Superpowers", "UnlockGameOnlySuperpowers", [this] { UnlockGameOnlySuperpowers(); }));
  out.push_back(Action("Superpowers", "UnlockGameOnlyMinusSuperpowers", [this] { UnlockGameOnlyMinusSuperpowers(); }));
  out.push_back(Action("Skins", "UnlockAllSkins", [this] { UnlockAllSkins(); }));
  out.push_back(Action("God Mode", "KillThemAll", [this] { KillThemAll(); }));
  out.push_back(Action("God Mode", "Die", [this] { Die(); }));
  out.push_back(Action(
      "Talents", "Set All",
      [this] {
        SetTalentsLevel({T::HEALTH, T::DAMAGE, T::ATTACK_SPEED});
      },
      1));
  out.push_back(Action(
      "Talents", "Set Health", [this] { SetTalentsLevel({T::HEALTH}); }, 2));
  out.push_back(Action(
      "Talents", "Set Power", [this] { SetTalentsLevel({T::DAMAGE}); }, 3));
  out.push_back(Action(
      "Talents", "Set Attack Speed", [this] { SetTalentsLevel({T::ATTACK_SPEED}); }, 4));
  out.push_back(Action("Talents", "SkipAllSeconds", [this] { SkipSeconds({T::DAMAGE, T::ATTACK_SPEED, T::HEALTH}); }));
  out.push_back(Action("Talents", "SkipPower", [this] { SkipSeconds({T::DAMAGE}); }));
  out.push_back(Action("Talents", "SkipAttackSpeed", [this] { SkipSeconds({T::ATTACK_SPEED}); }));
  out.push_back(Action("Talents", "SkipHealth", [this] { SkipSeconds({T::HEALTH}); }));
  out.push_back(Action("Completion", "SetCompletion", [this] { SetCompletion(); }));
  out.push_back(Action("Polygon", "Go to Polygon", [this] { GoToPolygon(); }));
  out.push_back(Action("Polygon", "Go to game", [this] { GoToGame(); }));
  out.push_back(Action("Purchases", "ShowNoInternet", [this] { ShowNoInternet(); }));
  out.push_back(Action("Notifications", "Schedule One Now", [this] { Shedule1(); }));
  out.push_back(Action("Notifications", "List all now", [this] { Shedule2(); }));
  out.push_back(Action("Notifications", "Clear all now", [this] { Shedule3(); }));
  out.push_back(Action("FTUE", "SkipTutorial", [this] { SkipTutorial(); }));
  out.push_back(Action("FTUE", "RestartGame", [this] { RestartGame(); }));
  return out;
}

// ---- actions

void DebugOptions::AddAbility() {
  engine::Log::Info("add ability " + engine::EnumText(Ability));
  const auto* table = Zolt::Data::DB::Instance()->abilities();
  auto* hero = Hero();
  // The hero is missing outside a location, and the chosen id starts as a plain 0, so neither is
  // taken for granted before the row is read.
  if (!table || !table->HasItem(Ability) || !hero) {
    engine::Log::Error("DebugOptions: AddAbility needs a hero and an ability row for " + engine::EnumText(Ability));
    return;
  }
  // The leading :: is needed: inside this class, Ability names the member with the chosen id and
  // hides the asset type.
  auto* asset = engine::detail::CastReference<::Ability>(table->GetItem(Ability).so.Get());
  if (!asset) {
    engine::Log::Error("DebugOptions: the row of " + engine::EnumText(Ability) + " holds no ability asset");
    return;
  }
  hero->AddAbility(*asset, Ability, false, -1);
}

void DebugOptions::SuperPunch() {
  auto* hero = Hero();
  auto* meter = hero ? hero->gameObject().GetComponent<SuperPunchMeter>() : nullptr;
  if (!meter) return;
  // Both values are set alike, so neither keeps an older level than the other.
  meter->fill = 1;
  meter->nextFill = 1;
}

void DebugOptions::UnlockAllAbilities() {
  Inventory& inv = *Inventory::Instance();
  for (const auto& row : Zolt::Data::DB::Instance()->abilities()->Items()) inv.AbilityAdd(row.itemId);
  ReloadActiveScene();
}

// Collects the ids first, because superpowersShown needs their final number. With rows A, B (an
// in-app purchase) and C, withPurchases false gives A and C; leaveLast then drops C, the last in
// table order, and the number shown is 1.
void DebugOptions::UnlockSuperpowers(bool withPurchases, bool leaveLast) {
  Inventory& inv = *Inventory::Instance();
  std::vector<Zolt::Data::SuperpowerItemID> ids;
  for (const auto& row : Zolt::Data::DB::Instance()->superpowers()->Items())
    if (withPurchases || !row.inappPurchase) ids.push_back(row.itemId);
  // pop_back on an empty vector is undefined, hence the test.
  if (leaveLast && !ids.empty()) ids.pop_back();
  inv.superpowersShown = static_cast<int>(ids.size());
  for (auto id : ids) inv.SuperpowerAdd(id);
  ReloadActiveScene();
}

// Three presets: every row, the rows without in-app purchases, and those same rows short of the
// last one.
void DebugOptions::UnlockAllSuperpowers() { UnlockSuperpowers(true, false); }
void DebugOptions::UnlockGameOnlySuperpowers() { UnlockSuperpowers(false, false); }
void DebugOptions::UnlockGameOnlyMinusSuperpowers() { UnlockSuperpowers(false, true); }

void DebugOptions::UnlockAllSkins() {
  Inventory& inv = *Inventory::Instance();
  const auto* skins = Zolt::Data::DB::Instance()->skins();
  // Works on the skins that already have a status entry and adds none. Entries whose id has no row
  // in the skins table stay as they are.
  for (auto& status : inv.skinsStatus.Value()) {
    if (!skins || !skins->HasItem(status.skinId)) continue;
    status.found = true;
    status.seen = false;
    status.unlocked = true;
  }
  // The entries were edited in place through a reference, so the save has to be asked for.
  inv.skinsStatus.Save();
  ReloadActiveScene();
}

void DebugOptions::KillThemAll() {
  if (!Runtime::HasInstance()) return;
  Location* location = Runtime::Instance()->CurrentLocation();
  if (!location) return;
  // Copied: a death takes the enemy off the location's list.
  const std::vector<engine::Ref<Enemy>> enemies = location->Enemies();
  // One death may take other enemies with it, so each Ref is tested again just before its hit.
  for (const auto& ref : enemies)
    if (Enemy* e = ref.Get()) e->AddDamage(100000, nullptr, Zolt::RuntimeFlow::AttackType::NORMAL, true, true);
}

void DebugOptions::Die() {
  // Puts the time scale back to 1 first, so that the death does not play out in slowed or halted
  // time.
  StopTimeScaleTween();
  if (auto* hero = Hero()) hero->AddDamage(10000, nullptr, Zolt::RuntimeFlow::AttackType::NORMAL, true, true);
}

// The level comes from the Talents "Level" property, 10 until it is changed. The scene is not
// reloaded here.
void DebugOptions::SetTalentsLevel(const std::vector<TalentItemID>& talents) {
  Inventory& inv = *Inventory::Instance();
  for (TalentItemID t : talents) inv.TalentSetLevel(t, _talentLevel);
}

// Moves each cooldown's timestamp back by its full length: at time 1000000 a cooldown of 3600
// gives 996400. A talent without a table row counts as 0 and gets the current time; one without a
// cooldown entry gets none added.
void DebugOptions::SkipSeconds(const std::vector<TalentItemID>& talents) {
  Inventory& inv = *Inventory::Instance();
  const auto* table = Zolt::Data::DB::Instance()->talents();
  const int64_t now = engine::WallClock::UtcNowUnix();
  for (TalentItemID t : talents) {
    const int cooldown = table && table->HasItem(t) ? table->GetItem(t).cooldownForAds : 0;
    for (auto& row : inv.talentsCooldowns.Value())
      if (row.talent == t) row.timestamp = now - cooldown;
  }
  // One save after the loop covers the in-place edits of the talents given.
  inv.talentsCooldowns.Save();
}

void DebugOptions::SetCompletion() {
  // The level and wave properties only store their numbers; this is the step that writes them to
  // the inventory.
  Inventory::Instance()->SetCompletion(_levelIdx, _waveIdx, 0);
  ReloadActiveScene();
}

void DebugOptions::ShowNoInternet() {
  if (Zolt::UI::UIManager::HasInstance())
    Zolt::UI::UIManager::Instance()->ShowPopupOfType(Zolt::UI::ScreenType::POPUP_NO_INTERNET);
  else
    engine::Log::Error("DebugOptions: ShowNoInternet: no screen manager in this scene");
}

void DebugOptions::Shedule1() {
  const int offset = engine::WallClock::UtcOffsetMinutes();
  char zone[16];
  // The remainder keeps the sign of the offset, so abs is needed for the minutes: 330 prints
  // UTC+05:30 and -210 prints UTC-03:30.
  std::snprintf(zone, sizeof zone, "UTC%+03d:%02d", offset / 60, std::abs(offset % 60));
  engine::Log::Error(engine::text::Format("~~~ time zone: {0}; {1}", zone, "UTC"));
  // Read once, so the gaps between the notifications do not depend on how long the scheduling
  // takes.
  const engine::DateTime now = engine::WallClock::UtcNow();
  auto* notifications = Zolt::NotificationManager::Instance();
  for (int seconds : {5, 10, 20, 30, 40})
    notifications->ScheduleNotification(now.AddSeconds(3 * 3600 + seconds), std::to_string(seconds) + " seconds", 4);
  notifications->ScheduleNotification(now.AddSeconds(3 * 3600 + 120), "test", 4);
}

void DebugOptions::Shedule2() { Zolt::NotificationManager::Instance()->ListNotifications(); }

void DebugOptions::Shedule3() { Zolt::NotificationManager::Instance()->CancelAllScheduledNotifications(); }

void DebugOptions::GoToPolygon() {
  if (engine::SceneManager::GetActiveScene().name() == "Polygon") return;
  // Asked before loading, so a build without the scene logs an error and stays where it is.
  if (!engine::Engine::Current().Assets().Exists("scenes/Polygon")) {
    engine::Log::Error("DebugOptions: Go to Polygon: this build has no scene \"Polygon\"");
    return;
  }
  engine::SceneManager::LoadScene("Polygon", engine::LoadSceneMode::Single);
}

void DebugOptions::GoToGame() {
  if (engine::SceneManager::GetActiveScene().name() == "Menu") return;
  engine::SceneManager::LoadScene("Menu", engine::LoadSceneMode::Single);
}

void DebugOptions::SkipTutorial() {
  StopTimeScaleTween();
  // Set before the load, so that the menu starts with the tutorial already over.
  Inventory::Instance()->ftueState = InventoryRecords::FTUEState::NONE;
  engine::SceneManager::LoadScene("Menu", engine::LoadSceneMode::Single);
}

void DebugOptions::RestartGame() {
  Inventory::Instance()->ABGroupSprint20 = Inventory::defaultAbGroupSprint20;
  PropertyChanged.Invoke("ABGroup");
  StopTimeScaleTween();
  // Comes after the group is reset, so whatever that assignment stored is wiped as well.
  engine::Prefs::DeleteAll();
  DestroyPersistentObjects();
  engine::SceneManager::LoadScene("Loading", engine::LoadSceneMode::Single);
}

void DebugOptions::ChangeABGroup(int group) {
  // Choosing the current group returns before anything is wiped, so the save survives.
  if (group == Inventory::Instance()->ABGroupSprint20.Value()) return;
  StopTimeScaleTween();
  engine::Prefs::DeleteAll();
  DestroyPersistentObjects();
  // Must follow DeleteAll, which would erase the key again.
  engine::Prefs::SetInt("useSpecificABGroup", group);
  Zolt::Data::DB::Instance()->Group = group;
  Inventory::Instance()->ABGroupSprint20 = group;
  PropertyChanged.Invoke("ABGroup");
  engine::SceneManager::LoadScene("Loading", engine::LoadSceneMode::Single);
}

void DebugOptions::StopTimeScaleTween() {
  // The tween has to go before the scale is set, or its next step would overwrite the 1.
  if (auto* controls = engine::Object::FindObjectOfType<Zolt::UI::ScreenControls>())
    if (const auto& tween = controls->TimeTween(); tween && tween->IsActive()) tween->Kill(false);
  engine::Time::timeScale = 1;
}

void DebugOptions::DestroyPersistentObjects() {
  if (Inventory::HasInstance()) {
    Inventory* inv = Inventory::Instance();
    // The pointer is taken before the reset, since the singleton no longer leads to the object
    // afterwards. Resetting before Destroy keeps others from being handed an object on its way
    // out.
    Inventory::ResetInstance();
    engine::Object::Destroy(&inv->gameObject());
  }
  if (ShopManager::HasInstance()) {
    ShopManager* shop = ShopManager::Instance();
    ShopManager::ResetInstance();
    engine::Object::Destroy(&shop->gameObject());
  }
}

void DebugOptions::ReloadActiveScene() {
  engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().name(), engine::LoadSceneMode::Single);
}
