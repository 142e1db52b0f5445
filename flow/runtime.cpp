/*
 * Starts a level and keeps its pace. Start reads the saved completion, picks the level script,
 * finds its location row and starts the Location graph stored there; Play later sends that graph
 * the event that begins the fight. Update copies the time manager's scale into TimeScale and the
 * engine each frame. The shade methods tint the scene through three global shader values, with one
 * tween at a time.
 */
#include "flow/runtime.hpp"

#include "combat/drop.hpp"
#include "data/db.hpp"
#include "engine/core/application.hpp"
#include "engine/core/find.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input.hpp"
#include "engine/log/log.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/shader.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/location.hpp"
#include "flow/scene_loader.hpp"
#include "foundation/time_manager.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager.hpp"
#include "services/exit_view.hpp"

// The instance and the published gameplay clock change together, so lower layers do not keep
// reading the pace of a Runtime that is gone. Null clears both.
void Runtime::Cache(Runtime* runtime) {
  _instance = runtime;
  GameplayClock::Publish(runtime);
}

// This can create an object as a side effect. Code that may run without a level, such as during
// teardown, should ask HasInstance first.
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

// The first Runtime to be cached stays; a second one waking up does not replace it.
void Runtime::Awake() {
  if (!_instance) Cache(this);
}

void Runtime::OnDestroy() {
  // Only the cached Runtime clears the cache, so destroying a spare one leaves the live instance
  // in place.
  if (_instance.Get() == this) Cache(nullptr);
  // The time manager outlives the level: a request whose owner was cut short with the scene must not stay filed.
  if (TimeManager::HasInstance()) TimeManager::Instance()->RemoveLevelOwners();
  engine::GraphOwner<Location>::OnDestroy();
}

Location* Runtime::CurrentLocation() const { return graph(); }

float Runtime::DeltaTime() const { return engine::Time::deltaTime * TimeScale * SuperTimeScale; }

float Runtime::UnscaledDeltaTime() const { return engine::Time::unscaledDeltaTime; }

bool Runtime::IsBonusLevel() const { return LevelData && LevelData->type == Zolt::Data::LevelType::Bonus; }

// An unchanged value raises no event, so listeners run only on a real change. The new count is
// stored first, so they can read it back.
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

int Runtime::GamePlus() const {
  const Zolt::Data::TableProgression* progression = Zolt::Data::DB::Instance()->progression();
  if (!progression) return 0;
  return progression->GamePlusCycle(Inventory::Instance()->completion.Value().level);
}

// Coins are capped by the drop system's sessionEscrow: with 50 there, a request for 80 stores 50,
// and listeners receive 50.
void Runtime::SetEarnedCoins(int value) {
  if (value == earnedCoins) return;
  earnedCoins = std::min(Zolt::RuntimeFlow::Drop::Instance()->sessionEscrow, value);
  OnCoinsChanged.Invoke(earnedCoins);
}

// Bonus levels name their location by item ID in bonusContainer, while other levels hold an index
// into the table's items. Null means no level is chosen yet, the table is missing, or the ID or
// index has no row.
const Zolt::Data::LocationData* Runtime::LevelLocationRow() const {
  if (!LevelData) return nullptr;
  Zolt::Data::TableLocations* locations = Zolt::Data::DB::Instance()->locations();
  if (!locations) return nullptr;
  if (LevelData->type == Zolt::Data::LevelType::Bonus) {
    if (LevelData->bonusContainer && locations->HasItem(LevelData->bonusContainer->location))
      return &locations->GetItem(LevelData->bonusContainer->location);
    return nullptr;
  }
  if (LevelData->location >= 0 && LevelData->location < static_cast<int>(locations->items.size()))
    return &locations->items[static_cast<size_t>(LevelData->location)];
  return nullptr;
}

// Each early return leaves the graph unstarted. LevelData is set before the row is looked up,
// because LevelLocationRow reads it.
void Runtime::Start() {
  engine::Application::targetFrameRate = 60;
  engine::Input::multiTouchEnabled = false;
  hasLevelStarted = false;
  Zolt::Data::TableProgression* progression = Zolt::Data::DB::Instance()->progression();
  if (!progression || progression->LevelCount() == 0) {
    engine::Log::Error("Runtime: the progression has no levels; no level starts");
    return;
  }
  const int completion = Inventory::Instance()->completion.Value().level;
  LevelData = &progression->GetLevel(completion);
  const Zolt::Data::LocationData* row = LevelLocationRow();
  if (!row) {
    engine::Log::Error(engine::text::Format("Runtime: level {0} names location {1}, which has no row; no level starts",
                                            completion, LevelData->location));
    return;
  }
  locationData = *row;
  currentLocationID = row->itemId;
  SetRenderSettings();
  // Without a Location graph on the row there is nothing to start: the level stays in the lobby.
  if (auto* graphAsset = dynamic_cast<Location*>(row->so.Get()))
    StartBehaviour(graphAsset);
  else
    engine::Log::Error(
        engine::text::Format("Runtime: location {0} has no Location graph", engine::EnumText(currentLocationID)));
  // The shades live in the shader globals and not in this object, so a new level resets them at
  // once to 1, which is no tint.
  RestoreColors(-1, engine::Curve());
}

