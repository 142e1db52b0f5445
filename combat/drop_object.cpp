/*
 * Moves a drop from its throw to the ground, and a coin, key or token on to its counter. Launch
 * resets the flight and draws its random parts, Update steps it, and SetHitGround calls the
 * landing hook. For a DropCoin the landing fixes the start and duration of the counter flight;
 * FlyToCounter then lets OnFrame carry it there, and Arrive credits the inventory and returns it
 * to the pool. The curve throw and the counter flight share passedTime and startPos, so each phase
 * has to set them afresh.
 */
#include "combat/drop_object.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/time.hpp"
#include "engine/math/math.hpp"
#include "engine/random/random.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "flow/runtime.hpp"
#include "save/inventory.hpp"

namespace Zolt::RuntimeFlow {

namespace {
float GameStep() { return Runtime::Instance()->DeltaTime(); }
float Draw(engine::Vec2 range) { return engine::Random::Range(range.x, range.y); }
}  // namespace

// ---------------------------------------------------------------- launch

engine::Vec3 DropObject::Sector::GetRandomDirection() const {
  const float pitch = engine::Random::Range(-angleY, angleY);
  const float yaw = engine::Random::Range(-angleX, angleX);
  // LookRotation turns +Z onto the cone's axis, which is why +Z is the vector rotated below; a
  // pitch and yaw of 0 give the axis itself.
  const engine::Quat q = engine::math::LookRotation(direction) * engine::math::Euler(pitch, yaw, 0);
  return engine::math::Normalized(engine::math::Rotate(q, {0, 0, 1}));
}

const DropObject::Sector* DropObject::GetRandomSector() const {
  if (_sectors.empty()) return nullptr;
  if (_sectors.size() == 1) return &_sectors.front();
  return &_sectors[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(_sectors.size())))];
}

void DropObject::Awake() {
  if (auto* r = meshRenderer.Get()) size = r->bounds().size();
}

// A reused drop must be set back to false first, or its next landing would count as no change and
// the hook would not run.
void DropObject::SetHitGround(bool value) {
  if (value == hitGround) return;
  hitGround = value;
  if (value) OnHitGround();
}

void DropObject::Launch(engine::Vec3 from) {
  startPos = from;
  transform().SetPosition(from);
  // The curve holds world heights, not offsets, so its first key has to be the height of the
  // throw.
  if (!yCurve.keys.empty()) yCurve.keys.front().value = from.y;
  xLaunchDirection = engine::Random::Range(0, 2) == 0 ? -1.0f : 1.0f;
  passedTime = 0;
  addedLaunchXDistance = Draw(addedXDistance);
  addedLaunchFlyTime = Draw(addedFlyTime);
  if (needZLaunch) {
    generatedAngle = engine::Random::Range(0.0f, 360.0f);
    const float a = generatedAngle * engine::math::Deg2Rad;
    // Only z steers the curve flight: an angle of 0 gives 1, 90 about 0 and 180 gives -1.
    launchDirection = engine::Vec3(std::sin(a), 1, std::cos(a));
    addedLaunchZDistance = Draw(addedZDistance);
  }
  needGroundRaycast = true;
  launched = true;
  if (_useRaycast) {
    // Without a sector the throw keeps the velocity it had.
    if (const Sector* sector = GetRandomSector()) {
      _velocity = sector->GetRandomDirection() * _force;
      _bounce = _bounceCount;
    }
    // A drop returned to the pool in mid-air may still hold the plane it was falling towards.
    _hitPlane.reset();
  }
}

// ---------------------------------------------------------------- flights

void DropObject::Update() {
  StepFlight();
  OnFrame();
}

void DropObject::StepFlight() {
  if (!launched) return;
  if (_useRaycast)
    StepBouncing(engine::Time::deltaTime);
  else
    StepCurve(GameStep());
}

