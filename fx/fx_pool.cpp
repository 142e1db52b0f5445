/*
 * Plays effects by type on top of the shared object pool. The Play overloads follow one path: find
 * the type's container, take an instance, set parent and pose, reset the scale and start the item,
 * which later returns by itself or is pushed. A delayed push waits on a tween and compares
 * activation counts, so a push meant for one use leaves the next alone.
 */
#include "fx/fx_pool.hpp"

#include "engine/serial/serial.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/tw.hpp"

namespace Zolt::FX {

void FXPool::Container::EngineWriteFields(engine::json& out, engine::WriteContext& ctx) const {
  engine::WriteField(out, "type", type, ctx);
  engine::WriteField(out, "template", template_, ctx);
  engine::WriteField(out, "count", count, ctx);
}

// The keys must match those in EngineWriteFields, or saved containers would not read back.
void FXPool::Container::EngineReadFields(const engine::json& in, engine::ReadContext& ctx) {
  engine::ReadField(in, "type", type, ctx);
  engine::ReadField(in, "template", template_, ctx);
  engine::ReadField(in, "count", count, ctx);
}

void FXPool::Setup() {
  Pool* pool = Pool::Instance();
  // Registers each template with 0 rather than the authored count, and skips containers that have
  // no template.
  for (const Container& c : _continers)
    if (c.template_) pool->InitPoolItem(c.template_.Get(), 0);
}

const FXPool::Container* FXPool::Find(FXType type) const {
  // The result points into _continers, so it holds only until that vector changes.
  for (const Container& c : _continers)
    if (c.type == type) return &c;
  return nullptr;
}

FXItem* FXPool::PopItem(FXType type) { return Pop<FXItem>(type); }

// Must follow SetParent: keeping the world pose under a parent of scale 2 would leave a local
// scale of 0.5. Set to 1, the effect takes on its parent's scale.
void FXPool::Place(FXItem& item) { item.transform().SetLocalScale(engine::Vec3(1)); }

FXItem* FXPool::Play(FXType type, engine::Vec3 position, engine::Transform* parent) {
  FXItem* item = PopItem(type);
  if (!item) return nullptr;
  item->transform().SetParent(parent, true);
  item->transform().SetPosition(position);
  Place(*item);
  // Started last, so the first particles appear at the new pose.
  item->Play();
  return item;
}

FXItem* FXPool::Play(FXType type, engine::Vec3 localPosition, engine::Quat localRotation, engine::Transform* parent) {
  FXItem* item = PopItem(type);
  if (!item) return nullptr;
  item->transform().SetParent(parent, true);
  item->transform().SetLocalPositionAndRotation(localPosition, localRotation);
  Place(*item);
  item->Play();
  return item;
}

FXItem* FXPool::Play(FXType type, engine::Vec3 localPosition, engine::Quat localRotation, engine::Transform* parent,
                     float delay) {
  FXItem* item = PopItem(type);
  if (!item) return nullptr;
  if (parent) item->transform().SetParent(parent, true);
  item->transform().SetLocalPositionAndRotation(localPosition, localRotation);
  Place(*item);
  // The pose is set now, not after the delay; under a parent the item moves along with it while
  // waiting.
  item->Play(delay);
  return item;
}

FXItem* FXPool::Play(FXType type, engine::Vec3 position, engine::Quat rotation) {
  FXItem* item = PopItem(type);
  if (!item) return nullptr;
  item->transform().SetPositionAndRotation(position, rotation);
  Place(*item);
  item->Play();
  return item;
}

FXItem* FXPool::Play(FXType type, engine::Transform* parent) {
  FXItem* item = PopItem(type);
  if (!item) return nullptr;
  item->transform().SetParent(parent, true);
  item->transform().SetLocalPositionAndRotation(engine::Vec3(0), engine::math::Identity());
  Place(*item);
  item->Play();
  return item;
}

void FXPool::Push(FXItem& item) { Pool::Instance()->Return(&item); }

void FXPool::Push(FXItem& item, float delay, std::function<void()> onComplete) {
  const uint64_t activation = item.Activation();
  // The step does nothing; the tween serves only as a timer.
  engine::TweenRef t = engine::tw::Float(0, 1, delay, [](float) {});
  if (!onComplete) {
    // The common case: the tween targets the item, so it ends with the item and its callback needs to hold only
    // the item and the activation, which fit a callback's own room.
    FXItem* live = &item;
    // Both tests are needed. If the count was 3 and the item has been handed out again, it is now
    // 4; if it was returned but not reused, it is still 3 and only being inactive tells.
    t->SetEase(engine::Ease::Linear).SetTarget(engine::Ref<engine::Object>(&item)).OnComplete([live, activation] {
      if (live->gameObject().activeInHierarchy() && live->Activation() == activation) Pool::Instance()->Return(live);
    });
    return;
  }
  // onComplete runs even when the item is gone, so this tween must not die with it.
  engine::Ref<FXItem> target(&item);
  t->SetEase(engine::Ease::Linear).OnComplete([target, activation, onComplete = std::move(onComplete)] {
    FXItem* live = target.Get();
    if (live && live->gameObject().activeInHierarchy() && live->Activation() == activation)
      Pool::Instance()->Return(live);
    // Runs after the return, and also when the return was skipped because the item has a new user.
    if (onComplete) onComplete();
  });
}

void FXPool::Search(FXType type) {
  // Cleared first, so a failed search does not leave the previous result standing.
  finded = false;
  searchResult = Container{};
  if (const Container* c = Find(type)) {
    // A copy: edits to it reach the pool only through ChangeValueInContainer.
    searchResult = *c;
    finded = true;
    return;
  }
  engine::Log::Info(engine::text::Format("FX with type - {0} does not exist in pool", engine::EnumText(type)));
}

void FXPool::ChangeValueInContainer(const Container& c) {
  for (Container& own : _continers)
    if (own.type == c.type) {
      // Only the template is taken over, not the count, and only into the first container of the
      // type, the one Find answers with.
      own.template_ = c.template_;
      return;
    }
}

}  // namespace Zolt::FX
