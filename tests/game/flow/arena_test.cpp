// The test arena on the shipped game: the debug option opens it, its panel's rows pick what the fight uses and keep
// the choice in the preference store, and the saved progress stays as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../kit/shipped_level_fixture.hpp"
#include "combat/character.hpp"
#include "combat/super_punch_meter.hpp"
#include "enemies/enemy.hpp"
#include "engine/core/time.hpp"
#include "engine/debug/options.hpp"
#include "engine/input/input.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/render/shader.hpp"
#include "flow/location.hpp"
#include "flow/polygon.hpp"
#include "flow/runtime.hpp"
#include "foundation/time_manager.hpp"
#include "meta/debug_options.hpp"
#include "meta/screen_polygon_control.hpp"
#include "save/inventory.hpp"
#include "ui/screen_controls.hpp"
#include "ui/ui_manager.hpp"

namespace {

using Zolt::Data::AbilityItemID;
using Zolt::Data::LocationItemID;
using Zolt::UI::Composition;
using Zolt::UI::PolygonControlItem;
using Zolt::UI::ScreenPolygonControl;

// Values index the list that ScreenPolygonControl::Items() returns, so their order has to follow
// the order of the panel's rows.
enum Row { kAbility = 0, kSuperpower = 1, kEnemy = 2, kLocation = 3, kSkin = 4 };

// Tests boot to the menu, write the preferences they need and only then enter the arena, because
// the panel takes its starting choices from the store while it builds its rows. A preference
// written after EnterTheArena() would come too late to set a row's start.
class ArenaShipped : public shippedlevel::ShippedLevelTest {
 protected:
  void SetUp() override {
    // The fixture keeps a share in the options object it hands to the debug panel, so
    // EnterTheArena() can call the option directly without working the panel's own screen.
    ShippedLevelTest::SetUp();
    options = std::make_shared<DebugOptions>();
    engine::debug::Panel::SetOptions(options);
  }

  // Opens the arena from the menu and waits for its panel to have built its rows.
  void EnterTheArena() {
    options->GoToPolygon();
    // The scene's name is not enough: Item() indexes the rows, and they are there only once the
    // panel reports itself initialized.
    ASSERT_TRUE(RunUntil(
        [this] {
          ScreenPolygonControl* panel = Panel();
          return ActiveScene() == "Polygon" && panel && panel->Initialized();
        },
        15))
        << Problems();
  }

  // Looked up anew on each call, because applying a location loads the scene again and a kept
  // pointer would belong to the previous panel.
  static ScreenPolygonControl* Panel() { return engine::Object::FindObjectOfType<ScreenPolygonControl>(true); }
  // Dereferences without a check, so it may be used only after EnterTheArena() has succeeded.
  static PolygonControlItem& Item(Row row) { return *Panel()->Items().at(row).Get(); }
  // Presses the control at its place on the screen, so the tap passes through the input path
  // instead of calling the handler. The base type lets arrows, apply buttons and toggles share it.
  void Tap(engine::Selectable* control) {
    ASSERT_NE(control, nullptr);
    TapAt(ScreenCenter(control->gameObject()));
  }
  // Gives false as well when there is no runtime, location or hero yet, so a false answer alone
  // does not prove that a hero stands there without the ability.
  static bool HeroHolds(AbilityItemID id) {
    auto* runtime = engine::Object::FindObjectOfType<Runtime>();
    auto* hero = runtime && runtime->CurrentLocation() ? runtime->CurrentLocation()->Character() : nullptr;
    if (!hero) return false;
    for (Ability* a : hero->Abilities())
      if (a && a->abilityID == id) return true;
    return false;
  }

