/*
 * Rolls for a batch of mines on a back-dash, drops them one by one and runs each until it blows
 * up. ActionAbility decides whether a batch is running, and DropMine makes a mine and hands it the
 * hero, damage and fuse. From then on the mine acts alone: Update waits for the fuse or a near
 * enemy and calls Explode. Both classes share the _isExplode flag, which marks a mine as finished
 * before its object is destroyed. OnAdd has to run before a mine is dropped, because Damage reads
 * the hero stored there.
 */
#include "powers/ability_backdash_mine.hpp"

#include <algorithm>

#include "combat/character.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "engine/random/random.hpp"
#include "engine/render/camera.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/screen_space.hpp"
#include "foundation/scratch_copy.hpp"
#include "fx/fx_item.hpp"
#include "fx/fx_pool.hpp"

using Zolt::FX::FXItem;
using Zolt::FX::FXPool;
using Zolt::RuntimeFlow::AttackType;
using Zolt::RuntimeFlow::ScreenSpaceAnchor;

namespace {
// Every enemy of the hero's lanes, in lane order.
void AddLaneEnemies(const Zolt::RuntimeFlow::Character& hero, std::vector<engine::Ref<Enemy>>& all) {
  for (const auto& layer : hero.Layers())
    if (layer)
      for (const auto& e : layer->enemies()) all.push_back(e);
}
// A tag used only as a template argument of ScratchCopy in Explode, so it needs no body.
struct ExplodeWalk;
}  // namespace

void AbilityBackdashMineMine::Setup(Zolt::RuntimeFlow::Character& hero) { _character = &hero; }

void AbilityBackdashMineMine::Update() {
  if (_isExplode) return;
  // The fuse is tested before it is reduced, so the blast comes one update after it reaches zero:
  // with 0.5 s frames a fuse of 1 is spent in two updates and goes off in the third.
  if (timer <= 0) {
    Explode();
    return;
  }
  timer -= Runtime::Instance()->DeltaTime();
  Zolt::RuntimeFlow::Character* hero = _character.Get();
  // Without a hero there are no lanes to search, but the fuse above still burns down.
  if (!hero) return;
  // In place: the walk ends as soon as it explodes.
  for (const auto& layer : hero->Layers())
    if (layer)
      for (const auto& ref : layer->enemies())
        if (Enemy* e = ref.Get(); e && e->DistanceTo(&transform()) < radiusTrigger) {
          Explode();
          // The blast can kill enemies and change the very lists being walked, so nothing may be
          // read from them after it.
          return;
        }
}

void AbilityBackdashMineMine::Explode() {
  if (_isExplode) return;
  // Set before any damage is dealt, so that nothing the damage sets off can start a second blast.
  _isExplode = true;
  const engine::Vec3 at = transform().position();
  engine::Camera* camera = engine::Camera::main();
  // A missing camera counts as visible, which is why the off-screen branch can use the camera
  // without a null check.
  const bool visible =
      !camera || engine::GeometryUtility::TestPlanesAABB(engine::GeometryUtility::CalculateFrustumPlanes(*camera),
                                                         engine::Bounds(at, engine::Vec3(radiusTrigger)));
  if (visible) {
    FXPool::Play(_fxExplode, at, engine::math::Identity());
  } else if (FXItem* fx = FXPool::Play(_fxOffScreenExplode, at, engine::math::Identity())) {
    const bool right = at.x > camera->transform().position().x;
    // offsets.x shifts the effect at the left edge, offsets.y the one at the right edge.
    const float shift = right ? offsets.y : offsets.x;
    const float edgeOffset = _fxOffScreenOffset;
    // Pooled effects are reused; the stored number stops this callback from moving the item once
    // it plays for someone else.
    const uint64_t activation = fx->Activation();
    // Follows the screen edge while the effect lives, so that it stays in view as the camera moves.
    auto place = [right, shift, edgeOffset, activation](FXItem& item) {
      if (item.Activation() != activation) return;
      Runtime* rt = Runtime::Instance();
      ::Location* loc = rt ? rt->CurrentLocation() : nullptr;
      if (!loc) return;
      engine::Vec3 p = loc->Space().FromSpace(engine::Vec2(edgeOffset, 0),
                                              right ? ScreenSpaceAnchor::Right : ScreenSpaceAnchor::Left);
      p.x += shift;
      item.transform().SetPosition(p);
    };
    // Placed once right away, so the effect does not wait for its first update to reach the edge.
    place(*fx);
    fx->SetUpdate(place);
  }
  if (Zolt::RuntimeFlow::Character* hero = _character.Get()) {
    // Taken before any of them can die and leave its lane.
    const Zolt::ScratchCopy<ExplodeWalk, engine::Ref<Enemy>> all(
        [&](std::vector<engine::Ref<Enemy>>& out) { AddLaneEnemies(*hero, out); });
    for (const auto& ref : all) {
      Enemy* e = ref.Get();
      if (!e || !(e->DistanceTo(&transform()) < radiusDamage)) continue;
      // Enemies that were already dead still take the damage, but only those killed by this blast
      // are thrown.
      const bool wasDead = e->IsDead();
      e->AddDamage(damage, this, AttackType::NORMAL, true, true);
      if (wasDead || !e->IsDead()) continue;
      if (::Ragdoll* body = e->Ragdoll())
        if (::Ragdoll::Bone* bone = body->GetBone(BoneType::Body))
          bone->AddForce(engine::Vec3(engine::Random::Range(-directionForceX, directionForceX), 1,
                                      engine::Random::Range(-directionForceZ, directionForceZ)) *
                         physicForce);
    }
  }
  engine::Object::Destroy(&gameObject());
}