void Runtime::SetRenderSettings() {
  const Zolt::Data::LocationData* row = LevelLocationRow();
  if (!row) return;
  engine::RenderSettings::fog = true;
  engine::RenderSettings::fogMode = engine::FogMode::Linear;
  engine::RenderSettings::fogColor = row->fog;
  engine::RenderSettings::fogStartDistance = row->forStart;
  engine::RenderSettings::fogEndDistance = row->fogEnd;
}

// The flag is set before the event, so nodes that react to Play already see a started level.
// Completion level 0 is not reported to the ads manager.
void Runtime::Play() {
  hasLevelStarted = true;
  if (Location* location = CurrentLocation()) location->ExecuteEvent<Zolt::RuntimeFlow::Play>(nullptr);
  const int level = Inventory::Instance()->completion.Value().level;
  if (level != 0) Zolt::Ads::AdsManager::OnLevelStart(level);
}

// Restarts the graph already held by this owner; the level and its location are not chosen again,
// as Start does not run.
void Runtime::Reload() {
  StopBehaviour(true);
  StartBehaviour();
}

void Runtime::GoToMenu() {
  // The time manager survives the scene change, so its scale is reset before the reload.
  TimeManager::Instance()->Reset();
  SceneLoader::Instance()->ReloadActiveScene();
}

namespace {
engine::Vec3 Shades() {
  return {engine::Shader::GetGlobalFloat(Runtime::GLOBAL_SHADE_R),
          engine::Shader::GetGlobalFloat(Runtime::GLOBAL_SHADE_G),
          engine::Shader::GetGlobalFloat(Runtime::GLOBAL_SHADE_B)};
}
void SetShades(engine::Vec3 v) {
  engine::Shader::SetGlobalFloat(Runtime::GLOBAL_SHADE_R, v.x);
  engine::Shader::SetGlobalFloat(Runtime::GLOBAL_SHADE_G, v.y);
  engine::Shader::SetGlobalFloat(Runtime::GLOBAL_SHADE_B, v.z);
}
}  // namespace

// Two running tweens would both write the same globals each frame, so the old one is ended first.
// The new one begins at the shades now shown, which avoids a jump.
void Runtime::ShadeTo(engine::Vec3 target, float time, const engine::Curve& curve) {
  if (_shadeTween && _shadeTween->IsActive()) _shadeTween->Kill();
  const engine::Vec3 from = Shades();
  _shadeTween = engine::tw::Float(0, 1, time, [from, target, curve](float t) {
    // An empty curve means a linear fade. From shade 1 to 0.4 at k = 0.5, the result is 1 - 0.6 *
    // 0.5 = 0.7.
    const float k = curve.length() > 0 ? curve.Evaluate(t) : t;
    SetShades(from - (from - target) * k);
  });
  // The easing stays linear because the curve already shapes the fade. A curve need not end at 1,
  // so the exact target is written on completion.
  _shadeTween->SetEase(engine::Ease::Linear).SetTarget(engine::Ref<engine::Object>(this)).OnComplete([target] {
    SetShades(target);
  });
}

void Runtime::FadeColors(engine::Vec3 target, float time, const engine::Curve& curve) { ShadeTo(target, time, curve); }

// A negative time means at once: any running fade is ended first, or it would overwrite the
// restored shades on its next step.
void Runtime::RestoreColors(float time, const engine::Curve& curve) {
  if (time < 0) {
    if (_shadeTween && _shadeTween->IsActive()) _shadeTween->Kill();
    SetShades(engine::Vec3(1));
    return;
  }
  ShadeTo(engine::Vec3(1), time, curve);
}

void Runtime::Update() {
  // While the exit view is showing, both scales keep whatever value they had.
  if (ExitView::isShowing) return;
  TimeScale = TimeManager::Instance()->TimeScale();
  engine::Time::timeScale = TimeScale;
}
