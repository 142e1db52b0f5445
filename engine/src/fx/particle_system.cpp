/*
 * Runs particle effects: playback state, the birth, motion and death of particles, and the saving,
 * loading and copying of settings. The control calls walk the object tree and change each system
 * they meet, while time advances in Simulate, which EffectsWorld calls from its step. Simulate
 * ages and moves the particles, then hands stretches of cycle time to EmitInterval, which turns
 * them into whole counts for EmitParticles. state_, emitting_ and particles_ together decide when
 * an effect has ended. Positions are held in the space SimulationTransform picks, so outside
 * readers need WorldPosition.
 */
#include "engine/fx/particle_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/assets/assets.hpp"
#include "engine/fx/effects_world.hpp"
#include "engine/serial/level_copy.hpp"
#include "engine/serial/serial.hpp"

namespace engine {

namespace {
// Floor for main_.duration: zero would divide by zero in EmitParticles and give the cycle loop in
// Simulate no time to use up.
constexpr float kMinDuration = 0.05f;
constexpr float kTwoPi = 2.0f * math::PI;

// Mixes two numbers into a generator state. The result is nonzero for all inputs, because
// NextRandom, PlaySelf and Emit read 0 as "not seeded yet".
uint32_t SeedFrom(uint64_t a, uint64_t b) {
  uint64_t z = a * 0x9E3779B97F4A7C15ull + b + 0x632BE59BD9B4E019ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  auto s = static_cast<uint32_t>(z ^ (z >> 32));
  return s ? s : 0x6D2B79F5u;  // xorshift never leaves zero
}

// Spreads directions evenly over the sphere: z is uniform, and xy is the radius of the circle at
// that height. r1 = 0.5 gives z = 0 and xy = 1, the equator. The max keeps rounding from handing
// sqrt a negative number.
Vec3 UnitVector(float r1, float r2) {
  float z = r1 * 2 - 1;
  float phi = r2 * kTwoPi;
  float xy = std::sqrt(std::max(0.0f, 1 - z * z));
  return {xy * std::cos(phi), xy * std::sin(phi), z};
}
}  // namespace

// ---------------------------------------------------------------- values

float MinMaxCurve::Evaluate(float random01) const {
  // random01 counts only between two constants: min 2, max 6 and random 0.25 give 3.
  return mode == Mode::Constant ? constant : math::LerpUnclamped(constantMin, constantMax, random01);
}

void EngineWrite(json& j, const MinMaxCurve& c, WriteContext& ctx) {
  if (c.mode == MinMaxCurve::Mode::Constant)
    WriteValue(j, c.constant, ctx);
  else
    j = json::array({detail::FloatToJsonDouble(c.constantMin), detail::FloatToJsonDouble(c.constantMax)});
}

void EngineRead(const json& j, MinMaxCurve& c, ReadContext& ctx) {
  if (j.is_number()) {
    c = MinMaxCurve(j.get<float>());
  } else if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
    c = MinMaxCurve(j[0].get<float>(), j[1].get<float>());
  } else if (j.is_object()) {
    // Starts from a default curve, so nothing of the old c survives. The mode is checked after
    // reading, since Evaluate would take a number outside the enum for two constants.
    c = MinMaxCurve();
    ReadField(j, "mode", c.mode, ctx);
    ReadField(j, "constant", c.constant, ctx);
    ReadField(j, "constantMin", c.constantMin, ctx);
    ReadField(j, "constantMax", c.constantMax, ctx);
    if (c.mode != MinMaxCurve::Mode::Constant && c.mode != MinMaxCurve::Mode::TwoConstants)
      detail::ThrowMismatch(ctx, "mode 0 (constant) or 1 (two constants)", j["mode"]);
  } else {
    detail::ThrowMismatch(ctx, "number, [min, max] or {mode, constant, constantMin, constantMax}", j);
  }
}

Color MinMaxGradient::Evaluate(float time, float random01) const {
  switch (mode) {
    case Mode::Color:
      return color;
    case Mode::TwoColors:
      return Color::LerpUnclamped(colorMin, colorMax, random01);
    case Mode::Gradient:
      return gradient.Evaluate(time);
  }
  return color;
}

