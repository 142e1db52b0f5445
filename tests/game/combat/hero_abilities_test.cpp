// The ability host: one copy per id, stacking into held copies, the swing trails, removal with and without the
// hook, hiding, and the loading of powers with the booster ability.
#include "../kit/combat_kit.hpp"
#include "combat/character.hpp"
#include "combat/punch_attack.hpp"
#include "data/db.hpp"
#include "engine/serial/serial.hpp"
#include "powers/ability_combo_counter.hpp"
#include "powers/ability_shields.hpp"
#include "powers/talents.hpp"
#include "save/inventory.hpp"

namespace {

using kit::CombatKit;
using Zolt::Data::AbilityItemID;

// A stackable power with three levels that counts the offers it receives.
class TestStack : public AbilityStackable<float> {
  // SetUp registers the type under this name, and the kit assets name their class by the same
  // string. A change here must be made in the kit::Asset calls too.
  ENGINE_TYPE(TestStack, AbilityStackable<float>, "Test.TestStack")

 public:
  // Counts every offer, taken or refused, so a test can tell being asked apart from gaining a
  // level.
  int offers = 0;
  // Hide and Show only count and do not call the base, while OnRemove counts and then passes the
  // call on.
  int hidden = 0, shown = 0, removed = 0;
  // The count goes up before the base decides, and the base's answer is returned unchanged, so the
  // hero stacks exactly as it would with an ordinary stackable power.
  bool StackAbility(Zolt::RuntimeFlow::Character& c, Ability& a, bool fx) override {
    ++offers;
    return AbilityStackable<float>::StackAbility(c, a, fx);
  }
  void Hide(Zolt::RuntimeFlow::Character&) override { ++hidden; }
  void Show(Zolt::RuntimeFlow::Character&) override { ++shown; }
  void OnRemove(Zolt::RuntimeFlow::Character& c) override {
    ++removed;
    Ability::OnRemove(c);
  }
};

// A power without levels. It cannot take another copy into itself, so a repeated id has to go down
// the path that adds nothing.
class TestPlain : public Ability {
  ENGINE_TYPE(TestPlain, Ability, "Test.TestPlain")
};

// Registers the two test powers, adds their assets and only then spawns the hero. The hero
// therefore already holds what its own load gave it, and tests compare against a size taken
// beforehand or look at the end of the list.
class Abilities : public CombatKit {
 protected:
  void SetUp() override {
    CombatKit::SetUp();
    engine::Engine::Types().Register<TestStack>();
    engine::Engine::Types().Register<TestPlain>();
    // Two assets of one class with equal progressions. They let the hero hold the same class twice
    // under different ids, which a single template could not show.
    AddAsset("kit/stack_a", kit::Asset("Test.TestStack", {{"progression", {1, 2, 3}}}));
    AddAsset("kit/stack_b", kit::Asset("Test.TestStack", {{"progression", {1, 2, 3}}}));
    AddAsset("kit/plain", kit::Asset("Test.TestPlain", engine::json::object()));
    SpawnHero();
  }
  // Gives the loaded template itself, not a copy, so what the hero writes on it stays visible to
  // the test. The path must name an asset that was added, since the result is dereferenced at
  // once.
  Ability& Tmpl(const char* path) { return *engine().Assets().Load<Ability>(path); }
  // Counts by dynamic_cast, so powers derived from T are counted as well.
  template <class T>
  int Held() const {
    int n = 0;
    for (Ability* a : hero->Abilities()) n += dynamic_cast<T*>(a) != nullptr;
    return n;
  }
  // Starts a punch so that the current attack carries its per-blow swing.
  PunchAttack* Swinging() {
    // The tap needs a frame to become a punch; before that there is no attack of this tap to
    // return.
    Tap(1);
    Frames(1);
    return hero->CurrentPunchAttack();
  }
};

TEST_F(Abilities, TheHeroCopiesTheTemplateAndNamesItById) {
  Ability& tmpl = Tmpl("kit/plain");
  hero->AddAbility(tmpl, AbilityItemID::VAMPIRE, false, -1);
  Ability* copy = hero->Abilities().back();
  EXPECT_NE(copy, &tmpl);
  EXPECT_EQ(copy->abilityID, AbilityItemID::VAMPIRE);
  // The id is expected on the template as well as on the copy, so adding a power also changes the
  // loaded asset.
  EXPECT_EQ(tmpl.abilityID, AbilityItemID::VAMPIRE);
}

TEST_F(Abilities, ARepeatedPlainIdAddsNothingButStillDropsTheSwing) {
  hero->AddAbility(Tmpl("kit/plain"), AbilityItemID::VAMPIRE, false, -1);
  // Taken after the first add, so that only the repeated add is measured.
  const size_t held = hero->Abilities().size();
  PunchAttack* p = Swinging();
  // Without a swing here the null check at the end would pass without proving anything.
  ASSERT_NE(p->SwingFX(), nullptr);
  hero->AddAbility(Tmpl("kit/plain"), AbilityItemID::VAMPIRE, false, -1);
  EXPECT_EQ(hero->Abilities().size(), held);
  EXPECT_EQ(p->SwingFX(), nullptr);
}

TEST_F(Abilities, AStackedAddRaisesTheHeldLevelAndLeavesTheSwing) {
  // A level of -1 means none is given: the new copy is expected to start at level 1.
  hero->AddAbility(Tmpl("kit/stack_a"), AbilityItemID::DOT_FIRE, false, -1);
  // The same pointer is read through the whole test, so the rising level is seen on the copy
  // already held and not on a replacement.
  auto* held = hero->HasAbility<TestStack>();
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->Level(), 1);
  PunchAttack* p = Swinging();
  ASSERT_NE(p->SwingFX(), nullptr);
  hero->AddAbility(Tmpl("kit/stack_a"), AbilityItemID::DOT_FIRE, false, -1);
  EXPECT_EQ(held->Level(), 2);
  EXPECT_EQ(Held<TestStack>(), 1);
  // An add that a held copy takes leaves the swing in place, whereas the repeated plain id above
  // clears it.
  EXPECT_NE(p->SwingFX(), nullptr);
  // The progression has three entries, so this add reaches the top level, 3.
  hero->AddAbility(Tmpl("kit/stack_a"), AbilityItemID::DOT_FIRE, false, -1);
  EXPECT_EQ(held->Level(), 3);
  // At its top level nothing takes the offer, and the id is held: nothing is added.
  hero->AddAbility(Tmpl("kit/stack_a"), AbilityItemID::DOT_FIRE, false, -1);
  EXPECT_EQ(held->Level(), 3);
  EXPECT_EQ(Held<TestStack>(), 1);
}

