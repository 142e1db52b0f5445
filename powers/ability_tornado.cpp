/*
 * Runs the tornado superpower: the hero rises, bodies near it are lifted into orbit, then they are
 * dropped and the hero lands. OnAdd prepares the numbers and starts TornadoLaunch on the hero,
 * which steps through the phases by timed waits and finally removes the power. `lifted_` and
 * `effects_` record what the run has to give back, so that OnRemove can undo it when the run is
 * cut short; `finished_` tells it that the run has already done so. The special object is one more
 * flying body: it follows its trajectory frame by frame and, once dropped, is thrown with the
 * velocity it had.
 */
#include "powers/ability_tornado.hpp"

#include <algorithm>
#include <cmath>

#include "combat/character.hpp"
#include "combat/character_layer.hpp"
#include "combat/ragdoll.hpp"
#include "combat/tossable_object.hpp"
#include "enemies/enemy.hpp"
#include "engine/anim/animator.hpp"
#include "engine/assets/instantiate.hpp"
#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/random/random.hpp"
#include "engine/render/camera.hpp"
#include "engine/serial/serial.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/world.hpp"
#include "fx/eye.hpp"
#include "fx/fx_item.hpp"
#include "fx/fx_pool.hpp"

using Zolt::Data::EnemyItemID;
using Zolt::FX::FXItem;
using Zolt::FX::FXPool;
using Zolt::RuntimeFlow::Character;
using Zolt::RuntimeFlow::IFlyingBody;

// Static, so one value serves the whole run; each OnAdd rolls it anew.
float AbilityTornado::damage = 0;

namespace {
constexpr const char* kSpeedKey = "Tornado";
// The special object is made this far beside the camera, so that it flies in from off screen.
constexpr float kSpecialObjectSideOffset = 8;
// It is thrown away when its flight turns sideways: while more of it goes along depth than this, it keeps orbiting.
constexpr float kSpecialObjectDepthShare = 0.6f;
// An orbit that never turns sideways (tilted onto the depth axis) lets it go anyway after this long.
constexpr float kSpecialObjectLongestWait = 2;
// Seconds from the throw until the object is destroyed.
constexpr float kSpecialObjectLife = 3;
}  // namespace

void SpecialObject::EngineWriteFields(engine::json& out, engine::WriteContext& ctx) const {
  // The member has a trailing underscore because `template` is a C++ keyword; the stored key does
  // not, and reading must use the same key.
  engine::WriteField(out, "spawnChance", spawnChance, ctx);
  engine::WriteField(out, "template", template_, ctx);
}

void SpecialObject::EngineReadFields(const engine::json& in, engine::ReadContext& ctx) {
  engine::ReadField(in, "spawnChance", spawnChance, ctx);
  engine::ReadField(in, "template", template_, ctx);
}

// ---------------------------------------------------------------- the run

void AbilityTornado::OnAdd(Character& character, bool playAddFx) {
  Superpower::OnAdd(character, playAddFx);
  BeginRun(character);
  // The clip lengths must be known before the routine starts, since its first step reads
  // `riseLength`.
  riseLength = ClipLength(character, "Tornado_Rise");
  flyingLength = ClipLength(character, "Tornado_Fly");
  landingLength = ClipLength(character, "Tornado_Landing");
  character.StartRoutine(TornadoLaunch(engine::Ref<AbilityTornado>(this), engine::Ref<Character>(&character)));
  StartHPBarFollow(character);
  damage = RollBaseDamage(character) * damageMultiply;
  specialObject = PickSpecialObject();
  engine::Log::Debug("specialObject: " + std::to_string(specialObject));
  Busy = true;
}

void AbilityTornado::OnRemove(Character& character) {
  // A run that ended normally has already dropped the bodies, ended the effects and landed the
  // camera. One removed midway has not, and would leave bodies in orbit and the game in slow
  // motion.
  if (!finished_) {
    DropLifted();
    EndPresentation();
    CameraLand();
  }
  Busy = false;
  StopHPBarFollow(character);
  character.RemoveAnimatorSpeedKey(kSpeedKey);
  character.UserInputIgnore = false;
  character.IsGod = false;
  Superpower::OnRemove(character);
  // Cleared last; from here on transform() answers with the runtime's transform instead of the
  // hero's.
  _character = nullptr;
}

