#pragma once
// UpBarCounter: the bouncing number over the hero (weapon or berserk punches left), placed by the HP overlay. It
// fades out at 0; a new number swaps in at the bottom of a bounce, with its effect replayed.
#include "combat/hud.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/ui/text.hpp"
#include "ui/hp_overlay.hpp"

class UpBarCounter : public engine::Behaviour, public Zolt::UI::IWorldUI, public Zolt::RuntimeFlow::IBarCounter {
  ENGINE_TYPE(UpBarCounter, engine::Behaviour, "UpBarCounter")

 public:
  float AlphaDuration = 0.2f;
  float BounceDuration = 0.2f;
  engine::Vec3 BounceRescale{0.8f, 0.8f, 0.8f};
  engine::Ref<engine::ParticleSystem> fx;

  ENGINE_FIELDS(AlphaDuration, BounceDuration, BounceRescale, fx)

 public:
  void Track(engine::Transform& target, engine::Vec3 offset) override;
  void ChangeCounter(int value) override;
  void Process(engine::Camera* camera, Zolt::UI::HPOverlay& overlay) override;

  // The last value asked for, and whether the number is (fading) in.
  int Value() const { return _value; }
  bool Visible() const { return _value != 0; }
  engine::Transform* Target() const { return _target.Get(); }
  engine::Vec3 Offset() const { return _offset; }
  engine::Text* Label() const { return _counterLabel.Get(); }

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::Text> _counterLabel;
  engine::Ref<engine::Transform> _target;
  engine::Vec3 _offset{0};
  int _value = 0;
  bool _tracked = false;
};
