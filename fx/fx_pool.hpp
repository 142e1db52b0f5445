#pragma once
// The effect pool: every effect is played by its FXType from the one template the pool's authored containers give
// that type, with instances taken from the object pool. A type without a container plays nothing: every Play answers
// null and callers test the result.
#include <functional>
#include <vector>

#include "data/fx_type.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/log/log.hpp"
#include "foundation/singleton.hpp"
#include "fx/fx_item.hpp"

namespace Zolt::FX {

class FXPool : public Zolt::Singleton<FXPool> {
  ENGINE_TYPE(FXPool, Zolt::Singleton<FXPool>, "Zolt.FX.FXPool")
 public:
  struct Container {
    FXType type = FXType::None;
    engine::Ref<engine::GameObject> template_;
    int count = 0;  // authored; the pool makes instances only on demand
    // Written by hand: the authored key is "template", a C++ keyword.
    void EngineWriteFields(engine::json& out, engine::WriteContext& ctx) const;
    void EngineReadFields(const engine::json& in, engine::ReadContext& ctx);
  };

  // When two containers carry one type, the first wins everywhere.
  std::vector<Container> _continers;
  // Authoring search state.
  FXType searchField = FXType::None;
  bool finded = false;
  Container searchResult;
  ENGINE_FIELDS(_continers)

 public:
  // An instance of the type's template at the scene root with its component T; null for a type without a container.
  template <class T>
  static T* Pop(FXType type);

  // Each takes an item of the type, places it, sets its local scale to 1 and plays it; null when there is none.
  // Under parent with the world pose kept, then at a world position.
  static FXItem* Play(FXType type, engine::Vec3 position, engine::Transform* parent);
  // Under parent at a local position and rotation.
  static FXItem* Play(FXType type, engine::Vec3 localPosition, engine::Quat localRotation, engine::Transform* parent);
  // The same, starting after delay seconds of game time; without a parent it stays at the root and the pose is a
  // world pose.
  static FXItem* Play(FXType type, engine::Vec3 localPosition, engine::Quat localRotation, engine::Transform* parent,
                      float delay);
  // At the root, at a world position and rotation.
  static FXItem* Play(FXType type, engine::Vec3 position, engine::Quat rotation);
  // Under parent at its origin, unrotated.
  static FXItem* Play(FXType type, engine::Transform* parent);

  // Returns the item at once; its particles are not stopped first.
  static void Push(FXItem& item);
  // Returns the item after delay seconds of game time, then calls onComplete. An item returned and handed out again
  // before then is left to its new user.
  static void Push(FXItem& item, float delay, std::function<void()> onComplete = {});

  const Container* Find(FXType type) const;
  // Authoring aids.
  void Search(FXType type);
  void ChangeValueInContainer(const Container& c);

 protected:
  void Setup() override;

 private:
  static FXItem* PopItem(FXType type);
  static void Place(FXItem& item);
};

template <class T>
T* FXPool::Pop(FXType type) {
  const Container* c = Instance()->Find(type);
  if (!c || !c->template_) return nullptr;
  engine::GameObject* go = Pool::Instance()->Get(c->template_.Get(), nullptr);
  if (T* found = go->GetComponent<T>()) return found;
  // A template without the component would leave its instance out of the pool for good.
  Pool::Instance()->Return(go->GetComponent<IPoolObject>());
  engine::Log::Error("FX template " + c->template_->Name() + " of " + engine::EnumText(type) +
                     " lacks the component asked for");
  return nullptr;
}

}  // namespace Zolt::FX