void AbilityTornado::DropLifted() {
  // The list is emptied before the first drop, so a second call, from OnRemove after the routine's
  // own drop, finds nothing to do. Bodies destroyed in the meantime resolve to null and are
  // skipped.
  const auto lifted = std::move(lifted_);
  lifted_.clear();
  for (const auto& ref : lifted)
    if (auto* body = dynamic_cast<IFlyingBody*>(ref.Get())) body->DropBody();
}

void AbilityTornado::EndPresentation() {
  // An effect that is no longer active is not pushed again.
  for (const auto& ref : effects_)
    if (FXItem* fx = ref.Get(); fx && fx->gameObject().activeInHierarchy()) fx->Push();
  effects_.clear();
  superpunchFade.RestoreAllRuntime();
  superpunchSlowmo.EndSlow();
}

engine::Transform& AbilityTornado::transform() const {
  if (_character) return _character->transform();
  // Without a hero this needs a living Runtime.
  return Runtime::Instance()->transform();
}

int AbilityTornado::DrawRange() const {
  int total = 0;
  for (const SpecialObject& s : specialObjects) total += std::max(0, s.spawnChance);
  const int p = std::clamp(specialObjectSpawnChance, 0, 100);
  if (p <= 0) return total;
  // Adds a weight for drawing nothing, so that any object comes up with a chance of p percent.
  // Weights 30 and 20 at p = 25 give 50 + 75 * 50 / 25 = 200, and 50 of 200 is 25 percent. At p =
  // 100 nothing is added. The division rounds down.
  return total + (100 - p) * total / p;
}

int AbilityTornado::ChooseSpecialObject(int draw) const {
  for (size_t i = 0; i < specialObjects.size(); ++i) {
    // Walks the weights until the draw is used up. With weights 30 and 20, draws 0 to 29 give
    // index 0, 30 to 49 give index 1, and larger ones fall through to -1, meaning none. An entry
    // with weight 0 or less is not picked.
    draw -= std::max(0, specialObjects[i].spawnChance);
    if (draw < 0) return static_cast<int>(i);
  }
  return -1;
}

int AbilityTornado::PickSpecialObject() {
  // The first run on a device takes entry 0 without a draw, whatever the chance is. The flag is
  // stored at once so this happens a single time. The index is not checked against the list here;
  // TornadoLaunch does that.
  if (engine::Prefs::GetInt(kFirstLaunchKey, 0) != 1) {
    engine::Prefs::SetInt(kFirstLaunchKey, 1);
    return 0;
  }
  // A chance of 0 means never; taking its none-weight as 0 would make one every time.
  if (specialObjectSpawnChance <= 0) return -1;
  const int range = DrawRange();
  // If all weights are 0 the draw is 0, which ChooseSpecialObject turns into -1.
  return ChooseSpecialObject(range > 0 ? engine::Random::Range(0, range) : 0);
}

