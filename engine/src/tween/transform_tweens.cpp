/*
 * Builds the tweens that drive a Transform and returns them with that transform set as their
 * target. Moves, scales and quaternion turns wrap a getter and a setter in a ValueTween, through
 * Targeted or Axis; turns by angles, look-ats, blendable changes, punches and shakes have classes
 * of their own. Where such a class overrides Startup, it reads the start state there, before Apply
 * needs it. The tweens keep a plain pointer to the Transform, which has to stay alive while they
 * step.
 */
#include "engine/tween/transform_tweens.hpp"

#include <cmath>

#include "engine/random/random.hpp"

namespace engine::tw {

namespace {

// SetTarget is what lets the runner find this tween when it is asked to kill or complete the
// tweens of one transform.
template <class T>
TweenRef Targeted(Transform& t, std::function<T()> get, std::function<void(T)> set, T to, float duration) {
  auto tween = Make<ValueTween<T>>(std::move(get), std::move(set), to, duration);
  tween->SetTarget(&t);
  return tween;
}

// One axis of a vector property: the other axes are read fresh on each step, so other tweens may drive them.
template <class Get, class Set>
TweenRef Axis(Transform& t, int axis, float to, float duration, Get get, Set set) {
  Transform* p = &t;
  return Targeted<float>(
      t, [p, axis, get] { return (p->*get)()[axis]; },
      [p, axis, get, set](float v) {
        Vec3 value = (p->*get)();
        value[axis] = v;
        (p->*set)(value);
      },
      to, duration);
}

constexpr auto kPos = &Transform::position;
constexpr auto kSetPos = &Transform::SetPosition;
constexpr auto kLocalPos = &Transform::localPosition;
constexpr auto kSetLocalPos = &Transform::SetLocalPosition;
constexpr auto kScale = &Transform::localScale;
constexpr auto kSetScale = &Transform::SetLocalScale;

Quat GetRotation(const Transform& t, bool local) { return local ? t.localRotation() : t.rotation(); }
void SetRotation(Transform& t, bool local, Quat q) { local ? t.SetLocalRotation(q) : t.SetRotation(q); }

// Turns by Euler angles. Fast blends two quaternions, so whole turns are lost: from 0 to 720
// degrees it stands still. FastBeyond360 blends the angles themselves and makes both turns. The
// two add modes treat euler_ as an amount on top of the start rotation.
class RotateTween final : public Tween {
 public:
  RotateTween(Transform& t, Vec3 euler, float duration, RotateMode mode, bool local)
      : transform_(&t), euler_(euler), mode_(mode), local_(local) {
    duration_ = duration;
  }

 protected:
  void Startup() override {
    // The start is kept in both forms, since Fast blends the quaternions and FastBeyond360 the
    // angles.
    startQ_ = GetRotation(*transform_, local_);
    startE_ = local_ ? transform_->localEulerAngles() : transform_->eulerAngles();
    endE_ = relative_ ? startE_ + euler_ : euler_;
    endQ_ = math::Euler(endE_);
  }
  // Measures the turn as the mode makes it: for 0 to 720 degrees on one axis Fast gives 0 and
  // FastBeyond360 gives 720.
  float Distance() const override {
    switch (mode_) {
      case RotateMode::Fast:
        return math::Angle(startQ_, endQ_);
      case RotateMode::FastBeyond360:
        return glm::length(endE_ - startE_);
      default:
        return glm::length(euler_);
    }
  }
  void Apply(float e, int loop) override {
    // k is the number of finished loops in Incremental mode and 0 otherwise, so other loop types
    // begin again from the start rotation.
    float k = loopType() == LoopType::Incremental ? static_cast<float>(loop) : 0.0f;
    Quat q;
    switch (mode_) {
      case RotateMode::Fast:
        q = detail::TweenValue<Quat>::Lerp(startQ_, endQ_, e);
        // endQ_ * Inverse(startQ_) is the turn of one whole loop; it is applied k times more on
        // top of the blended rotation.
        if (k > 0) q = detail::TweenValue<Quat>::Scale(endQ_ * math::Inverse(startQ_), k) * q;
        break;
      case RotateMode::FastBeyond360:
        // The exact end uses the stored end rotation, free of the rounding in start plus
        // difference.
        q = e == 1 && k == 0 ? endQ_ : math::Euler(startE_ + (endE_ - startE_) * (e + k));
        break;
      case RotateMode::WorldAxisAdd:
        // A factor on the left turns about the axes of the space being written, one on the right
        // about the transform's own. Both build on startQ_, so no rounding error piles up from
        // step to step.
        q = math::Euler(euler_ * (e + k)) * startQ_;
        break;
      case RotateMode::LocalAxisAdd:
        q = startQ_ * math::Euler(euler_ * (e + k));
        break;
    }
    SetRotation(*transform_, local_, q);
  }

