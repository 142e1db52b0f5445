/*
 * Runs a superpower as one coroutine on the hero: pose the raised hand, spawn falling debris,
 * blast enemies where it lands, then remove the power. OnAdd freezes the animator and starts
 * Launch, which drives Pose by hand and calls DoDamage once per landed piece. launchTime is the
 * shared clock: the pose, the debris wait and the return of control are measured from it in real
 * time. After each wait the coroutine looks up the power and the hero again, since either may have
 * gone meanwhile. OnRemove undoes what OnAdd set on the hero, whether the sequence ended itself or
 * was cut short.
 */
#include "powers/superpower_hand_of_god.hpp"

#include <cmath>
#include <set>

#include "combat/character.hpp"
#include "combat/character_layer.hpp"
#include "combat/ragdoll.hpp"
#include "enemies/enemy.hpp"
#include "engine/anim/animator.hpp"
#include "engine/assets/instantiate.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/random/random.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/world.hpp"
#include "fx/fx_item.hpp"
#include "fx/fx_pool.hpp"

using Zolt::RuntimeFlow::AttackType;
using Zolt::RuntimeFlow::Character;

namespace {

const char* const kPoseState = "HandOfGod_ABGroup_1";
const char* const kEndTrigger = "EndHandOfGod";

void PlayIfAny(const char* group) {
  if (engine::AudioSystem::SoundGroupExists(group)) engine::AudioSystem::PlaySound(group);
}

// Null when there is no runtime, no current location or no world yet; callers must check for it.
World* LevelWorld() {
  Location* location = Runtime::HasInstance() ? Runtime::Instance()->CurrentLocation() : nullptr;
  return location ? location->World() : nullptr;
}

// Near the hero's depth a piece lands on whatever stands under it; elsewhere on the ground.
float GroundUnder(engine::Vec3 piece, float heroZ) {
  // With the hero at z 0, a piece at z 2.5 takes the height of the level under its x, while one at
  // z 3 or beyond falls to height 0.
  if (std::fabs(piece.z - heroZ) >= 3) return 0;
  World* world = LevelWorld();
  auto domain = world ? world->GetVerticalDomain(piece.x) : nullptr;
  return domain ? domain->height : 0;
}

void SetEndTrigger(Character& hero) {
  if (engine::Animator* a = hero.animator()) a->SetTrigger(kEndTrigger);
}

struct Piece {
  engine::Ref<engine::GameObject> object;
  float speed = 0;
};

// Clears up pieces still in the air when the run is cut short. Landed ones have left the list
// already and keep their own delayed destruction.
void DropPieces(std::vector<Piece>& pieces) {
  for (auto& p : pieces)
    if (p.object) engine::Object::Destroy(p.object.Get());
  pieces.clear();
}

// Refs as parameters: the copy goes at the end of the frame in which it removes itself, the hero with its scene.
engine::Routine Launch(engine::Ref<SuperpowerHandOfGod_ABGroup_1> self, engine::Ref<Character> heroRef) {
  std::vector<Piece> pieces;
  // The hand burns until the power ends; the item then goes back to the pool once its particles have run out.
  engine::Ref<Zolt::FX::FXItem> hand;

  {
    SuperpowerHandOfGod_ABGroup_1* power = self.Get();
    Character* hero = heroRef.Get();
    if (!power || !hero) co_return;
    power->launchTime = engine::Time::realtimeSinceStartup;
    // A trigger left set by an earlier run would end the pose as soon as it starts.
    if (engine::Animator* a = hero->animator()) a->ResetTrigger(kEndTrigger);
    power->Pose(*hero, 0);
    ::Ragdoll* body = hero->Ragdoll();
    Ragdoll::Bone* bone = body ? body->GetBone(BoneType::RightHand) : nullptr;
    // Without a ragdoll or a right hand bone the effect follows the hero's own transform.
    hand = Zolt::FX::FXPool::Play(power->handFx, bone && bone->Transform() ? bone->Transform() : &hero->transform());
    power->superpunchSlowmo.StartSlow();
  }

  while (true) {
    SuperpowerHandOfGod_ABGroup_1* power = self.Get();
    Character* hero = heroRef.Get();
    if (!power || !hero) {
      if (hand) hand->Stop();
      co_return;
    }
    const float e = engine::Time::realtimeSinceStartup - power->launchTime;
    if (e >= power->_waitDebris) break;
    // The share may pass 1: with animationTime 1.5 and _waitDebris 3, e = 2.4 gives 1.6, so the
    // curve is also read beyond its last key. A zero animationTime goes straight to 1 instead of
    // dividing by zero.
    power->Pose(*hero, power->animationTime > 0 ? e / power->animationTime : 1);
    co_await engine::Wait::NextFrame();
  }

  {
    // No check is needed here: the loop above leaves right after testing both refs, with no wait
    // in between.
    SuperpowerHandOfGod_ABGroup_1* power = self.Get();
    Character* hero = heroRef.Get();
    engine::GameObject* tmpl = power->_debrisTemplate.Get();
    // Without a template the list stays empty, so the next loop finishes the power at once instead
    // of hanging.
    if (!tmpl && !power->_debrisPositions.empty())
      engine::Log::Error("SuperpowerHandOfGod_ABGroup_1: no debris template; no debris falls");
    if (tmpl) {
      engine::Transform* parent = Runtime::HasInstance() ? &Runtime::Instance()->transform() : nullptr;
      for (const engine::Vec3& offset : power->_debrisPositions) {
        engine::GameObject* go =
            engine::Object::Instantiate(*tmpl, hero->Position() + offset, engine::math::Identity(), parent);
        // One roll is used for all three axes, so a piece keeps its proportions.
        go->transform().SetLocalScale(
            engine::Vec3(engine::Random::Range(power->_debrisSizeMin, power->_debrisSizeMax)));
        pieces.push_back({engine::Ref<engine::GameObject>(go),
                          engine::Random::Range(power->_debrisSpeedMin, power->_debrisSpeedMax)});
      }
    }
  }

  while (true) {
    SuperpowerHandOfGod_ABGroup_1* power = self.Get();
    Character* hero = heroRef.Get();
    if (!power || !hero) {
      DropPieces(pieces);
      if (hand) hand->Stop();
      co_return;
    }
    // Tested at the top, so the power ends one frame after its last piece lands. RemoveAbility
    // comes last because neither power nor hero may be relied on after it.
    if (pieces.empty()) {
      if (hand) hand->Stop();
      hero->UserInputIgnore = false;
      SetEndTrigger(*hero);
      power->superpunchSlowmo.EndSlow();
      hero->RemoveAbility(*power);
      co_return;
    }
    PlayIfAny("meteorite_fall");
    // Normalised so that the direction's length does not alter the speed: at speed 2 and a step of
    // 0.1 s a piece moves 0.2 units, whether the direction is (0, -1, 0) or (0, -5, 0).
    const engine::Vec3 fall = engine::math::Normalized(power->_debrisDirection);
    const float step = engine::Time::unscaledDeltaTime;
    const float heroZ = hero->Position().z;
    // The index moves on only past a piece that is kept. Erasing shifts the next piece into slot
    // i, and a step forward would skip it for this frame.
    for (size_t i = 0; i < pieces.size();) {
      engine::GameObject* go = pieces[i].object.Get();
      if (!go) {
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      engine::Transform& t = go->transform();
      t.SetPosition(t.position() + fall * pieces[i].speed * step);
      const engine::Vec3 at = t.position();
      // Compared by height rather than by contact, so a fast piece that passes through the surface
      // within one frame still counts as landed.
      if (at.y >= GroundUnder(at, heroZ)) {
        ++i;
        continue;
      }
      // The object lingers for the delay, but its entry is erased below in the same pass, so it
      // cannot explode a second time.
      engine::Object::Destroy(go, power->_delayDebrisDestory);
      const engine::Vec3 impact(at.x, 0, at.z);
      Zolt::FX::FXPool::Play(power->_debrisExplosion, impact, engine::math::Identity());
      power->DoDamage(*hero, impact, power->_damageRadius);
      pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i));
      PlayIfAny("grenade_launcher_explosion");
    }
    const float e = engine::Time::realtimeSinceStartup - power->launchTime;
    // Control comes back by time, even while pieces are still falling. The pose branch below
    // matters only when animationTime outlasts _waitDebris: with 2 and 1, e = 1.2 still poses at
    // share 0.6, whereas the defaults 1.5 and 3 go past it.
    if (e > power->_userControlReleseDelay) {
      hero->UserInputIgnore = false;
      SetEndTrigger(*hero);
    } else if (power->animationTime > 0 && e / power->animationTime <= 1) {
      power->Pose(*hero, e / power->animationTime);
    } else {
      SetEndTrigger(*hero);
    }
    co_await engine::Wait::NextFrame();
  }
}

}  // namespace

