// The shipped HUD templates: every part their components read is wired, and the boss announcement plays its
// animation once and goes.
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/instantiate.hpp"
#include "hud_fixture.hpp"
#include "powers/ability_combo_counter.hpp"
#include "ui/announcer.hpp"
#include "ui/combo_counter.hpp"
#include "ui/health_bar.hpp"
#include "ui/hp_overlay.hpp"
#include "ui/notifications.hpp"
#include "ui/ui_manager.hpp"
#include "ui/up_bar_counter.hpp"
#include "ui/widget_wave.hpp"

namespace {

using engine::Vec2Int;

class HudTemplates : public hudtest::HudKit {
 protected:
  // Loads the template at `path`, puts a copy under the HUD canvas and returns the copy's T. A
  // missing template, a failed copy and a copy without a T all come back as null, so a test needs
  // one null check before it uses the result.
  template <class T>
  T* Make(const std::string& path) {
    auto* tmpl = engine().Assets().Load<engine::GameObject>(path);
    if (!tmpl) return nullptr;
    engine::GameObject* go = engine::Object::Instantiate(*tmpl, &canvas->transform(), false);
    return go ? go->GetComponentInChildren<T>(true) : nullptr;
  }
};

TEST_F(HudTemplates, TheControlsHoldBothSidesAndTheSuperPunchButton) {
  auto* c = Make<Zolt::UI::ScreenControls>("templates/ui/screen_controls");
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(c->leftPanel && c->rightPanel && c->darkLeft && c->darkRight && c->left && c->right);
  // The null checks above would still pass with the two panels swapped; the directions would not,
  // as x is -1 on the left and 1 on the right.
  EXPECT_EQ(c->leftPanel->GetComponent<ButtonDirectionControl>()->direction, Vec2Int(-1, 0));
  EXPECT_EQ(c->rightPanel->GetComponent<ButtonDirectionControl>()->direction, Vec2Int(1, 0));
  EXPECT_NE(c->darkLeft->parent(), &c->transform()) << "each dark overlay sits under its highlight root";
  auto* button = c->gameObject().GetComponentInChildren<ButtonSuperPunch>(true);
  ASSERT_NE(button, nullptr);
  // `c` is the copy made by Make, so equality here means the button's owner points into the copy
  // and not at the template it came from.
  EXPECT_EQ(button->owner.Get(), c);
  EXPECT_TRUE(button->canvas && button->fillSource && button->punchReady && button->fillHighlight &&
              button->ftueAnimation && button->punchTarget);
}

TEST_F(HudTemplates, TheOverlayMakesEveryBarAndTheCounter) {
  auto* overlay = Make<Zolt::UI::HPOverlay>("templates/ui/hp_overlay");
  ASSERT_NE(overlay, nullptr);
  using Zolt::UI::WorldUIKey;
  for (WorldUIKey key : {WorldUIKey::PlayerBar, WorldUIKey::EnemyBar, WorldUIKey::AbsorbingShieldPlayerBar}) {
    auto* bar = overlay->Add<Zolt::UI::HealthBar>(key);
    ASSERT_NE(bar, nullptr) << engine::EnumText(key);
    EXPECT_TRUE(bar->_fill && bar->_ghostFill) << engine::EnumText(key);
  }
  auto* enemyBar = overlay->Add<Zolt::UI::HealthBar>(WorldUIKey::EnemyBar);
  // The fist, the shield and the name are asked of the enemy bar alone; the loop above holds the
  // three kinds of bar to nothing more than their two fills.
  EXPECT_TRUE(enemyBar->_fist && enemyBar->_shield && enemyBar->_selfName);
  auto* counter = overlay->Add<UpBarCounter>(WorldUIKey::PlayerCounter);
  ASSERT_NE(counter, nullptr);
  EXPECT_NE(counter->Label(), nullptr);
}

TEST_F(HudTemplates, TheWidgetsAndBannersHoldTheirParts) {
  auto* row = Make<Zolt::UI::WidgetWave>("templates/ui/widget_wave");
  ASSERT_NE(row, nullptr);
  // The two lists run in parallel: filled mark i belongs to slot i, so they must be equally long
  // and in the same order.
  EXPECT_EQ(row->indicatorRoot.size(), row->indicatorFilled.size());
  for (size_t i = 0; i < row->indicatorFilled.size(); ++i)
    EXPECT_EQ(row->indicatorFilled[i]->parent(), row->indicatorRoot[i].Get()) << "a mark sits in its slot";
  auto* combo = Make<Zolt::UI::ComboCounter>("templates/ui/combo_counter");
  ASSERT_NE(combo, nullptr);
  // The cast gives null both for an empty reference and for a counter of another type, so one
  // check covers both.
  EXPECT_NE(dynamic_cast<AbilityComboCounter*>(combo->abilityComboCounter.Get()), nullptr);
  EXPECT_GT(combo->PunchStep(), 0);
  auto* banners = Make<Notifications>("templates/ui/notifications");
  ASSERT_NE(banners, nullptr);
  EXPECT_TRUE(banners->locationName && banners->waveCleared && banners->levelUp && banners->abilityDescription &&
              banners->backdrop);
  banners->ShowWaveCleared();
  EXPECT_TRUE(banners->waveCleared->gameObject().activeSelf());
}

TEST_F(HudTemplates, TheBossAnnouncementRunsItsAnimationOnceAndGoes) {
  auto* player = Make<AnnouncerLocation>("templates/ui/announcer_location");
  ASSERT_NE(player, nullptr);
  auto* ui = Zolt::UI::UIManager::Instance();
  // The manager gets the place to announce in and the template to show before the call that uses
  // both; the item it made is then read back through Current().
  ui->announcerLocation = player;
  ui->bossAnnouncer = engine().Assets().Load<engine::GameObject>("templates/ui/boss_announcement");
  ui->ShowBossAnnouncer(Zolt::Data::EnemyItemID{});
  // Held as a Ref because the item is destroyed during the test: the Ref then turns false, where a
  // plain pointer would dangle.
  const engine::Ref<AnnouncerLocationItem> item(player->Current());
  ASSERT_TRUE(item);
  Seconds(0.2);
  ASSERT_TRUE(item) << "still playing";
  EXPECT_TRUE(item->gameObject().activeSelf());
  // 2.0 / 1.9 is about 1.05 s; with the 0.1 s margin and the 0.2 s already spent, the check falls
  // about 1.35 s after the announcement began.
  Seconds(2.0 / 1.9 + 0.1);
  EXPECT_FALSE(item) << "gone once \"Play\" has run once at speed 1.9";
}

}  // namespace