TEST_F(Abilities, EveryHeldStackableIsOfferedTheNewOneEvenAfterOneTookIt) {
  hero->AddAbility(Tmpl("kit/stack_a"), AbilityItemID::DOT_FIRE, false, -1);
  // The first copy refuses this one, so it becomes a second copy of the same class under its own
  // id.
  hero->AddAbility(Tmpl("kit/stack_b"), AbilityItemID::DOT_ACID, false, -1);
  ASSERT_EQ(Held<TestStack>(), 2);
  // The two added copies are the last two in the list; powers from the hero's own load stand
  // before them.
  auto* first = dynamic_cast<TestStack*>(hero->Abilities()[hero->Abilities().size() - 2]);
  auto* second = dynamic_cast<TestStack*>(hero->Abilities().back());
  const int firstBefore = first->offers;  // it was offered the second one too, and refused it
  hero->AddAbility(Tmpl("kit/stack_a"), AbilityItemID::DOT_FIRE, false, -1);
  EXPECT_EQ(first->offers, firstBefore + 1);
  // The second copy was not yet held during its own add, so the third add is the first offer it
  // sees. It still gets that offer although the first copy, asked earlier, took it.
  EXPECT_EQ(second->offers, 1);
  EXPECT_EQ(first->Level(), 2);
  EXPECT_EQ(second->Level(), 1);
}

