/*
 * Drives the game through simulated touches and keeps a log of what its screens did. Waiting,
 * tapping and dragging all advance through Step, which runs one frame and then samples the scene,
 * the settled composition and the wave row, appending a value only when it differs from the last
 * one kept. Taps stamp lastTap_, and RunUntil reads that stamp to space out its fighting taps.
 * Saved values have to be seeded before the boot, and BootAt has to run before anything is waited
 * for.
 */
#include "shipped_level_fixture.hpp"

#include <cmath>

#include "bootstrap.hpp"
#include "combat/character.hpp"
#include "combat/drop.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/random/random.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"
#include "flow/loading_screen.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "fx/eye.hpp"
#include "fx/fx_pool.hpp"
#include "fx/pool.hpp"
#include "save/inventory.hpp"
#include "ui/ui_manager.hpp"
#include "ui/widget_wave.hpp"

namespace shippedlevel {

namespace {

// These instances are static and outlive a test, so they are dropped on both sides of it: before,
// to lose what an earlier fixture in the process left, and after, to leave nothing for the next.
void ResetSingletons() {
  Runtime::ResetInstance();
  Zolt::UI::UIManager::ResetInstance();
  Inventory::ResetInstance();
  Zolt::Data::DB::ResetInstance();
  Zolt::RuntimeFlow::Drop::ResetInstance();
  Eye::ResetInstance();
  Zolt::FX::FXPool::ResetInstance();
  Pool::ResetInstance();
}

}  // namespace

void ShippedLevelTest::SetUp() {
  EngineFixture::SetUp();
  zolt::app::RegisterGameTypes(engine::Engine::Types());
  // Two separate generators, each needing its own fixed seed for a run to repeat its draws.
  engine::Random::InitState(1);
  engine::SystemRandom::SeedShared(1);
  ResetSingletons();
  // As in a fresh process: a scene started without the loading screen would not wait for it.
  Zolt::Loading::LoadingScreen::FadingEnd = true;
}

void ShippedLevelTest::TearDown() {
  // The handler captures this fixture while the event is static, so it must go before the fixture
  // is destroyed.
  engine::SceneManager::sceneLoaded().Remove(loaded_);
  ResetSingletons();
  EngineFixture::TearDown();
}

void ShippedLevelTest::Seed(const std::string& key, const std::string& value) {
  // The value is pasted in as raw JSON: 99 is stored as {"m_Value":99}, and a text value must
  // bring its own quotes.
  engine::Prefs::SetString(key, "{\"m_Value\":" + value + "}");
}

std::string ShippedLevelTest::Saved(const std::string& key) { return engine::Prefs::GetString(key); }

int ShippedLevelTest::CompletionLevel() const { return Inventory::Instance()->completion.Value().level; }

void ShippedLevelTest::Boot() { BootAt(kLoadingScene); }

void ShippedLevelTest::SeedPastTheFirstLevels() {
  Seed("COMPLETION", R"({"level":2,"wave":0,"superPunchFill":0.0,"lastUnlockedLocation":0})");
  Seed("FTUE_STATE", "99");
  Seed("FTUE_STAGES", R"({"firstTutorial":true,"backdash":true,"abilityLevelToolTip":true})");
}

void ShippedLevelTest::BootToTheMenu() {
  SeedPastTheFirstLevels();
  Boot();
  // A failed assertion leaves only this function; the calling test carries on unless it checks for
  // the failure itself.
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Zolt::UI::Composition::META_MAIN; }, 10)) << Problems();
}

void ShippedLevelTest::BootAt(const std::string& scene) {
  // Subscribed ahead of the boot so that the first scene load is recorded too. Call once per test,
  // since loaded_ holds a single subscription.
  loaded_ = engine::SceneManager::sceneLoaded().Add(
      [this](engine::Scene loaded, engine::LoadSceneMode) { loads.push_back(loaded.name()); });
  engine().Boot(scene);
  Step();
}

std::string ShippedLevelTest::ActiveScene() const { return engine::SceneManager::GetActiveScene().name(); }

Zolt::UI::Composition ShippedLevelTest::CurrentComposition() const {
  // The manager of the scene, never one made by asking for it.
  auto* ui = engine::Object::FindObjectOfType<Zolt::UI::UIManager>();
  // NONE stands for both no manager and a transition under way; Step skips it, so half-finished
  // changes never enter the records.
  return ui && !ui->Transiting() ? ui->CurrentComposition() : Zolt::UI::Composition::NONE;
}

Zolt::RuntimeFlow::Character* ShippedLevelTest::Hero() const {
  auto* runtime = engine::Object::FindObjectOfType<Runtime>();
  Location* location = runtime ? runtime->CurrentLocation() : nullptr;
  return location ? location->Character() : nullptr;
}

// Zero also comes back when no level is running, so it proves a cleared wave only while a location
// exists.
int ShippedLevelTest::AliveEnemies() const {
  auto* runtime = engine::Object::FindObjectOfType<Runtime>();
  Location* location = runtime ? runtime->CurrentLocation() : nullptr;
  int n = 0;
  if (location)
    for (const auto& e : location->Enemies())
      if (e.Get() && !e->IsDead()) ++n;
  return n;
}

std::string ShippedLevelTest::Problems() {
  std::string text;
  for (const std::string& line : log().Texts(engine::LogLevel::Warning)) text += "\n  " + line;
  if (engine().Failed()) text += "\n  failed: " + engine().FailureMessage();
  return text;
}