  std::shared_ptr<DebugOptions> options;
};

TEST_F(ArenaShipped, GoingThereResetsTheTimeAndTintAndPlaysTheStoredLocationAndAbility) {
  BootToTheMenu();
  engine::Prefs::SetString("POLYGON_LOCATION", "LOCATION_3");
  engine::Prefs::SetString("POLYGON_ABILITY", "VAMPIRE");
  // Taken as raw text before the arena opens and compared whole afterwards, so a change to any
  // part of the saved progress shows.
  const std::string completion = Saved("COMPLETION");
  TimeManager::Instance()->SetTimeScale("menu slow motion", 0.25f);
  // Whatever the menu left tinted.
  engine::Shader::SetGlobalFloat(Runtime::GLOBAL_SHADE_G, 0.3f);
  EnterTheArena();

  auto* runtime = engine::Object::FindObjectOfType<Runtime>();
  ASSERT_NE(runtime, nullptr);
  EXPECT_TRUE(runtime->isPolygon);
  EXPECT_EQ(runtime->currentLocationID, LocationItemID::LOCATION_3);
  EXPECT_EQ(TimeManager::Instance()->TimeScale(), 1.0f);
  // The count is checked beside the scale: a request left over from the menu would show here even
  // if the resulting scale happened to be 1.
  EXPECT_EQ(TimeManager::Instance()->RequestCount(), 1u);
  EXPECT_EQ(engine::Shader::GetGlobalFloat(Runtime::GLOBAL_SHADE_G), 1.0f);
  EXPECT_TRUE(HeroHolds(AbilityItemID::VAMPIRE));
  // The ability row ends with NONE, and the stepping test relies on that: one more step to the
  // right from it wraps to the front.
  EXPECT_EQ(Item(kAbility).names.back(), "NONE");
  EXPECT_EQ(Item(kLocation).names[Item(kLocation).current], "LOCATION_3");
  // Playing a location in the arena does not unlock it in the saved progress.
  EXPECT_EQ(Saved("COMPLETION"), completion);
}

TEST_F(ArenaShipped, AStoredChoiceThatIsNoNameStartsAtTheAuthoredOne) {
  BootToTheMenu();
  engine::Prefs::SetString("POLYGON_ABILITY", "NOT_AN_ABILITY");
  // The key has to be spelled exactly as the panel reads it. With another spelling the bad name
  // would go unread and the row would start at the authored enemy anyway, so the test would prove
  // nothing.
  engine::Prefs::SetString("POLYGON_ENAMY", "Dragon");
  EnterTheArena();
  const ScreenPolygonControl& panel = *Panel();
  // Compared with the panel's own field, not with a literal, so authoring another default does not
  // break the test.
  EXPECT_EQ(Item(kAbility).names[Item(kAbility).current], engine::EnumText(panel.selectedAbility));
  EXPECT_EQ(Item(kEnemy).names[Item(kEnemy).current], engine::EnumText(panel.selectedEnemy));
}

TEST_F(ArenaShipped, StepsWrapAtBothEndsAndAreStoredAtOnce) {
  BootToTheMenu();
  engine::Prefs::SetString("POLYGON_LOCATION", "LOCATION_1");
  EnterTheArena();
  PolygonControlItem& location = Item(kLocation);
  // LOCATION_1 is the first entry, so one step left wraps to the last, LOCATION_5, and one step
  // right wraps back. No apply is tapped: the step itself writes the preference.
  Tap(location.left.Get());
  EXPECT_EQ(engine::Prefs::GetString("POLYGON_LOCATION"), "LOCATION_5");
  EXPECT_EQ(location.state->text, "LOCATION_5");
  Tap(location.right.Get());
  EXPECT_EQ(engine::Prefs::GetString("POLYGON_LOCATION"), "LOCATION_1");

  PolygonControlItem& ability = Item(kAbility);
  const int last = static_cast<int>(ability.names.size()) - 1;
  // The counter starts at the current index and runs on its own, giving last - current taps. With
  // six names and index 2, last is 5 and i takes 2, 3 and 4: three taps that end on the last
  // entry. A row already at its end gets none.
  for (int i = ability.current; i < last; ++i) Tap(ability.right.Get());
  EXPECT_EQ(engine::Prefs::GetString("POLYGON_ABILITY"), "NONE");
  Tap(ability.right.Get());
  EXPECT_EQ(engine::Prefs::GetString("POLYGON_ABILITY"), ability.names.front());
}

TEST_F(ArenaShipped, ApplyingAnAbilityOrNoneReplacesWhatTheHeroHolds) {
  BootToTheMenu();
  engine::Prefs::SetString("POLYGON_ABILITY", "VAMPIRE");
  EnterTheArena();
  ASSERT_TRUE(HeroHolds(AbilityItemID::VAMPIRE));
  // The walks below compare names, not positions, and since the row wraps they arrive from any
  // start. Both DOT_FIRE and NONE must be in the row for them to end.
  PolygonControlItem& ability = Item(kAbility);
  while (ability.names[ability.current] != "DOT_FIRE") Tap(ability.left.Get());
  Tap(ability.apply.Get());
  EXPECT_TRUE(HeroHolds(AbilityItemID::DOT_FIRE));
  EXPECT_FALSE(HeroHolds(AbilityItemID::VAMPIRE));
  EXPECT_EQ(Panel()->GetAbility(), AbilityItemID::DOT_FIRE);

  while (ability.names[ability.current] != "NONE") Tap(ability.right.Get());
  Tap(ability.apply.Get());
  EXPECT_FALSE(HeroHolds(AbilityItemID::DOT_FIRE));
  // The stronger check of the two: it needs a hero and shows that NONE leaves no ability at all,
  // not just that DOT_FIRE is gone.
  EXPECT_TRUE(Hero()->Abilities().empty());
}

TEST_F(ArenaShipped, TheEnemyApplySpawnsTheChosenEnemyAndReplacesTheLastOne) {
  BootToTheMenu();
  engine::Prefs::SetString("POLYGON_ENAMY", "BigFighter");
  EnterTheArena();
  // Starting from zero, the single living enemy awaited below can only come from the apply tap.
  ASSERT_EQ(AliveEnemies(), 0);
  Tap(Item(kEnemy).apply.Get());
  ASSERT_TRUE(RunUntil([this] { return AliveEnemies() == 1; }, 3)) << Problems();
  auto* runtime = engine::Object::FindObjectOfType<Runtime>();
  Enemy* first = runtime->CurrentLocation()->Enemies().front().Get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Key, Zolt::Data::EnemyItemID::BigFighter);
  EXPECT_FALSE(first->IsGod);
  EXPECT_GT(first->transform().position().x, Hero()->transform().position().x);

