#pragma once
// Transform shortcuts. Each sets the transform as the tween's target, so destroying its object kills the tween
// silently, and tw::Kill(&transform) reaches it.
//  - Move/LocalMove (and the X, Y, Z variants that drive one axis) tween position or localPosition; Scale tweens
//    localScale; Rotate/LocalRotate take Euler degrees with a RotateMode; LookAt turns to face a world point.
//  - Blendable tweens apply the change of each step as a delta, so several of them on one transform add up.
//  - Punch: about vibrato × duration swings around the start with linearly falling amplitude, back-swings scaled
//    by elasticity (0..1), ending exactly at the start. Shake: about vibrato × duration offsets in directions that
//    turn by up to `randomness` degrees from the opposite of the previous one (engine Random), shrinking to zero
//    with fadeOut, ending exactly at the start. Both work on local values (rotation in Euler degrees).
//  - Path: from the current position through the waypoints at constant speed: Catmull-Rom (ends clamped) or
//    straight segments. A curve is sampled `resolution` times per segment and the tween runs along those samples
//    by arc length, so the speed is exactly constant and every waypoint is passed.
// Punches, shakes and paths ease Linear unless told otherwise (a path's ease then moves along the arc length).
#include <memory>
#include <vector>

#include "engine/core/gameobject.hpp"
#include "engine/tween/verbs.hpp"

namespace engine {

enum class RotateMode {
  Fast,           // shortest way to the end rotation
  FastBeyond360,  // Euler angles interpolated from the current ones, so 720 on y turns twice
  WorldAxisAdd,   // adds the Euler rotation about world axes (always relative)
  LocalAxisAdd,   // adds the Euler rotation about the transform's own axes (always relative)
};
enum class PunchKind { Position, Scale, Rotation };
enum class ShakeKind { Position, Scale, Rotation };
enum class PathType { Linear, CatmullRom };
// How SetLookAhead turns the transform: Full3D faces along the path, TopDown2D turns about y only,
// Sidescroller2D turns about z so that +x points along the path, Ignore never turns.
enum class PathMode { Ignore, Full3D, TopDown2D, Sidescroller2D };

class PathTween final : public Tween {
 public:
  PathTween(Transform& transform, std::vector<Vec3> waypoints, float duration, PathType type, PathMode mode,
            int resolution, bool local);
  // Faces the point `lookAhead` (a fraction of the path, e.g. 0.01) further on; 0 turns nothing.
  PathTween& SetLookAhead(float lookAhead);
  // Meaningful once started (the start point is the position at that moment).
  float PathLength() const { return table_.empty() ? 0.0f : table_.back().length; }
  Vec3 PointAtFraction(float fraction) const;  // by arc length
  const std::vector<Vec3>& Points() const { return points_; }

 protected:
  void Startup() override;
  float Distance() const override { return PathLength(); }
  void Apply(float eased, int loop) override;

 private:
  struct Sample {
    float length;  // arc length from the start
    Vec3 point;
  };
  Vec3 Evaluate(int segment, float s) const;
  Transform* transform_;
  std::vector<Vec3> waypoints_, points_;
  std::vector<Sample> table_;
  PathType type_;
  PathMode mode_;
  int resolution_;
  bool local_;
  float lookAhead_ = 0;
};

namespace tw {

TweenRef Move(Transform& t, Vec3 to, float duration);
TweenRef MoveX(Transform& t, float to, float duration);
TweenRef MoveY(Transform& t, float to, float duration);
TweenRef MoveZ(Transform& t, float to, float duration);
TweenRef LocalMove(Transform& t, Vec3 to, float duration);
TweenRef LocalMoveX(Transform& t, float to, float duration);
TweenRef LocalMoveY(Transform& t, float to, float duration);
TweenRef LocalMoveZ(Transform& t, float to, float duration);
TweenRef Scale(Transform& t, Vec3 to, float duration);
TweenRef Scale(Transform& t, float to, float duration);
TweenRef ScaleX(Transform& t, float to, float duration);
TweenRef ScaleY(Transform& t, float to, float duration);
TweenRef ScaleZ(Transform& t, float to, float duration);
TweenRef Rotate(Transform& t, Vec3 euler, float duration, RotateMode mode = RotateMode::Fast);
TweenRef LocalRotate(Transform& t, Vec3 euler, float duration, RotateMode mode = RotateMode::Fast);
TweenRef RotateQuaternion(Transform& t, Quat to, float duration);
TweenRef LocalRotateQuaternion(Transform& t, Quat to, float duration);
TweenRef BlendableRotateBy(Transform& t, Vec3 euler, float duration, bool local = false);
TweenRef BlendableMoveBy(Transform& t, Vec3 by, float duration, bool local = false);
TweenRef LookAt(Transform& t, Vec3 worldPoint, float duration, Vec3 up = {0, 1, 0});
TweenRef Punch(Transform& t, PunchKind kind, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
TweenRef Shake(Transform& t, ShakeKind kind, float duration, Vec3 strength, int vibrato = 10, float randomness = 90,
               bool snapping = false, bool fadeOut = true);
TweenRef Shake(Transform& t, ShakeKind kind, float duration, float strength = 1, int vibrato = 10,
               float randomness = 90, bool snapping = false, bool fadeOut = true);
std::shared_ptr<PathTween> Path(Transform& t, std::vector<Vec3> waypoints, float duration,
                                PathType type = PathType::CatmullRom, PathMode mode = PathMode::Full3D,
                                int resolution = 10, bool local = false);

}  // namespace tw
}  // namespace engine
