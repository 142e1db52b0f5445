#pragma once
// What the HUD asks of the quest bubbles (a screen of the meta game, above the HUD): one quest shown now, for the
// tutorials of the controls and the super punch. The quest screen answers; with none in the scene nothing shows.
#include "data/item_ids.hpp"
#include "engine/core/event.hpp"

namespace Zolt::UI {

struct QuestRequests {
  static engine::Event<Zolt::Data::QuestItemID> ShowSpecific;
};

}  // namespace Zolt::UI