void EngineWrite(json& j, const MinMaxGradient& g, WriteContext& ctx) {
  switch (g.mode) {
    case MinMaxGradient::Mode::Color:
      WriteValue(j, g.color, ctx);
      return;
    case MinMaxGradient::Mode::TwoColors:
      j = json::object();
      WriteField(j, "min", g.colorMin, ctx);
      WriteField(j, "max", g.colorMax, ctx);
      return;
    case MinMaxGradient::Mode::Gradient:
      j = json::object();
      WriteField(j, "gradient", g.gradient, ctx);
      return;
  }
}

// An object with several known keys goes by the first test that matches: gradient, then min with
// max, then color. Values are read into locals, so a throw leaves g as it was.
void EngineRead(const json& j, MinMaxGradient& g, ReadContext& ctx) {
  if (j.is_array()) {
    Color c;
    ReadValue(j, c, ctx);
    g = MinMaxGradient(c);
  } else if (j.is_object() && j.contains("gradient")) {
    Gradient grad;
    ReadField(j, "gradient", grad, ctx);
    g = MinMaxGradient(std::move(grad));
  } else if (j.is_object() && j.contains("min") && j.contains("max")) {
    Color a, b;
    ReadField(j, "min", a, ctx);
    ReadField(j, "max", b, ctx);
    g = MinMaxGradient(a, b);
  } else if (j.is_object() && j.contains("color")) {
    Color c;
    ReadField(j, "color", c, ctx);
    g = MinMaxGradient(c);
  } else {
    detail::ThrowMismatch(ctx, "colour, {min, max} or {gradient}", j);
  }
}

// ---------------------------------------------------------------- control

ParticleSystem::~ParticleSystem() = default;

namespace {

// The systems GetComponentsInChildren would list, in its order, without making the list: effects are played, stopped
// and checked many times a frame. Visiting changes no hierarchy. visit returns false to stop the walk.
template <class F>
bool EachInTree(const GameObject& go, bool includeInactive, F& visit) {
  // An inactive object has no active descendants, so the whole branch is skipped; true lets the
  // walk go on with its siblings.
  if (!includeInactive && !go.activeInHierarchy()) return true;
  for (const auto& c : go.components())
    if (!c->IsDestroying())
      if (auto* s = dynamic_cast<ParticleSystem*>(c.get()))
        if (!visit(*s)) return false;
  const auto& kids = go.transform().children();
  for (size_t i = 0; i < kids.size(); ++i)
    if (!EachInTree(kids[i]->gameObject(), includeInactive, visit)) return false;
  return true;
}

// Lets a visitor that returns nothing use EachInTree, by answering true for each system. Without
// children, self is visited unchecked, which is why PlaySelf tests for destruction and inactivity
// itself.
template <class F>
void EachInFamily(ParticleSystem& self, bool withChildren, bool includeInactive, F&& visit) {
  if (!withChildren) {
    visit(self);
    return;
  }
  auto all = [&visit](ParticleSystem& s) {
    visit(s);
    return true;
  };
  EachInTree(self.gameObject(), includeInactive, all);
}

}  // namespace

std::vector<ParticleSystem*> ParticleSystem::Family(bool withChildren, bool includeInactive) const {
  if (!withChildren) return {const_cast<ParticleSystem*>(this)};
  return gameObject().GetComponentsInChildren<ParticleSystem>(includeInactive);
}

void ParticleSystem::Play(bool withChildren) {
  EachInFamily(*this, withChildren, true, [](ParticleSystem& s) { s.PlaySelf(); });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
  EachInFamily(*this, withChildren, true, [behavior](ParticleSystem& s) { s.StopSelf(behavior); });
}

// Time, carries and particles stay as they are, since Simulate returns at once in any state but
// Playing.
void ParticleSystem::Pause(bool withChildren) {
  EachInFamily(*this, withChildren, true, [](ParticleSystem& s) {
    if (s.state_ == State::Playing) s.state_ = State::Paused;
  });
}