// Restarts the state at a chosen time on each call. This works as scrubbing because OnAdd set the
// animator's speed to 0, so the clip does not advance between calls.
void SuperpowerHandOfGod_ABGroup_1::Pose(Character& hero, float s) const {
  if (engine::Animator* a = hero.animator()) a->Play(kPoseState, 0, normalizedAnimation.Evaluate(s));
}

// Freezes the animator before the sequence starts, since Launch places the pose itself. The
// routine runs on the hero and gets refs, not pointers, so it can notice when either object is
// gone.
void SuperpowerHandOfGod_ABGroup_1::OnAdd(Character& hero, bool playAddFx) {
  Ability::OnAdd(hero, playAddFx);
  _character = &hero;
  if (engine::Animator* a = hero.animator()) a->speed = 0;
  BeginRun(hero);
  hero.StartRoutine(Launch(engine::Ref<SuperpowerHandOfGod_ABGroup_1>(this), engine::Ref<Character>(&hero)));
  StartHPBarFollow(hero);
  Busy = true;
}

// Must work at any point of the sequence, so it restores the animator's speed and the input flag
// without asking how far Launch got. Launch then finds its refs empty, or has already returned.
void SuperpowerHandOfGod_ABGroup_1::OnRemove(Character& hero) {
  Busy = false;
  if (engine::Animator* a = hero.animator()) a->speed = 1;
  // The sequence gives the taps back itself; a removal from elsewhere must not leave the hero deaf.
  hero.UserInputIgnore = false;
  EndGodModeLater(hero, true);
  // The bar keeps the offset it last had.
  if (hpBarFollow.IsRunning()) hero.StopRoutine(hpBarFollow);
  hpBarFollow = {};
  Ability::OnRemove(hero);
  _character = nullptr;
}