  // The immortal toggle reaches the living enemies, both ways.
  Tap(Panel()->ImmortalEnemies.Get());
  EXPECT_EQ(engine::Prefs::GetInt("POLYGON_I_E"), 1);
  EXPECT_TRUE(first->IsGod);
  Tap(Panel()->ImmortalEnemies.Get());
  EXPECT_FALSE(first->IsGod);

  // A spawn kills the mortal enemy there; with the toggle on the new one comes up immortal and outlives the next.
  engine::Ref<Enemy> firstRef(first);
  Tap(Panel()->ImmortalEnemies.Get());
  // Switching the toggle on has just made the first enemy immortal too. Clearing its flag by hand
  // leaves it mortal while the toggle stays on for the newcomer.
  first->IsGod = false;
  Tap(Item(kEnemy).apply.Get());
  engine::Ref<Enemy> second;
  // Waits for both halves of the replacement: a living enemy other than the first, and the first
  // one dead or destroyed.
  ASSERT_TRUE(RunUntil(
      [&] {
        for (const auto& e : runtime->CurrentLocation()->Enemies())
          if (e.Get() && e.Get() != firstRef.Get() && !e->IsDead()) second = e;
        return second && (!firstRef || firstRef->IsDead());
      },
      5))
      << Problems();
  EXPECT_TRUE(second->IsGod);
  Tap(Item(kEnemy).apply.Get());
  // A condition that is never true simply lets the game run for the whole limit, giving the third
  // spawn time to appear and the second enemy time to die if it could.
  RunUntil([] { return false; }, 1);
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->IsDead());
  // The immortal second enemy and the one just spawned.
  EXPECT_EQ(AliveEnemies(), 2);
}

TEST_F(ArenaShipped, TogglesTakeTheirStoredStatesWithoutActing) {
  BootToTheMenu();
  engine::Prefs::SetInt("POLYGON_I_S", 1);
  engine::Prefs::SetInt("POLYGON_HARD", 1);
  // The flag is static and may still be set from elsewhere, so it is cleared before the panel
  // reads its stored states.
  Zolt::RuntimeFlow::Character::SetInvulnerable(false);
  EnterTheArena();
  ScreenPolygonControl& panel = *Panel();
  EXPECT_TRUE(panel.ImmortalSelf->isOn());
  EXPECT_TRUE(panel.IsHardToggle->isOn());
  EXPECT_FALSE(panel.ImmortalEnemies->isOn());
  // Unlike the hero's flag, the static hard flag does follow the stored state on entry, without a
  // tap.
  EXPECT_TRUE(ScreenPolygonControl::IsHard);
  // Reading the stored state set the toggle only; the hero's own flag waits for a change.
  EXPECT_FALSE(Zolt::RuntimeFlow::Character::IsInvulnerable());
  Tap(panel.ImmortalSelf.Get());
  // The default of 1 makes a missing key fail the check: only a stored 0 passes.
  EXPECT_EQ(engine::Prefs::GetInt("POLYGON_I_S", 1), 0);
  Tap(panel.ImmortalSelf.Get());
  EXPECT_TRUE(Zolt::RuntimeFlow::Character::IsInvulnerable());
  Tap(panel.IsHardToggle.Get());
  EXPECT_FALSE(ScreenPolygonControl::IsHard);
  EXPECT_EQ(engine::Prefs::GetInt("POLYGON_HARD", 1), 0);
}

