#pragma once
// The game camera. It follows a target (the hero) from a fixed offset and angle, adds the strongest running shake,
// hands itself to a proxy object during scripted moves, blends towards a focus pose while a focus plays, and keeps
// its last pose in static storage so that the camera of a reloaded scene starts where the previous one stopped.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/curve.hpp"
#include "engine/core/event.hpp"
#include "engine/render/camera.hpp"
#include "engine/tween/tween.hpp"
#include "foundation/singleton.hpp"
#include "fx/shake.hpp"

class Eye : public Zolt::Singleton<Eye> {
  ENGINE_TYPE(Eye, Zolt::Singleton<Eye>, "Eye")
 public:
  // A short pull of the camera towards a point of interest, on real time, with slow motion through a time-scale
  // request and physics stepped by hand. The camera holds four authored settings and one live copy that plays.
  class FocusTweener {
   public:
    // Axis masks of _axisPosition and _axisRotation.
    static constexpr int kAxisX = 2;
    static constexpr int kAxisY = 4;
    static constexpr int kAxisZ = 8;
    // The step physics advances by at each step of a focus, whatever the frame time.
    static constexpr float kPhysicsStep = 0.005f;

    float endTime = 0;  // real time since start-up at which the last focus of this object completed
    std::function<void()> _cb;
    engine::Ref<Eye> _eye;
    engine::Ref<engine::Transform> _transform;
    float _duration = 0;
    engine::Curve _curveWeight;  // the camera's blend weight over normalised time
    engine::Vec3 _offset{0};
    int _axisPosition = 0;
    int _axisRotation = 0;
    engine::Curve _curvePosition;  // share of the way to the goal taken at each step
    engine::Curve _curveRotation;
    bool _useSlowmotion = true;
    engine::Curve _curveSlowMotion;  // the requested time scale over normalised time
    // Physics is stepped by hand while set; a heavy prop's hit clears it on the toss focus.
    bool _useSlowmotionPhysics = true;
    float _time = 0;
    engine::TweenRef _tweenerPosition;
    engine::Vec3 _position{0};
    engine::Quat _rotation{1, 0, 0, 0};
    // On the default settings: the hero's punch focuses on every kill, not only on a wave's last.
    bool DebugMode = false;
    ENGINE_STRUCT_FIELDS(_duration, _curveWeight, _offset, _axisPosition, _axisRotation, _curvePosition, _curveRotation,
                         _useSlowmotion, _curveSlowMotion, _useSlowmotionPhysics, DebugMode)

   public:
    FocusTweener();
    // Defaults, then SetParams(settings, none).
    explicit FocusTweener(const FocusTweener& settings);
    FocusTweener(Eye* eye, engine::Transform* transform);
    FocusTweener& operator=(const FocusTweener&) = delete;
    ~FocusTweener();

    FocusTweener& SetParams(const FocusTweener& settings, std::function<void()> cb);
    FocusTweener& SetEye(Eye* eye);
    FocusTweener& SetTrack(engine::Transform* transform);
    FocusTweener& SetTrackRotation(int mask);
    FocusTweener& SetTrackPosition(int mask);
    FocusTweener& SetOffset(engine::Vec3 offset);
    FocusTweener& SetDuration(float duration);

    float Duration() const { return _duration; }
    const engine::Curve& CurveWeight() const { return _curveWeight; }
    const engine::Curve& CurvePosition() const { return _curvePosition; }
    const engine::Curve& CurveRotation() const { return _curveRotation; }
    const engine::Curve& CurveSlowMotion() const { return _curveSlowMotion; }
    int TrackRotation() const { return _axisRotation; }
    int TrackPosition() const { return _axisPosition; }
    engine::Vec3 Offset() const { return _offset; }
    bool HasRotation() const { return _axisRotation != 0; }
    bool HasPosition() const { return _axisPosition != 0; }
    bool UseSlowmotion() const { return _useSlowmotion; }
    bool IsPlaying() const;
    engine::Vec3 GetPosition() const { return _position; }
    engine::Quat GetRotation() const { return _rotation; }
    float GetWaight() const;
    float GetNormalizeTime() const { return _time; }
    void SetNormalizeTime(float t) { _time = t; }

    // Runs the focus over _duration x factor seconds of real time.
    FocusTweener& Play(float factor);
    // Calls the callback, stops without completing, leaves the focus pose on the camera, gives physics back to the
    // engine and withdraws the time-scale request.
    void Kill();
    // The end of a focus: the callback, the end time, physics back to the engine, time scale 1 under this focus.
    void OnComplete();
    // One step towards the goal pose.
    void Update();

    // The key of this focus's time-scale request.
    const std::string& TimeOwnerKey() const { return _ownerKey; }

   private:
    std::string _ownerKey;
  };

  engine::Vec3 _offset{0, 0, 5};
  engine::Vec3 _angle{1, 0, 0};  // Euler degrees of the follow rotation
  engine::Vec3 additionalOffset{0};
  float lobbyYOffset = 3;
  float lobbyZOffset = -10;
  engine::Vec3 lobbyCameraRotation{0};
  float lobbyExitDuration = 0.3f;
  Shake shake0;  // the hero's punch hits
  Shake shake1;  // damage taken by the hero
  Shake shake2;  // landings
  float _tossFocusCooldown = 0;
  FocusTweener _focusTweener;
  FocusTweener _tossTweener;
  FocusTweener _arcadeTweener;
  FocusTweener _bossTweener;
  ENGINE_FIELDS(_offset, _angle, additionalOffset, lobbyYOffset, lobbyZOffset, lobbyCameraRotation, lobbyExitDuration,
                shake0, shake1, shake2, _tossFocusCooldown, _focusTweener, _tossTweener, _arcadeTweener, _bossTweener)

 public:
  std::unique_ptr<FocusTweener> currentFocusTweener;
  std::vector<Shake*> shakes;  // running, in the order they were added

  // The last pose, kept for the whole run across scene loads.
  static engine::Vec3 eyePosition;
  static engine::Quat eyeRotation;

  engine::Camera* Camera();
  engine::Transform* Proxy() const { return _proxy.Get(); }
  engine::Transform* Target() const { return _target.Get(); }
  FocusTweener& FocusSettings() { return _focusTweener; }

  void Track(engine::Transform* transform) { _target = transform; }
  engine::Quat GetTargetRotation() const;
  engine::Vec3 GetTargetPosition(engine::Vec3 point) const;
  // The offset of the strongest running shake; ties keep the one added first.
  engine::Vec3 GetShake() const;
  void UpdateImmediately();
  engine::Transform* BeginProxy();
  void EndProxy(float duration);
  void EndProxy(engine::Vec3 point, float duration);
  void ApplyNextLevelPosition(float x);
  void FixEyePosition();

  FocusTweener* Focus(engine::Transform* transform);
  FocusTweener* ArcadeFocus(engine::Transform* transform);
  FocusTweener* BossFocus(engine::Transform* transform, std::function<void()> onComplete);
  // Refused (null, onComplete called at once) within _tossFocusCooldown of the last focus's end.
  FocusTweener* TossFocus(engine::Transform* transform, std::function<void()> onComplete);

  void AddShake(Shake* shake);
  void RemoveShake(Shake* shake);

 protected:
  void Setup() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  FocusTweener* StartFocus(const FocusTweener& settings, engine::Transform* transform, std::function<void()> cb);
  void EndProxyAt(engine::Vec3 point, float duration);

  engine::Ref<engine::Camera> _camera;
  engine::Ref<engine::Transform> _target;
  engine::Ref<engine::Transform> _proxy;
  engine::Subscription _loaded;
  engine::Subscription _unloaded;
};