 private:
  Transform* transform_;
  Vec3 euler_;
  RotateMode mode_;
  bool local_;
  Quat startQ_{1, 0, 0, 0}, endQ_{1, 0, 0, 0};
  Vec3 startE_{0}, endE_{0};
};

// The direction is not known until the tween starts, so the base class gets the identity as a
// placeholder end and Startup replaces it. The position is read once there; later movement of the
// transform does not change the goal.
class LookAtTween final : public ValueTween<Quat> {
 public:
  LookAtTween(Transform& t, Vec3 point, Vec3 up, float duration)
      : ValueTween<Quat>([p = &t] { return p->rotation(); }, [p = &t](Quat q) { p->SetRotation(q); }, math::Identity(),
                         duration),
        transform_(&t),
        point_(point),
        up_(up) {}

 protected:
  void Startup() override {
    Vec3 dir = point_ - transform_->position();
    // A point at the transform's own position gives no direction, so the end becomes the current
    // rotation.
    end_ = glm::length(dir) > 1e-6f ? math::LookRotation(dir, up_) : transform_->rotation();
    // end_ is an absolute rotation, so a relative setting is dropped; both fields must be set
    // before the base Startup runs.
    relative_ = false;
    ValueTween<Quat>::Startup();
  }

 private:
  Transform* transform_;
  Vec3 point_, up_;
};

// Applies only the change since its last step, so blendable tweens on one transform add up.
class BlendableTween final : public Tween {
 public:
  BlendableTween(Transform& t, Vec3 amount, float duration, bool rotation, bool local)
      : transform_(&t), amount_(amount), rotation_(rotation), local_(local) {
    duration_ = duration;
  }

 protected:
  float Distance() const override { return glm::length(amount_); }
  void Apply(float e, int loop) override {
    // In Incremental mode total keeps growing over the loops: e = 0.25 with two loops finished
    // gives 2.25.
    float total = e + (loopType() == LoopType::Incremental ? static_cast<float>(loop) : 0.0f);
    if (rotation_) {
      // The rotation applied so far is undone and the new one put in its place. Subtracting the
      // angles would be wrong, since Euler turns about several axes do not add up.
      Quat now = math::Euler(amount_ * total), before = math::Euler(amount_ * applied_);
      if (local_)
        transform_->SetLocalRotation(transform_->localRotation() * (math::Inverse(before) * now));
      else
        transform_->SetRotation((now * math::Inverse(before)) * transform_->rotation());
    } else {
      // With an amount of 10, going from 0.2 to 0.5 adds 3. Going backwards gives a negative
      // delta, so a rewind takes back what was added.
      Vec3 delta = amount_ * (total - applied_);
      if (local_)
        transform_->SetLocalPosition(transform_->localPosition() + delta);
      else
        transform_->SetPosition(transform_->position() + delta);
    }
    // Stored last, because both branches need the previous total.
    applied_ = total;
  }