TEST_F(ArenaShipped, TheFightTakesTheArenasSuperpowerOverTheSavedOneWithAFullMeter) {
  BootToTheMenu();
  // With nothing selected in the save, the LASER_EYES found below can only come from the arena's
  // preference.
  ASSERT_EQ(Inventory::Instance()->selectedSuperpower.Value(), Zolt::Data::SuperpowerItemID::NONE);
  engine::Prefs::SetString("POLYGON_SUPERPOWER", "LASER_EYES");
  EnterTheArena();
  auto* controls = engine::Object::FindObjectOfType<Zolt::UI::ScreenControls>(true);
  ASSERT_NE(controls, nullptr);
  EXPECT_EQ(controls->GetSelectedSuperpower(), Zolt::Data::SuperpowerItemID::LASER_EYES);
  ASSERT_NE(Hero()->_superPunchMeter, nullptr);
  // The super-punch button hides itself while the fight has no superpower.
  RunUntil([] { return false; }, 0.5);
  EXPECT_NE(engine::Object::FindObjectOfType<::ButtonSuperPunch>(), nullptr);
  EXPECT_EQ(Hero()->_superPunchMeter->fill, 1.0f);

  PolygonControlItem& superpower = Item(kSuperpower);
  Tap(superpower.right.Get());
  Tap(superpower.apply.Get());
  // Compared with whatever name the row now shows, so the test does not depend on which superpower
  // follows LASER_EYES.
  EXPECT_EQ(engine::EnumText(controls->GetSelectedSuperpower()), superpower.names[superpower.current]);
  EXPECT_EQ(Inventory::Instance()->selectedSuperpower.Value(), Zolt::Data::SuperpowerItemID::NONE);
}

TEST_F(ArenaShipped, TheLocationApplyRebuildsTheArenaOnTheNewLocation) {
  BootToTheMenu();
  engine::Prefs::SetString("POLYGON_LOCATION", "LOCATION_1");
  EnterTheArena();
  Tap(Item(kLocation).right.Get());
  // The old panel is already initialized, so without this count the wait below would end at once,
  // before the location was applied.
  const size_t loadsBefore = loads.size();
  Tap(Item(kLocation).apply.Get());
  ASSERT_TRUE(RunUntil(
      [&] {
        ScreenPolygonControl* panel = Panel();
        return loads.size() > loadsBefore && panel && panel->Initialized();
      },
      15))
      << Problems();
  EXPECT_EQ(loads.back(), "Polygon");
  EXPECT_EQ(engine::Object::FindObjectOfType<Runtime>()->currentLocationID, LocationItemID::LOCATION_2);
}

TEST_F(ArenaShipped, HeldKeysSlowAndSpeedTheFightAndDPutsItBack) {
  BootToTheMenu();
  EnterTheArena();
  // The keys are scripted from the next frame. Twenty frames of A take the scale from 1 to 0.8,
  // about 0.01 a frame, and forty of S take it from 0.8 to 1.2. The extra five steps run past the
  // release, and the tolerance allows for one frame more or less.
  Input().AtFrame(engine::Time::frameCount + 1).Hold(engine::KeyCode::A, 20);
  for (int i = 0; i < 25; ++i) Step();
  EXPECT_NEAR(engine::Time::timeScale, 0.8f, 0.011f);
  Input().AtFrame(engine::Time::frameCount + 1).Hold(engine::KeyCode::S, 40);
  for (int i = 0; i < 45; ++i) Step();
  EXPECT_NEAR(engine::Time::timeScale, 1.2f, 0.011f);
  // D wins over S held in the same frame.
  Input()
      .AtFrame(engine::Time::frameCount + 1)
      .Press(engine::KeyCode::S)
      .Press(engine::KeyCode::D)
      .Wait(3)
      .Release(engine::KeyCode::S)
      .Release(engine::KeyCode::D);
  for (int i = 0; i < 10; ++i) Step();
  EXPECT_EQ(engine::Object::FindObjectOfType<TimeController>()->Scale(), 1.0f);
  // With the controller back at 1, the engine's scale is again just what the time manager asks
  // for.
  EXPECT_EQ(engine::Time::timeScale, TimeManager::Instance()->TimeScale());
}

TEST_F(ArenaShipped, ThePanelButtonShowsAndHidesTheRows) {
  BootToTheMenu();
  EnterTheArena();
  // Hiding only deactivates this object, so the pointer stays good through both taps, and the
  // button must lie outside it to bring the rows back.
  engine::GameObject* rows = Panel()->container.Get();
  ASSERT_TRUE(rows->activeSelf());
  ASSERT_TRUE(TapButton("PolygonControlBtn/Button")) << Problems();
  EXPECT_FALSE(rows->activeSelf());
  ASSERT_TRUE(TapButton("PolygonControlBtn/Button"));
  EXPECT_TRUE(rows->activeSelf());
}

}  // namespace
