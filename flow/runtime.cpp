#include "flow/runtime.hpp"

#include "data/db.hpp"
#include "engine/core/application.hpp"
#include "engine/core/find.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"
#include "flow/location.hpp"
#include "flow/play.hpp"
#include "foundation/time_manager.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager.hpp"
#include "services/exit_view.hpp"

void Runtime::Cache(Runtime* runtime) {
  _instance = runtime;
  GameplayClock::Publish(runtime);
}

Runtime* Runtime::Instance() {
  if (Runtime* live = _instance.Get()) return live;
  engine::Log::Info("_instance null");
  if (auto* found = engine::Object::FindObjectOfType<Runtime>()) {
    Cache(found);
    return found;
  }
  auto* go = engine::GameObject::Create(engine::text::Format("[{0}]", StaticType().name));
  Runtime* made = go->AddComponent<Runtime>();
  Cache(made);
  return made;
}

void Runtime::Awake() {
  if (!_instance) Cache(this);
}

void Runtime::OnDestroy() {
  if (_instance.Get() == this) Cache(nullptr);
  engine::GraphOwner<Location>::OnDestroy();
}

Location* Runtime::CurrentLocation() const { return graph(); }

float Runtime::DeltaTime() const { return engine::Time::deltaTime * TimeScale * SuperTimeScale; }

float Runtime::UnscaledDeltaTime() const { return engine::Time::unscaledDeltaTime; }

bool Runtime::IsBonusLevel() const { return LevelData && LevelData->type == Zolt::Data::LevelType::Bonus; }

void Runtime::SetKilledEnemiesAtWave(int v) {
  if (v == _killedEnemiesAtWave) return;
  _killedEnemiesAtWave = v;
  KilledEnemiesAtWaveChanged.Invoke();
}

void Runtime::SetKilledEnemiesAtLevel(int v) {
  if (v == _killedEnemiesAtLevel) return;
  _killedEnemiesAtLevel = v;
  KilledEnemiesAtLevelChanged.Invoke();
}

void Runtime::Start() {
  engine::Application::targetFrameRate = 60;
  engine::Input::multiTouchEnabled = false;
  hasLevelStarted = false;
  auto* db = Zolt::Data::DB::Instance();
  Zolt::Data::TableProgression* progression = db->progression();
  if (!progression || progression->LevelCount() == 0) return;
  const int completion = Inventory::Instance()->completion.Value().level;
  LevelData = &progression->GetLevel(completion);
  Zolt::Data::TableLocations* locations = db->locations();
  if (!locations) return;
  const Zolt::Data::LocationData* row = nullptr;
  if (LevelData->type == Zolt::Data::LevelType::Bonus && LevelData->bonusContainer) {
    if (locations->HasItem(LevelData->bonusContainer->location))
      row = &locations->GetItem(LevelData->bonusContainer->location);
  } else if (LevelData->location >= 0 && LevelData->location < static_cast<int>(locations->items.size())) {
    row = &locations->items[static_cast<size_t>(LevelData->location)];
  }
  if (!row) return;
  locationData = *row;
  currentLocationID = row->itemId;
  // Without a Location graph on the row there is nothing to start: the level stays in the lobby.
  if (auto* graphAsset = dynamic_cast<Location*>(row->so.Get())) StartBehaviour(graphAsset);
}

void Runtime::Update() {
  if (ExitView::isShowing) return;
  TimeScale = TimeManager::Instance()->TimeScale();
  engine::Time::timeScale = TimeScale;
}

void Runtime::Play() {
  hasLevelStarted = true;
  if (Location* location = CurrentLocation()) location->ExecuteEvent<Zolt::RuntimeFlow::Play>(this);
  const int level = ::Inventory::Instance()->completion.Value().level;
  if (level != 0) Zolt::Ads::AdsManager::OnLevelStart(level);
}
