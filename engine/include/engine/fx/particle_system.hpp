#pragma once
// Particle systems: a small deterministic simulation stepped in F11 (Δ × simulationSpeed, or the unscaled Δ).
//
// Emission: rate over time, rate over distance and bursts, while the system is emitting: from Play (after
// startDelay) until Stop, or until `duration` ends on a system that does not loop. Particles live startLifetime
// seconds, move with startSpeed along the shape's direction plus gravity × gravityModifier, and are kept in the
// simulation space: Local (they move with the system's transform, scale included), World, or Custom (the
// customSimulationSpace transform's space; Local while it is missing).
//
// States: stopped, playing, paused. Stop(StopEmitting) ends emission and lets the particles run out: the system still
// plays, and it becomes stopped once it has no particles left and no particle system below it is still running out
// (so a root that returns an effect to its pool waits for its children's last particles). Stop(StopEmittingAndClear)
// removes the particles and stops at once. Entering the stopped state this way runs main.stopAction once, in the next
// F11 at the latest: Disable deactivates the object, Destroy destroys it, Callback calls OnParticleSystemStopped on
// every behaviour of the system's object. Deactivating the object stops and clears the system without a stop action;
// activating it plays it again when playOnAwake is set. Play, Stop, Pause and Clear act on the systems below too
// unless withChildren is false; systems on inactive objects are skipped by Play.
//
// Random values come from the system's own generator, seeded from the engine seed and the system's instance id (or
// from randomSeed when useAutoRandomSeed is off, reseeded at each Play), so a run repeats exactly.
//
// JSON fields: "main", "emission", "shape", "colorOverLifetime", "useAutoRandomSeed", "randomSeed". A MinMaxCurve is a
// number or [min, max]; a MinMaxGradient is a colour [r,g,b,a], {"min": colour, "max": colour} or
// {"gradient": {...}}.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/anim/curve.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

// A value that is constant or drawn between two constants.
struct MinMaxCurve {
  enum class Mode { Constant = 0, TwoConstants = 1 };
  Mode mode = Mode::Constant;
  float constant = 0;
  float constantMin = 0;
  float constantMax = 0;

  MinMaxCurve() = default;
  MinMaxCurve(float c) : constant(c) {}  // NOLINT: assigning a plain number is the common case
  MinMaxCurve(float min, float max) : mode(Mode::TwoConstants), constantMin(min), constantMax(max) {}
  // random01 picks between the two constants.
  float Evaluate(float random01) const;
  float Max() const { return mode == Mode::Constant ? constant : std::max(constantMin, constantMax); }
  friend bool operator==(const MinMaxCurve&, const MinMaxCurve&) = default;
};
void EngineWrite(json& j, const MinMaxCurve& c, WriteContext& ctx);
void EngineRead(const json& j, MinMaxCurve& c, ReadContext& ctx);

// A colour that is constant, drawn between two colours, or read from a gradient.
struct MinMaxGradient {
  enum class Mode { Color = 0, TwoColors = 1, Gradient = 2 };
  Mode mode = Mode::Color;
  Color color = Color::White();
  Color colorMin = Color::White();
  Color colorMax = Color::White();
  engine::Gradient gradient;

  MinMaxGradient() = default;
  MinMaxGradient(Color c) : color(c) {}  // NOLINT: assigning a colour is the common case
  MinMaxGradient(Color min, Color max) : mode(Mode::TwoColors), colorMin(min), colorMax(max) {}
  MinMaxGradient(engine::Gradient g) : mode(Mode::Gradient), gradient(std::move(g)) {}  // NOLINT
  // time (0..1) reads the gradient; random01 picks between the two colours.
  Color Evaluate(float time, float random01) const;
  friend bool operator==(const MinMaxGradient&, const MinMaxGradient&) = default;
};
void EngineWrite(json& j, const MinMaxGradient& g, WriteContext& ctx);
void EngineRead(const json& j, MinMaxGradient& g, ReadContext& ctx);

enum class ParticleSystemSimulationSpace { Local = 0, World = 1, Custom = 2 };
enum class ParticleSystemStopAction { None = 0, Disable = 1, Destroy = 2, Callback = 3 };
enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };
enum class ParticleSystemShapeType { Sphere = 0, Hemisphere = 1, Cone = 2, Box = 3, Circle = 4 };

struct MainModule {
  float duration = 5;  // seconds of one emission cycle (at least 0.05)
  bool loop = true;
  float startDelay = 0;
  MinMaxCurve startLifetime{5};
  MinMaxCurve startSpeed{5};
  MinMaxCurve startSize{1};
  MinMaxGradient startColor;
  float gravityModifier = 0;
  ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
  Ref<Transform> customSimulationSpace;
  float simulationSpeed = 1;
  bool useUnscaledTime = false;
  bool playOnAwake = true;
  int maxParticles = 1000;
  ParticleSystemStopAction stopAction = ParticleSystemStopAction::None;
  ENGINE_STRUCT_FIELDS(duration, loop, startDelay, startLifetime, startSpeed, startSize, startColor, gravityModifier,
                       simulationSpace, customSimulationSpace, simulationSpeed, useUnscaledTime, playOnAwake,
                       maxParticles, stopAction)
};

