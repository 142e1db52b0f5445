// Short-lived messages: the banners of the wave's end replace each other and time their round trips; the combo
// announcer pops in, holds and shrinks away on real time; announcement templates play after their delay and go
// once their animation has run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/db.hpp"
#include "engine/serial/serial.hpp"
#include "hud_fixture.hpp"
#include "ui/announcer.hpp"
#include "ui/notifications.hpp"
#include "ui/ui_manager.hpp"

namespace {

using engine::Vec2;

// Fixture with one Notifications component wired to four texts and a backdrop, all children of the
// same object. Tests reach the banners through the component's own references, so no lookups by
// name are needed.
class Banners : public hudtest::HudKit {
 protected:
  void SetUp() override {
    HudKit::SetUp();
    engine::GameObject* go = hudtest::Fill(canvas->transform(), "Notifications");
    // The object is switched off before the component is added and switched on again only when
    // every reference is set, so activation meets a complete Notifications and not one with empty
    // fields.
    go->SetActive(false);
    banners = go->AddComponent<Notifications>();
    // Each text gets a CanvasGroup on its own object, because Alpha() looks the group up there and
    // dereferences it without a check.
    auto text = [&](const char* name) {
      engine::GameObject* t = engine::ui::NewObject(name, &go->transform());
      t->AddComponent<engine::CanvasGroup>();
      return t->AddComponent<engine::Text>();
    };
    banners->locationName = text("Location");
    banners->waveCleared = text("WaveCleared");
    banners->levelUp = text("LevelUp");
    banners->abilityDescription = text("Description");
    engine::GameObject* back = engine::ui::NewObject("Backdrop", &go->transform());
    banners->backdrop = back->AddComponent<engine::CanvasGroup>();
    go->SetActive(true);
  }
  static float Alpha(engine::Text* t) { return t->gameObject().GetComponent<engine::CanvasGroup>()->alpha; }
  // Reads the text object's own flag, so the state of its parents plays no part in the answer.
  static bool On(engine::Text* t) { return t->gameObject().activeSelf(); }
  Notifications* banners = nullptr;
};

TEST_F(Banners, AllBannersStartHiddenAndRoundTripsAddBothFadesToTheHold) {
  for (auto* t : {banners->locationName.Get(), banners->waveCleared.Get(), banners->levelUp.Get(),
                  banners->abilityDescription.Get()})
    EXPECT_FALSE(On(t));
  EXPECT_FALSE(banners->backdrop->gameObject().activeSelf());
  // With the defaults this is a hold of 2 plus two fades of 0.5, stretched by 3 %: 3 * 1.03 =
  // 3.09.
  EXPECT_FLOAT_EQ(banners->RoundTripTime(), 3.09f);
  EXPECT_FLOAT_EQ(banners->RoundTripTime2(), 3.09f);
  // Only the second hold is changed here, so the next expectations tell the two apart: 2 + 2 *
  // 0.25 = 2.5 for the first and 4 + 2 * 0.25 = 4.5 for the second, each times 1.03.
  banners->showNotificationFor2 = 4;
  banners->animationTime = 0.25f;
  EXPECT_FLOAT_EQ(banners->RoundTripTime(), 2.5f * 1.03f);
  EXPECT_FLOAT_EQ(banners->RoundTripTime2(), 4.5f * 1.03f);
  // The third round trip has neither a hold nor the 3 % margin: just two fades of 0.25.
  EXPECT_FLOAT_EQ(banners->RoundTripTime3(), 0.5f);
}

TEST_F(Banners, ABannerFadesInHoldsAndFadesOutWithinItsRoundTrip) {
  banners->ShowWaveCleared();
  EXPECT_TRUE(On(banners->waveCleared.Get()));
  EXPECT_EQ(Alpha(banners->waveCleared.Get()), 0);
  // Slightly longer than the 0.5 fade, so both the banner and the backdrop must have reached full
  // alpha.
  Seconds(0.6);
  EXPECT_NEAR(Alpha(banners->waveCleared.Get()), 1, 1e-4);
  EXPECT_NEAR(banners->backdrop->alpha, 1, 1e-4);
  // Waits out the rest of the trip counted from the show: 3.09 - 0.6 = 2.49 more seconds.
  Seconds(banners->RoundTripTime() - 0.6);
  EXPECT_FALSE(On(banners->waveCleared.Get()));
  EXPECT_FALSE(banners->backdrop->gameObject().activeSelf());
}

TEST_F(Banners, ANewBannerReplacesTheShownOneAtOnceAndTheBackdropStartsAgain) {
  banners->ShowWaveCleared();
  // One second in, the first banner is past its fade and holding, so the replacement interrupts a
  // fully visible banner.
  Seconds(1);
  banners->ShowLevelUp();
  EXPECT_FALSE(On(banners->waveCleared.Get()));
  EXPECT_TRUE(On(banners->levelUp.Get()));
  EXPECT_EQ(banners->backdrop->alpha, 0);
  // Now 3.6 seconds have passed since the first show but only 2.6 since the second. A timer left
  // over from the first banner would have run out at 3.09 and hidden the new one too early.
  Seconds(2.6);
  EXPECT_TRUE(On(banners->levelUp.Get())) << "the new banner has its own full round trip";
  EXPECT_FALSE(On(banners->waveCleared.Get())) << "the old one does not come back";
  // Brings the second banner to 3.2 seconds, just past its own 3.09.
  Seconds(0.6);
  EXPECT_FALSE(On(banners->levelUp.Get()));
}

// One row of the parameterised test. The two members are plain function pointers, so the lambdas
// given for them must not capture anything; they get the component as an argument instead.
struct TextCase {
  const char* name;
  void (*show)(Notifications&);
  engine::Text* (*banner)(Notifications&);
  const char* text;
};

class BannerTexts : public Banners, public ::testing::WithParamInterface<TextCase> {};

TEST_P(BannerTexts, EachShowPutsItsTextOnItsBanner) {
  GetParam().show(*banners);
  engine::Text* t = GetParam().banner(*banners);
  EXPECT_TRUE(On(t));
  EXPECT_EQ(t->text, GetParam().text);
}

// ShowWave and ShowAbilityDescription share the description banner, and ShowLocationName puts
// "Entering " before the name. The last lambda turns the row's name into the test's name, so names
// must be unique and hold only characters that gtest accepts.
INSTANTIATE_TEST_SUITE_P(
    Shows, BannerTexts,
    ::testing::Values(TextCase{"BossDefeated", [](Notifications& n) { n.ShowWave("BOSS DEFEATED"); },
                               [](Notifications& n) { return n.abilityDescription.Get(); }, "BOSS DEFEATED"},
                      TextCase{"Ability", [](Notifications& n) { n.ShowAbilityDescription("Fire fists"); },
                               [](Notifications& n) { return n.abilityDescription.Get(); }, "Fire fists"},
                      TextCase{"Location", [](Notifications& n) { n.ShowLocationName("Docks"); },
                               [](Notifications& n) { return n.locationName.Get(); }, "Entering Docks"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- combo announcer

class ComboAnnouncer : public hudtest::HudKit {
 protected:
  void SetUp() override {
    HudKit::SetUp();
    engine::GameObject* go = hudtest::Box(canvas->transform(), "Announcer", {540, 1200}, {600, 200});
    // Kept off until the text is assigned, for the same reason as in the banner fixture.
    go->SetActive(false);
    announcer = go->AddComponent<Zolt::UI::Announcer>();
    announcer->text = go->AddComponent<engine::Text>();
    go->SetActive(true);
  }
  // Looks at x alone, as the tests follow only the size of the pop-in.
  float Scale() const { return announcer->transform().localScale().x; }
  Zolt::UI::Announcer* announcer = nullptr;
};

TEST_F(ComboAnnouncer, TheWordPopsInHoldsAndShrinksAwayOnRealTime) {
  // Activation alone already leaves the word at scale zero, before any Init or Fly.
  EXPECT_EQ(Scale(), 0);
  Zolt::UI::AnnouncerInfo info;
  info.text = "Awesome";
  info.gradient.topLeft = engine::Color::Red();
  announcer->Init(info);
  EXPECT_EQ(announcer->text->text, "AWESOME");
  EXPECT_EQ(announcer->text->colorGradient.topLeft, engine::Color::Red());
  // Game time stands still from here on, so an animation driven by scaled time would never leave
  // scale zero.
  SetTimeScale(0);
  announcer->Fly();
  RealSeconds(0.55);
  EXPECT_NEAR(Scale(), 1, 1e-3);
  // 1.25 real seconds after Fly the word is still at full size; the next wait ends at 1.85, by
  // which time it has shrunk away.
  RealSeconds(0.7);
  EXPECT_NEAR(Scale(), 1, 1e-3) << "holding";
  RealSeconds(0.6);
  EXPECT_NEAR(Scale(), 0, 1e-4);
  EXPECT_FALSE(announcer->Flying());
}

TEST_F(ComboAnnouncer, FlyingDuringAPopInFinishesTheOldOneFirst) {
  auto& rect = hudtest::RT(&announcer->gameObject());
  const Vec2 start = rect.anchoredPosition();
  announcer->Fly();
  RealSeconds(0.7);
  // Pushes the announcer off its place in mid-flight, so that the return to the start position by
  // the second Fly becomes visible.
  rect.SetAnchoredPosition(start + Vec2(50, 0));
  announcer->Fly();
  EXPECT_EQ(rect.anchoredPosition(), start) << "the old pop-in ended at once";
  EXPECT_TRUE(announcer->Flying());
  // The old flight was at 0.7 seconds, so a scale strictly between 0 and 1 this soon after the
  // second Fly shows that the growth began anew.
  RealSeconds(0.2);
  EXPECT_GT(Scale(), 0);
  EXPECT_LT(Scale(), 1) << "the new one starts from nothing";
}

TEST_F(ComboAnnouncer, TheMoreDamageAnnouncerRestoresItsTextsGradientAfterItsPopIn) {
  engine::GameObject* go = hudtest::Box(canvas->transform(), "MoreDamage", {540, 1000}, {600, 200});
  go->SetActive(false);
  auto* more = go->AddComponent<Zolt::UI::AnnouncerMoreDamage>();
  auto* a = engine::ui::NewObject("A", &go->transform())->AddComponent<engine::Text>();
  auto* b = engine::ui::NewObject("B", &go->transform())->AddComponent<engine::Text>();
  // Only the first text gets blue. The check at the end finds blue on both, so the gradient put
  // back is that of the first text.
  a->colorGradient.topLeft = engine::Color::Blue();
  more->texts = {a, b};
  go->SetActive(true);
  engine::VertexGradient g;
  g.topLeft = engine::Color::Green();
  more->Init(g);
  EXPECT_EQ(b->colorGradient.topLeft, engine::Color::Green());
  more->Show();
  // The new gradient must still be there after one second and be gone after two; the restore falls
  // between these checks.
  RealSeconds(1);
  EXPECT_EQ(a->colorGradient.topLeft, engine::Color::Green());
  RealSeconds(1);
  EXPECT_EQ(a->colorGradient.topLeft, engine::Color::Blue());
  EXPECT_EQ(b->colorGradient.topLeft, engine::Color::Blue());
}

// ---------------------------------------------------------------- announcement templates

// A template of one UI object (with a rectangle) carrying one component.
engine::json UiTemplate(const char* name, const char* type) {
  engine::json doc = kit::Scene(name, type);
  // The anchors stretch over the whole parent on purpose: the boss test can then see that playing
  // the template moves both of them to the centre.
  doc["objects"][0]["rect"] = {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}};
  return doc;
}

class Announcements : public hudtest::HudKit {
 protected:
  void SetUp() override {
    HudKit::SetUp();
    engine::GameObject* go = hudtest::Fill(canvas->transform(), "AnnouncerLocation");
    // The slot is the first child of the player's object, which is where played items are expected
    // to be parented.
    slot = hudtest::Fill(go->transform(), "Slot");
    player = go->AddComponent<AnnouncerLocation>();
    AddAsset("test/boss_intro", UiTemplate("BossIntro", "AnnouncerLocationItem"));
    // Differs from the other template in its component: a CanvasGroup and no
    // AnnouncerLocationItem.
    AddAsset("test/no_item", UiTemplate("NoItem", "engine.CanvasGroup"));
  }
  engine::GameObject* Load(const char* path) { return engine().Assets().Load<engine::GameObject>(path); }
  engine::GameObject* slot = nullptr;
  AnnouncerLocation* player = nullptr;
};

TEST_F(Announcements, TheBossAnnouncementPlaysTheDefaultTemplateAfterItsDelayUnderTheFirstChild) {
  auto* ui = Zolt::UI::UIManager::Instance();
  ui->announcerLocation = player;
  ui->bossAnnouncer = Load("test/boss_intro");
  // The id is default-constructed, and the template played for it is the manager's bossAnnouncer.
  ui->ShowBossAnnouncer(Zolt::Data::EnemyItemID{});
  AnnouncerLocationItem* item = player->Current();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->transform().parent(), &slot->transform());
  EXPECT_FALSE(item->gameObject().activeSelf()) << "waiting for its delay";
  // transform() gives the base type, while the anchors belong to RectTransform, so the cast also
  // proves that the item kept its rectangle.
  auto* rect = dynamic_cast<engine::RectTransform*>(&item->transform());
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->anchorMin(), Vec2(0.5f));
  EXPECT_EQ(rect->anchorMax(), Vec2(0.5f));
  Seconds(0.1);
  EXPECT_FALSE(item->gameObject().activeSelf());
  // Adds up to 0.15 seconds, so the delay must end after 0.1 and no later than this.
  Seconds(0.05);
  EXPECT_TRUE(item->gameObject().activeSelf());
  Seconds(5);
  EXPECT_TRUE(player->Current()) << "a template whose animation never ends stays on screen";
}

TEST_F(Announcements, ATemplateWithoutAnItemIsRefusedWithAnErrorNamingIt) {
  player->Play(*Load("test/no_item"), 0, 1);
  EXPECT_EQ(player->Current(), nullptr);
  bool named = false;
  // Scans all logged texts for the quoted template name, whatever else the message says.
  for (const auto& t : log().Texts()) named |= t.find("'NoItem'") != std::string::npos;
  EXPECT_TRUE(named);
  // The children are counted a frame later, so that a copy whose removal waits for the end of the
  // frame is gone too.
  Frames(1);
  EXPECT_EQ(slot->transform().childCount(), 0);
}

}  // namespace
