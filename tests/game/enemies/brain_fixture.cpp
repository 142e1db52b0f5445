/*
 * Runs whole fights frame by frame and writes down what happened, so that tests can check how a
 * fight ends and that it goes the same way again. SpawnWave fills the wave that Alive, Nearest and
 * Fight read, so it has to come before them. Fight turns a run into a list of numbers, and
 * ExpectRepeats compares two such lists around a rebuilt level.
 */
#include "brain_fixture.hpp"

#include <cmath>

#include "fx/fx_item.hpp"

namespace brainkit {

void BrainKit::SetUp() {
  enemykit::EnemyKit::SetUp();
  AddEffects({Zolt::FX::FXType::GangsterSwing, Zolt::FX::FXType::ThugAttack, Zolt::FX::FXType::RiotShield,
              Zolt::FX::FXType::RiotShieldHit});
}

void BrainKit::AddEffects(std::initializer_list<Zolt::FX::FXType> types) {
  auto* pool = engine::Object::FindObjectOfType<Zolt::FX::FXPool>();
  ASSERT_NE(pool, nullptr);
  for (Zolt::FX::FXType type : types) {
    const std::string name(engine::EnumName(type));
    const std::string path = "brainkit/fx/" + name;
    // A minimal template: one object with an effect item whose particle system is the component
    // with id 3. It must be stored before the pool entry below loads it by path.
    AddAsset(
        path,
        json{{"format", "zolt-scene/1"},
             {"objects",
              json::array({json{
                  {"id", 1},
                  {"name", name},
                  {"components",
                   json::array(
                       {json{{"id", 2}, {"type", "Zolt.FX.FXItem"}, {"fields", {{"_particleSystem", {{"$ref", 3}}}}}},
                        json{{"id", 3}, {"type", "engine.ParticleSystem"}, {"fields", json::object()}}})}}})}});
    Zolt::FX::FXPool::Container c;
    c.type = type;
    c.template_ = engine().Assets().Load<engine::GameObject>(path);
    pool->_continers.push_back(c);
  }
}

int BrainKit::LiveEffects(Zolt::FX::FXType type) {
  const std::string name(engine::EnumName(type));
  int n = 0;
  for (auto* item : engine::Object::FindObjectsOfType<Zolt::FX::FXItem>())
    if (item->gameObject().Name().rfind(name, 0) == 0) ++n;
  return n;
}

void BrainKit::SpawnWave(const enemykit::Kind& kind, const std::vector<float>& xs) {
  if (!hero) SpawnHero();
  wave.clear();
  for (float x : xs) wave.emplace_back(SpawnKind(kind, x));
}

int BrainKit::Alive() const {
  int n = 0;
  for (const auto& e : wave)
    if (e && !e->IsDead()) ++n;
  return n;
}

// Null when nobody is left. At equal distance the earlier one in the wave stays, so the choice is
// the same in each run.
Enemy* BrainKit::Nearest() const {
  Enemy* best = nullptr;
  for (const auto& ref : wave) {
    Enemy* e = ref.Get();
    if (e && !e->IsDead() &&
        (!best || std::fabs(e->Position().x - hero->Position().x) < std::fabs(best->Position().x - hero->Position().x)))
      best = e;
  }
  return best;
}

std::vector<float> BrainKit::Fight(bool tapping, int maxSeconds) {
  std::vector<float> trace;
  int frame = 0;
  for (; frame < 60 * maxSeconds && Alive() > 0 && !hero->IsDead(); ++frame) {
    if (tapping && frame % 6 == 0)
      if (Enemy* target = Nearest()) Tap(target->Position().x > hero->Position().x ? 1 : -1);
    Frames(1);
    // A sample every half second: frame, hero health and hero x, then x and health for each enemy.
    // A destroyed enemy writes -999 twice, so the columns keep their places.
    if (frame % 30 == 0) {
      trace.push_back(static_cast<float>(frame));
      trace.push_back(hero->Health().CurrentValue());
      trace.push_back(hero->Position().x);
      for (const auto& e : wave) {
        trace.push_back(e ? e->Position().x : -999.0f);
        trace.push_back(e ? e->Health().CurrentValue() : -999.0f);
      }
    }
  }
  trace.push_back(static_cast<float>(frame));
  return trace;
}

void BrainKit::ExpectRepeats(const std::function<std::vector<float>()>& fight) {
  const std::vector<float> first = fight();
  TearDown();
  // The old hero went with the level. SpawnWave makes a new one only when this is null.
  hero = nullptr;
  SetUp();
  const std::vector<float> second = fight();
  // Compared exactly, with no tolerance: the smallest drift between the runs is a failure.
  EXPECT_EQ(first, second);
}

std::vector<Transition> BrainKit::Transitions(Enemy& enemy, int frames, bool tapping) {
  std::vector<Transition> seen;
  AI::State last = enemy.AI()->AIState();
  for (int i = 0; i < frames && !enemy.IsDead() && !hero->IsDead(); ++i) {
    if (tapping && i % 6 == 0) Tap(enemy.Position().x > hero->Position().x ? 1 : -1);
    Frames(1);
    const AI::State now = enemy.AI()->AIState();
    // States are compared once a frame, so two changes within one frame show as a single step from
    // the first to the last.
    if (now != last) seen.emplace_back(last, now);
    last = now;
  }
  return seen;
}

}  // namespace brainkit
