/*
 * Runs a shark boss that bursts out near a bridge while the camera focuses on it, then repeats a
 * run, a crouch, a leap with a slam, a pause, a biting rush and a rest. Update picks a handler by
 * _state, and isJumped tells the Wait state which of its three pauses it is in. SetStateAction
 * raises a one-shot flag that handlers consume for their entry work, and their thresholds count on
 * _timer starting afresh with each state. A tween carries the leap, and its completion callback
 * deals the slam and leaves the state. Knock-down, flight and death all pass through CutShort,
 * after which the end of the ragdoll restarts the cycle at Move.
 */
#include "enemies/boss_shark_head_ai.hpp"

#include <cmath>
#include <numbers>

#include "combat/character.hpp"
#include "combat/ragdoll.hpp"
#include "enemies/enemy.hpp"
#include "engine/anim/controller.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "flow/chunk.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/tall_object.hpp"
#include "flow/world.hpp"
#include "fx/eye.hpp"
#include "fx/fx_pool.hpp"

namespace {

using S = AI::State;
using Phase = BossSharkHeadAI::AttackState;
// The identity rotation, with w as the first component.
constexpr engine::Quat kUnrotated{1, 0, 0, 0};
constexpr float kPi = std::numbers::pi_v<float>;
// These are clip names, used to look up lengths; the Play and CrossFade calls take state names
// such as JumpAttack instead.
constexpr const char* kWaterJump = "SharkHeadWaterJump";
constexpr const char* kJumpAttack = "SharkHeadJumpAttack";

// Dropping the reference as well makes a second call on the same tween do nothing.
void Kill(engine::TweenRef& tween) {
  if (tween && tween->IsActive()) tween->Kill();
  tween = nullptr;
}

}  // namespace

// ================================================================ warnings

void WarningScaleTween::OnEnable() {
  // Growth starts over from nothing at each enabling and aims at the endValue of that moment, so
  // endValue has to be written before the object is enabled.
  transform().SetLocalScale(engine::Vec3(0));
  _tween = engine::tw::Scale(transform(), endValue, duration);
}

void WarningScaleTween::OnDisable() { Kill(_tween); }

void BossSharkLineAim::SetLenght(float value) {
  _length = value;
  if (WarningScaleTween* line = bottomLine.Get()) line->endValue = engine::Vec3(1, value, 1);
}

void BossSharkLineAim::Start() {
  // Slides the centre by half the length towards the rush: from x = 10 with length 6 it goes to
  // 13, and a line centred there spans 10 to 16.
  const float x = transform().position().x + _length * (direction ? 1.0f : -1.0f) * 0.5f;
  _tween = engine::tw::MoveX(transform(), x, 0.5f);
  _tween->SetEase(engine::Ease::OutQuad);
}

// ================================================================ brain

void BossSharkHeadAI::CheckAuthoredValues(std::vector<std::string>& problems) const {
  AI::CheckAuthoredValues(problems);
  auto positive = [&](const char* name, float v, const char* why) {
    if (!(v > 0)) problems.push_back(engine::text::Format("{0} is {1}; {2}", name, v, why));
  };
  positive("_openDuration", _openDuration, "the mouth's phase divides by it");
  positive("_timeBeforeJump", _timeBeforeJump, "the crouch's clip time divides by it");
  positive("_flyJumpSpeed", _flyJumpSpeed, "the leap's length divides by it");
  positive("_timeFlyJumpAnim", _timeFlyJumpAnim, "the leap would never move the boss");
  positive("_timeBeforeAttack", _timeBeforeAttack, "the jaws' phase divides by it");
  positive("_distanceAttack", _distanceAttack, "the rush would end where it began");
  positive("_teethFrequencyMesh", _teethFrequencyMesh, "the rush would never bite");
  if (!(_jumpDistance > 0)) problems.push_back(engine::text::Format("_jumpDistance is {0}", _jumpDistance));
  // Zero is accepted here, unlike the values above, because it is only compared with the timer and
  // never divides.
  if (!(_teethAfterTimeIdle >= 0))
    problems.push_back(engine::text::Format("_teethAfterTimeIdle is {0}", _teethAfterTimeIdle));
  const auto* enemy = GetComponent<::Enemy>();
  const engine::Animator* animator = enemy ? enemy->Animator() : nullptr;
  const engine::AnimatorController* controller = animator ? animator->controller() : nullptr;
  if (!controller) {
    problems.push_back(
        "the animator has no controller with the clips \"SharkHeadWaterJump\" and \"SharkHeadJumpAttack\"");
    // The clip checks below read the controller, so there is nothing more to test without one.
    return;
  }
  for (const char* name : {kWaterJump, kJumpAttack}) {
    int count = 0;
    float length = 0;
    for (const engine::AnimationClip* clip : controller->clips())
      if (clip && clip->Name() == name) {
        ++count;
        length = clip->length;
      }
    // Lengths are stored by clip name and the first entry wins, so a duplicate would make the
    // length depend on clip order, and a missing clip would count as 0.
    if (count != 1)
      problems.push_back(
          engine::text::Format("the controller holds the clip \"{0}\" {1} times, not once", name, count));
    else if (name == std::string(kJumpAttack) && length < _timeFlyJumpAnim)
      problems.push_back(engine::text::Format(
          "the clip \"{0}\" lasts {1}, less than _timeFlyJumpAnim {2}; the wait after the slam would be negative", name,
          length, _timeFlyJumpAnim));
  }
}

