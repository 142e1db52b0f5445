// The world-anchored HUD: bars follow their owners on screen through the game camera and go with them; a bar fills
// from empty, its ghost trails until the health stands still or the fourth hit in a row; the low-HP warning pulses
// at a fifth of the hero's health and gives way to popups; the enemy detector lights the edge an enemy is close to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/parametr.hpp"
#include "enemies/enemy.hpp"
#include "engine/render/camera.hpp"
#include "engine/serial/serial.hpp"
#include "engine/tween/verbs.hpp"
#include "fx/eye.hpp"
#include "hud_fixture.hpp"
#include "save/inventory.hpp"
#include "ui/enemy_detector.hpp"
#include "ui/health_bar.hpp"
#include "ui/low_hp_indicator.hpp"
#include "ui/popup.hpp"
#include "ui/ui_manager.hpp"
#include "ui/up_bar_counter.hpp"

namespace {

using engine::Vec2;
using engine::Vec3;
using Zolt::UI::HealthBar;
using Zolt::UI::HPOverlay;
using Zolt::UI::WorldUIKey;

// Checks the HUD elements that follow or react to characters: bars and counters on the overlay,
// the low-health warning and the enemy detector. Each group has its own fixture over HudKit, and
// its tests change a position, a health or a popup, let frames or seconds run, and read back
// anchors, positions, colours or active flags. WorldBars tests spawn the hero themselves when they
// need one, while LowHp and Detector spawn it in SetUp before they build their widget. Most
// results appear only after time has run, so the waits between a change and its check are part of
// each test.
class WorldBars : public hudtest::HudKit {
 protected:
  void SetUp() override {
    HudKit::SetUp();
    // The kit's overlay moves onto the screen-sized canvas, so bars are placed in the canvas's space.
    auto* onCanvas = hudtest::Fill(canvas->transform(), "HPOverlay")->AddComponent<HPOverlay>();
    // The containers are taken over before the old overlay is destroyed, so that adding by key
    // still has its templates to copy from.
    onCanvas->containers = overlay->containers;
    engine::Object::Destroy(&overlay->gameObject());
    overlay = onCanvas;
    // The manager has to name the new overlay too; the bars of spawned characters are expected
    // under the same object that the tests read.
    Zolt::UI::UIManager::Instance()->hpOverlay = overlay;
    Frames(1);
  }

  // Where the overlay should put a point: its screen point, relative to the canvas's centre.
  Vec2 Expected(Vec3 world) const {
    // Subtracting half of 1080 x 1920 moves the origin from the screen's corner to its centre: a
    // screen point of (640, 960) becomes (100, 0), which compares directly with a bar's
    // localPosition.
    const Vec3 s = Zolt::UI::GameCamera()->WorldToScreenPoint(world);
    return Vec2(s.x - 540, s.y - 960);
  }