void ParticleSystem::Clear(bool withChildren) {
  EachInFamily(*this, withChildren, true, [](ParticleSystem& s) { s.particles_.clear(); });
}

void ParticleSystem::PlaySelf() {
  if (IsDestroying() || !gameObject().activeInHierarchy()) return;
  // A stop action still waiting from an earlier stop must not run on an effect that has been
  // started again.
  stopActionDue_ = false;
  if (state_ == State::Paused) {
    state_ = State::Playing;
    return;
  }
  // A system that plays but no longer emits falls through: a new cycle starts while its old
  // particles live on.
  if (state_ == State::Playing && emitting_) return;
  // A fixed seed is set again at each start from Stopped, so every run repeats the same sequence.
  // An automatic seed is set once and the generator carries on, so later runs differ.
  if (state_ == State::Stopped) {
    if (!useAutoRandomSeed)
      rng_ = SeedFrom(randomSeed, 0);
    else if (rng_ == 0)
      rng_ = SeedFrom(Engine::Current().Config().seed, static_cast<uint64_t>(GetInstanceID()));
  }
  state_ = State::Playing;
  RestartCycle();
}

// Clearing hasLastPosition_ keeps a move made before the start from counting as distance
// travelled.
void ParticleSystem::RestartCycle() {
  emitting_ = true;
  time_ = 0;
  delayLeft_ = std::max(0.0f, main_.startDelay);
  rateCarry_ = 0;
  distanceCarry_ = 0;
  hasLastPosition_ = false;
  burstsFired_.assign(emission_.bursts.size(), 0);
}

// Without clearing, a stop only ends emission: state_ stays Playing so that Simulate can age the
// remaining particles, and EffectsWorld::Step sets Stopped once ReadyToStop agrees. With clearing
// the effect ends at once, and stopActionDue_ leaves the stop action to Step.
void ParticleSystem::StopSelf(ParticleSystemStopBehavior behavior) {
  if (state_ == State::Stopped) return;
  emitting_ = false;
  if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) {
    particles_.clear();
    state_ = State::Stopped;
    stopActionDue_ = true;
  } else if (state_ == State::Paused) {
    state_ = State::Playing;  // a stopped effect finishes rather than freezing where it was paused
  }
}

// From Stopped, emitting_ is kept false so that the particles come without the system's own cycle;
// the system plays until they have died. A paused system takes the particles but leaves them
// frozen.
void ParticleSystem::Emit(int count) {
  if (count <= 0 || IsDestroying() || !gameObject().activeInHierarchy()) return;
  if (state_ == State::Stopped) {
    if (rng_ == 0) rng_ = SeedFrom(Engine::Current().Config().seed, static_cast<uint64_t>(GetInstanceID()));
    state_ = State::Playing;
    emitting_ = false;
    stopActionDue_ = false;
  }
  EmitParticles(count);
}

// Paused systems count as alive. With children, inactive objects are skipped and the walk ends at
// the first live system.
bool ParticleSystem::IsAlive(bool withChildren) const {
  if (!withChildren) return state_ != State::Stopped && (emitting_ || !particles_.empty());
  bool alive = false;
  auto find = [&alive](ParticleSystem& s) {
    alive = s.state_ != State::Stopped && (s.emitting_ || !s.particles_.empty());
    return !alive;
  };
  EachInTree(gameObject(), false, find);
  return alive;
}

// An effect waits for its active children: if RunningOut() holds for another system in the tree,
// this one stays Playing and is asked again next step. It leaves itself out of that test, having
// passed its own conditions above.
bool ParticleSystem::ReadyToStop() const {
  if (state_ != State::Playing || emitting_ || !particles_.empty()) return false;
  bool ready = true;
  auto find = [this, &ready](ParticleSystem& s) {
    ready = &s == this || !s.RunningOut();
    return ready;
  };
  EachInTree(gameObject(), false, find);
  return ready;
}

void ParticleSystem::OnEnable() {
  EffectsWorld::Get().Add(this);
  if (main_.playOnAwake) PlaySelf();
}