TEST_F(Abilities, AGivenLevelIsSetOnTheNewCopy) {
  // Any level other than -1 would have to fit the progression; 3 is the top of {1, 2, 3}.
  hero->AddAbility(Tmpl("kit/stack_a"), AbilityItemID::DOT_FIRE, true, 3);
  EXPECT_EQ(hero->HasAbility<TestStack>()->Level(), 3);
}

TEST_F(Abilities, ADeadHeroAddsNothing) {
  // The flag is set directly, so the refusal is tested without the ragdoll, the event and the rest
  // of a real death.
  hero->_isDead = true;
  const size_t held = hero->Abilities().size();
  hero->AddAbility(Tmpl("kit/plain"), AbilityItemID::VAMPIRE, false, -1);
  EXPECT_EQ(hero->Abilities().size(), held);
}

TEST_F(Abilities, RemovalByCopyRunsTheHookAndByClassDoesNot) {
  hero->AddAbility(Tmpl("kit/stack_a"), AbilityItemID::DOT_FIRE, false, -1);
  auto* a = hero->HasAbility<TestStack>();
  // The copy leaves the hero's list, but the test goes on reading its counter, so it relies on
  // removal not destroying the object.
  hero->RemoveAbility(*a);
  EXPECT_EQ(a->removed, 1);
  EXPECT_EQ(hero->HasAbility<TestStack>(), nullptr);
  hero->RemoveAbility(*a);  // not held any more
  EXPECT_EQ(a->removed, 1);
  hero->AddAbility(Tmpl("kit/stack_b"), AbilityItemID::DOT_ACID, false, -1);
  auto* b = hero->HasAbility<TestStack>();
  // This form finds the power by class and drops it without calling OnRemove, so clean-up placed
  // in that hook does not run on this path.
  hero->RemoveAbility<TestStack>();
  EXPECT_EQ(b->removed, 0);
  EXPECT_EQ(hero->HasAbility<TestStack>(), nullptr);
}

// A scene reload destroys the hero; the engine keeps asset copies until someone destroys them.
TEST_F(Abilities, AHeroThatGoesAwayTakesItsPowerCopiesWithItButNotTheTemplates) {
  // An engine::Ref turns false once its object is destroyed, which a raw pointer could not tell.
  const engine::Ref<Ability> stack(&Tmpl("kit/stack_a")), plain(&Tmpl("kit/plain"));
  hero->AddAbility(*stack, AbilityItemID::DOT_FIRE, false, -1);
  hero->AddAbility(*plain, AbilityItemID::VAMPIRE, false, -1);
  // The list is copied before the hero goes, because the hero's own vector goes with it.
  std::vector<engine::Ref<Ability>> copies(hero->Abilities().begin(), hero->Abilities().end());
  ASSERT_GE(copies.size(), 3u) << "the combo counter's copy, and the two added";
  engine::Object::Destroy(&hero->gameObject());
  // One frame passes so that the destruction has been carried out before the references are
  // tested.
  Frames(1);
  for (const auto& copy : copies) EXPECT_FALSE(copy) << "a power copy outlived its hero";
  EXPECT_TRUE(stack);
  EXPECT_TRUE(plain);
}

TEST_F(Abilities, HidingAndShowingHappenOnceEach) {
  hero->AddAbility(Tmpl("kit/stack_a"), AbilityItemID::DOT_FIRE, false, -1);
  auto* a = hero->HasAbility<TestStack>();
  hero->HideAbilities();
  // The hero must remember that its powers are hidden: the repeated call reaches no power. The
  // same holds for showing them below.
  hero->HideAbilities();
  EXPECT_EQ(a->hidden, 1);
  hero->ShowAbilities();
  hero->ShowAbilities();
  EXPECT_EQ(a->shown, 1);
}

