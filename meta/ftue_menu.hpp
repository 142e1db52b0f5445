#pragma once
// The menu tutorial. Once the first session is over (tutorial state NONE) it drops the first-session dressing (the
// legacy upgrade button's lift, the menu's tutorial fade) and waits for the first talent level-up; that level-up
// sends the player on to the world: the world tab's effect plays and the location list opens up with its play hint.
//
// Bound to the saved tutorial state: applied at start and on every change of it.
#include "engine/core/event.hpp"
#include "foundation/singleton.hpp"
#include "save/records.hpp"

class FTUEMenu : public Zolt::Singleton<FTUEMenu> {
  ENGINE_TYPE(FTUEMenu, Zolt::Singleton<FTUEMenu>, "FTUEMenu")

 public:
  void ApplyState(InventoryRecords::FTUEState state);
  // Waiting for the first change of the saved talent list.
  bool WaitingForTalents() const { return static_cast<bool>(talentsSub_); }
  bool SentToTheWorld() const { return sentToTheWorld_; }

 protected:
  void Setup() override {}
  void Start() override;

 private:
  void OnTalentsChanged();
  engine::Subscription stateSub_{};
  engine::Subscription talentsSub_{};
  bool sentToTheWorld_ = false;
};
