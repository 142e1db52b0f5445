/*
 * Creates the set of spheres and drives each one around the hero. Activation instantiates the
 * template, hands each sphere its damage and its place on the circle, and from then on the sphere
 * moves and strikes by itself in Update, reading only its own copies of the settings. Positions on
 * the circle are counted in whole turns, so the phase is `lifetime * rotationFrenquency +
 * positionValue`. Hide makes the spheres fade and forgets them at once, and Show builds a new set.
 */
#include "powers/ability_spheres.hpp"

#include <algorithm>
#include <cmath>

#include "combat/character.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/fx/trail_renderer.hpp"
#include "engine/log/log.hpp"
#include "flow/runtime.hpp"
#include "foundation/gameplay_clock.hpp"
#include "foundation/scratch_copy.hpp"
#include "powers/ability_waves.hpp"

using Zolt::RuntimeFlow::AttackType;
using Zolt::RuntimeFlow::Character;

namespace {
constexpr float kTwoPi = 6.28318530718f;
// Seconds that a faded sphere's detached children live on, so that their trails and particles can
// die away.
constexpr float kChildFadeTime = 1.5f;
}  // namespace

void AbilitySpheres::OnAdd(Character& character, bool playAddFx) {
  AbilityStackable<float>::OnAdd(character, playAddFx);
  Activation(character);
}

void AbilitySpheres::Activation(Character& character) {
  // A second show without a hide in between must not leave the first set circling.
  Hide(character);
  // Slots start as null and the ones that stay null are erased at the end, so a template without a
  // sphere component leaves no empty entries. A negative count is treated as 0.
  spheres.assign(static_cast<size_t>(std::max(spheresCont, 0)), nullptr);
  if (spheresCont <= 0) return;
  engine::GameObject* tmpl = _Template.Get();
  if (!tmpl) {
    engine::Log::Error("ability " + engine::EnumText(abilityID) + " has no sphere template");
    spheres.clear();
    return;
  }
  // Read once per set: a later change of attack or abilities reaches the spheres only when the
  // next set is made.
  const float damage =
      Zolt::Data::DB::Instance()->damage()->GetSpecialDamage(character.CurrentAttackId(), character.Abilities());
  engine::Transform* root = Runtime::HasInstance() ? &Runtime::Instance()->transform() : nullptr;
  for (int i = 0; i < spheresCont; ++i) {
    engine::GameObject* go =
        engine::Object::Instantiate(*tmpl, character.Position(), character.transform().rotation(), root);
    // Particles simulated in a custom space are bound to the hero, so those already emitted travel
    // with it.
    for (engine::ParticleSystem* ps : go->GetComponentsInChildren<engine::ParticleSystem>(true))
      if (ps->main().simulationSpace == engine::ParticleSystemSimulationSpace::Custom)
        ps->main().customSimulationSpace = &character.transform();
    auto* sphere = go->GetComponent<AbilitySpheresSphere>();
    if (!sphere) {
      engine::Log::Error("the sphere template of ability " + engine::EnumText(abilityID) + " has no sphere");
      engine::Object::Destroy(go);
      continue;
    }
    // Special damage 40 at a level value of 50 makes 20 per strike. Three spheres start at 0, 1/3
    // and 2/3 of a turn.
    sphere->Init(damage * CurrentLevelData() / 100, static_cast<float>(i) / static_cast<float>(spheresCont),
                 character.transform(), *this);
    spheres[static_cast<size_t>(i)] = sphere;
  }
  std::erase_if(spheres, [](const engine::Ref<AbilitySpheresSphere>& s) { return !s.Get(); });
}

void AbilitySpheres::Hide(Character&) {
  for (const auto& ref : spheres)
    if (AbilitySpheresSphere* s = ref.Get()) s->Fade();
  spheres.clear();
}

void AbilitySpheres::Show(Character& character) { Activation(character); }

void AbilitySpheres::OnRemove(Character& character) {
  AbilityStackable<float>::OnRemove(character);
  Hide(character);
}

// ---------------------------------------------------------------- sphere

engine::Vec3 AbilitySpheresSphere::GetPositionOffset(float time) {
  // One unit of `time` is one turn: 0 gives (0, 1), 0.25 gives (1, 0) and 0.75 gives (-1, 0).
  // Update's search for the circle's ends depends on these quarters.
  return engine::Vec3(std::sin(kTwoPi * time), std::cos(kTwoPi * time), 0);
}

void AbilitySpheresSphere::Init(float damage_, float positionValue_, engine::Transform& follow_,
                                const AbilitySpheres& data) {
  damage = damage_;
  positionValue = positionValue_;
  follow = &follow_;
  flyRadius = data.flyRadius;
  flyHeight = data.flyHeight;
  rotationFrenquency = data.rotationFrenquency;
  hitOffset = data.hitOffset;
  angleEps = data.angleEps;
  trails.clear();
  for (engine::TrailRenderer* t : gameObject().GetComponentsInChildren<engine::TrailRenderer>(true))
    trails.emplace_back(t);
  // `lifetime` and `radius` are still 0 here, so the sphere starts on the circle's centre and
  // spirals out.
  const engine::Vec3 at = follow_.position() +
                          GetPositionOffset(lifetime * rotationFrenquency + positionValue) * radius +
                          engine::Vec3(0, flyHeight, 0);
  transform().SetPosition(at);
  lastPosition = at;
  // Without this the first Update would take the hero's whole position as movement and shift the
  // trails by it.
  lastTargetPosition = follow_.position();
}

