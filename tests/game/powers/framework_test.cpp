// The ability framework on a live hero: copies, levels and their add effects, superpowers, the lifetime of copies
// and the level flow's wave hooks.
#include "engine/serial/serial.hpp"
#include "powers_kit.hpp"

namespace {

using namespace powers_test;
using Zolt::FX::FXType;

// Records the hero's tap and frame hooks.
class ProbeTaps : public Ability, public IAbilityAction, public IAbilityUpdatable {
  // Gives the class the type name that Make uses in its test; the name resolves only after SetUp
  // has registered the class.
  ENGINE_TYPE(ProbeTaps, Ability, "Test.ProbeTaps")

 public:
  std::vector<int> taps;
  int updates = 0;
  // Whether the hero's attack was already in process when the latest tap arrived. Each tap
  // overwrites it, and with no current attack it is false.
  bool attackRunningAtTap = false;
  void ActionAbility(engine::Vec2Int direction, Character& c) override {
    taps.push_back(direction.x);
    attackRunningAtTap = c.GetCurrent() && c.GetCurrent()->InProcess();
  }
  void UpdateAbility(Character&) override { ++updates; }
};

// Fixture for the framework tests: a live hero, sound rows for the two ids used most, and a cached
// three-level template whose add effect can be counted.
class Framework : public PowersKit {
 protected:
  void SetUp() override {
    PowersKit::SetUp();
    // Registration comes after the base SetUp and before any Make that names Test.ProbeTaps.
    engine::Engine::Types().Register<ProbeTaps>();
    SpawnHero();
    AddSoundRow(AbilityItemID::DOT_FIRE);
    AddSoundRow(AbilityItemID::VAMPIRE);
  }
  // An add effect on the body that outlives the test's frames.
  static json AddFx(FXType type = FXType::Punch0) {
    // A play time of 30 keeps each effect active through the test, so ActiveEffects works as a
    // running count of the adds that were played.
    return json::array({json{{"fxClass", 1}, {"fXType", static_cast<int>(type)}, {"playTime", 30}, {"spawnRoot", 1}}});
  }
  // Made on first use and then reused, so repeated adds in one test all come from the same asset.
  // Its three progression entries give it three levels. gtest builds a new fixture for each test,
  // so the cache starts empty every time.
  Ability& Stack3() {
    if (!stack3_)
      stack3_ = &Make("powers/stack3", "Test.ProbeStack", {{"progression", {1, 2, 3}}, {"fXSettings", AddFx()}});
    return *stack3_;
  }
  Ability* stack3_ = nullptr;
  // A total since the start of the test, not since the last call, so the expected numbers below
  // only grow.
  int Sounds() const { return Played("ability_add"); }
};

TEST_F(Framework, StackingRaisesTheLevelAndReplaysTheAddEffectsUnlessSilent) {
  Ability& tmpl = Stack3();
  // A start level of -1 asks for no particular level: a new copy begins at level 1, and a held one
  // rises by one.
  hero->AddAbility(tmpl, AbilityItemID::DOT_FIRE, false, -1);
  auto* held = Held<ProbeStack>();
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(ActiveEffects(FXType::Punch0), 1);
  EXPECT_EQ(Sounds(), 1);

  hero->AddAbility(tmpl, AbilityItemID::DOT_FIRE, false, -1);
  EXPECT_EQ(held->Level(), 2);
  EXPECT_EQ(ActiveEffects(FXType::Punch0), 2);
  EXPECT_EQ(Sounds(), 2);

  // The level still rises to 3, while the effect and sound counts stay at 2.
  hero->AddAbility(tmpl, AbilityItemID::DOT_FIRE, true, -1);  // silent
  EXPECT_EQ(held->Level(), 3);
  EXPECT_TRUE(held->IsMaxLevel());
  EXPECT_EQ(ActiveEffects(FXType::Punch0), 2);
  EXPECT_EQ(Sounds(), 2);

  hero->AddAbility(tmpl, AbilityItemID::DOT_FIRE, false, -1);  // at the top: nothing at all
  EXPECT_EQ(held->Level(), 3);
  EXPECT_EQ(CountHeld(AbilityItemID::DOT_FIRE), 1);
  EXPECT_EQ(ActiveEffects(FXType::Punch0), 2);
  EXPECT_EQ(Sounds(), 2);
}

// ProbePlain does not stack, so the second add changes nothing and must not replay the effect or
// the sound.
TEST_F(Framework, APlainPowerAddedTwiceKeepsOneCopyAndPlaysItsAddOnce) {
  Ability& tmpl = Make("powers/plain", "Test.ProbePlain", {{"fXSettings", AddFx(FXType::Dash)}});
  hero->AddAbility(tmpl, AbilityItemID::VAMPIRE, false, -1);
  hero->AddAbility(tmpl, AbilityItemID::VAMPIRE, false, -1);
  EXPECT_EQ(CountHeld(AbilityItemID::VAMPIRE), 1);
  EXPECT_EQ(ActiveEffects(FXType::Dash), 1);
  EXPECT_EQ(Sounds(), 1);
}

TEST_F(Framework, ABoosterLevelStartsSilentlyAndAHeldCopyRisesByOneInstead) {
  Ability& tmpl = Stack3();
  // With no copy held, the start level is used as given, so the new copy begins at 2 rather than
  // 1.
  hero->AddAbility(tmpl, AbilityItemID::DOT_FIRE, true, 2);
  ASSERT_NE(Held<ProbeStack>(), nullptr);
  EXPECT_EQ(Held<ProbeStack>()->Level(), 2);
  EXPECT_EQ(ActiveEffects(FXType::Punch0), 0);
  EXPECT_EQ(Sounds(), 0);

  hero->RemoveAbility(*Held<ProbeStack>());
  hero->AddAbility(tmpl, AbilityItemID::DOT_FIRE, false, -1);  // the selected ability
  // The 3 is ignored because a copy is already held: it goes from 1 to 2 and does not jump to 3.
  hero->AddAbility(tmpl, AbilityItemID::DOT_FIRE, true, 3);    // then the booster draws the same one
  EXPECT_EQ(Held<ProbeStack>()->Level(), 2);
  EXPECT_EQ(CountHeld(AbilityItemID::DOT_FIRE), 1);
}

TEST_F(Framework, ALevelPastTheProgressionIsHeldAtTheTopAndStacksNoFurther) {
  // Level 7 is past the three entries of the progression, so the copy is held at 3 and the log
  // reports it. Unclamped, CurrentLevelData would look for an entry that does not exist.
  hero->AddAbility(Stack3(), AbilityItemID::DOT_FIRE, true, 7);
  auto* held = Held<ProbeStack>();
  EXPECT_EQ(held->Level(), 3);
  EXPECT_NO_THROW(held->CurrentLevelData());
  EXPECT_TRUE(log().Contains("DOT_FIRE was added at level 7 but has 3 levels"));
  hero->AddAbility(Stack3(), AbilityItemID::DOT_FIRE, true, -1);
  EXPECT_EQ(held->Level(), 3);
  // Set by hand past the top, a copy still refuses to stack.
  held->SetLevel(5);
  EXPECT_TRUE(held->IsMaxLevel());
  EXPECT_FALSE(held->StackAbility(*hero, Stack3(), false));
}

TEST_F(Framework, ACopyTakesTheAuthoredFieldsAndNotTheAssetsRuntimeState) {
  auto& tmpl = static_cast<ProbeStack&>(Stack3());
  // The asset is given runtime state on purpose. The copy must still start at level 1 and not
  // busy, while progression and fXSettings come across unchanged.
  tmpl.level = 3;
  tmpl.Busy = true;
  hero->AddAbility(tmpl, AbilityItemID::DOT_FIRE, false, -1);
  auto* copy = Held<ProbeStack>();
  ASSERT_NE(copy, &tmpl);
  EXPECT_EQ(copy->Level(), 1);
  EXPECT_FALSE(copy->Busy);
  EXPECT_EQ(copy->progression, (std::vector<float>{1, 2, 3}));
  ASSERT_EQ(copy->fXSettings.size(), 1u);
  EXPECT_EQ(copy->fXSettings[0].fXType, FXType::Punch0);
}

TEST_F(Framework, ARemovedCopyIsThrownAwayAfterTheFrame) {
  hero->AddAbility(Stack3(), AbilityItemID::DOT_FIRE, false, -1);
  // An engine::Ref turns false once its object is destroyed, which makes it possible to ask about
  // the copy after its removal. The two refs cover both ways to remove: by the copy itself and by
  // its class.
  engine::Ref<Ability> byCopy(Held<ProbeStack>());
  hero->RemoveAbility(*byCopy.Get());
  hero->AddAbility(Make("powers/plain", "Test.ProbePlain"), AbilityItemID::VAMPIRE, false, -1);
  engine::Ref<Ability> byClass(Held<ProbePlain>());
  hero->RemoveAbility<ProbePlain>();
  EXPECT_TRUE(byCopy);  // still readable by the caller in this frame
  Frames(1);
  EXPECT_FALSE(byCopy);
  EXPECT_FALSE(byClass);
  EXPECT_TRUE(engine().Assets().Load<Ability>("powers/stack3")) << "the asset itself stays";
}

TEST_F(Framework, ASuperpowerHidesTheOthersPlaysItsAddAndShowsThemAgainOnRemoval) {
  // Added silently, so the single sound counted below can only come from the superpower.
  hero->AddAbility(Stack3(), AbilityItemID::DOT_FIRE, true, -1);
  auto* other = Held<ProbeStack>();
  hero->AddBerserk(5);
  AddSoundRow(AbilityItemID::LASER_EYES);
  Ability& power = Make("powers/laser", "Test.ProbePlain", {{"fXSettings", AddFx(FXType::Dash)}});
  hero->AddAbility(power, AbilityItemID::LASER_EYES, false, -1);  // 103 is listed as a superpower by the kit
  EXPECT_EQ(other->hidden, 1);
  EXPECT_EQ(hero->DropPunchCount(), 0);
  EXPECT_EQ(ActiveEffects(FXType::Dash), 1);
  EXPECT_EQ(Sounds(), 1);
  // The newest ability is the last in the hero's list, so back() is the superpower's copy.
  Ability* held = hero->Abilities().back();
  hero->RemoveAbility(*held);
  EXPECT_EQ(other->shown, 1);

  // An ordinary power's removal shows nothing.
  hero->AddAbility(Make("powers/plain", "Test.ProbePlain"), AbilityItemID::VAMPIRE, true, -1);
  // shown stays at the 1 left by the superpower's removal; only that kind of removal brings the
  // others back.
  hero->RemoveAbility(*Held<ProbePlain>());
  EXPECT_EQ(other->shown, 1);
}

TEST_F(Framework, TheHeroCallsTapHooksAfterTheAttackStartsAndFrameHooksOnlyWhileTakingInput) {
  hero->AddAbility(Make("powers/taps", "Test.ProbeTaps"), AbilityItemID::VAMPIRE, true, -1);
  auto* probe = Held<ProbeTaps>();
  // The enemy stands on the left, so the tap to the left below has a target.
  SpawnEnemy(-2.6f, 10000);
  Frames(3);
  EXPECT_EQ(probe->updates, 3);
  EXPECT_TRUE(probe->taps.empty());
  Tap(-1);
  Frames(1);
  EXPECT_EQ(probe->taps, (std::vector<int>{-1}));
  EXPECT_TRUE(probe->attackRunningAtTap);
  // The attack is finished first, so the second tap can only be dropped because input is ignored,
  // not because the hero is busy.
  UntilIdle();
  hero->UserInputIgnore = true;
  // Read again here because UntilIdle ran an unknown number of frames, each of which may have
  // raised the count.
  const int updates = probe->updates;
  Tap(-1);
  Frames(5);
  EXPECT_EQ(probe->updates, updates);
  EXPECT_EQ(probe->taps.size(), 1u);
}

TEST_F(Framework, WaveHooksRunInListOrderAndSkipACopyRemovedOnTheWay) {
  // This copy removes the other abilities in its wave-end hook. It is added first, so its hook
  // runs while b is still waiting for its turn.
  hero->AddAbility(Make("powers/wa", "Test.ProbeWaves", {{"tag", "a"}, {"removeOthersOnEnd", true}}),
                   AbilityItemID::DOT_FIRE, true, -1);
  hero->AddAbility(Make("powers/wb", "Test.ProbeWaves", {{"tag", "b"}}), AbilityItemID::DOT_ACID, true, -1);
  // The hooks are called directly, without playing a level, so the log holds only these four
  // calls.
  AbilityHooks::BeginWave(*hero);
  AbilityHooks::EndLevel(*hero);
  AbilityHooks::EndWave(*hero);  // a removes b before b's turn
  AbilityHooks::EndWave(*hero);
  // b logs its begin and level hooks but no end: a takes it off the hero during the first EndWave,
  // before its turn. The second EndWave finds only a, hence a.end twice.
  EXPECT_EQ(HookLog(), (std::vector<std::string>{"a.begin", "b.begin", "a.level", "b.level", "a.end", "a.end"}));
}

}  // namespace
