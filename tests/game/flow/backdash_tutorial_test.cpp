// The back-dash lesson on the shipped level that brings the first big thug, played on the real controls: before
// every swing of that thug time slows, the swing is held and only the left panel is open; the left tap brings the
// controls back and the swing waits for the whole back-dash each time; the thug's death saves the stage for good.
#include <gtest/gtest.h>

#include "../kit/shipped_level_fixture.hpp"
#include "combat/character.hpp"
#include "combat/punch_attack.hpp"
#include "enemies/enemy.hpp"
#include "enemies/melee_ai.hpp"
#include "flow/ftue_backdash.hpp"
#include "flow/ftue_utility.hpp"
#include "flow/runtime.hpp"
#include "foundation/time_manager.hpp"
#include "save/inventory.hpp"
#include "ui/screen_controls.hpp"

namespace shippedlevel {
namespace {

using Zolt::FTUEBackdash;
using Zolt::UI::Composition;

class BackdashLesson : public ShippedLevelTest {
 protected:
  FTUEBackdash* Lesson() const { return engine::Object::FindObjectOfType<FTUEBackdash>(); }
  MeleeAI* Thug() const {
    FTUEBackdash* lesson = Lesson();
    Enemy* e = lesson ? lesson->rightEnemy.Get() : nullptr;
    return e ? dynamic_cast<MeleeAI*>(e->AI()) : nullptr;
  }
  bool Prompting() const {
    FTUEBackdash* lesson = Lesson();
    return lesson && lesson->wasIndicationLeft && !lesson->leftBackdashFinished;
  }
  bool ThugDead() const {
    FTUEBackdash* lesson = Lesson();
    return lesson && lesson->rightEnemy && lesson->rightEnemy->IsDead();
  }
  Zolt::UI::ScreenControls* Controls() const { return engine::Object::FindObjectOfType<Zolt::UI::ScreenControls>(); }
  bool PanelActive(const char* name) const {
    for (auto* t : engine::Object::FindObjectsOfType<engine::RectTransform>(true))
      if (t->gameObject().Name() == name) return t->gameObject().activeInHierarchy();
    return false;
  }
  // Answers a prompt with the left tap and returns the gameplay time the held swing waited after it.
  float AnswerAndTimeTheRelease() {
    MeleeAI* thug = Thug();
    TapAt(ControlsPoint(-1));
    float waited = 0;
    for (int i = 0; i < 600 && thug->waitForAttack; ++i) {
      waited += Runtime::Instance()->DeltaTime();
      Step();
    }
    EXPECT_FALSE(thug->waitForAttack) << "the swing goes ahead";
    return waited;
  }
};

TEST_F(BackdashLesson, EverySwingOfTheFirstBigThugPromptsAndWaitsForAWholeBackdash) {
  Seed("COMPLETION", R"({"level":3,"wave":0,"superPunchFill":0.0,"lastUnlockedLocation":0})");
  Seed("FTUE_STATE", "99");
  Seed("FTUE_STAGES", R"({"firstTutorial":true,"backdash":false})");
  Boot();
  ASSERT_TRUE(RunUntil([this] { return CurrentComposition() == Composition::META_MAIN; }, 10)) << Problems();
  RealSeconds(1.5);
  ASSERT_TRUE(TapButton("PlayWidget/Button"));
  ASSERT_TRUE(RunUntil([this] { return Lesson() != nullptr; }, 240, true)) << "taps " << taps << Problems();
  // A left tap before the lesson has taken its thug is no answer to a prompt.
  TapAt(ControlsPoint(-1));
  ASSERT_TRUE(RunUntil([this] { return Thug() != nullptr; }, 60, true)) << "taps " << taps << Problems();
  EXPECT_EQ(engine::Object::FindObjectsOfType<FTUEBackdash>().size(), 1u);
  // From here the hero only answers the lesson; other enemies may hit it but cannot end the level.
  Hero()->IsGod = true;

  for (int swing = 0; swing < 2; ++swing) {
    ASSERT_TRUE(RunUntil([this] { return Prompting(); }, 60)) << "swing " << swing << Problems();
    MeleeAI* thug = Thug();
    EXPECT_TRUE(thug->waitForAttack) << "the swing is held";
    EXPECT_EQ(thug->AIState(), AI::State::Charge);
    EXPECT_LT(TimeManager::Instance()->GetTimeScale(FTUEBackdash::kOwner), 1) << "time is slowed";
    EXPECT_EQ(Controls()->wantedDirection, engine::Vec2Int(-1, 0)) << "the left side is pointed at";
    EXPECT_FALSE(PanelActive("RightPanel")) << "only the left tap is open";
    // The finger shows over the left side it teaches.
    FTUEUtility* overlay = FTUEUtility::Instance();
    ASSERT_NE(overlay->_tapRoot.Get(), nullptr);
    EXPECT_TRUE(overlay->_tapRoot->gameObject().activeInHierarchy());
    EXPECT_EQ(overlay->TapTarget(), Controls()->darkLeft.Get());
    const auto dark = Controls()->darkLeft->GetWorldCorners();
    const float fingerX = overlay->_tapRoot->position().x;
    EXPECT_TRUE(fingerX >= dark[0].x && fingerX <= dark[2].x) << fingerX << " outside the left side";
    const float duration = Hero()->CurrentPunchAttack()->BackdashDuration();
    const float waited = AnswerAndTimeTheRelease();
    EXPECT_GE(waited, duration - 1e-3f) << "swing " << swing << " is released before the back-dash is over";
    EXPECT_TRUE(PanelActive("RightPanel")) << "the controls are back";
    RealSeconds(0.6);
    EXPECT_FLOAT_EQ(TimeManager::Instance()->GetTimeScale(FTUEBackdash::kOwner), 1);
  }

  // The hero fights the thug down, answering each further prompt.
  const double start = engine::Time::realtimeAsDouble;
  while (!ThugDead() && engine::Time::realtimeAsDouble - start < 120) {
    Hero()->IsGod = true;
    RunUntil([this] { return Prompting() || ThugDead(); }, 5, true);
    if (Prompting()) AnswerAndTimeTheRelease();
  }
  ASSERT_TRUE(ThugDead()) << Problems();
  EXPECT_TRUE(Inventory::Instance()->ftueStages.Value().backdash);
  EXPECT_NE(Saved("FTUE_STAGES").find("\"backdash\":true"), std::string::npos) << Saved("FTUE_STAGES");
}

}  // namespace
}  // namespace shippedlevel