  // A bar with a fill and a ghost, added to the overlay as a copy of a prototype.
  HealthBar* MakeBar() {
    // The prototype is needed only until Add has copied it, children included. The copy's fill and
    // ghost must be its own parts, since the prototype is destroyed before the bar is returned.
    engine::GameObject* proto = engine::ui::NewObject("BarProto");
    auto* p = proto->AddComponent<HealthBar>();
    for (auto* part : {&p->_fill, &p->_ghostFill}) {
      engine::GameObject* go = engine::ui::NewObject("Part", &proto->transform());
      // Anchors from 0 to 1 stretch the part over the whole bar, so that its right anchor can
      // stand for the filled fraction.
      hudtest::RT(go).SetAnchors({0, 0}, {1, 1});
      *part = &hudtest::RT(go);
    }
    HealthBar* bar = overlay->Add(*p);
    engine::Object::Destroy(proto);
    return bar;
  }
  // The filled fraction is read from the right anchor: 0 is empty, 0.5 half and 1 full.
  static float FillOf(const HealthBar& bar) { return bar._fill->anchorMax().x; }
  static float GhostOf(const HealthBar& bar) { return bar._ghostFill->anchorMax().x; }
};

TEST_F(WorldBars, ABarFollowsItsOwnerThroughTheCameraAndGoesWithIt) {
  SpawnHero();
  Enemy* e = SpawnEnemy(3, 60);
  auto* bar = dynamic_cast<HealthBar*>(e->HealthBar());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(&bar->transform().parent()->gameObject(), &overlay->gameObject());
  Frames(30);  // the camera settles on the hero
  const Vec2 at = Expected(e->Position() + bar->Offset());
  EXPECT_NEAR(bar->transform().localPosition().x, at.x, 0.5f);
  EXPECT_NEAR(bar->transform().localPosition().y, at.y, 0.5f);

  e->transform().SetPosition(e->Position() + Vec3(1.5f, 0, 0));
  Frames(1);
  // The expected point is worked out again after the frame, so a camera movement during it would
  // count on both sides of the comparison.
  const Vec2 moved = Expected(e->Position() + bar->Offset());
  EXPECT_GT(moved.x, at.x + 10) << "the owner moved on screen";
  EXPECT_NEAR(bar->transform().localPosition().x, moved.x, 0.5f);

  // A Ref turns false once its object is destroyed, which a raw pointer could not show.
  const engine::Ref<HealthBar> ref(bar);
  e->AddDamage(1000, hero, Zolt::RuntimeFlow::AttackType::NORMAL, false, true);
  Frames(1);
  EXPECT_FALSE(ref) << "the bar goes with its owner's death";
}

TEST_F(WorldBars, AnOwnerThatGoesAwayWithoutHandingItsBarsBackTakesThemWithIt) {
  SpawnHero();
  // The hero alone brings two elements; checking this first keeps the later zero from passing on
  // an overlay that was empty from the start.
  ASSERT_EQ(overlay->Count(), 2);
  // The object is destroyed directly instead of being killed by damage, so the overlay itself has
  // to drop the elements whose owner is gone.
  engine::Object::Destroy(&hero->gameObject());
  Frames(2);
  EXPECT_EQ(overlay->Count(), 0) << "no bar is left reading a health that is gone";
}

TEST_F(WorldBars, TheHerosCounterRidesAboveIt) {
  SpawnHero();
  auto* counter = dynamic_cast<UpBarCounter*>(hero->bigCounter());
  ASSERT_NE(counter, nullptr);
  Frames(30);
  const Vec2 at = Expected(hero->Position() + counter->Offset());
  EXPECT_NEAR(counter->transform().localPosition().x, at.x, 0.5f);
  EXPECT_NEAR(counter->transform().localPosition().y, at.y, 0.5f);
}

TEST_F(WorldBars, ANewBarFillsFromEmptyAndItsGhostFollowsOnceTheHealthStandsStill) {
  SpawnHero();
  HealthBar* bar = MakeBar();
  bar->Track(hero->transform(), Vec3(0, 2, 0), &hero->Health(), false);
  // Read before a frame has run, so the empty fill comes from Track itself.
  EXPECT_EQ(FillOf(*bar), 0) << "a new bar starts empty";
  Frames(1);
  Seconds(0.12);
  EXPECT_NEAR(FillOf(*bar), 1, 1e-4) << "full in 0.1 s";
  EXPECT_LT(GhostOf(*bar), 1) << "the ghost waits";
  // With the 0.12 s above this makes 0.77 s, enough for the health to count as standing still and
  // for the ghost to reach the fill.
  Seconds(0.3 + 0.35);
  EXPECT_NEAR(GhostOf(*bar), 1, 1e-4);
}

// The healths are percentages of the hero's full health, and caughtAtOnce picks which of the two
// early checks the test applies.
struct GhostCase {
  const char* name;
  std::vector<float> healths;  // one change per frame, from full (100)
  bool caughtAtOnce;           // the ghost moved within 0.1 s of the last change
};

class GhostCases : public WorldBars, public ::testing::WithParamInterface<GhostCase> {};

TEST_P(GhostCases, TheGhostCatchesUpAtTheFourthChangeBelowFullInARow) {
  SpawnHero();
  HealthBar* bar = MakeBar();
  ::Health& h = hero->Health();
  bar->Track(hero->transform(), Vec3(0), &h, false);
  Frames(1);
  // The ghost has to rest at 1 before the hits begin, or a late first fill would be mistaken for a
  // reaction to them.
  Seconds(1);  // the first fill and its ghost are done
  ASSERT_NEAR(GhostOf(*bar), 1, 1e-4);
  for (float v : GetParam().healths) {
    // The percentage is taken of Value(), not of the current health, so the steps do not compound:
    // with a full health of 200, 90 sets 180 and 80 then sets 160.
    h.SetCurrentValue(v * h.Value() / 100);
    Frames(1);
  }
  Seconds(0.1);
  const float target = GetParam().healths.back() / 100;
  // An early ghost must have covered over 30% of its way: for a target of 0.6 the bound is 1 - 0.3
  // * 0.4 = 0.88. A waiting ghost must still be at 1.
  if (GetParam().caughtAtOnce)
    EXPECT_LT(GhostOf(*bar), 1 - 0.3f * (1 - target));
  else
    EXPECT_NEAR(GhostOf(*bar), 1, 1e-4);
  // After another second without changes the ghost arrives in each case, whether or not it started
  // early.
  Seconds(1);
  EXPECT_NEAR(GhostOf(*bar), target, 1e-3) << "the ghost always ends at the health";
}

// The third case also has four changes, but only 90, 80 and 70 are below full, so its ghost still
// waits. The names become part of the test names, where gtest accepts no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Hits, GhostCases,
                         ::testing::Values(GhostCase{"FourHits", {90, 80, 70, 60}, true},
                                           GhostCase{"ThreeHits", {90, 80, 70}, false},
                                           GhostCase{"AHealToFullDoesNotCount", {90, 80, 100, 70}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two element classes whose element interface sits at different places within them, and a class that is none.
struct PlacedLog {
  // Addresses of the probes in the order their Process ran, so one comparison covers identity,
  // order and the number of calls.
  std::vector<const void*> placed;
};
class LeadProbe : public engine::Behaviour, public Zolt::UI::IWorldUI {
  ENGINE_TYPE(LeadProbe, engine::Behaviour, "Test.WorldLeadProbe")
 public:
  // Null until the test sets it on the copy. Process dereferences it, so it has to be set before
  // the next frame.
  PlacedLog* log = nullptr;
  void Process(engine::Camera*, HPOverlay&) override { log->placed.push_back(this); }
};
// The virtual destructor and five doubles take up room between Behaviour and IWorldUI in
// TrailProbe, so the interface lies further into that object than in LeadProbe.
struct Padding {
  virtual ~Padding() = default;
  double pad[5] = {};
};
class TrailProbe : public engine::Behaviour, public Padding, public Zolt::UI::IWorldUI {
  ENGINE_TYPE(TrailProbe, engine::Behaviour, "Test.WorldTrailProbe")
 public:
  PlacedLog* log = nullptr;
  // Here this is adjusted from the interface back to the whole TrailProbe. It equals the pointer
  // the test holds only when the call came in through the right part of the object; an offset
  // borrowed from LeadProbe would give another address.
  void Process(engine::Camera*, HPOverlay&) override { log->placed.push_back(this); }
};
// Has no IWorldUI, so the overlay must pass over it although it sits on the same object as the two
// others.
class PlainProbe : public engine::Behaviour {
  ENGINE_TYPE(PlainProbe, engine::Behaviour, "Test.WorldPlainProbe")
};

TEST_F(WorldBars, EveryElementClassIsPlacedAsItselfFrameAfterFrame) {
  engine::Engine::Types().Register<LeadProbe>();
  engine::Engine::Types().Register<TrailProbe>();
  engine::Engine::Types().Register<PlainProbe>();
  PlacedLog log;
  std::vector<const void*> expected;
  for (int i = 0; i < 2; ++i) {
    engine::GameObject* proto = engine::ui::NewObject("Probes");
    proto->AddComponent<PlainProbe>();
    proto->AddComponent<TrailProbe>();
    proto->AddComponent<LeadProbe>();
    // Add is given one component but copies its whole object, so the other probes are fetched from
    // the copy. Trail was added before lead, and the expected order follows that.
    engine::GameObject* made = &overlay->Add(*proto->GetComponent<LeadProbe>())->gameObject();
    engine::Object::Destroy(proto);
    auto* trail = made->GetComponent<TrailProbe>();
    auto* lead = made->GetComponent<LeadProbe>();
    trail->log = lead->log = &log;
    expected.push_back(trail);
    expected.push_back(lead);
  }
  Frames(1);
  // The first frame's entries are dropped, so the log holds just the two full frames that follow:
  // four probes twice, eight entries.
  log.placed.clear();
  Frames(2);
  std::vector<const void*> twice = expected;
  twice.insert(twice.end(), expected.begin(), expected.end());
  EXPECT_EQ(log.placed, twice) << "each element once a frame, in order, through its own interface";
}

TEST_F(WorldBars, AddWithAKeyNoContainerHoldsGivesNothing) {
  const int before = overlay->Count();
  EXPECT_EQ(overlay->Add<HealthBar>(WorldUIKey::AbsorbingShieldPlayerBar), nullptr);
  EXPECT_EQ(overlay->Add<UpBarCounter>(WorldUIKey::EnemyBar), nullptr) << "a template without the component";
  // A failed Add must not leave a copy behind on the overlay.
  EXPECT_EQ(overlay->Count(), before);
}

TEST_F(WorldBars, TheNameOnAnEnemysBarShowsOnlyInTheSprintGroup) {
  HealthBar* bar = MakeBar();
  auto* label = engine::ui::NewObject("Name", &bar->transform())->AddComponent<engine::Text>();
  bar->_selfName = label;
  Inventory::Instance()->ABGroupSprint20 = 0;
  bar->SetSelfName("Thug");
  EXPECT_FALSE(label->gameObject().activeSelf());
  // The group is looked at when the name is set, so the flag is changed first and the same name is
  // then set again.
  Inventory::Instance()->ABGroupSprint20 = 1;
  bar->SetSelfName("Thug");
  EXPECT_TRUE(label->gameObject().activeSelf());
  EXPECT_EQ(label->text, "Thug");
  bar->SetSelfName("");
  EXPECT_FALSE(label->gameObject().activeSelf());
}

// ---------------------------------------------------------------- counter above the hero

TEST_F(WorldBars, TheCounterSwapsItsNumberAtTheBottomOfABounceAndFadesOutAtZero) {
  engine::GameObject* go = engine::ui::NewObject("Counter", &overlay->transform());
  auto* label = go->AddComponent<engine::Text>();
  auto* counter = go->AddComponent<UpBarCounter>();
  // The particle system is wired by hand, while the text is simply placed on the counter's own
  // object.
  counter->fx = go->AddComponent<engine::ParticleSystem>();
  counter->ChangeCounter(5);
  EXPECT_EQ(label->text, "") << "the text changes at the bottom of the bounce";
  EXPECT_TRUE(counter->fx->isPlaying());
  Seconds(0.25);
  EXPECT_EQ(label->text, "5");
  EXPECT_FLOAT_EQ(label->color.a, 1);

  // The particles are stopped and cleared first, so that playing again could only come from the
  // repeated call.
  counter->fx->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
  counter->ChangeCounter(5);
  EXPECT_FALSE(counter->fx->isPlaying()) << "a repeated value replays nothing";
  // A bounce would still be under way after 0.05 s, so a scale of 1 here means that none began.
  Seconds(0.05);
  EXPECT_FLOAT_EQ(label->transform().localScale().x, 1) << "nor bounces";

  counter->ChangeCounter(0);
  Seconds(0.25);
  EXPECT_NEAR(label->color.a, 0, 1e-4);
  EXPECT_EQ(label->text, "0");
}

// ---------------------------------------------------------------- low-HP warning

class ProbePopup : public Zolt::UI::Popup<bool> {
  ENGINE_TYPE(ProbePopup, Zolt::UI::Popup<bool>, "Test.HudProbePopup")
};

// The hero, the warning and a registered popup are in place before each test, with the health
// still untouched.
class LowHp : public hudtest::HudKit {
 protected:
  void SetUp() override {
    HudKit::SetUp();
    engine::Engine::Types().Register<ProbePopup>();
    SpawnHero();
    engine::GameObject* go = hudtest::Fill(canvas->transform(), "LowHP");
    warning = go->AddComponent<LowHPIndicator>();
    warning->_image = go->AddComponent<engine::Image>();
    warning->_activeFromColor = engine::Color(1, 0, 0, 1);
    warning->_activeToColor = engine::Color(0.5f, 0, 0, 1);
    engine::GameObject* popupGo = hudtest::Fill(canvas->transform(), "Popup");
    popupGo->AddComponent<engine::CanvasGroup>();
    popup = popupGo->AddComponent<ProbePopup>();
    // HidePopup is later called with this type, so the popup must carry it, and it must be on the
    // manager's list to be found.
    popup->screenType = Zolt::UI::ScreenType::POPUP_PAUSE;
    Zolt::UI::UIManager::Instance()->screens.push_back(popup);
    Frames(1);
  }
  // Each fraction is of the full health: 0.25 followed by 0.19 gives 19%, not 19% of a quarter.
  void SetHealth(float fraction) { hero->Health().SetCurrentValue(fraction * hero->Health().Value()); }
  LowHPIndicator* warning = nullptr;
  ProbePopup* popup = nullptr;
};

TEST_F(LowHp, TheWarningPulsesAtAFifthOfTheHealthAndStopsAboveIt) {
  EXPECT_EQ(warning->_image->color, engine::Color::White()) << "starts inactive";
  // 0.25 and 0.19 lie on either side of the 0.2 limit.
  SetHealth(0.25f);
  Frames(1);
  EXPECT_FALSE(warning->IsActive());
  SetHealth(0.19f);
  Frames(1);
  EXPECT_TRUE(warning->IsActive());
  // From white to the first colour, (1, 0, 0), green falls from 1 to 0. The second colour has no
  // green either, so the next check watches red, which drops from 1 toward 0.5.
  Seconds(0.35);
  EXPECT_NEAR(warning->_image->color.g, 0, 0.05f) << "reached the first pulse colour";
  Seconds(0.25);
  EXPECT_LT(warning->_image->color.r, 0.95f) << "and pulses toward the second";
  SetHealth(0.8f);
  Frames(1);
  EXPECT_FALSE(warning->IsActive());
  Seconds(0.15);
  EXPECT_EQ(warning->_image->color, engine::Color::White());
}

TEST_F(LowHp, AnOpenPopupSwitchesTheWarningOffAndClosingItAtLowHealthSwitchesItOnAgain) {
  // The health stays at a tenth from here on, so the changes that follow come from the popup and
  // from the check being switched off.
  SetHealth(0.1f);
  Frames(1);
  ASSERT_TRUE(warning->IsActive());
  Zolt::UI::UIManager::Instance()->ShowPopup<ProbePopup, bool>([](bool) {});
  Frames(1);
  EXPECT_FALSE(warning->IsActive());
  Zolt::UI::UIManager::Instance()->HidePopup(Zolt::UI::ScreenType::POPUP_PAUSE);
  Frames(1);
  EXPECT_TRUE(warning->IsActive());
  // The check is switched off before hiding; otherwise the next frames would find the health still
  // low and turn the warning on again.
  warning->SetShouldUpdate(false);
  warning->Hide(0.5f);
  Frames(2);
  EXPECT_FALSE(warning->IsActive()) << "with its check off the warning stays off";
}

// ---------------------------------------------------------------- enemy detector

class Detector : public hudtest::HudKit {
 protected:
  void SetUp() override {
    HudKit::SetUp();
    SpawnHero();
    engine::GameObject* go = hudtest::Fill(canvas->transform(), "Detector");
    // The object stays inactive while the component is added and its markers are assigned, so it
    // first becomes active with both in place.
    go->SetActive(false);
    detector = go->AddComponent<Zolt::UI::EnemyDetector>();
    detector->left = hudtest::Box(go->transform(), "LeftMark", {20, 960}, {40, 40});
    detector->right = hudtest::Box(go->transform(), "RightMark", {1060, 960}, {40, 40});
    detector->left->SetActive(false);
    detector->right->SetActive(false);
    go->SetActive(true);
    // RightEdge reads the camera, so it is given time to settle on the hero first.
    Frames(30);
  }
  // The x of the view's right edge on the play plane at the hero's height.
  float RightEdge() const {
    engine::Camera* cam = Zolt::UI::GameCamera();
    // The hero's own viewport height and depth are kept and only x is replaced by 1, the right
    // side of the view, so the point converted back lies on the edge at the hero's distance from
    // the camera.
    const Vec3 v = cam->WorldToViewportPoint(hero->Position());
    return cam->ViewportToWorldPoint(Vec3(1, v.y, v.z)).x;
  }
  Zolt::UI::EnemyDetector* detector = nullptr;
};

TEST_F(Detector, AnEnemyJustPastTheRightEdgeLightsTheRightMarkerUntilItEntersOrLeaves) {
  // Taken once, since the hero does not move during the test. The enemy is then put 2 units past
  // the edge, 1 inside it and 8 past it, which places the detector's outer limit somewhere from 2
  // to 8.
  const float edge = RightEdge();
  Enemy* e = SpawnEnemy(edge + 2);
  Frames(1);
  EXPECT_TRUE(detector->right->activeSelf());
  EXPECT_FALSE(detector->left->activeSelf());
  // Only x changes, so the enemy keeps its height and depth and crosses just the side edge.
  e->transform().SetPosition(Vec3(edge - 1, e->Position().y, e->Position().z));
  Frames(1);
  EXPECT_FALSE(detector->right->activeSelf()) << "in view";
  e->transform().SetPosition(Vec3(edge + 8, e->Position().y, e->Position().z));
  Frames(1);
  EXPECT_FALSE(detector->right->activeSelf()) << "too far";
}

}  // namespace
