#pragma once
// The HUD announcer: a short text that flies over the fight (the combo milestones' praise).
#include <string>

#include "data/announcer_info.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/ui/text.hpp"

namespace Zolt::UI {

class Announcer : public engine::Behaviour {
  ENGINE_TYPE(Announcer, engine::Behaviour, "Zolt.UI.Announcer")

 public:
  engine::Ref<engine::Text> label;

  ENGINE_FIELDS(label)

 public:
  void Init(const AnnouncerInfo& info);
  void Fly();

  const AnnouncerInfo& Info() const { return _info; }
  int Flights() const { return _flights; }

 private:
  AnnouncerInfo _info;
  int _flights = 0;
};

}  // namespace Zolt::UI
