/*
 * Gives the hero a set of grenades that finishers can throw. OnAdd makes them and lets each fly up
 * to the hero's head, where its body is hidden; Launch later throws the ones that are ready and
 * makes new ones for the rest. A grenade moves through its stages by flags: initLaunch for the
 * flight to the head, launched for the throw, onGround for the wait before the blast. The two
 * flights share passedTime, so only one may run at a time. canBeLaunched is off from Launch until
 * the explosion, after which the same grenade can be thrown again.
 */
#include "powers/ability_grenade.hpp"

#include <algorithm>

#include "combat/character.hpp"
#include "combat/ragdoll.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/log/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/random/random.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "engine/tween/verbs.hpp"
#include "foundation/gameplay_clock.hpp"

using Zolt::RuntimeFlow::AttackType;
using Zolt::RuntimeFlow::Character;

namespace {

// Uses the attack that is current at the moment of the call, so the result can differ between
// throw and explosion. A special damage of 80 at 150 percent gives 120.
float SpecialShare(Character& hero, float percent) {
  return Zolt::Data::DB::Instance()->damage()->GetSpecialDamage(hero.CurrentAttackId(), hero.Abilities()) * percent /
         100;
}

// Falls back to the hero's position when there is no ragdoll or no head bone.
engine::Vec3 HeadOf(const Character& hero) {
  ::Ragdoll* body = hero.Ragdoll();
  Ragdoll::Bone* head = body ? body->GetBone(BoneType::Head) : nullptr;
  if (head && head->Transform()) return head->Transform()->position();
  return hero.Position();
}

}  // namespace

// ---------------------------------------------------------------- power

Character* AbilityGrenade::Hero() const { return dynamic_cast<Character*>(character_.Get()); }

float AbilityGrenade::Damage() const {
  Character* hero = Hero();
  return hero ? SpecialShare(*hero, CurrentLevelData()) : 0;
}

AbilityGrenadeGrenade* AbilityGrenade::Make(engine::Vec3 at) {
  Character* hero = Hero();
  engine::GameObject* tmpl = abilityGrenadeGrenadeTemplate.Get();
  if (!hero || !tmpl) return nullptr;
  engine::GameObject* go = engine::Object::Instantiate(*tmpl, at, engine::Quat(1, 0, 0, 0), hero->transform().parent());
  auto* grenade = go->GetComponent<AbilityGrenadeGrenade>();
  if (!grenade) {
    engine::Log::Error("the grenade template of ability " + engine::EnumText(abilityID) + " has no grenade");
    engine::Object::Destroy(go);
    return nullptr;
  }
  grenade->Init(*hero, *this);
  // Grenades made later by Launch are listed too, so OnRemove reaches them as well.
  grenades.emplace_back(grenade);
  return grenade;
}

void AbilityGrenade::OnAdd(Character& character, bool playAddFx) {
  AbilityStackable<float>::OnAdd(character, playAddFx);
  character_ = engine::Ref<engine::Object>(&character);
  grenades.clear();
  if (!abilityGrenadeGrenadeTemplate) {
    engine::Log::Error("ability " + engine::EnumText(abilityID) + " has no grenade template");
    return;
  }
  // The waits are staggered by index: with 0.2 seconds between launches, three grenades start
  // after 0, 0.2 and 0.4 seconds.
  for (int i = 0; i < grenadesCount; ++i)
    if (AbilityGrenadeGrenade* g = Make(character.Position() + engine::Vec3(0, yOffset, 0)))
      g->InitialLaunch(timeBetweenInitialLaunches * static_cast<float>(i));
}

void AbilityGrenade::OnRemove(Character& character) {
  AbilityStackable<float>::OnRemove(character);
  for (const auto& ref : grenades) {
    AbilityGrenadeGrenade* g = ref.Get();
    if (!g) continue;
    // A grenade that is not thrown goes at once, while a thrown one finishes its flight, explodes
    // and then destroys itself through the orphan flag.
    if (!g->Thrown())
      engine::Object::Destroy(&g->gameObject());
    else
      g->orphan = true;
  }
  grenades.clear();
}

void AbilityGrenade::Influnce(Character& character, Enemy&, float) {
  character_ = engine::Ref<engine::Object>(&character);
  // The roll is made only for finishers; a chance of 25 launches on about a quarter of them.
  if (character.IsCurrentAttackFinisher() && engine::Random::Range(0.0f, 100.0f) <= chance) Launch();
}