// Damage is rolled once per impact, so the enemies caught by one piece take the same amount, while
// the next piece rolls anew.
void SuperpowerHandOfGod_ABGroup_1::DoDamage(Character& hero, engine::Vec3 orgin, float radius) {
  const float damage = RollBaseDamage(hero) * _damageMultiplier;
  World* world = LevelWorld();
  if (!world) return;
  // Gathered first: a dying enemy leaves its lane while it is being hit.
  std::vector<engine::Ref<Enemy>> targets;
  // An enemy listed in two lanes would otherwise be hit twice by one impact.
  std::set<const Enemy*> seen;
  for (const auto& domain : world->_verticalDomains) {
    if (!domain) continue;
    for (const auto& lane : domain->_layers) {
      if (!lane) continue;
      for (const auto& ref : lane->enemies()) {
        Enemy* enemy = ref.Get();
        if (enemy && seen.insert(enemy).second && enemy->DistanceTo(orgin) < radius) targets.push_back(ref);
      }
    }
  }
  for (const auto& ref : targets) {
    Enemy* enemy = ref.Get();
    if (!enemy) continue;
    ::Ragdoll* body = enemy->Ragdoll();
    // An enemy already in an active ragdoll takes no damage from this piece but still gets the
    // push below.
    if (!body || !body->ActiveRagdoll()) enemy->AddDamage(damage, &hero, AttackType::NORMAL, true, true);
    // The damage may have destroyed the enemy, so the ref is tested again before the pointer is
    // used.
    if (!ref) continue;
    // Points from the enemy to the impact. An enemy at x 2 with the impact at x 3 gives c = 1 and
    // a force of (100, 100, 0) at the default _physicForce. With the impact at x 1 and half a unit
    // off in depth, c is 0 and the throw goes straight up.
    const engine::Vec3 to = orgin - enemy->Position();
    // Rounded up, not to the nearest: straight left throws left only when both points share height and depth.
    const float c = to.x > 0 ? 1.0f : (to.x < 0 && to.y == 0 && to.z == 0 ? -1.0f : 0.0f);
    const engine::Vec3 force = engine::Vec3(c, 1, 0) * _physicForce;
    // A corpse is pushed through its body bone; a living enemy has to be switched into ragdoll
    // first, and that call carries the force.
    if (enemy->IsDead()) {
      if (Ragdoll::Bone* bone = body ? body->GetBone(BoneType::Body) : nullptr) bone->AddForce(force);
    } else {
      enemy->TransitionToRagdoll(force);
      enemy->TransitionToAnimation(3);
    }
  }
}
