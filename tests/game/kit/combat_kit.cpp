/*
 * Builds a small, complete level in memory for combat tests: data tables, a save, a location
 * graph, a camera, UI and effects, all shaped by one set of options. SetUp runs the steps in a
 * fixed order, since the assets have to exist before the level that loads them, and the singletons
 * are reset so that nothing carries over between tests. Tests then place the hero, enemies and
 * platforms with the spawn helpers, drive the fight with taps and frames, and read the outcome
 * from the probes and counters.
 */
#include "combat_kit.hpp"

#include "bootstrap.hpp"
#include "combat/character.hpp"
#include "combat/character_nodes.hpp"
#include "combat/drop.hpp"
#include "combat/punch_attack.hpp"
#include "combat/super_punch_meter.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "engine/assets/instantiate.hpp"
#include "engine/audio/audio.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/layer_mask.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/random/random.hpp"
#include "engine/render/camera.hpp"
#include "engine/serial/serial.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/world.hpp"
#include "fx/eye.hpp"
#include "fx/fx_pool.hpp"
#include "save/inventory.hpp"
#include "ui/currency_counters.hpp"
#include "ui/ui_manager.hpp"

namespace kit {

void DeathProbe::RegisterPorts() {
  // The values are copied at the moment the death event arrives. The time scale in particular may
  // change again later, so a test could not read it afterwards.
  AddFlowInput("In", [this](engine::Flow f) {
    ++calls;
    received = f.ReadParameter<Character*>("char");
    timeScaleSeen = engine::Time::timeScale;
  });
}

json Asset(const char* type, json fields) {
  return json{{"format", "zolt-asset/1"}, {"type", type}, {"fields", std::move(fields)}};
}
json AssetRef(const std::string& path) { return json{{"$asset", path}}; }
// The ids 1 and 2 only have to be unique within this one document, so many templates can use the
// same pair.
json Scene(const char* name, const char* type, json fields) {
  return json{{"format", "zolt-scene/1"},
              {"objects",
               json::array({json{
                   {"id", 1},
                   {"name", name},
                   {"components", json::array({json{{"id", 2}, {"type", type}, {"fields", std::move(fields)}}})}}})}};
}

// Tune comes before all steps that read the options, and the types are registered before assets
// that name them are loaded. Database, drop manager and save have to be in place when BuildLevel
// runs its first frame.
void CombatKit::SetUp() {
  EngineFixture::SetUp();
  Tune(options);
  zolt::app::RegisterGameTypes(engine::Engine::Types());
  engine::Engine::Types().Register<StandInBrain>();
  engine::Engine::Types().Register<DeathProbe>();
  // The game draws from two random sources. Both get the same seed so that a fight runs the same
  // way on each run.
  engine::Random::InitState(options.seed);
  engine::SystemRandom::SeedShared(options.seed);
  AddDatabase();
  AddDropManager();
  SeedSave();
  BuildLevel();
}

// Adds one asset per table and ties them together in a single group at the end. Most tables hold
// just enough rows to be looked up; those that tests care about take their numbers from the
// options.
void CombatKit::AddDatabase() {
  json damageRows = json::array();
  // Seven rows with the same numbers, so the damage does not depend on which punch lands. Critical
  // damage is twice the range: 10 to 12 becomes 20 to 24.
  for (int id = 0; id <= 6; ++id)
    damageRows.push_back(json{{"itemId", id},
                              {"damage", {options.damageMin, options.damageMax}},
                              {"criticalDamage", {options.damageMin * 2, options.damageMax * 2}},
                              {"criticalChance", options.criticalChance}});
  // Two combos of three punches. The finishers 2 and 5 below are the last punch of each, so
  // changing a combo's length means changing those as well.
  json combos = json::array({json::array({AssetRef("data/attacks/punch_0"), AssetRef("data/attacks/punch_1"),
                                          AssetRef("data/attacks/punch_2")}),
                             json::array({AssetRef("data/attacks/punch_3"), AssetRef("data/attacks/punch_4"),
                                          AssetRef("data/attacks/punch_5")})});
  // The three modes get separate assets with equal content, so switching mode does not change the
  // damage by itself.
  for (const char* mode : {"none", "weapon", "berserk"})
    AddAsset(std::string("kit/db/damage_") + mode,
             Asset("Zolt.Data.TableDamage", {{"items", damageRows},
                                             {"comboFinishers", json::array({2, 5})},
                                             {"combos", combos},
                                             {"HealthBarOffset", {0, 0.5, 0}}}));
  AddAsset("kit/db/abilities", Asset("Zolt.Data.TableAbilities", {{"items", json::array()}}));
  json superRows = json::array();
  for (int id : {1, 2, 3, 4, 5, 8, 10, 24, 400, 401, 402}) superRows.push_back(json{{"itemId", id}});
  AddAsset("kit/db/superpowers",
           Asset("Zolt.Data.TableSuperpowers",
                 {{"items", superRows},
                  {"superpowerProgressions", json::array({json{{"level", 3}}, json{{"level", 8}}})},
                  {"superpowers", json::array({104, 103, 110})}}));
  json talentRows = json::array();
  for (int id : {0, 1, 2})
    talentRows.push_back(json{{"itemId", id},
                              {"progression", json::array({json{{"value", 0}}, json{{"value", 5}}})},
                              {"upgradePrices", json::array({100, 200})}});
  AddAsset("kit/db/talents", Asset("Zolt.Data.TableTalents", {{"items", talentRows}}));
  AddAsset("kit/db/skins", Asset("Zolt.Data.TableSkins", {{"items", json::array({json{{"itemId", 0}}})}}));
  json labRows = json::array();
  for (int id : {0, 1, 2}) labRows.push_back(json{{"itemId", id}, {"progression", json::array({json::object()})}});
  json weaponSteps = json::array();
  // Level 0 is the plain 100, level 1 takes the option, and each further level adds 50. With an
  // option of 150 the steps are 100, 150, 200 and 250.
  for (int level = 0; level <= 3; ++level)
    weaponSteps.push_back(
        json{{"multiplication", level == 0 ? 100.0f : options.weaponMultiplication + 50 * (level - 1)}});
  labRows.push_back(json{{"itemId", 3}, {"progression", weaponSteps}});
  AddAsset("kit/db/laboratory", Asset("Zolt.Data.TableLaboratory",
                                      {{"items", labRows},
                                       {"keysToUnlock", 3},
                                       {"itemGroups", json::array({json{{"items", json::array({0, 1, 2, 3})}}})}}));
  json boosterRows = json::array();
  // Only item 10 takes its first step from the options. The other boosters start at zero, so they
  // add nothing until a test raises their level.
  for (int id : {0, 10, 20, 30, 40})
    boosterRows.push_back(
        json{{"itemId", id}, {"progression", json::array({id == 10 ? options.superFillBooster : 0.0f, 10, 20})}});
  AddAsset("kit/db/boosters", Asset("Zolt.Data.TableBoosters", {{"items", boosterRows}}));
  AddAsset("kit/db/shared",
           Asset("SharedGameData",
                 {{"damageTrimmer", options.damageTrimmer}, {"characterFlyDelay", 1}, {"damageColorDuration", 0.2}}));
  AddAsset("kit/db/meter", Asset("Zolt.Data.SuperPunchMeterSettings", json::object()));
  AddAsset(
      "kit/db/hero_jump",
      Asset(
          "SpotJumpSettings",
          {{"AnimationJumpSpeed", 1},
           {"AnimationToGroundSpeed", 1},
           {"ConrolReleseNormalized", 0.75},
           {"AnimationToIdleCrossFade", 0.95},
           {"AnimationJumpCurve", {{"keys", json::array({json::array({0, 0, 1, 1}), json::array({1, 1, 1, 1})})}}},
           {"AnimationToGroundCurve", {{"keys", json::array({json::array({0, 0, 1, 1}), json::array({1, 1, 1, 1})})}}},
           {"characterDistAtBorder", 3}}));
  AddAsset("kit/db/enemy_jump", Asset("EnemySpotJumpSettings", json::object()));
  AddAsset(
      "kit/db/enemy_skins",
      Asset("Zolt.Data.TableEnemySkins",
            {{"items", json::array({json{{"itemID", 0}, {"Settings", json::array({json{{"hpRange", {0, 0}}}})}},
                                    json{{"itemID", 2}, {"Settings", json::array({json{{"hpRange", {0, 0}}}})}},
                                    json{{"itemID", 3}, {"Settings", json::array({json{{"hpRange", {0, 0}}}})}}})}}));
  AddAsset("kit/db/enemies", Asset("Zolt.Data.TableEnemies", {{"items", json::array({json{{"id", 0}}})}}));
  AddAsset("kit/db/locations", Asset("Zolt.Data.TableLocations", {{"items", json::array({json{{"itemId", 0}}})}}));
  // The wave has no commands, so it brings in no enemies; tests place their own with SpawnEnemy.
  json wave = {{"waveIndex", 0}, {"enemiesOnLevel", 3}, {"waveReward", 10}, {"commands", json::array()}};
  AddAsset("kit/db/progression",
           Asset("Zolt.Data.TableProgression",
                 {{"levels", json::array({json{{"type", 0}, {"location", 0}, {"waves", json::array({wave})}}})}}));
  AddAsset("kit/db/energy", Asset("Zolt.Data.TableEnergy", json::object()));
  AddAsset("kit/db/gameplus", Asset("Zolt.Data.TableGamePlus", json::object()));
  AddAsset("kit/db/purchases", Asset("Zolt.Data.TablePurchases", {{"items", json::array()}}));
  auto ref = [](const char* p) { return AssetRef(std::string("kit/db/") + p); };
  // A table added above reaches the game only if it is listed here too. The order of the damages
  // matches the loop over the modes: none, weapon, berserk.
  json group = {{"damages", json::array({ref("damage_none"), ref("damage_weapon"), ref("damage_berserk")})},
                {"abilities", ref("abilities")},
                {"superpowers", ref("superpowers")},
                {"talents", ref("talents")},
                {"skins", ref("skins")},
                {"laboratory", ref("laboratory")},
                {"boosters", ref("boosters")},
                {"sharedGameData", ref("shared")},
                {"superPunchMeterSettings", ref("meter")},
                {"characterSpotJumpSettings", ref("hero_jump")},
                {"enemySpotJumpSettings", ref("enemy_jump")},
                {"enemySkins", ref("enemy_skins")},
                {"enemies", ref("enemies")},
                {"locations", ref("locations")},
                {"progression", ref("progression")},
                {"energy", ref("energy")},
                {"gamePlus", ref("gameplus")},
                {"purchases", ref("purchases")}};
  // Group 0 points at the only entry of A_B_Groups, so another index would find nothing.
  AddAsset("resources/Services/[DB]",
           Template("DB", "Zolt.Data.DB", {{"Group", 0}, {"A_B_Groups", json::array({group})}}));
  // Reset once the assets are in place, so that the next access builds the DB from them and not
  // from an earlier test's data.
  Zolt::Data::DB::ResetInstance();
}

// Counts exact name matches over the whole history. To check a single action, take the count
// before and after it and compare the two.
int CombatKit::Played(const std::string& group) {
  int n = 0;
  for (const auto& e : engine::AudioSystem::History())
    if (e.name == group) ++n;
  return n;
}

void CombatKit::AddDropManager() {
  // The coin falls without a raycast and has fixed flight times, 0.5 s out and 1 s to the counter,
  // so a test can work out when it arrives.
  AddAsset("kit/drop/coin", Scene("Coin", "Zolt.RuntimeFlow.DropCoin",
                                  {{"_useRaycast", false}, {"flyTime", 0.5}, {"flyToCounterTime", 1.0}}));
  AddAsset("resources/Services/[Drop]", Template("Drop", "Zolt.RuntimeFlow.Drop",
                                                 {{"dropCoinTemplate", AssetRef("kit/drop/coin")},
                                                  {"coinsCountFromEnemyRange", {options.coinsMin, options.coinsMax}},
                                                  {"maxCashInWorld", 30}}));
  Zolt::RuntimeFlow::Drop::ResetInstance();
}

json CombatKit::Template(const char* name, const char* type, json fields) {
  return json{{"format", "zolt-scene/1"},
              {"objects",
               json::array({json{
                   {"id", 1},
                   {"name", name},
                   {"components", json::array({json{{"id", 2}, {"type", type}, {"fields", std::move(fields)}}})}}})}};
}

// The value is pasted in as raw JSON, so 5 becomes {"m_Value":5}. A text value must bring its own
// quotes, and there is no escaping.
void CombatKit::SeedValue(const std::string& key, const std::string& value) {
  engine::Prefs::SetString(key, "{\"m_Value\":" + value + "}");
}

void CombatKit::SeedSave() {
  // Reset first, so that the values below go into a fresh inventory and not into one left by the
  // previous test.
  Inventory::ResetInstance();
  Inventory* inv = Inventory::Instance();
  inv->selectedSuperpower = options.superpower;
  inv->laboratoryStatus.Value().GetItem(Zolt::Data::LaboratoryItemID::WEAPONS).level = options.weaponsLevel;
  // Value() is edited in place, which by itself does not store anything; Save has to follow each
  // edit.
  inv->laboratoryStatus.Save();
  inv->ftueStages.Value().superpowerUse = options.superpowerTutorialDone;
  inv->ftueStages.Save();
}

// Puts the level together from the runtime outwards: location, world, camera, UI, ground and
// effects. The first frame comes only at the end, so that components find their partners when they
// start.
void CombatKit::BuildLevel() {
  Runtime::ResetInstance();
  engine::GameObject* rtObject = SpawnObject("[Runtime]");
  runtime = rtObject->AddComponent<Runtime>();
  // The connection leads from the Death output of node 1 to the probe's In port, which is how a
  // hero's death reaches the test. The names of the ports have to match those the nodes register.
  AddAsset("kit/location",
           json{{"format", "zolt-asset/1"},
                {"type", "Location"},
                {"fields", json::object()},
                {"nodes",
                 json::array({json{{"id", 1}, {"type", "Zolt.RuntimeFlow.CharacterDeath"}},
                              json{{"id", 2}, {"type", "Kit.DeathProbe"}},
                              json{{"id", 3},
                                   {"type", "Zolt.RuntimeFlow.LandingCharacter"},
                                   {"fields", {{"character", AssetRef("templates/hero/hero")}, {"point", {0, 0}}}}}})},
                {"connections", json::array({json{{"from", 1}, {"out", "Death"}, {"to", 2}, {"in", "In"}}})}});
  runtime->StartBehaviour(engine().Assets().Load<Location>("kit/location"));
  // The nodes are taken from the location the runtime is running, not from the loaded asset.
  // Calling front() relies on the graph above holding at least one node of each type.
  location = runtime->CurrentLocation();
  deathProbe = location->GetAllNodesOfType<DeathProbe>().front();
  landing = location->GetAllNodesOfType<Zolt::RuntimeFlow::LandingCharacter>().front();
  location->CreateSpace(0);  // the play plane of the kit is z = 0
  world = SpawnObject("World")->AddComponent<World>();
  // The kit lays its chunks out by hand, so the playfield does not stream.
  world->SetEnabled(false);
  world->transform().SetParent(&rtObject->transform());
  location->SetWorld(world);
  // Run once with no chunks so that the world has valid domains from the start; AddTallObject runs
  // it again for its platform.
  world->RebuildDomains();

  engine::GameObject* cam = SpawnObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<engine::Camera>();
  Eye::ResetInstance();
  eye = cam->AddComponent<Eye>();
  eye->_offset = engine::Vec3(0, 3, -14);
  eye->_angle = engine::Vec3(8, 0, 0);

  AddAsset("kit/ui/player_bar", Template("PlayerBar", "Zolt.UI.HealthBar", json::object()));
  AddAsset("kit/ui/player_counter", Template("PlayerCounter", "UpBarCounter", json::object()));
  AddAsset("kit/ui/enemy_bar", Template("EnemyBar", "Zolt.UI.HealthBar", json::object()));
  Zolt::UI::UIManager::ResetInstance();
  auto* ui = Spawn<Zolt::UI::UIManager>("UIManager");
  overlay = SpawnObject("HPOverlay")->AddComponent<Zolt::UI::HPOverlay>();
  // The three bars are the only world UI the kit supplies. A fight that asks for another key needs
  // an entry here.
  overlay->containers = {
      {Zolt::UI::WorldUIKey::PlayerBar, engine().Assets().Load<engine::GameObject>("kit/ui/player_bar")},
      {Zolt::UI::WorldUIKey::PlayerCounter, engine().Assets().Load<engine::GameObject>("kit/ui/player_counter")},
      {Zolt::UI::WorldUIKey::EnemyBar, engine().Assets().Load<engine::GameObject>("kit/ui/enemy_bar")}};
  ui->hpOverlay = overlay;
  coinsCounter = SpawnObject("CoinsCounter")->AddComponent<CoinsCounter>();
  // Collected coins fly to this counter, so it gets a fixed place above the fight.
  coinsCounter->transform().SetPosition(engine::Vec3(0, 12, 0));
  ui->currentComposition = Zolt::UI::Composition::GAME_HUD_MAIN;
  if (options.ground) AddGround();
  BuildEffects();
  // The runtime's Start picks the level and closes the level's start; the kit's fights run as after Play.
  Frames(1);
  // Both flags are set after the frame, because the runtime's Start would overwrite them if they
  // were set earlier.
  runtime->inputEnabled = true;
  runtime->hasLevelStarted = true;
}

// Gives the pool one template for each effect type listed. A type left out has no container, so
// playing it yields null and ActiveEffects finds nothing to count.
void CombatKit::BuildEffects() {
  using FT = Zolt::FX::FXType;
  Zolt::FX::FXPool::ResetInstance();
  auto* pool = Spawn<Zolt::FX::FXPool>("FXPool");
  for (FT type :
       {FT::DestroyWeapon1, FT::DestroyWeapon2, FT::DestroyWeapon3, FT::Punch0, FT::PunchBonus0, FT::SwingPunch0,
        FT::Dash, FT::BackDash, FT::HeroLanding, FT::HeroJump, FT::JumpInFlying, FT::JumpLanding}) {
    const std::string name(engine::EnumName(type));
    const std::string path = "kit/fx/" + name;
    json system = json::object();
    // Otherwise the system keeps its defaults. The one-shot version emits for 0.3 s with particles
    // that live 0.3 s, so it is over after about 0.6 s and the item can return to the pool during
    // a test.
    if (options.oneShotEffects)
      system = {{"main", {{"duration", 0.3}, {"loop", false}, {"startLifetime", 0.3}}},
                {"emission", {{"rateOverTime", 20}}}};
    // The item finds its particle system through the reference to id 3, the second component of
    // the same object.
    AddAsset(
        path,
        json{{"format", "zolt-scene/1"},
             {"objects",
              json::array({json{
                  {"id", 1},
                  {"name", name},
                  {"components",
                   json::array(
                       {json{{"id", 2}, {"type", "Zolt.FX.FXItem"}, {"fields", {{"_particleSystem", {{"$ref", 3}}}}}},
                        json{{"id", 3}, {"type", "engine.ParticleSystem"}, {"fields", system}}})}}})}});
    // The entries are appended to the live pool directly, which is why the pool is spawned before
    // this loop.
    Zolt::FX::FXPool::Container c;
    c.type = type;
    c.template_ = engine().Assets().Load<engine::GameObject>(path);
    pool->_continers.push_back(c);
  }
}

int CombatKit::ActiveEffects(Zolt::FX::FXType type) {
  const std::string name(engine::EnumName(type));
  int n = 0;
  // Matches the start of the name, so an instance with something added after the template's name
  // still counts. Punch0 does not pick up SwingPunch0, because the match must begin at the first
  // letter; a type whose name begins with another type's full name would be counted under both.
  for (auto* item : engine::Object::FindObjectsOfType<Zolt::FX::FXItem>())
    if (item->gameObject().activeInHierarchy() && item->gameObject().Name().rfind(name, 0) == 0) ++n;
  return n;
}

engine::GameObject* CombatKit::AddGround() {
  engine::GameObject* floor = SpawnObject("Ground");
  floor->SetLayer(engine::LayerMask::NameToLayer("Ground"));
  auto* box = floor->AddComponent<engine::BoxCollider>();
  // Centred half a unit below zero and one unit thick, the box has its top exactly at y = 0, where
  // the hero and enemies are placed.
  box->SetCenter(engine::Vec3(0, -0.5f, 0));
  box->SetSize(engine::Vec3(4000, 1, 40));
  return floor;
}

// Builds a chunk with one platform centred on x. Spots and domains are given relative to that
// centre, so x appears only in the object positions.
TallObject* CombatKit::AddTallObject(float x, float height, float halfWidth, float reach) {
  engine::GameObject* chunk = SpawnObject("Chunk");
  chunk->transform().SetPosition(engine::Vec3(x, 0, 0));
  auto* piece = chunk->AddComponent<TallObjectPiece>();
  engine::GameObject* platform = SpawnObject("Tall");
  platform->transform().SetParent(&chunk->transform());
  platform->transform().SetPosition(engine::Vec3(x, 0, 0));
  auto* tall = platform->AddComponent<TallObject>();
  // The path leads from the ground beside the platform, over a point one unit above its top, to a
  // landing place half a unit inside the edge. With a half width of 3, a reach of 2 and a height
  // of 4, the left side gives (-5, 0), (-4, 5) and (-2.5, 4). A half width of 0.5 or less would
  // put the landing place at or beyond the middle.
  auto path = [&](float side) {
    Spot s;
    s.FlyPoints = {engine::Vec3(side * (halfWidth + reach), 0, 0),
                   engine::Vec3(side * (halfWidth + reach / 2), height + 1, 0),
                   engine::Vec3(side * (halfWidth - 0.5f), height, 0)};
    return s;
  };
  tall->leftSpotHero = path(-1);
  tall->rightSpotHero = path(1);
  tall->leftSpotEnemy = path(-1);
  tall->rightSpotEnemy = path(1);
  WorldVerticalDomain groundLeft, top, groundRight;
  groundLeft.IsGround = true;
  groundLeft.leftBound = -1000;
  top.IsGround = false;
  top.leftBound = -halfWidth;
  top.height = height;
  top.tallObject = tall;
  groundRight.IsGround = true;
  groundRight.leftBound = halfWidth;
  // Listed from left to right by their left bounds: -1000, minus the half width, plus the half
  // width. Only left bounds are stored, so the order tells where the platform ends and the ground
  // begins again.
  piece->boundsDomains = {groundLeft, top, groundRight};
  auto* env = chunk->AddComponent<EnvironmentPiece>();
  env->TallObjectPiece = piece;
  world->_enviroments.emplace_back(env);
  // The domains were last built without this chunk, so they have to be rebuilt before anyone can
  // stand on the platform.
  world->RebuildDomains();
  return tall;
}

// Needs the level from BuildLevel. The saved state is loaded before the first frame, since the
// hero's Start already reads from it.
Character* CombatKit::SpawnHero(float x) {
  auto* tmpl = engine().Assets().Load<engine::GameObject>("templates/hero/hero");
  hero = location->CreateCharacter(*tmpl, engine::Vec3(x, 0, 0));
  hero->Health().SetToMaximum();
  hero->Look(engine::Vec2Int(1, 0));
  hero->LoadSave();
  Frames(8);  // Start (the meter reads its saved fill) and the turn to the right

  return hero;
}

Enemy* CombatKit::SpawnEnemy(float x, float health, float armor, int lane, float radius) {
  engine::GameObject* go = SpawnObject("Enemy" + std::to_string(spawned_++));
  // Kept inactive while health, armor, skeleton and brain are filled in, so that no part comes to
  // life on a half-built enemy.
  go->SetActive(false);
  go->transform().SetParent(&runtime->transform());
  go->transform().SetPosition(engine::Vec3(x, 0, 0));
  auto* enemy = go->AddComponent<Enemy>();
  enemy->_health.Change(health);
  enemy->_armor.Change(armor);
  enemy->_radius = radius;
  engine::GameObject* pelvis = engine::GameObject::Create("Pelvis", &go->transform());
  pelvis->transform().SetLocalPosition(engine::Vec3(0, 1, 0));
  engine::GameObject* head = engine::GameObject::Create("Head", &go->transform());
  head->transform().SetLocalPosition(engine::Vec3(0, 1.8f, 0));
  auto* body = go->AddComponent<Ragdoll>();
  // One bone variable serves both entries, so key and transform must both be set again before the
  // second push. The pelvis sits at height 1 and the head at 1.8.
  Ragdoll::Bone b;
  b._key = BoneType::Pelvis;
  b._transform = &pelvis->transform();
  body->_bones.push_back(b);
  b._key = BoneType::Head;
  b._transform = &head->transform();
  body->_bones.push_back(b);
  enemy->_ragdoll = body;
  go->AddComponent<StandInBrain>();
  go->SetActive(true);
  // Nobody else registers a hand-made enemy, so the list entry here and the count below must both
  // be kept up. Leaving out either would make the location and the runtime disagree about how many
  // enemies there are.
  location->Enemies().emplace_back(enemy);
  enemy->Setup(location, Zolt::Data::EnemyItemID::Fighter, lane, nullptr);
  runtime->CurrentEnemies += 1;
  return enemy;
}

// The side is a direction along x: 1 is right, the way the hero faces after SpawnHero, and -1 is
// left.
void CombatKit::Tap(int side) { hero->DoAction(engine::Vec2Int(side, 0)); }

// Runs a frame before the first check, so that an action just requested has a chance to begin. It
// also stops quietly after max frames, so a test that needs the hero idle should check that
// itself.
void CombatKit::UntilIdle(int max) {
  for (int i = 0; i < max; ++i) {
    Frames(1);
    if (!hero->GetCurrent() || !hero->GetCurrent()->InProcess()) return;
  }
}

Zolt::RuntimeFlow::Drop& CombatKit::drop() { return *Zolt::RuntimeFlow::Drop::Instance(); }

Inventory& CombatKit::inventory() { return *Inventory::Instance(); }

}  // namespace kit