void AbilityGrenade::Launch() {
  Character* hero = Hero();
  if (!hero) return;
  for (int a = 0; a < grenadesCount; ++a) {
    AbilityGrenadeGrenade* g = nullptr;
    // The slot must exist, its grenade must still be alive and it must have exploded since its
    // last throw; otherwise a new one is made at the head.
    if (static_cast<size_t>(a) < grenades.size() && grenades[static_cast<size_t>(a)] &&
        grenades[static_cast<size_t>(a)]->canBeLaunched)
      g = grenades[static_cast<size_t>(a)].Get();
    else
      g = Make(HeadOf(*hero));
    // Later grenades start later and land farther: with 0.1 seconds and 0.5 units set, the third
    // waits 0.2 seconds and flies 1 unit more.
    if (g) g->Launch(timeBetweenLaunces * static_cast<float>(a), xDistanceBetweenGrenades * static_cast<float>(a));
  }
}

// ---------------------------------------------------------------- grenade

Character* AbilityGrenadeGrenade::Hero() const { return dynamic_cast<Character*>(character.Get()); }

engine::Vec3 AbilityGrenadeGrenade::Head() const {
  Character* hero = Hero();
  return hero ? HeadOf(*hero) : transform().position();
}

float AbilityGrenadeGrenade::Damage() const {
  // While the power exists its present level counts; afterwards the percent saved by Init or
  // Launch is used.
  if (auto* h = dynamic_cast<AbilityGrenade*>(handler.Get())) return h->Damage();
  Character* hero = Hero();
  return hero ? SpecialShare(*hero, damagePercent_) : 0;
}

void AbilityGrenadeGrenade::Init(Character& hero, AbilityGrenade& handler_) {
  character = engine::Ref<engine::Object>(&hero);
  handler = engine::Ref<engine::Object>(&handler_);
  damagePercent_ = handler_.CurrentLevelData();
}

void AbilityGrenadeGrenade::ShowBody(bool on) {
  if (engine::GameObject* v = visual.Get()) v->SetActive(on);
}

void AbilityGrenadeGrenade::InitialLaunch(float wait) {
  // Hidden during the wait, so grenades whose turn has not come do not show.
  ShowBody(false);
  const engine::Ref<engine::Object> self(this);
  wait_ = engine::tw::Delay(wait, [self] {
    auto* g = dynamic_cast<AbilityGrenadeGrenade*>(self.Get());
    if (!g) return;
    g->initLaunch = true;
    g->ShowBody(true);
    g->passedTime = 0;
    g->startInitLaunchPos = g->transform().position();
    g->finalInitLaunchPos = g->Head();
  });
  wait_->SetTarget(self);
}

void AbilityGrenadeGrenade::Launch(float wait, float addedXDistance) {
  // Cleared now and not after the wait, or another Launch during the wait could pick the same
  // grenade.
  canBeLaunched = false;
  // The level may have changed since Init, and this copy is what remains if the power is removed
  // in flight.
  if (auto* h = dynamic_cast<AbilityGrenade*>(handler.Get())) damagePercent_ = h->CurrentLevelData();
  const engine::Ref<engine::Object> self(this);
  wait_ = engine::tw::Delay(wait, [self, addedXDistance] {
    auto* g = dynamic_cast<AbilityGrenadeGrenade*>(self.Get());
    Character* hero = g ? g->Hero() : nullptr;
    if (!g) return;
    // Ends a flight to the head that is still running, as it would use the same passedTime.
    g->initLaunch = false;
    g->ShowBody(true);
    if (engine::GameObject* s = g->sparkles.Get()) s->SetActive(true);
    const engine::Vec3 head = g->Head();
    g->transform().SetPosition(head);
    // Keys are in seconds and world height. With the head at 1.8, maxHeightOffset 1 and flyTime 1,
    // the path goes from 1.8 to 2.8 at half a second and down to 0 at the end.
    g->yCurve =
        engine::Curve{{0, head.y, 0, 0}, {g->flyTime * 0.5f, head.y + g->maxHeightOffset, 0, 0}, {g->flyTime, 0, 0, 0}};
    g->startLaunchPos = head;
    g->xLaunchDirection = hero && hero->Direction().x < 0 ? -1.0f : 1.0f;
    g->passedTime = 0;
    g->xLaunchDistance = g->xDistance + addedXDistance;
    g->launched = true;
  });
  wait_->SetTarget(self);
}