std::vector<IFlyingBody*> AbilityTornado::CollectBodies(Character& hero) const {
  const float x = hero.Position().x;
  std::vector<Enemy*> found;
  // One enemy can turn up in more than one of the sources below; listed twice, it would be made to
  // fly twice.
  auto add = [&found](Enemy* e) {
    if (e && std::find(found.begin(), found.end(), e) == found.end()) found.push_back(e);
  };
  for (const auto& lane : hero.Layers())
    if (lane)
      for (const auto& ref : lane->enemies())
        if (Enemy* e = ref.Get(); e && e->Key != EnemyItemID::BossSharkHead) add(e);
  ::Location* location = Runtime::Instance()->CurrentLocation();
  if (location) {
    // This boss is skipped in the hero's lanes above and taken from the location's list, so it is
    // found whichever lane holds it.
    for (const auto& ref : location->Enemies())
      if (Enemy* e = ref.Get(); e && e->Key == EnemyItemID::BossSharkHead) add(e);
    if (::World* world = location->World()) {
      const auto own = world->GetVerticalDomain(x);
      // Looks only at the domains found at the two edges of the radius: with the hero at x 10 and
      // a radius of 5, those at 15 and 5. An edge that lies in the hero's own domain adds nothing,
      // as its lanes were walked above.
      for (float side : {affectRadius, -affectRadius}) {
        const auto other = world->GetVerticalDomain(x + side);
        if (!other || other == own) continue;
        for (const auto& lane : other->_layers)
          if (lane)
            for (const auto& ref : lane->enemies()) add(ref.Get());
      }
    }
  }
  std::vector<IFlyingBody*> bodies;
  // Life and distance are tested once here for all sources, so the gathering above can take in too
  // much.
  for (Enemy* e : found)
    if (!e->IsDead() && std::fabs(e->Position().x - x) < affectRadius) bodies.push_back(e);
  // Only props lying ready to be kicked: one in the air or breaking is not a kickable prop.
  for (TossableObject* prop : engine::Object::FindObjectsOfType<TossableObject>())
    if (!prop->IsDestroying() && prop->gameObject().activeInHierarchy() &&
        prop->CurrentState() == TossableObject::State::OnGround &&
        std::fabs(prop->transform().position().x - x) < affectRadius)
      bodies.push_back(prop);
  return bodies;
}

namespace {

FXItem* PlayOnBone(Zolt::FX::FXType type, Character& hero, BoneType bone) {
  ::Ragdoll* body = hero.Ragdoll();
  ::Ragdoll::Bone* b = body ? body->GetBone(bone) : nullptr;
  // A hero without a ragdoll or without this bone just gets no effect; callers store only what was
  // played.
  if (!b || !b->Transform()) return nullptr;
  return FXPool::Play(type, b->Transform());
}

engine::Vec3 CameraPosition(const Character& hero) {
  if (Eye::HasInstance())
    if (engine::Camera* cam = Eye::Instance()->Camera()) return cam->transform().position();
  return hero.Position();
}

}  // namespace