void ShippedLevelTest::Step() {
  Frames(1);
  const std::string scene = ActiveScene();
  // Only the last entry is compared, so a return is recorded again: menu, fight, menu gives three
  // entries.
  if (scenes.empty() || scenes.back() != scene) scenes.push_back(scene);
  const Zolt::UI::Composition c = CurrentComposition();
  if (c != Zolt::UI::Composition::NONE && (compositions.empty() || compositions.back() != c)) {
    compositions.push_back(c);
    // Pushed together with the composition, so one index fits both lists.
    compositionTimes.push_back(engine::Time::realtimeAsDouble);
  }
  if (auto* row = engine::Object::FindObjectOfType<Zolt::UI::WidgetWave>())
    if (wavesPassed.empty() || wavesPassed.back() != row->PassedWaves()) wavesPassed.push_back(row->PassedWaves());
}

engine::Vec2 ShippedLevelTest::ScreenCenter(const engine::GameObject& go) {
  const auto* rt = dynamic_cast<const engine::RectTransform*>(&go.transform());
  if (!rt) return engine::Vec2(-1, -1);
  const auto corners = rt->GetWorldCorners();
  // The midpoint of two opposite corners: (100, 200) and (300, 260) give (200, 230).
  return engine::Vec2((corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2);
}

void ShippedLevelTest::TapAt(engine::Vec2 screen) {
  Input().Tap(screen);
  ++taps;
  lastTap_ = engine::Time::realtimeAsDouble;
  Step();
  Step();
}

void ShippedLevelTest::DragAt(engine::Vec2 from, engine::Vec2 to, int frames) {
  Input().Drag(from, to, frames);
  lastTap_ = engine::Time::realtimeAsDouble;
  // Three frames more than the gesture lasts, so the lift and its first effects have happened on
  // return.
  for (int i = 0; i < frames + 3; ++i) Step();
}

namespace {

// Drawn whole and open to taps: every canvas group above it is opaque and lets taps through.
bool Shown(const engine::GameObject& go) {
  // The walk starts at the object itself and ends at the root: a button with an opaque group of
  // its own is still refused under a parent faded to 0.5.
  for (const engine::Transform* t = &go.transform(); t; t = t->parent())
    if (const auto* group = t->gameObject().GetComponent<engine::CanvasGroup>())
      if (group->alpha < 0.99f || !group->interactable || !group->blocksRaycasts) return false;
  return true;
}

}  // namespace

bool ShippedLevelTest::TapButton(const std::string& path) {
  const size_t slash = path.find('/');
  // Without a slash, find gives npos and the whole path becomes the root name.
  const std::string root = path.substr(0, slash);
  // Several objects may share the root's name, so the search goes on past one whose button is
  // missing or hidden.
  for (auto* t : engine::Object::FindObjectsOfType<engine::RectTransform>()) {
    if (t->gameObject().Name() != root) continue;
    engine::Transform* at = slash == std::string::npos ? t : t->Find(path.substr(slash + 1));
    auto* button = at ? at->gameObject().GetComponent<engine::Button>() : nullptr;
    if (button && button->gameObject().activeInHierarchy() && button->IsInteractable() && Shown(button->gameObject())) {
      TapAt(ScreenCenter(button->gameObject()));
      // Leaves the loop at once, because the frames TapAt ran may have destroyed objects still in
      // the list.
      return true;
    }
  }
  return false;
}

engine::Vec2 ShippedLevelTest::ControlsPoint(int side) const {
  for (auto* t : engine::Object::FindObjectsOfType<engine::RectTransform>())
    if (t->gameObject().Name() == (side < 0 ? "LeftPanel" : "RightPanel") && t->gameObject().activeInHierarchy()) {
      // Above the middle of the panel: the super-punch button sits low between the two.
      const auto c = t->GetWorldCorners();
      // Seven tenths of the way from corner 0 to corner 2: a panel spanning y 0 to 1000 is tapped
      // at 700.
      return engine::Vec2((c[0].x + c[2].x) / 2, c[0].y + (c[2].y - c[0].y) * 0.7f);
    }
  return engine::Vec2(side < 0 ? 200.0f : 880.0f, 1300);
}

bool ShippedLevelTest::RunUntil(const std::function<bool()>& done, double maxSeconds, bool fight) {
  const double start = engine::Time::realtimeAsDouble;
  // The condition is asked before the time limit, so one that already holds costs no frame and one
  // met on the last frame still counts.
  while (!done()) {
    if (engine::Time::realtimeAsDouble - start > maxSeconds) return false;
    Zolt::RuntimeFlow::Character* hero = fight ? Hero() : nullptr;
    if (!hero || engine::Time::realtimeAsDouble - lastTap_ < 0.2) {
      Step();
      continue;
    }
    // The side of the nearest living enemy, once it is close enough to be hit.
    const float x = hero->transform().position().x;
    // The starting value doubles as the reach: enemies 4 or more units away are ignored. With the
    // hero at 0 and enemies at 3 and -1.5, best goes 4, 3, 1.5 and side ends at -1.
    float best = 4;
    int side = 0;
    auto* runtime = engine::Object::FindObjectOfType<Runtime>();
    // No null checks are needed here: Hero() returned a character, which it does only through a
    // runtime with a location.
    for (const auto& e : runtime->CurrentLocation()->Enemies())
      if (e.Get() && !e->IsDead() && std::abs(e->Position().x - x) < best) {
        best = std::abs(e->Position().x - x);
        side = e->Position().x > x ? 1 : -1;
      }
    if (side == 0) {
      // Nobody is in reach yet; without this frame the clock would stand still and the loop would
      // never end.
      Step();
      continue;
    }
    TapAt(ControlsPoint(side));
  }
  return true;
}

}  // namespace shippedlevel