// A full reset without a stop action. If state_ stayed Playing with emitting_ set, the next
// PlaySelf would return early and start no new cycle.
void ParticleSystem::OnDisable() {
  state_ = State::Stopped;
  emitting_ = false;
  stopActionDue_ = false;
  particles_.clear();
  if (auto* w = EffectsWorld::Find()) w->Remove(this);
}

// ---------------------------------------------------------------- simulation

float ParticleSystem::NextRandom() {
  if (rng_ == 0) rng_ = SeedFrom(Engine::Current().Config().seed, static_cast<uint64_t>(GetInstanceID()));
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits fit a float exactly, so results lie in [0, 1), at most 16777215/16777216.
  // Using all 32 bits could round up to 1.
  return static_cast<float>(rng_ >> 8) * (1.0f / 16777216.0f);
}

// Null means world space. A custom space whose target is gone falls back to the system's own
// transform.
const Transform* ParticleSystem::SimulationTransform() const {
  switch (main_.simulationSpace) {
    case ParticleSystemSimulationSpace::World:
      return nullptr;
    case ParticleSystemSimulationSpace::Custom:
      if (Transform* c = main_.customSimulationSpace.Get()) return c;
      return &transform();
    case ParticleSystemSimulationSpace::Local:
      break;
  }
  return &transform();
}

Vec3 ParticleSystem::WorldPosition(const Particle& p) const {
  const Transform* t = SimulationTransform();
  return t ? t->TransformPoint(p.position) : p.position;
}

// Tints the birth colour by the share of life used: age 0.5 of a lifetime of 2 gives 0.25.
// p.random was drawn at birth, so a pick between two colours holds for the particle's whole life.
Color ParticleSystem::CurrentColor(const Particle& p) const {
  Color c = p.startColor;
  if (colorOverLifetime_.enabled) {
    float f = p.startLifetime > 0 ? math::Clamp01(p.age() / p.startLifetime) : 0.0f;
    c = c * colorOverLifetime_.color.Evaluate(f, p.random);
  }
  return c;
}

void ParticleSystem::EmitParticles(int count) {
  // The first particles take room for a few dozen at once rather than one doubling after another: effects made
  // mid-fight otherwise grow their lists over their first frames.
  if (particles_.capacity() == 0 && count > 0 && main_.maxParticles > 0)
    particles_.reserve(static_cast<size_t>(std::min(std::max(count, 32), main_.maxParticles)));
  const Transform& self = transform();
  const Transform* space = SimulationTransform();
  float duration = std::max(main_.duration, kMinDuration);
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < main_.maxParticles; ++i) {
    Particle p;
    // Eight random numbers are drawn per particle whatever the modes and shape, and before the
    // lifetime test. Changing their number or order changes how effects with a fixed seed look.
    p.startLifetime = main_.startLifetime.Evaluate(NextRandom());
    float speed = main_.startSpeed.Evaluate(NextRandom());
    p.startSize = main_.startSize.Evaluate(NextRandom());
    p.startColor = main_.startColor.Evaluate(time_ / duration, NextRandom());
    p.random = NextRandom();
    float r1 = NextRandom(), r2 = NextRandom(), r3 = NextRandom();
    if (p.startLifetime <= 0) continue;  // born dead
    p.remainingLifetime = p.startLifetime;

    Vec3 pos(0), dir(0, 0, 1);
    if (shape_.enabled) {
      switch (shape_.shapeType) {
        case ParticleSystemShapeType::Sphere:
        case ParticleSystemShapeType::Hemisphere: {
          // The cube root fills the volume evenly: r3 = 0.125 lands at half the radius, within
          // which lies an eighth of the sphere. Position and direction share a line, so particles
          // fly outward.
          dir = UnitVector(r1, r2);
          if (shape_.shapeType == ParticleSystemShapeType::Hemisphere) dir.z = std::fabs(dir.z);
          pos = dir * (shape_.radius * std::cbrt(r3));
          break;
        }
        case ParticleSystemShapeType::Cone: {
          // The square root fills the base disc evenly. k also scales the tilt: r1 = 0.25 gives
          // half the radius and half the angle, and the rim leans by the full angle, given in
          // degrees.
          float k = std::sqrt(r1);
          float phi = r2 * kTwoPi;
          pos = Vec3(std::cos(phi), std::sin(phi), 0) * (shape_.radius * k);
          float spread = k * shape_.angle * math::Deg2Rad;
          dir = Vec3(std::cos(phi) * std::sin(spread), std::sin(phi) * std::sin(spread), std::cos(spread));
          break;
        }
        case ParticleSystemShapeType::Box:
          pos = Vec3((r1 - 0.5f) * shape_.scale.x, (r2 - 0.5f) * shape_.scale.y, (r3 - 0.5f) * shape_.scale.z);
          break;
        case ParticleSystemShapeType::Circle: {
          float phi = r1 * kTwoPi;
          dir = Vec3(std::cos(phi), std::sin(phi), 0);
          pos = dir * (shape_.radius * std::sqrt(r2));
          break;
        }
      }
    }
    // In the system's own space the values are stored as they are; otherwise they pass through
    // world space, and on into a custom space if there is one.
    if (space == &self) {
      p.position = pos;
      p.velocity = dir * speed;
    } else {
      Vec3 worldPos = self.TransformPoint(pos);
      Vec3 worldVel = self.TransformDirection(dir) * speed;
      p.position = space ? space->InverseTransformPoint(worldPos) : worldPos;
      p.velocity = space ? space->InverseTransformDirection(worldVel) : worldVel;
    }
    particles_.push_back(p);
  }
}

