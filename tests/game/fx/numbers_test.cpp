// Heal and damage numbers once started, and the damage-number manager that shows nothing in this edition.
#include "engine/serial/serial.hpp"
#include "engine/ui/rect_transform.hpp"
#include "flow/runtime.hpp"
#include "fx/damage_numbers.hpp"
#include "fx_fixture.hpp"

namespace fx_test {
namespace {

using engine::Vec2;

// The heal tests call Evaluate themselves after each frame, while the damage test lets the
// visualizer do the stepping.
class NumbersTest : public FxFixture {
 protected:
  void SetUp() override {
    FxFixture::SetUp();
    // A level runtime that stays out of the way: its gameplay time is what the numbers step with.
    runtime = Spawn<Runtime>("[Runtime]");
    // Disabled, the runtime does not run a level of its own, but its TimeScale can still be set to
    // pause the numbers.
    runtime->SetEnabled(false);
  }
  HealDig* MakeHealDig() {
    engine::GameObject* go = engine::GameObject::CreateWithTransform("Heal", "engine.RectTransform");
    auto* dig = go->AddComponent<HealDig>();
    dig->label = go->AddComponent<engine::Text>();
    // The start position matters to the later checks: sinking by 3 takes y from 20 to 17.
    static_cast<engine::RectTransform&>(go->transform()).SetAnchoredPosition({5, 20});
    // One linear curve drives all three effects. At its end value of 1 the offset is complete,
    // while alpha and scale have both reached zero.
    dig->offsetCurve = dig->fadeCurve = dig->scaleCurve = engine::Curve::Linear(0, 0, 1, 1);
    return dig;
  }
  static engine::RectTransform& Rect(HealDig* dig) {
    return static_cast<engine::RectTransform&>(dig->label->transform());
  }
  Runtime* runtime = nullptr;
};

TEST_F(NumbersTest, AHealNumberShowsTheAmountRoundedDown) {
  HealDig* dig = MakeHealDig();
  // The fraction is cut off, not rounded: 12.9 shows 12, and an amount below one shows +0.
  for (auto [amount, text] : std::vector<std::pair<float, const char*>>{{12.9f, "+12"}, {3, "+3"}, {0.4f, "+0"}}) {
    dig->Setup(amount);
    EXPECT_EQ(dig->label->text, text);
  }
}

TEST_F(NumbersTest, OverOneSecondAHealNumberSinksThreeUnitsFadesAndShrinks) {
  HealDig* dig = MakeHealDig();
  dig->Setup(5);
  int frames = 0;
  // The limit of 200 frames keeps a number that never ends from hanging the test.
  while (!dig->Ended() && frames < 200) {
    Frames(1);
    dig->Evaluate();
    ++frames;
  }
  // A lifetime of one second takes 60 frames; the tolerance of one allows for rounding in the
  // summed frame times.
  EXPECT_NEAR(frames, 60, 1);
  // One more step renders the end state; the time stays at the lifetime.
  dig->Evaluate();
  EXPECT_TRUE(dig->Ended());
  EXPECT_NEAR(glm::distance(Rect(dig).anchoredPosition(), Vec2(5, 17)), 0, 1e-3);
  EXPECT_NEAR(dig->label->color.a, 0, 1e-4);
  EXPECT_NEAR(dig->label->transform().localScale().x, 0, 1e-4);
  Frames(5);
  dig->Evaluate();
  EXPECT_TRUE(dig->Ended());
  // A new amount starts again from wherever the label is.
  dig->Setup(1);
  EXPECT_FALSE(dig->Ended());
  // Setup takes the label's current position as the new start, so a reused number begins at 17 and
  // not at the 20 it first had.
  EXPECT_EQ(dig->initialPos, Vec2(5, 17));
}

TEST_F(NumbersTest, PausedGameplayFreezesAHealNumber) {
  HealDig* dig = MakeHealDig();
  dig->Setup(5);
  Frames(1);
  dig->Evaluate();
  // Only the gameplay time stops. Engine frames go on below, so a number stepped with engine time
  // would fail here.
  runtime->TimeScale = 0;
  const float time = dig->time;
  for (int i = 0; i < 10; ++i) {
    Frames(1);
    dig->Evaluate();
  }
  EXPECT_FLOAT_EQ(dig->time, time);
  EXPECT_FALSE(dig->Ended());
}

TEST_F(NumbersTest, ALifetimeOfZeroEndsAtOnceWithoutDividingByIt) {
  HealDig* dig = MakeHealDig();
  // With no lifetime to divide by, the first Evaluate must go straight to the end state instead of
  // producing an invalid alpha.
  dig->lifetime = 0;
  dig->Setup(5);
  dig->Evaluate();
  EXPECT_TRUE(dig->Ended());
  EXPECT_NEAR(dig->label->color.a, 0, 1e-4);
}

TEST_F(NumbersTest, AStartedDamageNumberRisesAndReturnsToItsPoolAfterItsLifetime) {
  // The label is a child object, so the component reaches it through the reference to id 4. The
  // fade keys fall from 1 to 0 over a lifetime of 0.5 s.
  AddAsset(
      "templates/test_fx/dig",
      json{{"format", "zolt-scene/1"},
           {"objects",
            json::array({json{{"id", 1},
                              {"name", "Dig"},
                              {"components", json::array({json{{"id", 2},
                                                               {"type", "DamageDig"},
                                                               {"fields",
                                                                {{"m_Label", {{"$ref", 4}}},
                                                                 {"m_Lifetime", 0.5},
                                                                 {"m_Gravity", {{"keys", {{0, 1, 0, 0}}}}},
                                                                 {"m_Fade", {{"keys", {{0, 1, 0, 0}, {1, 0, 0, 0}}}}},
                                                                 {"m_Scale", {{"keys", {{0, 1, 0, 0}}}}}}}}})}},
                         json{{"id", 3},
                              {"name", "Label"},
                              {"parent", 1},
                              {"components", json::array({json{{"id", 4}, {"type", "engine.Text"}}})}}})}});
  engine::GameObject* tmpl = engine().Assets().Load<engine::GameObject>("templates/test_fx/dig");
  DamageVisualizer* visualizer = DamageVisualizer::Instance();
  auto* dig = Pool::Instance()->Get(tmpl, nullptr)->GetComponent<DamageDig>();
  ASSERT_NE(dig, nullptr);
  dig->Setup(12.5f, {1, 0, 0}, engine::Color::Red());
  EXPECT_EQ(dig->m_Label->text, "12");
  EXPECT_FLOAT_EQ(dig->m_Label->color.a, 1);
  // From here on the visualizer moves the number; the test itself never calls Evaluate on it.
  visualizer->Register(*dig);
  const float y0 = dig->m_Label->transform().position().y;
  // Ten frames are about 0.17 s, roughly a third of the lifetime, so the number is still on its
  // way.
  Frames(10);
  EXPECT_GT(dig->m_Label->transform().position().y, y0);
  EXPECT_LT(dig->m_Label->color.a, 1);
  // The total is now about 0.67 s. The number must have left the visualizer's list and also be
  // free in the pool; if it stayed in the list, it would be stepped after its return.
  Seconds(0.5);
  EXPECT_EQ(visualizer->Count(), 0u);
  EXPECT_FALSE(dig->gameObject().activeSelf());
  EXPECT_EQ(Pool::Instance()->FreeCount(tmpl), 1);
}

}  // namespace
}  // namespace fx_test