void DropObject::StepBouncing(float dt) {
  // Gravity is the velocity the drop tends towards, so its speed levels off; a dt of 0.02 closes
  // 2% of the gap.
  _velocity = engine::math::Lerp(_velocity, engine::Physics::gravity, dt);
  engine::Transform& t = transform();
  auto move = [&] { t.SetPosition(t.position() + _velocity * dt * 2.0f); };
  if (!_hitPlane) {
    engine::RaycastHit hit;
    // A zero velocity gives the ray no direction, so the cast is skipped.
    if (glm::dot(_velocity, _velocity) > 0 &&
        engine::Physics::Raycast(t.position(), _velocity, hit, 0.5f, groundLayer)) {
      _hitPlane = engine::Plane(hit.normal, hit.point);
      _hit = hit;
    }
    if (!_hitPlane) {
      move();
      return;
    }
  }
  // The plane found is kept over several frames until the drop crosses it. The second test catches
  // a crossing made by this very move.
  if (_hitPlane->GetSide(t.position())) move();
  if (_hitPlane->GetSide(t.position())) return;
  // The step may have ended below the ground, so the drop is put back on the point the ray hit.
  t.SetPosition(_hit.point);
  // With a _bounceCount of 2 the drop bounces on its first two contacts and comes to rest on the
  // third.
  if (_bounce <= 0) {
    SetHitGround(true);
    launched = false;
  } else {
    const float speed = glm::length(_velocity);
    // Each bounce takes a fixed amount off the speed, 3 becoming 2.8 at a _bounceDemping of 0.2;
    // the floor of 0 stops a slow drop from getting a negative limit.
    _velocity = engine::math::ClampMagnitude(_velocity, std::max(0.0f, speed - _bounceDemping));
    _velocity = engine::math::Reflect(_velocity, _hitPlane->normal);
    --_bounce;
  }
  _hitPlane.reset();
}

void DropObject::StepCurve(float dt) {
  const float total = flyTime + addedLaunchFlyTime;
  // Tested before time advances, so the last step uses exactly 1. A total of 0 is done at once and
  // never reaches the division.
  const bool done = passedTime >= total;
  // The last frame rests on the curve's end, not wherever the previous frame's step left the drop.
  const float t = done ? 1.0f : passedTime / total;
  const float height = yCurve.Evaluate(t);
  const float s = xCurve.Evaluate(t);
  // Probes once per throw, when the drop is lower than its own height. The height for this frame
  // is already evaluated, so a corrected landing height shows from the next step.
  if (height < size.y && needGroundRaycast && needZLaunch) {
    needGroundRaycast = false;
    GroundProbe();
  }
  const float x = startPos.x + xLaunchDirection * s * (xDistance + addedLaunchXDistance);
  const float z = startPos.z + (needZLaunch ? launchDirection.z * s * (zDistance + addedLaunchZDistance) : 0.0f);
  transform().SetPosition({x, height, z});
  if (done) {
    launched = false;
    SetHitGround(true);
    return;
  }
  passedTime += dt;
}

void DropObject::GroundProbe() {
  const float tilt = launchDirection.z >= 0 ? -45.0f : 45.0f;
  // Leans the downward ray towards the side the drop flies to: for a positive z, (0, -10, 0)
  // becomes about (0, -7.1, 7.1).
  castDirection = engine::math::Rotate(engine::math::Euler(tilt, 0, 0), {0, -10, 0});
  const engine::Vec3 origin = transform().position() + transform().forward() * (size.z * 0.5f);
  engine::RaycastHit hit;
  if (engine::Physics::Raycast(origin, castDirection, hit, CastDistance, groundLayer) && !yCurve.keys.empty())
    yCurve.keys.back().value = hit.point.y;
}

// ---------------------------------------------------------------- coins, keys and tokens

namespace {

void CountLaboratoryDrop() {
  Inventory* inv = Inventory::Instance();
  const int level = inv->completion.Value().level;
  // A reference, so the count changes in place and the explicit Save below is what stores it.
  auto& received = inv->laboratoryStatus.Value().receivedDropOnLvls;
  auto it = std::find_if(received.begin(), received.end(), [level](const auto& e) { return e.level == level; });
  if (it != received.end())
    ++it->count;
  else
    received.emplace_back(level, 1);
  inv->laboratoryStatus.Save();
}
}  // namespace

void DropCoin::Awake() {
  DropObject::Awake();
  if (!visuals.empty()) {
    const int chosen = engine::Random::Range(0, static_cast<int>(visuals.size()));
    for (size_t i = 0; i < visuals.size(); ++i)
      if (auto* v = visuals[i].Get()) v->SetActive(static_cast<int>(i) == chosen);
    // The size of the chosen visual replaces the one measured by the base class.
    if (auto* v = visuals[static_cast<size_t>(chosen)].Get())
      if (auto* r = v->GetComponentInChildren<engine::Renderer>(true)) size = r->bounds().size();
  }
  // Taken before a flight can shrink the drop, as ReturnToPool restores this scale.
  startScale = transform().localScale();
  finalScale = engine::Vec3(1) * finalScaleMultiplier;
}