 private:
  Transform* transform_;
  Vec3 amount_;
  bool rotation_, local_;
  float applied_ = 0;
};

// Offsets from the start along a list of points, one segment each; punches and shakes differ in their points.
class OffsetTween : public Tween {
 public:
  OffsetTween(Transform& t, int kind, float duration) : transform_(&t), kind_(kind) {
    duration_ = duration;
    SetDefaultEase(Ease::Linear);
  }

 protected:
  // The derived classes cast PunchKind and ShakeKind to these numbers, so their enumerators need
  // the same values.
  static constexpr int kPosition = 0, kScale = 1, kRotation = 2;
  // Appends the swing points only; Startup adds the zero offsets before and after them.
  virtual void BuildPoints(int swings) = 0;
  virtual Vec3 Between(const Vec3& a, const Vec3& b, float f) const = 0;
  virtual Vec3 Finish(Vec3 offset) const { return offset; }

  void Startup() override {
    startV_ = kind_ == kPosition ? transform_->localPosition() : transform_->localScale();
    startQ_ = transform_->localRotation();
    // vibrato_ counts swings per unit of duration: 10 with a duration of 0.5 gives 5. There is at
    // least one, so even a very short tween moves.
    int swings = std::max(1, static_cast<int>(std::lround(static_cast<float>(vibrato_) * duration_)));
    points_.clear();
    points_.reserve(static_cast<size_t>(swings) + 2);
    points_.push_back(Vec3(0));
    BuildPoints(swings);
    points_.push_back(Vec3(0));
  }
  void Apply(float e, int loop) override {
    // At the ends, and for an ease that overshoots them, the saved start is written back as it
    // was, so no rounding stays behind in the transform.
    if (e >= 1 || e <= 0) {
      Write(Vec3(0), true);
      return;
    }
    // Five swings make seven points and six segments: e = 0.25 gives u = 1.5, halfway through the
    // second segment.
    float u = e * static_cast<float>(points_.size() - 1);
    // Rounding can lift u to the last point even when e is below 1; the limit keeps seg + 1 inside
    // the list.
    size_t seg = std::min(static_cast<size_t>(u), points_.size() - 2);
    Write(Finish(Between(points_[seg], points_[seg + 1], u - static_cast<float>(seg))), false);
  }

  int vibrato_ = 10;
  std::vector<Vec3, detail::TweenAllocator<Vec3>> points_;  // in the tween pool, like the tween

 private:
  // Offsets are added to the saved start, not to the current value, so another tween on the same
  // property is overwritten.
  void Write(Vec3 offset, bool exactStart) {
    switch (kind_) {
      case kPosition:
        transform_->SetLocalPosition(exactStart ? startV_ : startV_ + offset);
        break;
      case kScale:
        transform_->SetLocalScale(exactStart ? startV_ : startV_ + offset);
        break;
      default:
        transform_->SetLocalRotation(exactStart ? startQ_ : startQ_ * math::Euler(offset));
        break;
    }
  }
  Transform* transform_;
  int kind_;
  Vec3 startV_{0};
  Quat startQ_{1, 0, 0, 0};
};

// Swings between the punch and its opposite with falling strength; elasticity_ weakens only the
// backward swings, and 0 removes them.
class PunchTween final : public OffsetTween {
 public:
  PunchTween(Transform& t, PunchKind kind, Vec3 punch, float duration, int vibrato, float elasticity)
      : OffsetTween(t, static_cast<int>(kind), duration), punch_(punch), elasticity_(math::Clamp01(elasticity)) {
    vibrato_ = vibrato;
  }

 protected:
  void BuildPoints(int swings) override {
    for (int k = 0; k < swings; ++k) {
      // With 4 swings and an elasticity of 0.5 the factors are 1, -0.375, 0.5 and -0.125.
      float amplitude = static_cast<float>(swings - k) / static_cast<float>(swings);
      points_.push_back(punch_ * (k % 2 == 0 ? amplitude : -amplitude * elasticity_));
    }
  }
  Vec3 Between(const Vec3& a, const Vec3& b, float f) const override {
    // A cosine blend from 0 to 1 with no slope at either end, so the motion slows into each
    // turning point.
    float s = -(std::cos(3.14159265f * f) - 1) / 2;
    return a + (b - a) * s;
  }