void AbilityBackdashMine::OnAdd(Character& character, bool playAddFx) {
  _character = &character;
  AbilityStackable<ChanceModifier>::OnAdd(character, playAddFx);
}

void AbilityBackdashMine::OnRemove(Character& character) {
  AbilityStackable<ChanceModifier>::OnRemove(character);
  for (const auto& ref : _mines)
    if (AbilityBackdashMineMine* mine = ref.Get(); mine && !mine->_isExplode) {
      // Flagged first, so the mine is removed without a blast even if it is updated again before
      // it is gone.
      mine->_isExplode = true;
      engine::Object::Destroy(&mine->gameObject());
    }
  _mines.clear();
  _currentCountMines = 0;
}

// The multiplier is a percentage: a special damage of 40 at 150 gives 60. Without a hero or a
// damage table the result is 0.
float AbilityBackdashMine::Damage() const {
  auto* hero = dynamic_cast<Character*>(_character.Get());
  auto* table = Zolt::Data::DB::Instance()->damage();
  if (!hero || !table) return 0;
  return table->GetSpecialDamage(hero->CurrentAttackId(), hero->Abilities()) * CurrentLevelData().multiplier / 100;
}

void AbilityBackdashMine::ActionAbility(engine::Vec2Int direction, Character& character) {
  if (direction == character.DirectionLook()) return;
  _mines.erase(std::remove_if(_mines.begin(), _mines.end(),
                              [](const engine::Ref<AbilityBackdashMineMine>& m) { return !m || m->_isExplode; }),
               _mines.end());
  // A new batch is rolled only when the last one is fully dropped and none of its mines is left,
  // so batches never overlap. With a chance of 25, a roll of 24 wins and 25 loses.
  if (_currentCountMines == 0 && _mines.empty()) {
    const int r = engine::Random::Range(0, 100);
    if (CurrentLevelData().chance > static_cast<float>(r)) _currentCountMines = _countMines;
  }
  // The back-dash that wins the roll also drops the first mine.
  DropMine(character);
}

void AbilityBackdashMine::DropMine(Character& character) {
  if (_currentCountMines <= 0 || !_mineTemplate) return;
  engine::Transform* parent = Runtime::Instance() ? &Runtime::Instance()->transform() : nullptr;
  AbilityBackdashMineMine* mine =
      engine::Object::Instantiate(*_mineTemplate.Get(), character.Position(), engine::math::Identity(), parent);
  // A mine that could not be made does not use up the batch, as the count is reduced only further
  // down.
  if (!mine) return;
  mine->Setup(character);
  // Fixed at the moment of the drop; later changes of attack or level do not reach a mine already
  // lying.
  mine->damage = Damage();
  mine->timer = _timerExplosion;
  --_currentCountMines;
  _mines.emplace_back(mine);
}