TEST_F(Abilities, ASuperpowerHidesTheOthersAndEndsWeaponPunches) {
  hero->AddAbility(Tmpl("kit/stack_a"), AbilityItemID::DOT_FIRE, false, -1);
  auto* other = hero->HasAbility<TestStack>();
  // Gives the hero five berserk punches, so that their loss to the superpower can be seen as a
  // count of 0.
  hero->AddBerserk(5);
  hero->AddAbility(Tmpl("kit/plain"), AbilityItemID::TORNADO, false, -1);  // 104 is a superpower in the kit
  EXPECT_EQ(other->hidden, 1);
  EXPECT_EQ(hero->DropPunchCount(), 0);
  EXPECT_EQ(hero->PunchState(), CharacterStatePunches::None);
  // The superpower was added last, so back() is the one removed. Its removal is what brings the
  // other powers back.
  hero->RemoveAbility(*hero->Abilities().back());
  EXPECT_EQ(other->shown, 1);
}

// Nothing is added here: the counter comes from the load that ran when the hero was spawned, and
// the hero's field and its accessor must point to the same copy.
TEST_F(Abilities, LoadingGivesTheComboCounterItsCopy) {
  AbilityComboCounter* counter = hero->ComboCounter();
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(hero->abilityComboCounter.Get(), counter);
  EXPECT_EQ(counter->abilityID, AbilityItemID::COMBO_COUNTER);
}

// ---------------------------------------------------------------- the booster ability

class BoosterAbility : public Abilities {
 protected:
  // Rewrites the booster and ability tables after the hero has spawned, so its first load saw none
  // of this and each test must call AddBoosterAbility itself. Every candidate gets the same
  // stackable template, which makes HasAbility<TestStack> enough to tell whether one was given.
  void Boost(float value, std::set<AbilityItemID> candidates, std::set<AbilityItemID> blocking = {}) {
    auto* db = Zolt::Data::DB::Instance();
    auto* boosters = db->boosters();
    for (auto& row : boosters->items)
      if (row.itemId == Zolt::Data::BoosterItemID::ABILITY) row.progression = {value};
    boosters->boosterAbilities = candidates;
    boosters->blockingAbilities = blocking;
    auto* abilities = db->abilities();
    for (AbilityItemID id : candidates) {
      Zolt::Data::AbilityData row;
      row.itemId = id;
      row.so = &Tmpl("kit/stack_a");
      abilities->items.push_back(row);
    }
  }
};

TEST_F(BoosterAbility, TheValueTruncatesToTheStartingLevel) {
  // 2.7 becomes level 2; rounding would give 3. With a single candidate there is nothing to choose
  // between, so the id saved as the last booster ability is certain.
  Boost(2.7f, {AbilityItemID::DOT_FIRE});
  hero->AddBoosterAbility(AbilityItemID::NONE);
  ASSERT_NE(hero->HasAbility<TestStack>(), nullptr);
  EXPECT_EQ(hero->HasAbility<TestStack>()->Level(), 2);
  EXPECT_EQ(inventory().boosterStatus.Value().lastBoosterAbility, AbilityItemID::DOT_FIRE);
}

TEST_F(BoosterAbility, BelowOneThereIsNone) {
  // 0.9 truncates to 0, which is below the first level, so no power is added even though a
  // candidate exists.
  Boost(0.9f, {AbilityItemID::DOT_FIRE});
  hero->AddBoosterAbility(AbilityItemID::NONE);
  EXPECT_EQ(hero->HasAbility<TestStack>(), nullptr);
}

TEST_F(BoosterAbility, ASelectedBlockingAbilityKeepsEveryBlockingOneOut) {
  // Both candidates are blocking. Selecting DOT_ACID rules out DOT_FIRE too, although it is not
  // the selected one, and no candidate is left.
  Boost(1, {AbilityItemID::DOT_FIRE, AbilityItemID::DOT_ACID}, {AbilityItemID::DOT_FIRE, AbilityItemID::DOT_ACID});
  hero->AddBoosterAbility(AbilityItemID::DOT_ACID);
  EXPECT_EQ(hero->HasAbility<TestStack>(), nullptr);
}