// More than a getter: without a target it adopts the hero of the enemy's location as the target.
// The result is null when the target is something other than a Character.
Zolt::RuntimeFlow::Character* BossSharkHeadAI::character() {
  if (!Target()) {
    ::Enemy* self = Enemy();
    ::Location* loc = self ? self->Location() : nullptr;
    // Falls back on the running location when the enemy has none of its own.
    if (!loc && Runtime::HasInstance()) loc = Runtime::Instance()->CurrentLocation();
    if (loc) SetTarget(loc->Character());
  }
  return dynamic_cast<Zolt::RuntimeFlow::Character*>(Target());
}

void BossSharkHeadAI::SetStateAction(State s) {
  // Asking for the current state again neither restarts it nor raises the entry flag.
  if (s == _state) return;
  ChangeState(s);
  _isStartedStateAction = true;
}

// Reading clears the flag, so a handler may ask once per pass. Callers put it first in their
// conditions, so it is consumed even when there is no animator.
bool BossSharkHeadAI::isStartedStateAction() {
  const bool started = _isStartedStateAction;
  _isStartedStateAction = false;
  return started;
}

float BossSharkHeadAI::ClipLength(const std::string& name) const {
  const auto it = animationLengths.find(name);
  // An unknown clip counts as 0 long, so anyone dividing by the result must test it first.
  return it == animationLengths.end() ? 0.0f : it->second;
}

bool BossSharkHeadAI::RagdollActive() const {
  const ::Enemy* self = Enemy();
  const ::Ragdoll* r = self ? self->Ragdoll() : nullptr;
  return r && r->ActiveRagdoll();
}

void BossSharkHeadAI::Advance() { _timer += Enemy()->DeltaTime(); }

// Switches off the animator and the body mesh but not the game object, so the hidden boss still
// gets the updates that time its appearance.
void BossSharkHeadAI::SetVisible(bool on) {
  ::Enemy* self = Enemy();
  if (engine::Animator* a = self->Animator()) a->SetEnabled(on);
  if (::Ragdoll* r = self->Ragdoll())
    if (engine::SkinnedMeshRenderer* body = r->bodyMeshRenderer.Get()) body->SetEnabled(on);
}

// Weight runs from 0, closed, to 100 on the first blend shape. The separate head mesh follows only
// when asked, and meshes without blend shapes are left alone.
void BossSharkHeadAI::SetJaws(float weight, bool head) {
  if (::Ragdoll* r = Enemy()->Ragdoll())
    if (engine::SkinnedMeshRenderer* body = r->bodyMeshRenderer.Get())
      if (body->sharedMesh && body->sharedMesh->blendShapeCount() > 0) body->SetBlendShapeWeight(0, weight);
  if (!head) return;
  if (engine::SkinnedMeshRenderer* h = _headTransform.Get())
    if (h->sharedMesh && h->sharedMesh->blendShapeCount() > 0) h->SetBlendShapeWeight(0, weight);
}