void AbilitySpheresSphere::Start() {
  for (const auto& t : trails)
    if (engine::TrailRenderer* r = t.Get()) r->emitting = true;
  if (auto* ps = GetComponent<engine::ParticleSystem>()) ps->Play();
}

void AbilitySpheresSphere::Update() {
  engine::Transform* target = follow.Get();
  if (!target) return;
  const float dt = GameplayClock::DeltaTime();
  const float phaseBefore = lifetime * rotationFrenquency + positionValue;
  const float radiusBefore = radius;
  lifetime += dt;
  const engine::Vec3 moved = target->position() - lastTargetPosition;
  // Moves the points already laid down along with the hero, so a trail stays an arc around it
  // instead of stretching behind.
  for (const auto& t : trails)
    if (engine::TrailRenderer* r = t.Get()) r->ShiftPositions(moved);
  lastTargetPosition = target->position();
  radius = std::min(flyRadius, radius + dt);
  const float phase = lifetime * rotationFrenquency + positionValue;
  const engine::Vec3 offset = GetPositionOffset(phase) * radius;
  const engine::Vec3 at = target->position() + offset + engine::Vec3(0, flyHeight, 0);
  transform().SetPosition(at);
  // Two equal positions give no direction to look along, so the old rotation is kept.
  if (engine::math::Distance(at, lastPosition) > 1e-6f)
    transform().SetRotation(engine::math::LookRotation(at - lastPosition, engine::Vec3(0, 1, 0)));
  side = at.y > lastPosition.y ? 1 : -1;
  lastPosition = at;

  // Each end of the circle passed since the last frame: the right end at phase k + 0.25, the left at k + 0.75.
  const float circleSpeed = kTwoPi * std::max(radius, radiusBefore) * rotationFrenquency;
  const float heroSpeed = dt > 0 ? std::abs(moved.x) / dt : 0;
  // At an end of the circle the sphere moves straight up or down, and the hero's sideways speed
  // tilts that path. With radius 1.5 and 3 turns per second the circle speed is about 28.3, so an
  // `angleEps` of 3 degrees allows a hero speed of about 1.48. Above it, passes in this frame are
  // dropped, not postponed.
  const float tilt = std::atan2(heroSpeed, std::max(circleSpeed, 1e-6f)) * 57.2957795f;
  if (tilt > angleEps) return;
  // Starts at the last right end at or before the old phase and goes on in half turns. From phase
  // 0.2 to 0.8 it visits -0.75, -0.25, 0.25 and 0.75, and the last two strike.
  for (float end = std::floor(phaseBefore - 0.25f) + 0.25f; end <= phase; end += 0.5f) {
    // An end exactly on the old phase was already struck in the previous frame.
    if (end <= phaseBefore) continue;
    const float share = phase > phaseBefore ? (end - phaseBefore) / (phase - phaseBefore) : 1;
    const float r = radiusBefore + (radius - radiusBefore) * share;
    // Takes the hero back to where it was at the crossing, assuming even movement within the
    // frame.
    const float heroX = target->position().x - moved.x * (1 - share);
    // Emptied for every pass, so the same enemy can be hit again at the next end.
    _affectedEnemies.clear();
    Strike(heroX + GetPositionOffset(end).x * r);
  }
}

void AbilitySpheresSphere::Strike(float endX) {
  Character* hero = MovingWaveHit::LevelHero();
  if (!hero) return;
  struct StrikeLanes;
  struct StrikeEnemies;
  using Lane = std::remove_cvref_t<decltype(hero->Layers())>::value_type;
  // Lanes and enemies are walked as copies, so a strike that changes the lists does not disturb
  // the loops.
  for (const auto& lane : Zolt::ScratchCopy<StrikeLanes, Lane>(hero->Layers())) {
    if (!lane) continue;
    for (const engine::Ref<Enemy>& ref : Zolt::ScratchCopy<StrikeEnemies, engine::Ref<Enemy>>(lane->enemies())) {
      Enemy* e = ref.Get();
      // Only the distance along x counts; height and depth are not compared.
      if (!e || std::abs(e->Position().x - endX) > hitOffset) continue;
      if (std::any_of(_affectedEnemies.begin(), _affectedEnemies.end(),
                      [&](const engine::Ref<Enemy>& a) { return a.Get() == e; }))
        continue;
      _affectedEnemies.emplace_back(e);
      ++strikes;
      e->AddDamage(damage, this, AttackType::NORMAL, true, true);
      OnDamage.Invoke();
    }
  }
}

void AbilitySpheresSphere::Fade() {
  // The children are copied first because SetParent changes the list being walked. Detached, they
  // outlast the sphere object destroyed below.
  for (engine::Transform* child : std::vector(transform().children())) {
    engine::Object::Destroy(&child->gameObject(), kChildFadeTime);
    child->SetParent(nullptr, true);
  }
  for (const auto& p : FadingParticles)
    if (engine::ParticleSystem* ps = p.Get()) ps->Stop();
  // The points already drawn remain and run out by themselves.
  for (const auto& t : trails)
    if (engine::TrailRenderer* r = t.Get()) r->emitting = false;
  OnDamage.Invoke();
  for (const auto& o : FadingDestroy)
    if (engine::GameObject* go = o.Get()) engine::Object::Destroy(go);
  engine::Object::Destroy(&gameObject());
}
