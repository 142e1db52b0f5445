#pragma once
// Shared by the tests of the ninja, roller and thrower brains: their kinds as shipped, a trace of the states a
// brain runs through, and whole fights of one kind against a passive or a tapping hero.
#include <functional>
#include <string>
#include <vector>

#include "enemy_kit.hpp"

namespace brawl {

using enemykit::Kind;
using Zolt::Data::EnemyItemID;

inline const Kind kNinja{"Ninja", "templates/enemies/ninja", EnemyItemID::Ninja};
inline const Kind kNinjaArmed{"NinjaArmed", "templates/enemies/ninja_armed", EnemyItemID::NinjaArmed};
inline const Kind kRoller{"Roller", "templates/enemies/roller", EnemyItemID::Roller};
inline const Kind kGrenadeThug1{"GrenadeThrower1", "templates/enemies/grenade_thug_1", EnemyItemID::GrenadeThrower1};
inline const Kind kGrenadeThug3{"GrenadeThrower3", "templates/enemies/grenade_thug_3", EnemyItemID::GrenadeThrower3};
inline const Kind kRocketThug1{"RocketThug1", "templates/enemies/rocket_thug_1", EnemyItemID::RocketThug1};
inline const Kind kRocketThug3{"RocketThug3", "templates/enemies/rocket_thug_3", EnemyItemID::RocketThug3};
inline const Kind kPunkMolotov{"PunkMolotov", "templates/enemies/punk_molotov", EnemyItemID::PunkMolotov};
inline const Kind kSuperNinja{"SuperNinja", "templates/enemies/super_ninja", EnemyItemID::SuperNinja};
inline const Kind kCrusher{"CrusherThug", "templates/enemies/crusher", EnemyItemID::CrusherThug};

// How a fight ended and what both runs on one seed must agree on.
struct FightResult {
  bool heroDied = false;
  int alive = 0;
  int frames = 0;
  std::vector<float> trace;
};

// A row of the whole-fight table: a tapping hero clears a wave of the kind the same way twice, and a passive one is
// beaten by it, or, where passiveBeaten is false, outlives a wave that spends itself on him (bikers ride into him).
struct FightCase {
  Kind kind;
  bool passiveBeaten = true;
};

// A row of a load-check table: the brain field set to value, and what the load error must hold.
struct BadField {
  const char* name;
  const char* field;
  engine::json value;
  const char* named;
};

class BrawlKit : public enemykit::EnemyKit {
 protected:
  std::vector<engine::Ref<Enemy>> wave;

  void SetUp() override;

  // An effect type with a counted template in the level's pool (the kit's pool holds only the hero's).
  void AddEffect(Zolt::FX::FXType type);

  // A status-effect template of the registered type with the given fields and a particle child ($ref 4).
  engine::GameObject* EffectTemplate(const std::string& name, const char* type, engine::json fields);

  // The kind's template as a document, with one field of its brain (of class brainType) set to value.
  engine::json WithBrainField(const Kind& kind, const char* brainType, const char* field, const engine::json& value);
  // Adds the document as the asset at path and expects its load to fail with an error naming the asset and holding
  // `named`.
  void ExpectLoadFails(const std::string& path, const engine::json& doc, const char* named);

  // The hero at 0 with health to spare, so a test can watch many attacks.
  void SpawnSturdyHero(float health = 1e6f);

  // The distinct states the brain goes through over at most `frames` frames (until `stop` holds, if given), the
  // starting one first. `each` runs before every frame.
  std::vector<AI::State> Trace(AI& brain, int frames, const std::function<void(int)>& each = {},
                               const std::function<bool()>& stop = {});
  // Whether `expected` occurs in `trace` in order (not necessarily side by side).
  static bool InOrder(const std::vector<AI::State>& trace, const std::vector<AI::State>& expected);
  static std::string Text(const std::vector<AI::State>& trace);

  // A wave of four of the kind (three to the right, one to the left) against a hero who never taps, or who taps
  // toward the nearest living enemy every sixth frame, until one side is gone or two minutes passed.
  FightResult Fight(const Kind& kind, bool tapping);
  // Runs the fight, tears the level down, builds it again and runs it once more.
  std::pair<FightResult, FightResult> FightTwice(const Kind& kind, bool tapping);

  int Alive() const;
  Enemy* Nearest() const;
};

}  // namespace brawl
