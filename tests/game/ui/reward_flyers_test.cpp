// Reward flyers credit their shares on arrival, the last one the remainder; their start stagger runs on game time;
// and what is still in flight when the scene is torn down or the application goes to the background is credited at
// once instead of being lost.
#include "ui/reward_flyers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/camera.hpp"
#include "engine/serial/serial.hpp"
#include "fx/eye.hpp"
#include "ui/currency_counters.hpp"
#include "widgets_fixture.hpp"

namespace widgets_test {
namespace {

using Zolt::UI::OverUIObject;
using Zolt::UI::WidgetGameOverUI;

// The scene has a game camera, a flyer camera, one counter per currency and the widget under test.
// Tests start an animation from the payer, advance time with Seconds or RealSeconds, and then read
// the inventory, because the saved value shows whether a share has been credited.
class Flyers : public WidgetsFixture {
 protected:
  void SetUp() override {
    WidgetsFixture::SetUp();
    // Builds a scene asset holding one object with one component of the given type, which is the
    // shape the widget's template fields are loaded from in this setup.
    auto flyer = [](const char* name, const char* type) {
      return json{{"format", "zolt-scene/1"},
                  {"objects",
                   json::array({json{
                       {"id", 1}, {"name", name}, {"components", json::array({json{{"id", 2}, {"type", type}}})}}})}};
    };
    AddAsset("test/flyers/coin", flyer("CoinFlyer", "Zolt.UI.CoinOverUIObject"));
    AddAsset("test/flyers/token", flyer("TokenFlyer", "Zolt.UI.TokenOverUIObject"));

    Eye::ResetInstance();
    auto* game = SpawnObject("GameCamera")->AddComponent<engine::Camera>();
    // The flight test measures from this depth: -10 plus the distance of 5 passed to the animation
    // puts the destination near z = -5.
    game->transform().SetPosition(Vec3(0, 0, -10));
    game->gameObject().AddComponent<Eye>();
    auto* flyerCamera = SpawnObject("FlyerCamera")->AddComponent<engine::Camera>();
    flyerCamera->transform().SetPosition(Vec3(0, 0, -10));

    coins = AddScreen<Zolt::UI::CoinsCounter>("Coins", {540, 1800});
    coins->text = engine::ui::NewObject("Label", &coins->transform())->AddComponent<engine::Text>();
    tokens = AddScreen<Zolt::UI::TokensCounter>("Tokens", {900, 1800});
    tokens->text = engine::ui::NewObject("Label", &tokens->transform())->AddComponent<engine::Text>();
    widget = AddScreen<WidgetGameOverUI>("GameOverUI");
    widget->gameOverUICamera = flyerCamera;
    widget->coinFlyerTemplate = engine().Assets().Load<engine::GameObject>("test/flyers/coin");
    widget->tokenFlyerTemplate = engine().Assets().Load<engine::GameObject>("test/flyers/token");
    payer = Box("QuestButton", {540, 300});
    StartManager();
    Frames(1);
  }

  // Records the amount of every save of one currency from now on.
  void Credits(PrefsData<int>& saved) {
    // The listener and the fixture share the vector, so the listener can go on writing after this
    // function returns.
    auto credits = std::make_shared<std::vector<int>>();
    // Starting from the current value turns each save into a difference: a change from 100 to 109
    // is recorded as 9.
    auto last = std::make_shared<int>(saved.Value());
    saved.OnChange.Add([credits, last](const int& v) {
      credits->push_back(v - *last);
      *last = v;
    });
    credits_ = credits;
  }
  // Sorting a copy keeps the comparison independent of arrival order. Credits must have been
  // called first, since the pointer is null until then.
  std::vector<int> Sorted() const {
    std::vector<int> v = *credits_;
    std::sort(v.begin(), v.end());
    return v;
  }
  // The search takes in inactive objects too, so flyers resting in the pool are visited and have
  // to report that they are not flying.
  int Flying() const {
    int n = 0;
    for (auto* f : engine::Object::FindObjectsOfType<OverUIObject>(true)) n += f->Flying();
    return n;
  }

