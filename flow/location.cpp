/*
 * Builds the moving parts of a running level by copying templates under the runtime's object, and
 * keeps references to them for other code. The catalogue rows must be set before enemies are
 * created, and the playfield should exist by then too, because it gives the ground height at the
 * spawn point. Enemies made for a spawn command also enter a lottery for keys and tokens, whose
 * state between spawns is droppedCount and spawnedCounter.
 */
#include "flow/location.hpp"

#include <algorithm>

#include "combat/character.hpp"
#include "data/db.hpp"
#include "data/settings_assets.hpp"
#include "enemies/enemy.hpp"
#include "engine/assets/instantiate.hpp"
#include "engine/log/log.hpp"
#include "engine/random/random.hpp"
#include "engine/text/format.hpp"
#include "flow/booster_box.hpp"
#include "flow/runtime.hpp"
#include "flow/spawn_character.hpp"
#include "flow/world.hpp"
#include "save/inventory.hpp"

void Location::SetWorld(::World* world) { _world = world; }

void Location::SetCharacter(Zolt::RuntimeFlow::Character* hero) { _character = hero; }

Runtime* Location::Runtime() const { return dynamic_cast<::Runtime*>(agent()); }

// Frees the previous space, so a reference obtained earlier from here or from Space() must not be
// used after this call.
ScreenSpace& Location::CreateSpace(float depth) {
  _space = std::make_unique<ScreenSpace>(depth);
  return *_space;
}

World* Location::CreateWorld(const engine::GameObject& tmpl) {
  if (auto* old = _world.Get()) engine::Object::Destroy(&old->gameObject());
  ::Runtime* rt = Runtime();
  engine::Transform* parent = rt ? &rt->transform() : nullptr;
  engine::GameObject* made = engine::Object::Instantiate(tmpl, parent, false);
  _world = made->GetComponent<::World>();
  return _world.Get();
}

Zolt::RuntimeFlow::Character* Location::CreateCharacter(const engine::GameObject& tmpl, engine::Vec3 point) {
  if (auto* old = _character.Get()) engine::Object::Destroy(&old->gameObject());
  // Cleared before the runtime check, so a creation that stops there leaves no hero instead of a
  // reference to the destroyed one.
  _character = nullptr;
  ::Runtime* rt = Runtime();
  if (!rt) return nullptr;
  engine::GameObject* made = engine::Object::Instantiate(tmpl, &rt->transform(), false);
  made->transform().SetPosition(point);
  auto* hero = made->GetComponent<Zolt::RuntimeFlow::Character>();
  _character = hero;
  if (hero) hero->Setup(this);
  return hero;
}

Enemy* Location::CreateEnemy(Zolt::Data::EnemyItemID key, engine::Vec3 point, int layerOverride,
                             Zolt::RuntimeFlow::NodeSpawnGroupEnemy* modificator, bool isHard,
                             const std::string& selfName) {
  auto row = std::find_if(_enemyContainers.begin(), _enemyContainers.end(),
                          [key](const EnemyContainer& c) { return c.key == key; });
  if (row == _enemyContainers.end()) return nullptr;
  const engine::GameObject* tmpl = row->template_.Get();
  if (!tmpl || !tmpl->GetComponent<Enemy>()) {
    engine::Log::Error(engine::text::Format(
        "Location: the enemy row {0} has no template with an Enemy; none is created", engine::EnumText(key)));
    return nullptr;
  }

  Inventory* inv = Inventory::Instance();
  auto& opened = inv->openedEnemies.Value();
  if (std::find(opened.begin(), opened.end(), key) == opened.end()) {
    opened.push_back(key);
    inv->openedEnemies.Save();
  }

  // The lift stays 0 without a playfield or a vertical domain at this x. With point.y 1 and height
  // 2 the enemy stands at y 3.
  float h = 0;
  if (::World* world = _world.Get())
    if (auto domain = world->GetVerticalDomain(point.x)) h = domain->height;
  ::Runtime* rt = Runtime();
  engine::GameObject* made = engine::Object::Instantiate(*tmpl, rt ? &rt->transform() : nullptr, false);
  made->transform().SetPosition(engine::Vec3(point.x, point.y + h, point.z));
  auto* enemy = made->GetComponent<Enemy>();
  if (!selfName.empty()) enemy->selfName = selfName;
  enemy->IsHard = isHard;
  enemy->OnGround = true;

  // Drawn before spawnedCounter grows, so the counter still means the script enemies created
  // before this one; Setup then finds the carry flags in place.
  if (modificator) DrawKeysAndTokens(*enemy);

  _enemies.emplace_back(enemy);
  enemy->Setup(this, row->key, layerOverride >= 0 ? layerOverride : row->layer, modificator);
  enemyCounter += 1;
  if (modificator) spawnedCounter += 1;
  return enemy;
}