void BossSharkHeadAI::SetHeadAlpha(float alpha) {
  engine::SkinnedMeshRenderer* h = _headTransform.Get();
  engine::Material* m = h ? h->material() : nullptr;
  if (!m) return;
  engine::Color c = m->GetColor("_Color");
  c.a = alpha;
  m->SetColor("_Color", c);
}

void BossSharkHeadAI::ShowHead(bool shown) {
  if (engine::SkinnedMeshRenderer* h = _headTransform.Get()) h->gameObject().SetActive(shown);
}

void BossSharkHeadAI::DestroyWarnings() {
  if (BossSharkLineAim* aim = currentAim.Get()) engine::Object::Destroy(&aim->gameObject());
  currentAim = nullptr;
  if (engine::Transform* w = currentWarning.Get()) engine::Object::Destroy(&w->gameObject());
  currentWarning = nullptr;
}

// Undoes the lock set in OnSetup. Each way out of the appearance has to come through here, or the
// hero stays invulnerable and without input.
void BossSharkHeadAI::ReleaseHero() {
  if (Zolt::RuntimeFlow::Character* hero = character()) {
    hero->IsGod = false;
    hero->UserInputIgnore = false;
  }
}

engine::Transform* BossSharkHeadAI::FindNearestBridge(engine::Vec3 fromPosition) const {
  const ::Enemy* self = Enemy();
  ::Location* loc = self ? self->Location() : nullptr;
  ::World* world = loc ? loc->World() : nullptr;
  if (!world) return nullptr;
  engine::Transform* best = nullptr;
  for (const auto& piece : world->_enviroments) {
    const EnvironmentPiece* p = piece.Get();
    const auto* markup = p ? p->GetComponent<Location02Markup>() : nullptr;
    engine::Transform* bridge = markup ? markup->Bridge.Get() : nullptr;
    // A piece without a bridge offers none.
    if (!bridge) continue;
    // Only the distance along x counts, and on a tie the piece listed first wins.
    if (!best || std::abs(fromPosition.x - bridge->position().x) < std::abs(fromPosition.x - best->position().x))
      best = bridge;
  }
  return best;
}

void BossSharkHeadAI::OnSetup() {
  ::Enemy* self = Enemy();
  // The boss stays off the character layer until its appearance has finished or been cut short.
  self->RemoveFromCharacterLayer();
  animationLengths.clear();
  if (const engine::Animator* a = self->Animator())
    if (const engine::AnimatorController* c = a->controller())
      for (const engine::AnimationClip* clip : c->clips())
        if (clip) animationLengths.emplace(clip->Name(), clip->length);
  Zolt::RuntimeFlow::Character* hero = character();
  if (hero) {
    hero->IsGod = true;
    hero->UserInputIgnore = true;
  }
  SetStateAction(S::Appear);
  engine::Transform& t = transform();
  if (hero) {
    const engine::Vec3 h = hero->transform().position();
    if (engine::Transform* bridge = FindNearestBridge(h)) {
      const float xb = bridge->position().x;
      float o = 0;
      // Keeps the boss from surfacing on top of the hero. With the bridge at 10, a hero at 9 puts
      // it at 12 and a hero at 11 puts it at 8; a hero 3 or more away leaves it at the bridge.
      if (std::abs(xb - h.x) < 3) o = h.x <= xb ? 2.0f : -2.0f;
      t.SetPosition(engine::Vec3(xb + o, 0, h.z));
    }
  }
  if (Eye::HasInstance()) {
    // The focus callback may come after the boss is gone, so it holds a Ref and checks it.
    engine::Ref<BossSharkHeadAI> me(this);
    if (Eye::FocusTweener* focus = Eye::Instance()->BossFocus(&t, [me] {
          if (BossSharkHeadAI* b = me.Get()) b->OnCameraFocused();
        }))
      focus->Play(1);
  }
  if (hero) {
    const engine::Vec3 dir = self->DirectionTo(hero);
    if (dir != engine::Vec3(0)) t.SetRotation(engine::math::LookRotation(dir));
    // Mirrors the model along x for the appearance when the hero is to the right; the scale
    // returns to 1 when the appearance ends.
    t.SetLocalScale(hero->transform().position().x > t.position().x ? engine::Vec3(-1, 1, 1) : engine::Vec3(1));
  }
  SetVisible(false);
  AI::OnSetup();
}