// Emits what falls due in [from, to) of the cycle. The end is left out so that a burst on the
// border of two intervals belongs to the later one.
void ParticleSystem::EmitInterval(float from, float to) {
  if (!emission_.enabled || to <= from) return;
  const MinMaxCurve& rate = emission_.rateOverTime;
  float r = rate.mode == MinMaxCurve::Mode::TwoConstants ? rate.Evaluate(NextRandom()) : rate.constant;
  if (r > 0) {
    // The fraction is carried on: at 10 per second, a step of 0.25 s gives 2.5, so 2 are emitted
    // and 0.5 kept, and the next such step emits 3.
    rateCarry_ += static_cast<double>(r) * (to - from);
    // float frame steps sum to a hair under whole counts; a particle 1e-4 of an interval early is invisible
    auto n = static_cast<int>(std::floor(rateCarry_ + 1e-4));
    rateCarry_ -= n;
    EmitParticles(n);
  }
  if (burstsFired_.size() != emission_.bursts.size()) burstsFired_.resize(emission_.bursts.size(), 0);
  for (size_t i = 0; i < emission_.bursts.size(); ++i) {
    const Burst& b = emission_.bursts[i];
    // The floor moves each cycle forward; with a zero interval and unlimited cycles the loop below
    // would not end.
    float interval = std::max(b.repeatInterval, 1e-4f);
    while (b.cycleCount <= 0 || burstsFired_[i] < b.cycleCount) {
      // With cycles to spare, a burst at 0 repeating every 0.5 fires at 0 and 0.5 in the interval
      // 0 to 1; the one due at 1 has to wait.
      float at = b.time + static_cast<float>(burstsFired_[i]) * interval;
      if (at >= to) break;
      // Counted before the chance is drawn, so an unlucky cycle is used up and not tried again.
      ++burstsFired_[i];
      if (at + 1e-6f < from) continue;  // skipped over, e.g. after the cycle was shortened
      bool lucky = b.probability >= 1 || NextRandom() < b.probability;
      const MinMaxCurve& c = b.count;
      float count = c.mode == MinMaxCurve::Mode::TwoConstants ? c.Evaluate(NextRandom()) : c.constant;
      if (lucky) EmitParticles(math::RoundToInt(count));
    }
  }
}

