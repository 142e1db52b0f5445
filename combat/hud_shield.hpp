#pragma once
// A world bar that can show a shield mark beside the health (an enemy whose guard is up). Asked for by cross-cast
// from the bar the HUD handed out; a bar without the mark simply does not answer.
namespace Zolt::RuntimeFlow {

class IShieldMarkBar {
 public:
  virtual ~IShieldMarkBar() = default;
  virtual void ShowShield() = 0;
  virtual void HideShield() = 0;
};

}  // namespace Zolt::RuntimeFlow