void BossSharkHeadAI::OnCameraFocused() {
  Zolt::RuntimeFlow::Character* hero = character();
  if (!hero) return;
  engine::Transform& t = transform();
  const float gap = std::abs(t.position().x - hero->transform().position().x);
  // OnSetup turned the boss towards the hero, so forward closes the gap: at 9 apart with a camera
  // distance of 6, it moves 3. A smaller gap is left as it is.
  if (gap > _distanceCamera) t.SetPosition(t.position() + t.forward() * (gap - _distanceCamera));
}

void BossSharkHeadAI::Update() {
  ::Enemy* self = Enemy();
  if (!self || self->IsDead()) return;
  switch (_state) {
    case S::Appear:
      HandleAppear();
      break;
    case S::Appearing:
      HandleAppearing();
      break;
    case S::Move:
      HandleMove();
      break;
    case S::Wait:
      HandleWait();
      break;
    case S::SuperAttack:
      HandleSuperAttack();
      break;
    case S::Attack:
      HandleAttack();
      break;
    // Nothing is timed here; OnDeactiveRagdoll is what leads out of this state.
    case S::WaitLanding:
      break;
    // A state with no handler of its own is turned into Move, so the boss cannot get stuck in it.
    default:
      SetStateAction(S::Move);
      break;
  }
}

void BossSharkHeadAI::HandleAppear() {
  if (_timer >= _startDelay) {
    const engine::Vec3 at = _sprayTransform ? _sprayTransform->position() : transform().position();
    Zolt::FX::FXPool::Play(Zolt::FX::FXType::SharkHeadJumpWater, at, kUnrotated);
    SetStateAction(S::Appearing);
  }
  Advance();
}

void BossSharkHeadAI::HandleAppearing() {
  if (_timer < _sparyStartDuration) {
    Advance();
    return;
  }
  // The flag is left unread during the spray, so it is still raised here and the body is shown
  // exactly once, when the spray time is over.
  if (isStartedStateAction()) {
    SetVisible(true);
    isJumpAppear = true;
  }
  const float lw = ClipLength(kWaterJump);
  // With a clip of 2, a spray of 0.5 and an offset of -0.2, the strike effect comes at 2.2 and the
  // state ends at 2.4. A clearly positive offset would let the state end before the effect.
  if (isJumpAppear && _timer >= lw - 0.1f + _sparyStartDuration + _endAnimOffset) {
    Zolt::FX::FXPool::Play(Zolt::FX::FXType::SharkHeadStrike, transform().position(), kUnrotated);
    isJumpAppear = false;
  }
  if (_timer + _sparyStartDuration >= _openDelay)
    SetJaws(std::abs(std::sin(kPi * (_timer - _openDelay - _sparyStartDuration) / _openDuration)) * 100, false);
  if (_timer >= lw - 0.1f + _sparyStartDuration) {
    SetJaws(0, false);
    ReleaseHero();
    // A boss that is already a ragdoll is not put back on the layer.
    if (!RagdollActive()) Enemy()->AddToCharacterLayer();
    transform().SetLocalScale(engine::Vec3(1));
    SetStateAction(S::Move);
  }
  Advance();
}

void BossSharkHeadAI::RunStep() {
  ::Enemy* self = Enemy();
  engine::Transform& t = transform();
  if (self->Direction != engine::Vec3(0)) t.SetRotation(engine::math::LookRotation(self->Direction));
  t.SetPosition(t.position() + self->Direction * self->DeltaTime() * self->Speed().Value());
}

void BossSharkHeadAI::HandleMove() {
  ::Enemy* self = Enemy();
  // Returns before the entry flag is read, so a run that begins frozen still gets its crossfade
  // once it is released.
  if (self->FreezeMove) return;
  Zolt::RuntimeFlow::Character* hero = character();
  if (hero && self->DistanceTo(hero) <= _jumpDistance) {
    AimWarning();
    // Wait reads this to know that it is the crouch; left at its old value, it would run one of
    // the other two pauses.
    isJumped = Phase::isPreJumped;
    SetStateAction(S::Wait);
    return;
  }
  engine::Animator* a = self->Animator();
  if (isStartedStateAction() && a) a->CrossFade("Run", 0.2f);
  if (a) a->Play("Run");
  RunStep();
  Advance();
}