void ParticleSystem::Simulate(float dt) {
  // Written as !(dt > 0), the test turns away NaN as well as zero and negative steps.
  if (state_ != State::Playing || !(dt > 0)) return;
  const Transform* space = SimulationTransform();
  Vec3 g = Engine::Current().Project().gravity * main_.gravityModifier;
  if (space) g = space->InverseTransformDirection(g);
  // Deaths come first, then motion, and births last, so a new particle keeps its birth place and
  // full lifetime until the next step.
  std::erase_if(particles_, [dt](Particle& p) {
    p.remainingLifetime -= dt;
    return p.remainingLifetime <= 0;
  });
  for (Particle& p : particles_) {
    p.velocity += g * dt;
    p.position += p.velocity * dt;
  }

  Vec3 here = transform().position();
  float moved = hasLastPosition_ ? glm::distance(here, lastEmitterPosition_) : 0.0f;
  // Stored even while delayed or no longer emitting, so that distance covered then is not paid out
  // in one go later.
  lastEmitterPosition_ = here;
  hasLastPosition_ = true;
  if (!emitting_) return;

  // What the delay leaves of the step goes to emission: with a delay of 0.3 and steps of 0.2, the
  // second step has 0.1 to emit in.
  float t = dt;
  if (delayLeft_ > 0) {
    if (t + 1e-6f < delayLeft_) {
      delayLeft_ -= t;
      return;
    }
    t -= delayLeft_;
    delayLeft_ = 0;
  }
  if (emission_.enabled && emission_.rateOverDistance.Max() > 0 && moved > 0) {
    const MinMaxCurve& rate = emission_.rateOverDistance;
    float r = rate.mode == MinMaxCurve::Mode::TwoConstants ? rate.Evaluate(NextRandom()) : rate.constant;
    // Carried like the rate over time: 2 per unit over 0.75 units makes 1.5, so 1 is emitted and
    // 0.5 kept.
    distanceCarry_ += static_cast<double>(r) * moved;
    auto n = static_cast<int>(std::floor(distanceCarry_ + 1e-4));
    distanceCarry_ -= n;
    EmitParticles(n);
  }
  float duration = std::max(main_.duration, kMinDuration);
  // the guard bounds how many cycles one huge step may run through on a short looping cycle
  for (int guard = 0; emitting_ && t > 0 && guard < 10000; ++guard) {
    // A pass ends at the end of the cycle at the latest. With duration 1, time_ 0.9 and 0.25 left,
    // a looping system emits over 0.9 to 1, wraps, then emits over 0 to 0.15.
    float step = std::min(t, std::max(0.0f, duration - time_));
    EmitInterval(time_, time_ + step);
    time_ += step;
    t -= step;
    if (time_ + 1e-6f < duration) continue;
    if (main_.loop) {
      time_ = 0;
      // Bursts fire anew in each cycle, while rateCarry_ is kept so that the rate stays even
      // across the wrap.
      std::fill(burstsFired_.begin(), burstsFired_.end(), 0);
    } else {
      time_ = duration;
      emitting_ = false;
    }
  }
}

// ---------------------------------------------------------------- fields

void ParticleSystem::WriteFields(json& out, WriteContext& ctx) const {
  Component::WriteFields(out, ctx);
  WriteField(out, "main", main_, ctx);
  WriteField(out, "emission", emission_, ctx);
  WriteField(out, "shape", shape_, ctx);
  WriteField(out, "colorOverLifetime", colorOverLifetime_, ctx);
  WriteField(out, "useAutoRandomSeed", useAutoRandomSeed, ctx);
  WriteField(out, "randomSeed", randomSeed, ctx);
}

void ParticleSystem::ReadFields(const json& in, ReadContext& ctx) {
  Component::ReadFields(in, ctx);
  ReadField(in, "main", main_, ctx);
  ReadField(in, "emission", emission_, ctx);
  ReadField(in, "shape", shape_, ctx);
  ReadField(in, "colorOverLifetime", colorOverLifetime_, ctx);
  ReadField(in, "useAutoRandomSeed", useAutoRandomSeed, ctx);
  ReadField(in, "randomSeed", randomSeed, ctx);
}