void DropCoin::OnDisable() { StopRotation(); }

void DropCoin::DrawFlyTime() { calculatedFlyTime = flyToCounterTime + Draw(addedFlyToCounterTimeRange); }

void DropCoin::OnHitGround() {
  // The resting place becomes the start of the flight to the counter.
  startPos = transform().position();
  passedTime = 0;
  DrawFlyTime();
  StartSpin();
  for (const auto& ref : groundFXS)
    if (engine::ParticleSystem* ps = ref.Get(); ps && !ps->isPlaying()) ps->Play(true);
}

void DropCoin::StartSpin() {
  if (rotateTween && rotateTween->IsActive()) return;
  generatedRotateDuration = Draw(rotateDurationRange);
  const float yaw = transform().eulerAngles().y;
  const bool level = engine::math::Approximately(yaw, 0) || engine::math::Approximately(yaw, 360);
  rotateTween = engine::tw::Rotate(transform(), {0, level ? 180.0f : 360.0f, 0}, generatedRotateDuration,
                                   engine::RotateMode::FastBeyond360);
  // Incremental loops add each turn to the end of the last, so the spin does not jump back.
  rotateTween->SetEase(engine::Ease::Linear).SetLoops(-1, engine::LoopType::Incremental);
}

void DropCoin::StopRotation() {
  if (rotateTween) rotateTween->Kill();
  rotateTween.reset();
}

void DropCoin::FlyToCounter() {
  passedTime = 0;
  flyingToCounter = true;
  // A drop collected before its first landing has no flight time yet.
  if (calculatedFlyTime == 0) DrawFlyTime();
}

void DropCoin::OnFrame() {
  if (!flyingToCounter) return;
  // Checked before the division below, so a flight time of 0 arrives at once.
  if (passedTime >= calculatedFlyTime) {
    Arrive();
    return;
  }
  if (IDropCounter* counter = IDropCounter::Of(dropType)) finalLaunchPos = counter->WorldPosition();
  const float k = passedTime / calculatedFlyTime;
  transform().SetPosition(engine::math::Lerp(startPos, finalLaunchPos, k));
  transform().SetLocalScale(engine::math::Lerp(startScale, finalScale, k));
  passedTime += GameStep();
  Drop* drop = Drop::Instance();
  // A flying drop of whatever kind also hides a token or key counter that is shown with nothing
  // left to count.
  if (drop->tokensInWorldCount <= 0)
    if (IDropCounter* tokens = IDropCounter::Of(DropType::Token); tokens && tokens->IsShown()) {
      tokens->ScheduleHide();
      drop->tokensInWorldCount = 0;
    }
  if (drop->keysInWorldCount <= 0)
    if (IDropCounter* keys = IDropCounter::Of(DropType::Key); keys && keys->IsShown()) {
      keys->ScheduleHide();
      drop->keysInWorldCount = 0;
    }
}

void DropCoin::Arrive() {
  Inventory* inv = Inventory::Instance();
  Drop* drop = Drop::Instance();
  switch (dropType) {
    case DropType::Coin:
      inv->Coins = inv->Coins.Value() + amountPerCoin;
      inv->analytics.Value().AddReceivedEnemies(amountPerCoin);
      inv->analytics.Save();
      break;
    case DropType::Key:
      inv->Keys = inv->Keys.Value() + 1;
      // The last key to arrive hides the counter, so the count must go down before the test.
      if (--drop->keysInWorldCount == 0)
        if (IDropCounter* keys = IDropCounter::Of(DropType::Key)) keys->ScheduleHide();
      CountLaboratoryDrop();
      break;
    case DropType::Token:
      inv->Tokens = inv->Tokens.Value() + 1;
      if (--drop->tokensInWorldCount == 0)
        if (IDropCounter* tokens = IDropCounter::Of(DropType::Token)) tokens->ScheduleHide();
      CountLaboratoryDrop();
      break;
  }
  ReturnToPool();
}

// Undoes what the throw and flight changed, so the next Launch starts with a resting, full-size
// drop that can land again. The cap in DropMoney also calls this, and nothing is credited here.
void DropCoin::ReturnToPool() {
  transform().SetLocalScale(startScale);
  flyingToCounter = false;
  launched = false;
  SetHitGround(false);
  StopRotation();
  Pool::Instance()->Return(this);
}

}  // namespace Zolt::RuntimeFlow
