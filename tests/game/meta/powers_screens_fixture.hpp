#pragma once
// The shipped menu with the ability and superpower screens one composition away: tutorials done, a saved store
// seeded by the test, the cards tapped where the screen shows them.
#include <gtest/gtest.h>

#include <string>

#include "../kit/shipped_level_fixture.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/ui.hpp"
#include "ui/ui_manager.hpp"

namespace shippedlevel {

class PowersScreensTest : public ShippedLevelTest {
 protected:
  // Every tutorial of the two screens and of the menu done; the level road at `level`.
  static void SeedMenu(int level) {
    Seed("COMPLETION",
         R"({"level":)" + std::to_string(level) + R"(,"wave":0,"superPunchFill":0.0,"lastUnlockedLocation":0})");
    Seed("FTUE_STATE", "99");
    Seed("FTUE_STAGES",
         R"({"firstTutorial":true,"backdash":true,"abilityLevelToolTip":true,"bossLevelToolTip":true,)"
         R"("bonusLevelToolTip":true,"abilityButton":true,"superpowerButton":true,"abilityScreenSelect":true,)"
         R"("abilityScreenExit":true,"superpowerScreenSelect":true,"superpowerScreenExit":true})");
  }

  // Boots into the menu, then opens the composition and waits until its screen has faded in.
  bool OpenScreen(Zolt::UI::Composition composition, Zolt::UI::ScreenType type) {
    Boot();
    if (!RunUntil([this] { return CurrentComposition() == Zolt::UI::Composition::META_MAIN; }, 10)) return false;
    Zolt::UI::UIManager::Instance()->GoToComposition(composition);
    auto* ui = Zolt::UI::UIManager::Instance();
    const bool shown = RunUntil(
        [&] {
          Zolt::UI::Screen* screen = ui->GetScreen(type);
          return CurrentComposition() == composition && screen && screen->Shown() && !screen->ShowProcess();
        },
        5);
    // Let the layout groups place the cards.
    Step();
    Step();
    return shown;
  }

  void TapObject(const engine::Component* c) {
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->gameObject().activeInHierarchy()) << c->gameObject().Name() << " is not shown";
    TapAt(ScreenCenter(c->gameObject()));
  }

  static bool Active(const engine::GameObject* go) { return go && go->activeInHierarchy(); }
  static bool Shows(const engine::Component* c) { return c && c->gameObject().activeInHierarchy(); }
};

}  // namespace shippedlevel