TEST_F(BoosterAbility, BoosterAbilitiesThatCannotStackAreReported) {
  auto* db = Zolt::Data::DB::Instance();
  // Each id breaks one rule: VAMPIRE gets a template without levels, and DOT_FIRE one with two
  // levels in place of three.
  db->boosters()->boosterAbilities = {AbilityItemID::VAMPIRE, AbilityItemID::DOT_FIRE};
  Zolt::Data::AbilityData plain;
  plain.itemId = AbilityItemID::VAMPIRE;
  plain.so = &Tmpl("kit/plain");
  Zolt::Data::AbilityData shortOne;
  shortOne.itemId = AbilityItemID::DOT_FIRE;
  AddAsset("kit/stack_short", kit::Asset("Test.TestStack", {{"progression", {1, 2}}}));
  shortOne.so = &Tmpl("kit/stack_short");
  // The table is replaced, not extended, so the check sees just these two rows.
  db->abilities()->items = {plain, shortOne};
  hero->DoBoosterAbilityCheck();
  EXPECT_TRUE(log().Contains("VAMPIRE should be StackableAbility (should have level). Need to fix it."));
  EXPECT_TRUE(log().Contains("DOT_FIRE has 2 levels. Should have 3."));
}

// ---------------------------------------------------------------- loading the powers

// The saved state and tables are filled before the hero is made, so its first load sees all of them.
class Loading : public CombatKit {
 protected:
  using TalentID = Zolt::Data::TalentItemID;
  // Does not spawn the hero. A test first decides whether the shield asset is there and then calls
  // SpawnHero, which runs the load.
  void SetUp() override {
    CombatKit::SetUp();
    engine::Engine::Types().Register<TestStack>();
    AddAsset("kit/stack_a", kit::Asset("Test.TestStack", {{"progression", {1, 2, 3}}}));
    AddAsset("kit/stack_b", kit::Asset("Test.TestStack", {{"progression", {1, 2, 3}}}));
    AddAsset("kit/shield", kit::Asset("AbilityShieldAbsorbing", {{"progression", {1, 2, 3}}}));
    AddAsset("kit/talent_shield", kit::Asset("TalentShield", {{"talentId", 1}}));
    AddAsset("kit/talent_strength", kit::Asset("TalentStrength", engine::json::object()));
    auto* db = Zolt::Data::DB::Instance();
    for (auto& row : db->talents()->items) {
      // HEALTH gets the strength talent and DAMAGE the shield talent, so the class names in the
      // expected order show which saved entry each came from.
      if (row.itemId == TalentID::HEALTH) row.so = Load("kit/talent_strength");
      if (row.itemId == TalentID::DAMAGE) row.so = Load("kit/talent_shield");
    }
    Inventory* inv = Inventory::Instance();
    // DAMAGE is saved before HEALTH, and the loaded powers must follow this order.
    inv->talents = std::vector<Inventory::TalentLevel>{{TalentID::DAMAGE, 1}, {TalentID::HEALTH, 1}};
    inv->abilities = std::vector<AbilityItemID>{AbilityItemID::DOT_FIRE};
    inv->selectedAbility = AbilityItemID::DOT_FIRE;
    Row(AbilityItemID::DOT_FIRE, "kit/stack_a");
    Row(AbilityItemID::DOT_ACID, "kit/stack_b");
    auto* boosters = db->boosters();
    // The booster's ability differs from the selected one, so both can be held side by side
    // instead of the second being refused as a repeated id.
    boosters->boosterAbilities = {AbilityItemID::DOT_ACID};
    for (auto& row : boosters->items) {
      // These two values reach the powers by different ways: 2 becomes the level of the booster
      // ability, while the shield's value becomes its absorbValue.
      if (row.itemId == Zolt::Data::BoosterItemID::ABILITY) row.progression = {2};
      if (row.itemId == Zolt::Data::BoosterItemID::SHIELD) row.progression = {shieldValue};
    }
  }
  Ability* Load(const char* path) { return engine().Assets().Load<Ability>(path); }
  void Row(AbilityItemID id, const char* path) {
    Zolt::Data::AbilityData row;
    row.itemId = id;
    row.so = Load(path);
    Zolt::Data::DB::Instance()->abilities()->items.push_back(row);
  }
  // Kept out of SetUp because one test needs the table to lack this template. It has to be called
  // before SpawnHero to count in the first load.
  void GiveShieldAsset() {
    Zolt::Data::DB::Instance()->abilities()->abilityAbsorbShieldBooster.so = Load("kit/shield");
  }
  // Writes each power as class and id. Both are needed: the talents share the id NONE, and
  // TestStack appears twice under different ids.
  std::vector<std::string> Order() const {
    std::vector<std::string> out;
    for (Ability* a : hero->Abilities())
      out.push_back(a->GetType().name + ":" + std::string(engine::EnumName(a->abilityID)));
    return out;
  }
  int CountOf(AbilityItemID id) const {
    int n = 0;
    for (Ability* a : hero->Abilities()) n += a->abilityID == id;
    return n;
  }
  // Read during SetUp, so changing it in a test body comes too late to alter the booster table.
  float shieldValue = 25;
};