void BossSharkHeadAI::AimWarning() {
  engine::Transform* tmpl = _warningAim.Get();
  Zolt::RuntimeFlow::Character* hero = character();
  if (!tmpl || !hero) return;
  // The radius is written to the template before copying, because the copy's growth tween reads it
  // as soon as it is enabled.
  if (engine::Transform* child = tmpl->Find("WarningZoneCircleAnimation"))
    if (auto* tween = child->GetComponent<WarningScaleTween>()) tween->endValue = engine::Vec3(_jumpDamageRadius);
  if (engine::Transform* w = currentWarning.Get()) engine::Object::Destroy(&w->gameObject());
  // The copy is placed beside the boss, under the same parent, so it does not move along when the
  // boss does.
  auto* copy =
      engine::Object::Instantiate(tmpl->gameObject(), hero->transform().position(), kUnrotated, transform().parent());
  currentWarning = copy ? &copy->transform() : nullptr;
}

void BossSharkHeadAI::AimLine() {
  BossSharkLineAim* tmpl = _teethAttackAim.Get();
  if (!tmpl) return;
  tmpl->SetLenght(_distanceAttack);
  // An exact comparison: any x other than 1 makes the line run to the left.
  tmpl->direction = Enemy()->Direction.x == 1;
  if (BossSharkLineAim* live = currentAim.Get()) engine::Object::Destroy(&live->gameObject());
  auto* copy = engine::Object::Instantiate(tmpl->gameObject(), transform().position(), transform().rotation(),
                                           transform().parent());
  currentAim = copy ? copy->GetComponent<BossSharkLineAim>() : nullptr;
}

void BossSharkHeadAI::HandleWait() {
  ::Enemy* self = Enemy();
  Zolt::RuntimeFlow::Character* hero = character();
  switch (isJumped) {
    case Phase::isPreJumped:
      if (_timer < _timeBeforeJump) {
        if (engine::Animator* a = self->Animator()) a->Play("JumpSit", 0, _timer / _timeBeforeJump);
        if (engine::Transform* w = currentWarning.Get(); w && hero) {
          engine::Vec3 p = w->position();
          // Closes a fifth of the remaining gap on each pass, 5 then 4 then 3.2, so the mark
          // trails the hero and can be outrun.
          p.x += (hero->transform().position().x - p.x) / 5;
          w->SetPosition(p);
        }
      } else {
        // Off the layer for the leap; the slam puts the boss back on it.
        self->RemoveFromCharacterLayer();
        SetStateAction(S::SuperAttack);
      }
      break;
    case Phase::isJumped: {
      // The part of the clip left after landing, at leap speed: a clip of 2 with 1.2 in the air
      // and a speed of 2 leaves 0.4. A flight longer than the clip would make this negative.
      const float t0 = (ClipLength(kJumpAttack) - _timeFlyJumpAnim) / _flyJumpSpeed;
      // Cleared while still recovering, so that the block below creates the line and the turn once
      // and not on each frame.
      if (_timer < t0) isAimLine = false;
      if (_timer >= t0) {
        if (!isAimLine) {
          AimLine();
          isAimLine = true;
          Kill(_turn);
          if (self->Direction != engine::Vec3(0))
            _turn =
                engine::tw::RotateQuaternion(transform(), engine::math::LookRotation(self->Direction), _rotationSpeed);
        }
        if (_timer >= t0 + _timeBeforeAttack) {
          SetStateAction(S::Attack);
          return;
        }
        // A quarter sine wave that opens the jaws and leaves them open for the rush: about 71
        // halfway through, 100 at the end.
        SetJaws(std::abs(std::sin(0.5f * kPi * (_timer - t0) / _timeBeforeAttack)) * 100, false);
      }
      break;
    }
    case Phase::isTeeth:
      if (_timer >= _teethAfterTimeIdle) SetStateAction(S::Move);
      break;
  }
  UpdatePosition(20);
  Advance();
}