 private:
  Vec3 punch_;
  float elasticity_;
};

class ShakeTween final : public OffsetTween {
 public:
  // A randomness of 0 keeps the shake on one line, back and forth, while 180 allows any turn.
  // Snapping is dropped unless the kind is Position.
  ShakeTween(Transform& t, ShakeKind kind, float duration, Vec3 strength, int vibrato, float randomness, bool snapping,
             bool fadeOut)
      : OffsetTween(t, static_cast<int>(kind), duration),
        strength_(strength),
        randomness_(std::clamp(randomness, 0.0f, 180.0f)),
        snapping_(snapping && kind == ShakeKind::Position),
        fadeOut_(fadeOut) {
    vibrato_ = vibrato;
  }

 protected:
  // All random values are drawn here, not in Apply, so seeking back passes through the same
  // offsets.
  void BuildPoints(int swings) override {
    Vec3 dir = Random::onUnitSphere();
    for (int k = 0; k < swings; ++k) {
      if (k > 0) {
        // Roughly opposite the last offset, turned by up to `randomness` degrees about a random perpendicular axis.
        Vec3 axis = math::Normalized(glm::cross(dir, Random::onUnitSphere()));
        // A usable axis has length 1. A much shorter one means the two directions were almost
        // parallel, so a fixed vector takes the place of the random one.
        if (glm::length(axis) < 0.5f) axis = math::Normalized(glm::cross(dir, Vec3(0, 1, 0.5f)));
        dir = math::Rotate(math::AngleAxis(Random::Range(-randomness_, randomness_), axis), -dir);
      }
      // With 4 swings the fade runs 1, 0.75, 0.5, 0.25, and the closing zero point finishes it.
      float fade = fadeOut_ ? static_cast<float>(swings - k) / static_cast<float>(swings) : 1.0f;
      // strength_ works on each axis separately, so a zero keeps the shake out of that axis. dir
      // itself stays unscaled for the next turn.
      points_.push_back(dir * strength_ * fade);
    }
  }
  Vec3 Between(const Vec3& a, const Vec3& b, float f) const override { return a + (b - a) * f; }
  Vec3 Finish(Vec3 offset) const override {
    // The offset is rounded, not the final position: a start at 0.3 can move to 1.3 but not to 1.
    return snapping_ ? Vec3(std::round(offset.x), std::round(offset.y), std::round(offset.z)) : offset;
  }