std::vector<Enemy*> AbilityGrenadeGrenade::AffectedEnemies() const {
  std::vector<Enemy*> out;
  Character* hero = Hero();
  if (!hero) return out;
  // Only the distance along x counts, edges included, over all of the hero's lanes. At x = 3 with
  // a radius of 1.5, enemies from 1.5 to 4.5 are hit.
  const float x = transform().position().x;
  for (const auto& lane : hero->Layers()) {
    if (!lane) continue;
    for (const auto& ref : lane->enemies())
      if (Enemy* e = ref.Get(); e && e->Position().x >= x - explosionRadius && e->Position().x <= x + explosionRadius)
        out.push_back(e);
  }
  return out;
}

void AbilityGrenadeGrenade::Explode(float timeToExplode, bool needPushForce) {
  // At most one explosion is pending, so a new call replaces the earlier delay.
  if (explodeTimeTween) explodeTimeTween->Kill();
  const engine::Ref<engine::Object> self(this);
  explodeTimeTween = engine::tw::Delay(timeToExplode, [self, needPushForce] {
    auto* g = dynamic_cast<AbilityGrenadeGrenade*>(self.Get());
    if (!g) return;
    g->ShowBody(false);
    if (engine::GameObject* s = g->sparkles.Get()) s->SetActive(false);
    for (Enemy* e : g->AffectedEnemies()) {
      // The damage may remove the enemy, so the push goes through a reference that is checked
      // again after it.
      const engine::Ref<Enemy> hit(e);
      e->AddDamage(g->Damage(), g, AttackType::NORMAL, true, true);
      if (needPushForce && hit.Get())
        hit->AddPushTween(engine::Vec2Int(static_cast<int>(g->xLaunchDirection), 0), g->collisionForce, g, g->duration,
                          g->delay);
    }
    if (engine::ParticleSystem* fx = g->explosionFX.Get()) fx->Play();
    ++g->explosions;
    g->canBeLaunched = true;
    // Stops Update from setting off the same grenade again while it waits for its next throw.
    g->onGround = false;
    if (g->orphan) engine::Object::Destroy(&g->gameObject(), 2);
  });
  explodeTimeTween->SetTarget(self);
}

void AbilityGrenadeGrenade::Update() {
  const float dt = GameplayClock::DeltaTime();
  if (launched) {
    if (passedTime >= flyTime) {
      launched = false;
      onGround = true;
      Explode(explosionTime, false);
      return;
    }
    const float share = flyTime > 0 ? passedTime / flyTime : 1;
    // xCurve is read by the share of the flight, from 0 to 1, but yCurve by seconds, matching the
    // keys set in Launch.
    transform().SetPosition(engine::Vec3(startLaunchPos.x + xCurve.Evaluate(share) * xLaunchDistance * xLaunchDirection,
                                         yCurve.Evaluate(passedTime), startLaunchPos.z));
    passedTime += dt;
  }
  if (onGround && !AffectedEnemies().empty()) {
    // An enemy in range cuts the wait on the ground short: the explosionTime delay gives way to
    // one of 0.
    Explode(0, false);
  } else if (initLaunch) {
    if (passedTime < initFlyTime) {
      const float t = std::clamp(initFlyTime > 0 ? passedTime / initFlyTime : 1, 0.0f, 1.0f);
      // The head is looked up each frame, so the grenade still meets a hero who moves. Halfway
      // through initFlyTime it is halfway between its start and the present head.
      transform().SetPosition(startInitLaunchPos + (Head() - startInitLaunchPos) * t);
      passedTime += dt;
    } else {
      ShowBody(false);
      // The negative scale makes the hero shrink briefly as the grenade arrives.
      if (Character* hero = Hero())
        engine::tw::Punch(hero->transform(), engine::PunchKind::Scale, engine::Vec3(-characterScale),
                          characterScaleTime, 10, 1)
            ->SetEase(scaleEase);
      initLaunch = false;
    }
  }
}

void AbilityGrenadeGrenade::OnTriggerEnter(engine::Collider& other) {
  if (!launched || onGround) return;
  if (!other.GetComponentInParent<Enemy>()) return;
  // Cleared before the explosion, so Update stops the flight and a second collider touched on the
  // way is ignored.
  launched = false;
  // Only a hit in the air pushes the enemies; explosions from the ground pass false.
  Explode(0, true);
}