// Runs on the hero and holds only references: the copy may be removed under it (the level's end removes every
// power), and then the run stops at its next step.
engine::Routine TornadoLaunch(engine::Ref<AbilityTornado> self, engine::Ref<Character> heroRef) {
  AbilityTornado* t = self.Get();
  Character* hero = heroRef.Get();
  if (!t || !hero) co_return;
  engine::Transform* root = Runtime::HasInstance() ? &Runtime::Instance()->transform() : nullptr;

  if (auto* anim = hero->animator()) anim->Play("Tornado_Rise");
  AbilityTornado::PhaseSpeed(*hero, kSpeedKey, t->riseLength, t->risingTime);
  t->superpunchFade.FadeAllRuntime();
  t->superpunchSlowmo.StartSlow();
  t->CameraRise();
  const engine::Vec3 at = hero->Position() + t->TornadoOffset;
  // The effect is parented to the runtime's root, so the world position is converted into that
  // root's space first.
  if (FXItem* fx =
          FXPool::Play(t->TornadoFX, root ? root->InverseTransformPoint(at) : at, engine::math::Identity(), root))
    t->effects_.emplace_back(fx);
  // The rise is split in two so the hand and eye effects start partway through. With a rise of 1
  // second and a glow time of 0.4 the waits are 0.4 and 0.6; a glow time longer than the rise
  // lengthens the phase.
  co_await engine::Wait::Seconds(t->glowFXsTime);

  if (!(t = self.Get()) || !(hero = heroRef.Get())) co_return;
  for (BoneType bone : {BoneType::LeftHand, BoneType::RightHand})
    if (FXItem* fx = PlayOnBone(t->HandsFX, *hero, bone)) t->effects_.emplace_back(fx);
  if (FXItem* fx = PlayOnBone(t->EyesFX, *hero, BoneType::Head)) t->effects_.emplace_back(fx);
  co_await engine::Wait::Seconds(std::max(0.0f, t->risingTime - t->glowFXsTime));

  if (!(t = self.Get()) || !(hero = heroRef.Get())) co_return;
  // Gathered at the end of the rise, so enemies that came near during it are included. The raw
  // pointers are used up before the next wait and must not be kept across one.
  std::vector<IFlyingBody*> bodies = t->CollectBodies(*hero);
  // Covers both -1 for none and the first run's index 0 when the list is empty.
  if (t->specialObject >= 0 && t->specialObject < static_cast<int>(t->specialObjects.size())) {
    if (const AbilityTornadoSpecialObject* tmpl =
            t->specialObjects[static_cast<size_t>(t->specialObject)].template_.Get()) {
      const float side = engine::Random::Range(0, 2) == 0 ? -1.0f : 1.0f;
      const engine::Vec3 p = CameraPosition(*hero) + engine::Vec3(side * kSpecialObjectSideOffset, 0, 0);
      // Joins the same list as enemies and props, so it is lifted and dropped along with them.
      if (auto* made = engine::Object::Instantiate(*tmpl, p, engine::math::Identity(), root)) bodies.push_back(made);
    } else {
      engine::Log::Error("AbilityTornado: special object " + std::to_string(t->specialObject) + " has no template");
    }
  }
  // Held by reference from here: a body may be destroyed (killed, broken) while it orbits.
  const engine::Vec3 h = hero->Position();
  // The orbit's centre is under the hero, at half its height: a hero at y 4 gives a centre at y 2.
  const engine::Vec3 center(h.x, h.y * 0.5f, h.z);
  for (IFlyingBody* body : bodies) {
    // IFlyingBody is no engine object by itself, so the reference is taken through a cast;
    // DropLifted casts back.
    t->lifted_.emplace_back(dynamic_cast<engine::Object*>(body));
    body->Fly(*t, center, t->risingTime, FlyingBodyTrajectory(t->trajectorySetup));
  }

  if (auto* anim = hero->animator()) anim->Play("Tornado_Fly");
  const float hover = t->flyingBodiesFlyingTime + t->flyingBodiesRisingTime;
  AbilityTornado::PhaseSpeed(*hero, kSpeedKey, t->flyingLength, hover);
  co_await engine::Wait::Seconds(hover);

  if (!(t = self.Get()) || !(hero = heroRef.Get())) co_return;
  // The bodies fall first and the hero comes down only after `landingDelay`.
  t->DropLifted();
  co_await engine::Wait::Seconds(t->landingDelay);

  if (!(t = self.Get()) || !(hero = heroRef.Get())) co_return;
  t->CameraLand();
  if (auto* anim = hero->animator()) anim->Play("Tornado_Landing");
  AbilityTornado::PhaseSpeed(*hero, kSpeedKey, t->landingLength, t->landingTime);
  co_await engine::Wait::Seconds(t->landingTime);

  if (!(t = self.Get()) || !(hero = heroRef.Get())) co_return;
  // Set before RemoveSelf so that OnRemove does not undo the presentation a second time.
  t->finished_ = true;
  t->EndPresentation();
  if (auto* anim = hero->animator()) anim->CrossFadeInFixedTime("Idle", 0.2f);
  // Has to stay the last step, because the power may be gone afterwards.
  t->RemoveSelf();
}

// ---------------------------------------------------------------- the special object

void AbilityTornadoSpecialObject::Fly(AbilityTornado&, engine::Vec3 center, float risingTime,
                                      const FlyingBodyTrajectory& data) {
  engine::Log::Debug("I am " + gameObject().Name() + ", and i am flying!");
  rigidbody = GetComponent<engine::Rigidbody>();
  // While it orbits, Step sets the position; a kinematic body is not moved by gravity or
  // collisions in between.
  if (rigidbody) rigidbody->SetKinematic(true);
  // The trajectory is shared because both the routine and the radius tween hold on to it, and
  // either may end first.
  FlyingRoutine = StartRoutine(Flying(center, risingTime, std::make_shared<FlyingBodyTrajectory>(data)));
}

