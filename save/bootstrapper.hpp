#pragma once
// BootStrapper: the start-up component of the "Menu" scene. When it is created it sets 60 frames per second, loads
// the saved state (the first access of Inventory) and credits the energy regenerated while the game was closed.
#include <vector>

#include "engine/core/gameobject.hpp"

class BootStrapper : public engine::Behaviour {
  ENGINE_TYPE(BootStrapper, engine::Behaviour, "BootStrapper")

 public:
  int count = 0;
  int value = 0;
  std::vector<int> values;
  int ostatok = 0;
  int result = 0;

  // Splits value into count equal whole parts followed by the remainder; result is their sum. Throws for a
  // count that is not positive.
  void Result();

  // Credits the whole regeneration periods since the energy stamp and moves the stamp on by exactly those periods;
  // when the energy fills up the stamp becomes now. A stamp in the future credits nothing and stays.
  static void CreditClosedTime();

  ENGINE_FIELDS(count, value, values, ostatok, result)

 protected:
  void Awake() override;
};