// count particles at `time` into the cycle, then every repeatInterval, cycleCount times (0: until the cycle ends).
struct Burst {
  float time = 0;
  MinMaxCurve count{30};
  int cycleCount = 1;
  float repeatInterval = 0.01f;
  float probability = 1;
  ENGINE_STRUCT_FIELDS(time, count, cycleCount, repeatInterval, probability)
};

struct EmissionModule {
  bool enabled = true;  // off: the system still plays, runs out and reports as usual, but makes no particles
  MinMaxCurve rateOverTime{10};
  MinMaxCurve rateOverDistance{0};
  std::vector<Burst> bursts;
  int burstCount() const { return static_cast<int>(bursts.size()); }
  ENGINE_STRUCT_FIELDS(enabled, rateOverTime, rateOverDistance, bursts)
};

// Where particles start and which way they go, in the system's local space (+z is the cone's axis).
struct ShapeModule {
  bool enabled = true;  // off: from the origin along +z
  ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
  float radius = 1;
  float angle = 25;     // cone half-angle, degrees
  Vec3 scale{1, 1, 1};  // box size
  ENGINE_STRUCT_FIELDS(enabled, shapeType, radius, angle, scale)
};

struct ColorOverLifetimeModule {
  bool enabled = false;
  MinMaxGradient color;  // read at the particle's age over its lifetime
  ENGINE_STRUCT_FIELDS(enabled, color)
};

struct Particle {
  Vec3 position{0};  // in the simulation space
  Vec3 velocity{0};
  float startLifetime = 0;
  float remainingLifetime = 0;
  float startSize = 0;
  Color startColor = Color::White();
  float random = 0;  // 0..1, fixed for the particle's life
  float age() const { return startLifetime - remainingLifetime; }
};

class ParticleSystem : public Component {
  ENGINE_TYPE(ParticleSystem, Component, "engine.ParticleSystem")
 public:
  ParticleSystem() = default;
  ~ParticleSystem() override;

  MainModule& main() { return main_; }
  const MainModule& main() const { return main_; }
  EmissionModule& emission() { return emission_; }
  const EmissionModule& emission() const { return emission_; }
  ShapeModule& shape() { return shape_; }
  const ShapeModule& shape() const { return shape_; }
  ColorOverLifetimeModule& colorOverLifetime() { return colorOverLifetime_; }
  const ColorOverLifetimeModule& colorOverLifetime() const { return colorOverLifetime_; }
  bool useAutoRandomSeed = true;
  uint32_t randomSeed = 0;

  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
  void Pause(bool withChildren = true);
  void Clear(bool withChildren = true);
  // count particles now; a stopped system starts playing without emitting, so it stops again once they are gone.
  void Emit(int count);

  bool isPlaying() const { return state_ == State::Playing; }
  bool isEmitting() const { return state_ == State::Playing && emitting_; }
  bool isStopped() const { return state_ == State::Stopped; }
  bool isPaused() const { return state_ == State::Paused; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  // Emitting, or has particles (or, withChildren, so has a system below).
  bool IsAlive(bool withChildren = true) const;
  float time() const { return time_; }  // into the current cycle

  const std::vector<Particle>& particles() const { return particles_; }
  Vec3 WorldPosition(const Particle& p) const;
  Color CurrentColor(const Particle& p) const;

  // The systems Play/Stop/Pause/Clear reach: this one, then (withChildren) those below in pre-order.
  std::vector<ParticleSystem*> Family(bool withChildren, bool includeInactive = true) const;

  // Advances the simulation by dt system seconds; the effects world calls it in F11.
  void Simulate(float dt);

  void WriteFields(json& out, WriteContext& ctx) const override;
  void ReadFields(const json& in, ReadContext& ctx) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class EffectsWorld;
  enum class State { Stopped, Playing, Paused };
  void PlaySelf();
  void StopSelf(ParticleSystemStopBehavior behavior);
  void RestartCycle();
  // Particles whose birth falls in [from, to) of the current cycle.
  void EmitInterval(float from, float to);
  void EmitParticles(int count);
  // Space the particles are kept in.
  const Transform* SimulationTransform() const;
  float NextRandom();
  // Whether a running-out system may enter the stopped state now (nothing left here or running out below).
  bool ReadyToStop() const;
  bool RunningOut() const { return state_ == State::Playing && !emitting_ && !particles_.empty(); }

  MainModule main_;
  EmissionModule emission_;
  ShapeModule shape_;
  ColorOverLifetimeModule colorOverLifetime_;

  State state_ = State::Stopped;
  bool emitting_ = false;
  bool stopActionDue_ = false;  // entered the stopped state; the effects world runs the stop action
  float time_ = 0;
  float delayLeft_ = 0;
  double rateCarry_ = 0;
  double distanceCarry_ = 0;
  Vec3 lastEmitterPosition_{0};
  bool hasLastPosition_ = false;
  std::vector<int> burstsFired_;
  std::vector<Particle> particles_;
  uint32_t rng_ = 0;
  int worldIndex_ = -1;
};

// The renderer of a particle system; bounds enclose its live particles.
class ParticleSystemRenderer : public Renderer {
  ENGINE_TYPE(ParticleSystemRenderer, Renderer, "engine.ParticleSystemRenderer")
 public:
  Bounds bounds() const override;
};

}  // namespace engine