namespace {

// A copy of a system (every effect spawn makes one) without the text: each value as its reader would leave it.
void CopyField(MinMaxCurve& d, const MinMaxCurve& s, CopyContext&) {
  d = s.mode == MinMaxCurve::Mode::Constant ? MinMaxCurve(s.constant) : MinMaxCurve(s.constantMin, s.constantMax);
}
void CopyField(MinMaxGradient& d, const MinMaxGradient& s, CopyContext&) {
  switch (s.mode) {
    case MinMaxGradient::Mode::Color:
      d = MinMaxGradient(s.color);
      return;
    case MinMaxGradient::Mode::TwoColors:
      d = MinMaxGradient(s.colorMin, s.colorMax);
      return;
    case MinMaxGradient::Mode::Gradient: {
      Gradient g;
      g.mode = s.gradient.mode;
      g.SetKeys(s.gradient.colorKeys, s.gradient.alphaKeys);  // the reader sorts them
      d = MinMaxGradient(std::move(g));
      return;
    }
  }
}
// Declared ahead of ModuleCopier, whose call must find these overloads where the template is
// defined. On an equal match the plain functions win over the template, which sends the remaining
// types to CopyValue.
void CopyField(std::vector<Burst>& d, const std::vector<Burst>& s, CopyContext& ctx);
template <class T>
void CopyField(T& d, const T& s, CopyContext& ctx);

template <class S>
struct ModuleCopier {
  // Passed to EngineVisitFields, which calls it with a name and a member pointer; the same pointer
  // picks the field in both objects.
  S& dst;
  const S& src;
  CopyContext& ctx;
  template <class M>
  void operator()(const char*, M member) {
    CopyField(dst.*member, src.*member, ctx);
  }
};
template <class S>
void CopyModule(S& d, const S& s, CopyContext& ctx) {
  ModuleCopier<S> c{d, s, ctx};
  s.EngineVisitFields(c);
}
void CopyField(std::vector<Burst>& d, const std::vector<Burst>& s, CopyContext& ctx) {
  d.clear();
  d.reserve(s.size());
  for (const Burst& b : s) CopyModule(d.emplace_back(), b, ctx);
}
template <class T>
void CopyField(T& d, const T& s, CopyContext& ctx) {
  CopyValue(d, s, ctx);
}

// Works beside WriteFields and ReadFields: a new setting of the system itself has to be added to
// all three, or spawned copies will lack it. The casts rely on registration for ParticleSystem
// alone.
void CopySystem(Serializable& dst, const Serializable& src, CopyContext& ctx) {
  auto& d = static_cast<ParticleSystem&>(dst);
  const auto& s = static_cast<const ParticleSystem&>(src);
  detail::CopyFieldsOf<ParticleSystem::Super>(d, s, ctx);
  CopyModule(d.main(), s.main(), ctx);
  CopyModule(d.emission(), s.emission(), ctx);
  CopyModule(d.shape(), s.shape(), ctx);
  CopyModule(d.colorOverLifetime(), s.colorOverLifetime(), ctx);
  d.useAutoRandomSeed = s.useAutoRandomSeed;
  d.randomSeed = s.randomSeed;
}
// The variable exists for its initialiser, which registers the copier during static
// initialisation.
[[maybe_unused]] const bool kSystemsCopiedByHand = RegisterLevelCopy<ParticleSystem>(&CopySystem);

}  // namespace

// ---------------------------------------------------------------- renderer

Bounds ParticleSystemRenderer::bounds() const {
  auto* ps = GetComponent<ParticleSystem>();
  if (!ps || ps->particles().empty()) return Bounds(transform().position(), Vec3(0));
  Bounds out;
  // The first particle's box replaces the default one instead of growing it, so the default box
  // does not count towards the result.
  bool first = true;
  for (const Particle& p : ps->particles()) {
    Bounds b(ps->WorldPosition(p), Vec3(p.startSize));
    if (first)
      out = b;
    else
      out.Encapsulate(b);
    first = false;
  }
  return out;
}

}  // namespace engine
