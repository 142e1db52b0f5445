/*
 * Builds small scenes on top of the enemy kit and steps them frame by frame. Effect templates and
 * altered brain documents are put together as JSON, registered under a path and then loaded by
 * that path, so registering has to come first. Trace turns a run into a list of state changes,
 * which InOrder then searches. Fight fills the shared wave, and Alive and Nearest read it back on
 * each frame to decide when to stop and where to tap, so the hero and the wave must exist before
 * they are called.
 */
#include "brawl_fixture.hpp"

#include <cmath>

#include "enemies/biker_ai.hpp"

namespace brawl {

using engine::json;

void BrawlKit::SetUp() {
  enemykit::EnemyKit::SetUp();
  // The bikers' lane offsets run on across levels; every fight starts them afresh so that a rerun matches.
  BikerAI::offsetValue = 0;
}

void BrawlKit::AddEffect(Zolt::FX::FXType type) {
  const std::string name(engine::EnumName(type));
  const std::string path = "brawl/fx/" + name;
  AddAsset(path,
           json{{"format", "zolt-scene/1"},
                {"objects",
                 json::array({json{
                     {"id", 1},
                     {"name", name},
                     {"components",
                      json::array({json{{"id", 2}, {"type", "Zolt.FX.FXItem"}, {"fields", json::object()}}})}}})}});
  auto* pool = engine::Object::FindObjectOfType<Zolt::FX::FXPool>();
  // A fatal assertion returns from this helper alone; the calling test carries on after it.
  ASSERT_NE(pool, nullptr);
  Zolt::FX::FXPool::Container c;
  c.type = type;
  c.template_ = engine().Assets().Load<engine::GameObject>(path);
  pool->_continers.push_back(c);
}

engine::GameObject* BrawlKit::EffectTemplate(const std::string& name, const char* type, json fields) {
  const std::string path = "brawl/affectors/" + name;
  AddAsset(
      path,
      json{{"format", "zolt-scene/1"},
           {"objects",
            json::array({json{{"id", 1},
                              {"name", name},
                              {"components", json::array({json{{"id", 2}, {"type", type}, {"fields", fields}}})}},
                         json{{"id", 3},
                              {"name", "Flame"},
                              {"parent", 1},
                              {"components", json::array({json{{"id", 4}, {"type", "engine.ParticleSystem"}}})}}})}});
  return engine().Assets().Load<engine::GameObject>(path);
}

json BrawlKit::WithBrainField(const Kind& kind, const char* brainType, const char* field, const json& value) {
  // A copy is altered, so the document held by the asset system keeps its own value. Only the
  // first object's components are searched: a brainType not found there leaves the copy unchanged.
  json doc = *engine().Assets().Document(kind.path);
  for (auto& component : doc["objects"][0]["components"])
    if (component["type"] == brainType) component["fields"][field] = value;
  return doc;
}

void BrawlKit::ExpectLoadFails(const std::string& path, const json& doc, const char* named) {
  AddAsset(path, doc);
  try {
    engine().Assets().Load<engine::GameObject>(path);
    // Reached only when the load throws nothing. An exception of another type passes the handler
    // below and fails the test by itself.
    FAIL() << "loaded";
  } catch (const engine::AssetError& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find(path), std::string::npos) << text;
    EXPECT_NE(text.find(named), std::string::npos) << text;
  }
}

void BrawlKit::SpawnSturdyHero(float health) {
  SpawnHero();
  hero->Health().Change(health);
  hero->Health().SetToMaximum();
}

std::vector<AI::State> BrawlKit::Trace(AI& brain, int frames, const std::function<void(int)>& each,
                                       const std::function<bool()>& stop) {
  std::vector<AI::State> trace{brain.AIState()};
  for (int i = 0; i < frames; ++i) {
    // Checked before the frame runs, so a condition that already holds yields a trace of just the
    // starting state.
    if (stop && stop()) break;
    if (each) each(i);
    Frames(1);
    // Compared with the last entry only, so a state that comes back later is listed again, while
    // one entered and left within a single frame is not seen.
    if (brain.AIState() != trace.back()) trace.push_back(brain.AIState());
  }
  return trace;
}

bool BrawlKit::InOrder(const std::vector<AI::State>& trace, const std::vector<AI::State>& expected) {
  size_t at = 0;
  // One pass matches greedily: for the trace A B C B and the expected A C B, at goes 1, 1, 2, 3
  // and the answer is true. An empty expected list matches any trace.
  for (AI::State s : trace)
    if (at < expected.size() && s == expected[at]) ++at;
  return at == expected.size();
}

std::string BrawlKit::Text(const std::vector<AI::State>& trace) {
  std::string text;
  for (AI::State s : trace) text += std::string(engine::EnumName(s)) + " ";
  return text;
}

int BrawlKit::Alive() const {
  int n = 0;
  for (const auto& e : wave)
    if (e && !e->IsDead()) ++n;
  return n;
}

Enemy* BrawlKit::Nearest() const {
  Enemy* best = nullptr;
  for (const auto& ref : wave) {
    Enemy* e = ref.Get();
    if (e && !e->IsDead() &&
        (!best || std::fabs(e->Position().x - hero->Position().x) < std::fabs(best->Position().x - hero->Position().x)))
      best = e;
  }
  return best;
}

FightResult BrawlKit::Fight(const Kind& kind, bool tapping) {
  SpawnHero();
  wave = {SpawnKind(kind, 6), SpawnKind(kind, 9), SpawnKind(kind, 12), SpawnKind(kind, -8)};
  FightResult r;
  int frame = 0;
  // At 60 frames a second this caps the fight at 7200 frames.
  for (; frame < 60 * 120 && Alive() > 0 && !hero->IsDead(); ++frame) {
    if (tapping && frame % 6 == 0)
      if (Enemy* target = Nearest()) Tap(target->Position().x > hero->Position().x ? 1 : -1);
    Frames(1);
    // Each sample adds seven floats, two a second. A destroyed enemy is written as -999, so the
    // samples keep one length and two runs can be compared entry by entry.
    if (frame % 30 == 0) {
      r.trace.push_back(static_cast<float>(frame));
      r.trace.push_back(hero->Health().CurrentValue());
      r.trace.push_back(hero->Position().x);
      for (const auto& e : wave) r.trace.push_back(e ? e->Position().x : -999.0f);
    }
  }
  r.heroDied = hero->IsDead();
  r.alive = Alive();
  r.frames = frame;
  // Fights that end after 61 and 75 frames both sample at 0, 30 and 60; the closing frame count
  // tells them apart.
  r.trace.push_back(static_cast<float>(frame));
  return r;
}

std::pair<FightResult, FightResult> BrawlKit::FightTwice(const Kind& kind, bool tapping) {
  FightResult first = Fight(kind, tapping);
  // The references go before the level they point into. The SetUp below then pairs with the
  // TearDown that GoogleTest runs at the end of the test.
  wave.clear();
  TearDown();
  SetUp();
  FightResult second = Fight(kind, tapping);
  return {first, second};
}

}  // namespace brawl
