#pragma once
// A pooled particle effect: the component on an effect template's root. It plays and stops the particle systems
// below it, can fade them out, and goes back to the object pool once its main system reports that it stopped and
// its last particle died.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/fx/particle_system.hpp"
#include "engine/routine/routine.hpp"
#include "engine/tween/tween.hpp"
#include "fx/pool.hpp"

namespace Zolt::FX {

class FXItem : public Zolt::PoolObject<engine::Behaviour> {
  ENGINE_TYPE(FXItem, Zolt::PoolObject<engine::Behaviour>, "Zolt.FX.FXItem")
 public:
  using UpdateCallback = std::function<void(FXItem&)>;

  // Play and Stop act on this system and through it on the systems below.
  engine::Ref<engine::ParticleSystem> _particleSystem;
  // Fade mode: when the main system stops, the start alphas fade to 0 over fadeTime before the item returns.
  bool pushWithFade = false;
  float fadeTime = 0.5f;  // seconds of game time
  float simulationSpeed = 1;
  // Switched off by Stop and on again by Play.
  std::vector<engine::Ref<engine::GameObject>> disableOnStop;
  ENGINE_FIELDS(_particleSystem, pushWithFade, fadeTime, simulationSpeed, disableOnStop)

 public:
  // Every particle system of the item and its active children, collected when the item is made.
  std::vector<engine::Ref<engine::ParticleSystem>> ps;
  bool emissionEnabled = true;
  // Authored start alphas per entry of ps; recorded in fade mode only.
  std::vector<float> startAlphas;

  engine::ParticleSystem* Particle() const { return _particleSystem.Get(); }
  bool IsLooped() const;
  // The longest main duration among ps (0 without systems).
  float Duration() const;

  void Play();
  // Plays after delay seconds of game time; returning the item first cancels it.
  void Play(float delay);
  // Switches off the disableOnStop objects and lets the particles run out; the item then returns by itself.
  void Stop();
  // Stops the main system; the item returns once it reports stopped.
  void ReturnToPool() override;
  // Stops the main system and returns the item at once.
  void Push();
  void Push(float delay);
  void EnableEmission(bool enable);
  // Moves every system of ps to a render layer.
  void ChangeLayer(std::string_view layerName);
  // Called with the item every frame while it is active; kept across pool cycles until replaced.
  FXItem& SetUpdate(UpdateCallback callback);

  // Counts activations, so a delayed return can tell that the item was returned and handed out again meanwhile.
  uint64_t Activation() const { return _activation; }

  // Where an item played for one activation keeps itself, written by whoever played it. It lives on the item so
  // that the tweens driving it need hold no more than the item and its activation.
  struct Anchoring {
    engine::Ref<engine::Transform> anchor;
    engine::Vec3 offset{0};
    engine::Quat rotation{1, 0, 0, 0};
    bool world = false;   // follows the anchor in world space; else it was parented and needs no help
    bool fromUI = false;  // played on the UI's preview layer
  };
  Anchoring anchoring;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnParticleSystemStopped() override;

  UpdateCallback _onUpdate;

 private:
  void CollectParticleSystems();
  // Stops the main system; when it was already stopped no notification will come, so the item returns now.
  void StopMain();
  engine::Routine PlayAfter(float delay);
  engine::Routine PushAfter(float delay);

  engine::TweenRef _fade;
  uint64_t _activation = 0;
};

// The stun marker over a stunned body: upright whatever its parent does.
class FXStun : public FXItem {
  ENGINE_TYPE(FXStun, FXItem, "Zolt.FX.FXStun")
 protected:
  // No per-frame callback: the marker only keeps itself upright, after the body has moved.
  void Update() override {}
  void LateUpdate() override;
};

// Fades of a particle system, each returning its running tween (game time).
struct ParticleSystemExtension {
  // The alpha of the start colour from 1 to 0 (or 0 to 1), colour kept.
  static engine::TweenRef FadeOut(engine::ParticleSystem& system, float time);
  static engine::TweenRef FadeIn(engine::ParticleSystem& system, float time);
  // The same on the alpha of the "_Color" property of the system renderer's material.
  static engine::TweenRef FadeOutV2(engine::ParticleSystem& system, float time);
  static engine::TweenRef FadeInV2(engine::ParticleSystem& system, float time);

  static float GetStartAlpha(const engine::ParticleSystem& system);
  static void SetStartAlpha(engine::ParticleSystem& system, float alpha);
};

}  // namespace Zolt::FX
