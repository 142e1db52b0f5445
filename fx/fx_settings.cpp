/*
 * Turns the six orientation values into a unit axis or a fixed rotation, and prints the two
 * container records as text. The two switches are a pair: for each value the rotation turns
 * forward, (0, 0, 1), onto the axis given for it, so a change to one needs the same change in the
 * other. Nothing here keeps state.
 */
#include "fx/fx_settings.hpp"

#include "engine/text/format.hpp"

namespace Zolt::FX {

engine::Vec3 OrientationAxis(FXOrientation orientation) {
  switch (orientation) {
    case FXOrientation::Y:
      return {0, 1, 0};
    case FXOrientation::X:
      return {1, 0, 0};
    case FXOrientation::MinusZ:
      return {0, 0, -1};
    case FXOrientation::MinusY:
      return {0, -1, 0};
    case FXOrientation::MinusX:
      return {-1, 0, 0};
    case FXOrientation::Z:
      break;
  }
  // Z ends here, and so does a number outside the enum, which is therefore treated as forward.
  return {0, 0, 1};
}

engine::Quat OrientationRotation(FXOrientation orientation) {
  // Fixed turns rather than a look rotation: straight up and down have no unique "up" to look with.
  switch (orientation) {
    case FXOrientation::Y:
      return engine::math::Euler(-90, 0, 0);
    case FXOrientation::X:
      return engine::math::Euler(0, 90, 0);
    case FXOrientation::MinusZ:
      return engine::math::Euler(0, 180, 0);
    case FXOrientation::MinusY:
      return engine::math::Euler(90, 0, 0);
    case FXOrientation::MinusX:
      return engine::math::Euler(0, -90, 0);
    case FXOrientation::Z:
      break;
  }
  return engine::math::Identity();
}

std::string TranslateContainer::ToString() const {
  return engine::text::Format("orientation: {0}, space: {1}, offset: {2}", engine::EnumText(orientation),
                              engine::EnumText(space), engine::text::ToText(offset));
}

std::string RotateContainer::ToString() const {
  return engine::text::Format("space: {0}, rotation: {1}", engine::EnumText(space), engine::text::ToText(rotation));
}

}  // namespace Zolt::FX