void AbilityTornadoSpecialObject::Step(FlyingBodyTrajectory& data, engine::Vec3 center, engine::Vec3 spin, float delta,
                                       float heightDelta) {
  const engine::Vec3 p = transform().position();
  const engine::Vec3 next = data.GetTrajectory(p, center, delta, heightDelta);
  // Measured from the actual movement, since Release throws the object with it. A frame of zero
  // length keeps the last value and avoids a division by zero.
  if (delta > 0) flyVelocity = (next - p) / delta;
  transform().SetPosition(next);
  transform().Rotate(spin * delta);
}

engine::Routine AbilityTornadoSpecialObject::Flying(engine::Vec3 center, float risingTime,
                                                    std::shared_ptr<FlyingBodyTrajectory> data) {
  // It spirals in: its radius starts at its own distance and shrinks to the drawn one.
  const float drawn = data->radius;
  const engine::Vec3 p = transform().position();
  // Distance in the ground plane only: offsets of 3 along x and 4 along z give a radius of 5,
  // whatever the height. Starting here avoids a jump onto the drawn circle.
  data->radius = glm::length(engine::Vec2(p.x - center.x, p.z - center.z));
  radiusTween_ = engine::tw::Float(data->radius, drawn, risingTime, [data](float r) { data->radius = r; });
  radiusTween_->SetTarget(engine::Ref<engine::Object>(this));
  const float s = data->selfRotationSpeed;
  rotationVelocity =
      engine::Vec3(engine::Random::Range(-s, s), engine::Random::Range(-s, s), engine::Random::Range(-s, s));
  float elapsed = 0;
  while (elapsed < risingTime) {
    const float dt = engine::Time::deltaTime;
    elapsed += dt;
    // The spin grows from nothing to full speed over the rise, and the height steps add up to
    // about 1: with a rise of 2 seconds, a frame of 0.02 adds 0.01.
    Step(*data, center, rotationVelocity * std::min(risingTime > 0 ? elapsed / risingTime : 1.0f, 1.0f), dt,
         risingTime > 0 ? dt / risingTime : dt);
    co_await engine::Wait::NextFrame();
  }
  // Hovers without an end of its own; Release stops the routine.
  while (true) {
    const float dt = engine::Time::deltaTime;
    Step(*data, center, rotationVelocity, dt, dt);
    co_await engine::Wait::NextFrame();
  }
}

void AbilityTornadoSpecialObject::DropBody() {
  // A second drop would start a second Release on the same object.
  if (dropping_) return;
  dropping_ = true;
  StartRoutine(Release());
}

engine::Routine AbilityTornadoSpecialObject::Release() {
  // Thrown while it moves mostly toward or away from the camera, it would fly out of the playfield's depth.
  for (float waited = 0; FlyingRoutine.IsRunning() && waited < kSpecialObjectLongestWait;
       waited += engine::Time::deltaTime) {
    const float len = glm::length(flyVelocity);
    // A velocity of (3, 0, 4) has length 5 and a depth share of 0.8, so it waits; (4, 0, 2) has
    // about 0.45 and is let go. An object that is not moving is let go at once.
    if (len <= 0 || std::fabs(flyVelocity.z / len) <= kSpecialObjectDepthShare) break;
    co_await engine::Wait::NextFrame();
  }
  // The orbit has to stop before physics takes over, or its next step would put the object back on
  // the circle.
  FlyingRoutine.Stop();
  if (radiusTween_) radiusTween_->Kill();
  if (rigidbody) {
    // Made dynamic before the velocities are set, as a kinematic body is not driven by them.
    rigidbody->SetKinematic(false);
    rigidbody->SetVelocity(flyVelocity);
    // The spin is kept in degrees per second for Rotate and converted here to radians.
    rigidbody->SetAngularVelocity(glm::radians(rotationVelocity));
  }
  released_ = true;
  co_await engine::Wait::Seconds(kSpecialObjectLife);
  engine::Object::Destroy(&gameObject());
}