TEST_F(Loading, TalentsInSavedOrderThenTheSelectedAbilityThenBoostersThenTheCounter) {
  GiveShieldAsset();
  SpawnHero();
  EXPECT_EQ(Order(), (std::vector<std::string>{"TalentShield:NONE", "TalentStrength:NONE", "Test.TestStack:DOT_FIRE",
                                               "AbilityShieldAbsorbing:ABSORBING_SHIELD", "Test.TestStack:DOT_ACID",
                                               "AbilityComboCounter:COMBO_COUNTER"}));
  EXPECT_FLOAT_EQ(hero->HasAbility<AbilityShieldAbsorbing>()->absorbValue, 25);
  // Index 4 is the fifth entry of the order above, the DOT_ACID copy. HasAbility<TestStack> would
  // not do here, as DOT_FIRE is of the same class.
  EXPECT_EQ(dynamic_cast<TestStack*>(hero->Abilities()[4])->Level(), 2) << "the booster's value is its level";
  EXPECT_EQ(hero->abilityComboCounter.Get(), hero->Abilities().back());
}

TEST_F(Loading, ADeadHeroStillGetsItsTalentsButNothingElse) {
  GiveShieldAsset();
  SpawnHero();
  // Walks a copy of the list, because RemoveAbility changes the hero's own list during the loop.
  for (Ability* a : std::vector<Ability*>(hero->Abilities()))
    if (dynamic_cast<Talent*>(a) || a->abilityID == AbilityItemID::DOT_FIRE) hero->RemoveAbility(*a);
  const size_t before = hero->Abilities().size();
  hero->_isDead = true;
  // A second load on the same hero. The two talents and DOT_FIRE were removed above, so each of
  // them could be added again.
  hero->LoadSave();
  // Only the two talents come back, hence plus 2; DOT_FIRE, also removed, stays out because the
  // hero is dead.
  EXPECT_EQ(hero->Abilities().size(), before + 2);
  EXPECT_NE(hero->HasAbility<TalentStrength>(), nullptr);
  EXPECT_EQ(CountOf(AbilityItemID::DOT_FIRE), 0);
}

TEST_F(Loading, AMissingShieldAssetIsLoggedAndTheRestStillLoads) {
  SpawnHero();
  EXPECT_TRUE(log().Contains("abilityAbsorbShieldBooster is missing from the abilities table"));
  EXPECT_EQ(hero->HasAbility<AbilityShieldAbsorbing>(), nullptr);
  // The counter is the last power to be loaded, so finding it shows that the load ran to its end.
  EXPECT_NE(hero->ComboCounter(), nullptr);
}

}  // namespace
