/*
 * Runs a control panel for the arena, where the ability, superpower, enemy, location and skin are
 * picked from rows and three toggles set invulnerability and hard mode. InitializeScreen
 * subscribes early to the arena's questions about location and superpower, while the rows are
 * built later, when Start has waited for a hero and calls Init. A row restores its stored name,
 * steps through its choices, saves each step and passes the name to a callback. Choices travel and
 * are stored as enum names, so Parse turns them back and supplies a fallback for a name it doesn't
 * know.
 */
#include "meta/screen_polygon_control.hpp"

#include <algorithm>

#include "combat/character.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "engine/assets/instantiate.hpp"
#include "engine/core/find.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/prefs.hpp"
#include "flow/location.hpp"
#include "flow/polygon.hpp"
#include "flow/scene_loader.hpp"
#include "foundation/behaviour_extensions.hpp"
#include "foundation/time_manager.hpp"
#include "powers/ability.hpp"
#include "ui/ui_manager.hpp"

namespace Zolt::UI {

namespace {

// Stored choices are found by these exact strings, so changing one, even the spelling in
// POLYGON_ENAMY, sends that choice back to its default.
constexpr const char* kAbilityKey = "POLYGON_ABILITY";
constexpr const char* kSuperpowerKey = "POLYGON_SUPERPOWER";
constexpr const char* kEnemyKey = "POLYGON_ENAMY";
constexpr const char* kLocationKey = "POLYGON_LOCATION";
constexpr const char* kSkinKey = "POLYGON_SKIN";
constexpr const char* kHeroGodKey = "POLYGON_I_S";
constexpr const char* kEnemiesGodKey = "POLYGON_I_E";
constexpr const char* kHardKey = "POLYGON_HARD";

::Location* ArenaLocation() { return ::Runtime::HasInstance() ? ::Runtime::Instance()->CurrentLocation() : nullptr; }

// Null until the runtime, its location and the hero all exist, so callers test the result.
Zolt::RuntimeFlow::Character* Hero() {
  ::Location* location = ArenaLocation();
  return location ? location->Character() : nullptr;
}

// A stored name may no longer match any enumerator; the fallback then takes its place.
template <class E>
E Parse(const std::string& name, E fallback) {
  return engine::EnumParse<E>(name).value_or(fallback);
}

}  // namespace

// ---------------------------------------------------------------- one row

engine::Button* PolygonControlItem::Setup(const std::string& value, std::vector<std::string> choices,
                                          const std::string& prefKey, OnApply onApply) {
  names = std::move(choices);
  key = prefKey;
  onApply_ = std::move(onApply);
  current = 0;
  if (names.empty()) {
    engine::Log::Error("PolygonControlItem: " + key + " has no choices");
    // The button is returned even here, so a caller may still attach its own listener to it.
    return apply.Get();
  }
  // The stored name wins, then the default passed in value, then the first choice. If the stored
  // name is missing from the list and value is third in it, current becomes 2.
  const std::string stored = engine::Prefs::GetString(key, value);
  auto at = std::find(names.begin(), names.end(), stored);
  if (at == names.end()) at = std::find(names.begin(), names.end(), value);
  if (at != names.end()) current = static_cast<int>(at - names.begin());
  // A repeated Setup replaces the names, key and callback but adds no second set of listeners,
  // which would make one tap move two steps. The listeners read the members, so they follow the
  // new values.
  if (!wired_) {
    wired_ = true;
    if (engine::Button* b = left.Get()) b->onClick.AddListener([this] { Chainge(-1); });
    if (engine::Button* b = right.Get()) b->onClick.AddListener([this] { Chainge(1); });
    if (engine::Button* b = apply.Get())
      b->onClick.AddListener([this] {
        if (onApply_ && !names.empty()) onApply_(names[current]);
      });
  }
  Show();
  // The choice is applied at once, without a tap, so a callback passed to Setup has to be ready to
  // run during set-up.
  if (onApply_) onApply_(names[current]);
  return apply.Get();
}

// Steps with wrap-around. % keeps the sign in C++, so n is added before the second %: with five
// choices, stepping back from 0 gives (-1 + 5) % 5 = 4, and stepping on from 4 gives 0. The step
// is saved but not applied, so the stored name can be ahead of the applied one until the apply
// button is tapped.
void PolygonControlItem::Chainge(int side) {
  if (names.empty()) return;
  const int n = static_cast<int>(names.size());
  current = ((current + side) % n + n) % n;
  Show();
  engine::Prefs::SetString(key, names[current]);
}

void PolygonControlItem::Show() {
  if (engine::Text* t = state.Get()) t->text = names.empty() ? std::string() : names[current];
}

// ---------------------------------------------------------------- the panel

ScreenPolygonControl* ScreenPolygonControl::Instance() {
  // The cached panel is used while it lives; after that a search replaces it, and the result is
  // null if none is found.
  if (ScreenPolygonControl* live = instance.Get()) return live;
  instance = engine::Object::FindObjectOfType<ScreenPolygonControl>(true);
  return instance.Get();
}

void ScreenPolygonControl::Awake() {
  if (!instance) instance = this;
}

void ScreenPolygonControl::InitializeScreen() {
  screenType = Zolt::UI::ScreenType::SCREEN_POLYGON_CONTROL;
  if (!instance) instance = this;
  // The manager sets its screens up in its own Awake, before the arena's runtime starts and asks for the location;
  // this screen's Awake may come later, once a composition shows it.
  if (!locationAsked_.id)
    locationAsked_ = Zolt::Polygon::Runtime::LocationAsked.Add(
        engine::Ref<engine::Object>(this), [this](Zolt::Data::LocationItemID& id) { id = GetLocation(); });
  // A zero id means not subscribed yet, so running InitializeScreen again doesn't add a second
  // answer. The field is read at the moment of asking, not when subscribing.
  if (!superpowerAsked_.id)
    superpowerAsked_ = Zolt::Polygon::Runtime::SuperpowerAsked.Add(
        engine::Ref<engine::Object>(this), [this](Zolt::Data::SuperpowerItemID& id) { id = selectedSuperpower; });
}

void ScreenPolygonControl::OnDestroy() {
  // Only the registered panel clears the reference, so destroying another one leaves it intact.
  if (instance.Get() == this) instance = nullptr;
  Screen::OnDestroy();
}

void ScreenPolygonControl::Start() {
  // Init needs the hero, which lands some time after the arena opens.
  engine::Ref<ScreenPolygonControl> self(this);
  // The panel can go away during either wait, so each callback tests self before using it.
  BehaviourExtensions::Wait(*this, 0.1f, [self] {
    if (!self) return;
    BehaviourExtensions::WaitFor(
        *self, [] { return Hero() != nullptr; },
        [self] {
          if (self) self->Init();
        });
  });
}

Zolt::Data::AbilityItemID ScreenPolygonControl::GetAbility() const {
  const std::string name = engine::Prefs::GetString(kAbilityKey, engine::EnumText(selectedAbility));
  return Parse(name, Zolt::Data::AbilityItemID::NONE);
}

// Reads the stored name directly, so it can answer before Init has built the rows. The cast goes
// by number, so each AllowedLocations entry must have the same value as its LocationItemID.
Zolt::Data::LocationItemID ScreenPolygonControl::GetLocation() const {
  const std::string name = engine::Prefs::GetString(kLocationKey, engine::EnumText(selectedLocation));
  const AllowedLocations allowed = Parse(name, selectedLocation);
  return static_cast<Zolt::Data::LocationItemID>(static_cast<int32_t>(allowed));
}

void ScreenPolygonControl::TurnActive() {
  // Toggles the container rather than the screen, whose own active state is left alone.
  if (engine::GameObject* panel = container.Get()) panel->SetActive(!panel->activeSelf());
}

// Returns null after logging when a piece is missing. CreateItem passes that null on, which is why
// Init tests each button before adding a listener.
PolygonControlItem* ScreenPolygonControl::NewItem() {
  engine::GameObject* tmpl = ItemTemplate.Get();
  engine::GameObject* parent = container.Get();
  if (!tmpl || !parent) {
    engine::Log::Error("ScreenPolygonControl: no item template or no container; the arena has no choice rows");
    return nullptr;
  }
  engine::GameObject* made = engine::Object::Instantiate(*tmpl, &parent->transform(), false);
  auto* item = made ? made->GetComponent<PolygonControlItem>() : nullptr;
  if (!item) {
    engine::Log::Error("ScreenPolygonControl: the item template has no PolygonControlItem");
    return nullptr;
  }
  items_.emplace_back(item);
  return item;
}

engine::Button* ScreenPolygonControl::CreateItem(const std::string& value, std::vector<std::string> names,
                                                 const std::string& key, PolygonControlItem::OnApply onApply) {
  PolygonControlItem* item = NewItem();
  return item ? item->Setup(value, std::move(names), key, std::move(onApply)) : nullptr;
}

void ScreenPolygonControl::AddAbility() {
  // Goes by the stored name and falls back on selectedAbility when nothing is stored, so the row's
  // callback sets that field before calling this.
  const Zolt::Data::AbilityItemID id = GetAbility();
  engine::Log::Info("Ability " + engine::EnumText(id));
  Zolt::RuntimeFlow::Character* hero = Hero();
  if (!hero) return;
  // Swings stop before the abilities are taken away and start again only once a new one has been
  // added. If no table row matches the choice, the hero is left without abilities and with the
  // swings off.
  hero->DeactivateSwings();
  // Works on a copy, because removing abilities while walking the hero's own list could break the
  // loop.
  const std::vector<Ability*> held = hero->Abilities();
  for (Ability* a : held)
    if (a) hero->RemoveAbility(*a);
  const Zolt::Data::TableAbilities* table = Zolt::Data::DB::Instance()->abilities();
  if (!table) return;
  for (const auto& row : table->Items()) {
    if (row.itemId != id) continue;
    auto* asset = dynamic_cast<Ability*>(row.so.Get());
    if (!asset) return;
    hero->AddAbility(*asset, id, false, -1);
    hero->ActivateSwings();
    return;
  }
}

void ScreenPolygonControl::UpdateSuperpower() {
  Zolt::RuntimeFlow::Character* hero = Hero();
  if (!hero) return;
  // Everything except the chosen ability is removed, so an ability picked in the panel survives a
  // change of superpower.
  const Zolt::Data::AbilityItemID keep = GetAbility();
  const std::vector<Ability*> held = hero->Abilities();
  for (Ability* a : held)
    if (a && a->abilityID != keep) hero->RemoveAbility(*a);
}

void ScreenPolygonControl::UpdateSkin() {
  if (Zolt::RuntimeFlow::Character* hero = Hero()) hero->UpdateSkin();
}

void ScreenPolygonControl::SpawnEnamy() {
  engine::Log::Info("Spawn " + engine::EnumText(selectedEnemy));
  ::Location* location = ArenaLocation();
  Zolt::RuntimeFlow::Character* hero = Hero();
  if (!location || !hero) return;
  // The list is copied because the damage dealt below may change the location's own list. Each
  // enemy takes exactly its current health as damage: one with 80 left is hit for 80.
  const std::vector<engine::Ref<Enemy>> alive = location->Enemies();
  for (const auto& e : alive)
    if (Enemy* enemy = e.Get())
      enemy->AddDamage(enemy->Health().Value(), hero, Zolt::RuntimeFlow::AttackType::NORMAL, true, true);
  engine::Log::Info(std::string("Hard: ") + (IsHard ? "True" : "False"));
  // Shifts along x only: with the hero at x = 2 and an offset of 5, the enemy appears at x = 7
  // with the same y and z.
  const engine::Vec3 at = hero->transform().position() + engine::Vec3(1, 0, 0) * EnamySpawnOffset;
  Enemy* made = location->CreateEnemy(selectedEnemy, at, -1, nullptr, IsHard, "");
  // A new enemy takes the toggle's present state, and a missing toggle counts as off. Later
  // changes reach living enemies through the toggle's handler.
  if (made) made->IsGod = ImmortalEnemies && ImmortalEnemies->isOn();
}

void ScreenPolygonControl::Init() {
  // A second run would add every row and every listener again.
  if (initialized_) return;
  initialized_ = true;
  TimeManager::Instance()->Reset();
  Zolt::Data::DB* db = Zolt::Data::DB::Instance();

  std::vector<std::string> abilities;
  if (const Zolt::Data::TableAbilities* table = db->abilities())
    for (const auto& row : table->Items()) abilities.push_back(engine::EnumText(row.itemId));
  // Appending NONE offers a choice without an ability and keeps the list from being empty, so
  // front() below is valid even without a table.
  abilities.emplace_back("NONE");
  if (std::find(abilities.begin(), abilities.end(), engine::EnumText(selectedAbility)) == abilities.end())
    selectedAbility = Parse(abilities.front(), Zolt::Data::AbilityItemID::NONE);
  // The authored ability is the default while nothing is stored, as for every other row.
  CreateItem(engine::EnumText(selectedAbility), abilities, kAbilityKey, [this](const std::string& name) {
    selectedAbility = Parse(name, Zolt::Data::AbilityItemID::NONE);
    AddAbility();
  });

  // The callback only records the choice; the arena gets it when it asks through SuperpowerAsked.
  CreateItem(selectedSuperpower, kSuperpowerKey,
             [this](const std::string& name) { selectedSuperpower = Parse(name, selectedSuperpower); });

  // Setup runs the callback at once, so that callback only stores the enemy. Spawning hangs on the
  // button instead, and opening the panel creates no enemy.
  if (engine::Button* spawn = CreateItem(
          selectedEnemy, kEnemyKey, [this](const std::string& name) { selectedEnemy = Parse(name, selectedEnemy); }))
    spawn->onClick.AddListener([this] { SpawnEnamy(); });

  // Reloading belongs to the button for the same reason: in the callback it would run on every
  // Init and reload the scene again and again.
  if (engine::Button* go = CreateItem(selectedLocation, kLocationKey, [this](const std::string& name) {
        selectedLocation = Parse(name, selectedLocation);
      }))
    go->onClick.AddListener(
        [this] { BehaviourExtensions::Wait(*this, 0.1f, [] { SceneLoader::Instance()->ReloadActiveScene(); }); });

  std::vector<std::string> skins;
  if (const Zolt::Data::TableSkins* table = db->skins())
    for (const auto& row : table->Items()) skins.push_back(engine::EnumText(row.itemId));
  // The emptiness test guards front(). With no skins the row logs an error and shows no name.
  if (!skins.empty() && std::find(skins.begin(), skins.end(), engine::EnumText(selectedSkin)) == skins.end())
    selectedSkin = Parse(skins.front(), selectedSkin);
  if (engine::Button* wear = CreateItem(engine::EnumText(selectedSkin), skins, kSkinKey,
                                        [this](const std::string& name) { selectedSkin = Parse(name, selectedSkin); }))
    wear->onClick.AddListener([this] { UpdateSkin(); });

  // Set-up states first, handlers after, so that reading the stored states triggers none of them.
  if (engine::Toggle* t = ImmortalSelf.Get()) t->SetIsOnWithoutNotify(engine::Prefs::GetInt(kHeroGodKey, 0) == 1);
  if (engine::Toggle* t = ImmortalEnemies.Get()) t->SetIsOnWithoutNotify(engine::Prefs::GetInt(kEnemiesGodKey, 0) == 1);
  if (engine::Toggle* t = IsHardToggle.Get()) t->SetIsOnWithoutNotify(engine::Prefs::GetInt(kHardKey, 0) == 1);
  // The toggles were set without notifying, so the stored hard mode has to be copied by hand.
  // Without a toggle it is off.
  IsHard = IsHardToggle && IsHardToggle->isOn();

  if (engine::Toggle* t = ImmortalSelf.Get())
    t->onValueChanged.AddListener([](bool on) {
      Zolt::RuntimeFlow::Character::SetInvulnerable(on);
      engine::Prefs::SetInt(kHeroGodKey, on ? 1 : 0);
    });
  if (engine::Toggle* t = ImmortalEnemies.Get())
    t->onValueChanged.AddListener([](bool on) {
      // Enemies already in the arena change at once; those created later get the setting in
      // SpawnEnamy.
      if (::Location* location = ArenaLocation())
        for (const auto& e : location->Enemies())
          if (Enemy* enemy = e.Get()) enemy->IsGod = on;
      engine::Prefs::SetInt(kEnemiesGodKey, on ? 1 : 0);
    });
  if (engine::Toggle* t = IsHardToggle.Get())
    t->onValueChanged.AddListener([](bool on) {
      // Takes effect at the next spawn, since SpawnEnamy passes it to CreateEnemy; enemies already
      // present are not touched here.
      IsHard = on;
      engine::Prefs::SetInt(kHardKey, on ? 1 : 0);
    });
}

// ---------------------------------------------------------------- the show/hide button

void PolygonControlBtn::InitializeScreen() {
  // The panel is looked up at each tap, so the button may be set up before the panel exists, and a
  // tap without one does nothing.
  if (engine::Button* b = button.Get())
    b->onClick.AddListener([] {
      if (UIManager::HasInstance())
        if (auto* panel = UIManager::Instance()->GetScreen<ScreenPolygonControl>()) panel->TurnActive();
    });
}

}  // namespace Zolt::UI