 private:
  Vec3 strength_;
  float randomness_;
  bool snapping_, fadeOut_;
};

}  // namespace

TweenRef Move(Transform& t, Vec3 to, float d) {
  Transform* p = &t;
  return Targeted<Vec3>(
      t, [p] { return p->position(); }, [p](Vec3 v) { p->SetPosition(v); }, to, d);
}
TweenRef MoveX(Transform& t, float to, float d) { return Axis(t, 0, to, d, kPos, kSetPos); }
TweenRef MoveY(Transform& t, float to, float d) { return Axis(t, 1, to, d, kPos, kSetPos); }
TweenRef MoveZ(Transform& t, float to, float d) { return Axis(t, 2, to, d, kPos, kSetPos); }

TweenRef LocalMove(Transform& t, Vec3 to, float d) {
  Transform* p = &t;
  return Targeted<Vec3>(
      t, [p] { return p->localPosition(); }, [p](Vec3 v) { p->SetLocalPosition(v); }, to, d);
}
TweenRef LocalMoveX(Transform& t, float to, float d) { return Axis(t, 0, to, d, kLocalPos, kSetLocalPos); }
TweenRef LocalMoveY(Transform& t, float to, float d) { return Axis(t, 1, to, d, kLocalPos, kSetLocalPos); }
TweenRef LocalMoveZ(Transform& t, float to, float d) { return Axis(t, 2, to, d, kLocalPos, kSetLocalPos); }

TweenRef Scale(Transform& t, Vec3 to, float d) {
  Transform* p = &t;
  return Targeted<Vec3>(
      t, [p] { return p->localScale(); }, [p](Vec3 v) { p->SetLocalScale(v); }, to, d);
}
TweenRef Scale(Transform& t, float to, float d) { return Scale(t, Vec3(to), d); }
TweenRef ScaleX(Transform& t, float to, float d) { return Axis(t, 0, to, d, kScale, kSetScale); }
TweenRef ScaleY(Transform& t, float to, float d) { return Axis(t, 1, to, d, kScale, kSetScale); }
TweenRef ScaleZ(Transform& t, float to, float d) { return Axis(t, 2, to, d, kScale, kSetScale); }

// The mode decides whether euler is a goal or an amount to add; the final false selects the world
// rotation.
TweenRef Rotate(Transform& t, Vec3 euler, float d, RotateMode mode) {
  auto tween = Make<RotateTween>(t, euler, d, mode, false);
  tween->SetTarget(&t);
  return tween;
}
TweenRef LocalRotate(Transform& t, Vec3 euler, float d, RotateMode mode) {
  auto tween = Make<RotateTween>(t, euler, d, mode, true);
  tween->SetTarget(&t);
  return tween;
}
// A quaternion cannot hold more than one turn; for longer spins Rotate with FastBeyond360 keeps
// the full angle.
TweenRef RotateQuaternion(Transform& t, Quat to, float d) {
  Transform* p = &t;
  return Targeted<Quat>(
      t, [p] { return p->rotation(); }, [p](Quat q) { p->SetRotation(q); }, to, d);
}
TweenRef LocalRotateQuaternion(Transform& t, Quat to, float d) {
  Transform* p = &t;
  return Targeted<Quat>(
      t, [p] { return p->localRotation(); }, [p](Quat q) { p->SetLocalRotation(q); }, to, d);
}

TweenRef BlendableRotateBy(Transform& t, Vec3 euler, float d, bool local) {
  auto tween = Make<BlendableTween>(t, euler, d, true, local);
  tween->SetTarget(&t);
  return tween;
}
// by is an amount added to whatever position the transform has at each step, so there is no fixed
// end point.
TweenRef BlendableMoveBy(Transform& t, Vec3 by, float d, bool local) {
  auto tween = Make<BlendableTween>(t, by, d, false, local);
  tween->SetTarget(&t);
  return tween;
}

TweenRef LookAt(Transform& t, Vec3 point, float d, Vec3 up) {
  auto tween = Make<LookAtTween>(t, point, up, d);
  tween->SetTarget(&t);
  return tween;
}

TweenRef Punch(Transform& t, PunchKind kind, Vec3 punch, float d, int vibrato, float elasticity) {
  auto tween = Make<PunchTween>(t, kind, punch, d, vibrato, elasticity);
  tween->SetTarget(&t);
  return tween;
}

TweenRef Shake(Transform& t, ShakeKind kind, float d, Vec3 strength, int vibrato, float randomness, bool snapping,
               bool fadeOut) {
  auto tween = Make<ShakeTween>(t, kind, d, strength, vibrato, randomness, snapping, fadeOut);
  tween->SetTarget(&t);
  return tween;
}
// One number becomes the same strength on all three axes.
TweenRef Shake(Transform& t, ShakeKind kind, float d, float strength, int vibrato, float randomness, bool snapping,
               bool fadeOut) {
  return Shake(t, kind, d, Vec3(strength), vibrato, randomness, snapping, fadeOut);
}

// Returns the concrete type, so callers can still reach path settings such as SetLookAhead.
std::shared_ptr<PathTween> Path(Transform& t, std::vector<Vec3> waypoints, float d, PathType type, PathMode mode,
                                int resolution, bool local) {
  auto tween = Make<PathTween>(t, std::move(waypoints), d, type, mode, resolution, local);
  tween->SetTarget(&t);
  return tween;
}

}  // namespace engine::tw