  Zolt::UI::CoinsCounter* coins = nullptr;
  Zolt::UI::TokensCounter* tokens = nullptr;
  WidgetGameOverUI* widget = nullptr;
  engine::GameObject* payer = nullptr;
  std::shared_ptr<std::vector<int>> credits_;
};

TEST_F(Flyers, SharesAddUpToThePaymentWithTheRemainderOnTheLastFlyer) {
  struct Case {
    const char* name;
    bool tokens;
    int count, overall;
    // Kept apart from overall because a payment with no flyers credits nothing, whatever its
    // amount.
    int credited;
    std::vector<int> credits;  // sorted
  };
  // Shares are whole numbers: 95 over 10 gives 9 each, nine flyers carry 81 and the last brings
  // 14. For -10 over 3 the share is -3, two flyers carry -6 and the last -4, which sorts to the
  // front.
  const std::vector<Case> cases = {
      {"ten coin flyers for 95", false, 10, 95, 95, {9, 9, 9, 9, 9, 9, 9, 9, 9, 14}},
      {"one token flyer per token", true, 4, 4, 4, {1, 1, 1, 1}},
      {"a debit goes in the same shares", false, 3, -10, -10, {-4, -3, -3}},
      {"no flyers: nothing credited", false, 0, 50, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrefsData<int>& saved = c.tokens ? inventory().Tokens : inventory().Coins;
    // Set before Credits is called, so the reset itself is not recorded as a credit.
    saved = 100;
    Credits(saved);
    if (c.tokens)
      widget->PlayGetTokensAnimation(nullptr, payer->transform(), c.count, c.overall, 5);
    else
      widget->PlayGetCoinsAnimation(nullptr, payer->transform(), c.count, c.overall, 5);
    EXPECT_EQ(saved.Value(), 100);  // nothing before the flyers arrive
    Seconds(1.6);
    EXPECT_EQ(saved.Value(), 100 + c.credited);
    EXPECT_EQ(Sorted(), c.credits);
    // The recorder comes off before the next case, which may use the same currency and writes 100
    // to it again.
    saved.OnChange.Clear();
  }
}

TEST_F(Flyers, FlyersFlyFromThePayerToTheCounterAndGoBackToThePool) {
  widget->PlayGetCoinsAnimation(nullptr, payer->transform(), 3, 30, 5);
  // Late enough for the three flyers to have left and too early for one to have landed.
  Seconds(0.2);
  EXPECT_EQ(Flying(), 3);
  const Vec3 destination = engine::Object::FindObjectsOfType<OverUIObject>(true).front()->destination;
  // the counter's point about 5 in front of the game camera, up the screen
  EXPECT_GT(destination.z, -6);
  EXPECT_LT(destination.z, -4.5);
  EXPECT_GT(destination.y, 0);
  Seconds(1.4);
  EXPECT_EQ(Flying(), 0);
  // Landed flyers still exist as inactive objects. Their scale must be back at 1, or the next
  // flight would start with the size the last one ended on.
  for (auto* f : engine::Object::FindObjectsOfType<OverUIObject>(true)) {
    EXPECT_FALSE(f->gameObject().activeSelf());
    EXPECT_EQ(f->transform().localScale(), Vec3(1));
  }
  EXPECT_EQ(inventory().Coins.Value(), 30);
}

TEST_F(Flyers, TheStartStaggerWaitsOnGameTime) {
  widget->fxCoinSpawnDurationOffset = 0.1f;
  // Game time stands still while RealSeconds goes on, so a stagger counted in real time would
  // release flyers during the two seconds below.
  SetTimeScale(0);
  widget->PlayGetCoinsAnimation(nullptr, payer->transform(), 10, 100, 5);
  RealSeconds(2);
  // only a flyer drawn with no delay at all may have left
  EXPECT_LE(Flying(), 1);
  EXPECT_EQ(inventory().Coins.Value(), 0);
  SetTimeScale(1);
  Seconds(2.5);
  EXPECT_EQ(inventory().Coins.Value(), 100);
}

TEST_F(Flyers, WhatIsInFlightWhenTheSceneGoesIsCreditedAtOnce) {
  inventory().Coins = 10;
  widget->PlayGetCoinsAnimation(nullptr, payer->transform(), 10, 95, 5);
  // Some flyers may have landed by now, but not the whole payment; the total must come to 10 + 95
  // = 105 however the shares were split between arrival and teardown.
  Seconds(0.6);
  EXPECT_LT(inventory().Coins.Value(), 105);
  LoadTestScene("Elsewhere", json{{"format", "zolt-scene/1"}, {"objects", json::array()}});
  Frames(1);
  EXPECT_EQ(inventory().Coins.Value(), 105);
  // Waiting past the normal arrival time shows that no share is credited a second time.
  Seconds(2);
  EXPECT_EQ(inventory().Coins.Value(), 105);
}

TEST_F(Flyers, GoingToTheBackgroundCreditsWhatIsInFlightAndArrivalsAfterwardAddNothing) {
  inventory().Tokens = 0;
  widget->PlayGetTokensAnimation(nullptr, payer->transform(), 20, 20, 5);
  Seconds(0.3);
  EXPECT_EQ(inventory().Tokens.Value(), 0);
  engine().SetApplicationPaused(true);
  Frames(1);
  EXPECT_EQ(inventory().Tokens.Value(), 20);
  // With nothing pending in the ledger, the flyers that land after the resume have no amount left
  // to add.
  EXPECT_EQ(Zolt::UI::RewardLedger::Instance()->Pending(Zolt::UI::RewardCurrency::Tokens), 0);
  engine().SetApplicationPaused(false);
  Seconds(2);
  EXPECT_EQ(inventory().Tokens.Value(), 20);
  EXPECT_EQ(Flying(), 0);
}

TEST_F(Flyers, WithoutAFlyerTemplateThePaymentIsStillMadeAndLogged) {
  // Set after SetUp has started the manager, so it takes the place of the template loaded there.
  Zolt::UI::CoinOverUIObject::SetFlyerTemplate(nullptr);
  widget->PlayGetCoinsAnimation(nullptr, payer->transform(), 2, 40, 5);
  // No frame runs between the call and this check, so the full 40 has to be credited within the
  // call itself.
  EXPECT_EQ(inventory().Coins.Value(), 40);
  EXPECT_TRUE(log().ContainsSubstring("no flyer template"));
}

}  // namespace
}  // namespace widgets_test