void Location::DrawKeysAndTokens(Enemy& enemy) {
  const Zolt::Data::TableProgression* progression = Zolt::Data::DB::Instance()->progression();
  if (!progression || progression->LevelCount() == 0) return;
  Inventory* inv = Inventory::Instance();
  const int completion = inv->completion.Value().level;
  const Zolt::Data::LevelScript& level = progression->GetLevel(completion);
  // One enemy can carry both kinds, so the larger reward sets the number of carriers: K = 3 and T
  // = 2 give R = 3.
  const int K = level.endLevelKeysReward, T = level.endLevelTokensReward, R = std::max(K, T);
  if (droppedCount >= R) return;
  const auto& received = inv->laboratoryStatus.Value().receivedDropOnLvls;
  auto rec = std::find_if(received.begin(), received.end(), [&](const auto& r) { return r.level == completion; });
  if (rec != received.end()) {
    // Drops recorded for this level count as already placed; the counter is raised but not lowered
    // here.
    if (droppedCount < rec->count) droppedCount = rec->count;
    if (rec->count >= K && rec->count >= T) return;
  }
  const ::Runtime* rt = Runtime();
  int S = 0;
  for (const auto& wave : progression->GetLevel(rt ? rt->CurrentLevel : 0).waves) S += wave.enemiesOnLevel;
  // With S = 10, R = 2 and nothing dropped, upper is 8: the first enemy carries if a draw starting
  // at 0 gives 0, and at spawnedCounter 8 the drop is certain. That drop moves upper to 9, so the
  // tenth enemy carries one too.
  const int upper = S + droppedCount - R;
  // Once the enemies still to come are no more than the drops still to place, every one of them carries a drop.
  const bool carries = upper <= spawnedCounter || engine::Random::Range(spawnedCounter, upper) == spawnedCounter;
  if (!carries) return;
  enemy.IsDropTokens = T > 0;
  enemy.IsDropKeys = K > 0;
  droppedCount += 1;
}

BoosterBox* Location::CreateBoosterBox() {
  ::Runtime* rt = ::Runtime::Instance();
  if (!rt->LevelData || !rt->LevelData->IsHard) return nullptr;
  const auto* sharedData = Zolt::Data::DB::Instance()->sharedGameData();
  const engine::GameObject* tmpl = sharedData ? sharedData->boosterBox.Get() : nullptr;
  if (!tmpl || !tmpl->GetComponent<::BoosterBox>()) {
    engine::Log::Error(
        "Location: the shared game data has no booster box template; the hard level goes on without one");
    return nullptr;
  }
  const auto& shared = *sharedData;
  // Only x is relative to the spawn point; y and z are taken from the offset as they are.
  const engine::Vec3 position(Zolt::RuntimeFlow::SpawnCharacter::NextSpawnPoint + shared.boosterOffset.x,
                              shared.boosterOffset.y, shared.boosterOffset.z);
  engine::GameObject* made =
      engine::Object::Instantiate(*tmpl, position, engine::math::Euler(0, shared.boosterAngle, 0), &rt->transform());
  boosterBox = made->GetComponent<::BoosterBox>();
  return boosterBox.Get();
}