void BossSharkHeadAI::HandleSuperAttack() {
  ::Enemy* self = Enemy();
  engine::Animator* a = self->Animator();
  if (isStartedStateAction() && a) a->CrossFade("JumpAttack", 0.2f);
  const float lj = ClipLength(kJumpAttack);
  // Progress runs over the clip's length divided by the leap speed, so a clip of 2 at speed 2
  // finishes after 1. With no known length the pose is held at the end, which avoids dividing by
  // zero.
  if (a) a->Play("JumpAttack", 0, lj > 0 ? _timer / (lj / _flyJumpSpeed) : 1.0f);
  // The flight is set up on the first pass only; later passes just animate, and the tween's
  // completion ends the state.
  if (isJumped == Phase::isJumped) {
    Advance();
    return;
  }
  Zolt::RuntimeFlow::Character* hero = character();
  engine::Transform& t = transform();
  // Without a warning to aim at, the boss leaps on the spot.
  float to = t.position().x;
  if (engine::Transform* w = currentWarning.Get()) {
    engine::Vec3 p = w->position();
    // A last correction takes the mark half the remaining way to the hero; from then on it stays
    // put and shows where the slam will land.
    if (hero) p.x += (hero->transform().position().x - p.x) / 2;
    w->SetPosition(p);
    // Stops 0.06 short of the mark on the boss's own side: from 2 towards 8, it lands at 7.94.
    to = p.x > t.position().x ? p.x - 0.06f : p.x + 0.06f;
  }
  Kill(_flight);
  // Uses the same speed divisor as the clip, so landing falls at the same pose whatever the leap
  // speed.
  _flight = engine::tw::MoveX(t, to, _timeFlyJumpAnim / _flyJumpSpeed);
  _flight->SetEase(engine::Ease::Linear);
  engine::Ref<BossSharkHeadAI> me(this);
  // This raw pointer is used only inside the tween's own update callback, while that tween is
  // running.
  engine::Tween* flight = _flight.get();
  _flight->OnUpdate([me, flight] {
    BossSharkHeadAI* b = me.Get();
    if (!b) return;
    // Refreshed on every update, so a change of the enemy's time scale during the leap also
    // affects the flight.
    flight->SetTimeScale(b->Enemy()->SuperTimeScale());
    // A knock-down mid-leap loses the slam.
    if (b->RagdollActive()) flight->Kill();
  });
  _flight->OnComplete([me] {
    BossSharkHeadAI* b = me.Get();
    if (!b || b->RagdollActive()) return;
    ::Enemy* self = b->Enemy();
    if (self->IsDead()) return;
    self->AddToCharacterLayer();
    Zolt::FX::FXPool::Play(Zolt::FX::FXType::SharkHeadJumpHit, b->transform().position(), b->transform().rotation());
    Zolt::RuntimeFlow::Character* hero = b->character();
    // Measured from where the hero stands at landing, so leaving the circle during the flight
    // avoids the damage.
    if (hero && self->DistanceTo(hero) < b->_jumpDamageRadius)
      hero->AddDamage(self->Damage().Value() * b->_jumpDamageMultiplyer, self, Zolt::RuntimeFlow::AttackType::NORMAL,
                      true, true);
    if (engine::Animator* an = self->Animator()) an->Play("JumpAttack");
    if (engine::Transform* w = b->currentWarning.Get()) engine::Object::Destroy(&w->gameObject());
    b->currentWarning = nullptr;
    b->SetStateAction(S::Wait);
  });
  // Does two jobs: it keeps the next pass from starting a second flight, and it makes the Wait
  // after the slam the recovery pause.
  isJumped = Phase::isJumped;
}

