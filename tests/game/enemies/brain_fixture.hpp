#pragma once
// Shared by the tests of the brains beyond the plain melee ones: whole fights of one kind against a passive or a
// tapping hero (each run twice on one seed), the transitions a brain makes, and effect templates the brains play.
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "enemy_kit.hpp"

namespace brainkit {

using Transition = std::pair<AI::State, AI::State>;
using engine::json;

class BrainKit : public enemykit::EnemyKit {
 protected:
  std::vector<engine::Ref<Enemy>> wave;

  void SetUp() override;

  // Pool templates for these effect types, named after them, so the tests can count what was played.
  void AddEffects(std::initializer_list<Zolt::FX::FXType> types);
  // How many items of the type are out of the pool now.
  static int LiveEffects(Zolt::FX::FXType type);

  void SpawnWave(const enemykit::Kind& kind, const std::vector<float>& xs);
  int Alive() const;
  Enemy* Nearest() const;
  // Plays until the hero or the whole wave is beaten, at most maxSeconds; a tapping hero taps toward the nearest
  // enemy every 6 frames. Answers what two runs on one seed must agree on.
  std::vector<float> Fight(bool tapping, int maxSeconds = 120);
  // Runs the fight, builds the level afresh on the same seed, runs it again and compares.
  void ExpectRepeats(const std::function<std::vector<float>()>& fight);

  // Every state change of the brain over the frames, in order; tapping as in Fight.
  std::vector<Transition> Transitions(Enemy& enemy, int frames, bool tapping);
};

}  // namespace brainkit