void BossSharkHeadAI::HandleAttack() {
  ::Enemy* self = Enemy();
  engine::Animator* a = self->Animator();
  const float x = transform().position().x;
  if (isStartedStateAction()) {
    _startAttackPosition = x;
    ShowHead(true);
    if (a) a->CrossFade("Run", 0.2f);
  }
  // Spacing can hold the rush at the hero; it then ends when a clear rush would have ended twice over.
  const float speed = self->Speed().Value();
  // With a distance of 6 and a speed of 3, a clear rush takes 2 and is given up at 4. The speed
  // test also guards the division.
  const bool heldUp = speed > 0 && _timer >= 2 * _distanceAttack / speed;
  if (x >= _startAttackPosition + _distanceAttack || x <= _startAttackPosition - _distanceAttack || heldUp) {
    if (a) a->CrossFade("Idle", 0.2f);
    // Below the first bite number, which is 0 when the timer is at 0, so the next rush can bite
    // from its first frame.
    _attackTeeth = -1;
    isJumped = Phase::isTeeth;
    SetStateAction(S::Wait);
    ShowHead(false);
    SetJaws(0, false);
    if (BossSharkLineAim* aim = currentAim.Get()) engine::Object::Destroy(&aim->gameObject());
    currentAim = nullptr;
    return;
  }
  if (!self->FreezeMove) {
    // Numbers the bites by time: at a frequency of 2 with an offset of 0.1, number 1 is reached at
    // 0.4 and number 2 at 0.9.
    const int n = static_cast<int>((_timer + _teethDamageOffset) * _teethFrequencyMesh);
    if (_attackTeeth < n) {
      if (engine::SkinnedMeshRenderer* h = _headTransform.Get())
        Zolt::FX::FXPool::Play(Zolt::FX::FXType::SharkHeadTeeth, &h->transform());
      // Jumps straight to the current number, so bites that fell due during a freeze or a long
      // frame merge into one.
      _attackTeeth = n;
      Zolt::RuntimeFlow::Character* hero = character();
      if (Lives(hero) && self->DistanceTo(hero) <= _teethAttackLength)
        hero->AddDamageNoChance(self->Damage().Value() * _teethDamageMultiplyer, self,
                                Zolt::RuntimeFlow::AttackType::NORMAL, true);
    }
    // One opening and closing per bite interval: at a frequency of 2 the jaws are shut at 0 and
    // 0.5 and wide open at 0.25. The head's alpha runs the other way, from about 0.5 when shut to
    // 0 when open.
    const float jaws = std::abs(std::sin(kPi * _timer * _teethFrequencyMesh));
    SetJaws(jaws * 100, true);
    // The colour keeps its red, green and blue; the alpha byte goes with the jaws.
    SetHeadAlpha(static_cast<float>(static_cast<int>((1 - jaws) * 128)) / 255.0f);
    RunStep();
    UpdatePosition(20);
  }
  Advance();
}

void BossSharkHeadAI::CutShort(bool dead) {
  // The appearance cut short would leave the hero locked and the boss hidden for good.
  if (_state == S::Appear || _state == S::Appearing) {
    SetVisible(true);
    SetJaws(0, false);
    ReleaseHero();
    transform().SetLocalScale(engine::Vec3(1));
    // A dead boss is kept off the layer, while a living one rejoins it because the appearance will
    // not be resumed.
    if (!dead) Enemy()->AddToCharacterLayer();
  }
  // Has to follow the check above, which needs the state that was interrupted.
  SetStateAction(S::WaitLanding);
  // Ends the flight before it can complete, so no slam follows a knock-down or a death.
  Kill(_flight);
  Kill(_turn);
  SetJaws(0, true);
  SetHeadAlpha(0);
  _attackTeeth = -1;
  isJumped = Phase::isTeeth;
  ShowHead(false);
  DestroyWarnings();
}

// If flight and ragdoll both come for one knock-down, the second call finds WaitLanding, skips the
// appearance part and merely repeats the cleanup.
void BossSharkHeadAI::OnActiveRagdoll() { CutShort(false); }
void BossSharkHeadAI::OnFly() { CutShort(false); }
void BossSharkHeadAI::OnDeath() { CutShort(true); }

void BossSharkHeadAI::OnDeactiveRagdoll() {
  if (engine::Animator* a = Enemy()->Animator()) a->CrossFade("Idle", 0.2f);
  // Always resumes with the run, whichever phase was interrupted, so a broken-off rush or leap is
  // not continued.
  SetStateAction(S::Move);
}

void BossSharkHeadAI::OnDestroy() {
  Kill(_flight);
  Kill(_turn);
  // The warnings are siblings of the boss, not children, so they would outlast it without this.
  DestroyWarnings();
}
