#pragma once
// How a power describes one of its visuals: which effect, at which moment of the power's life, on which part of the
// hero's body, offset and turned how, and for how long. Powers hold arrays of these and play them through the effect
// pool; the records themselves are plain authored data.
#include <string>

#include "data/fx_type.hpp"
#include "engine/math/math.hpp"
#include "engine/serial/context.hpp"

namespace Zolt::FX {

// The moment a setting is played.
enum class FXClass : int32_t {
  NONE = 0,
  ADD = 1,
  ADDITIVE_ADD = 2,
  USE = 3,
  PREVIEW = 4,
  PREVIEW_ADD = 5,
  DASH = 6,
  BACKDASH = 7
};

// The anchor on the hero.
enum class AddFxRootType : int32_t {
  None = 0,        // not played
  Body = 1,        // the ragdoll's root
  Hands = 2,       // one effect on each hand bone
  BodyRootUp = 3,  // the hero's position raised by yFxOffset
  Legs = 4,        // one effect on each leg bone
  Head = 5,        // the head bone
  Weapon = 6,      // the TopStick bone
};

// The axis an effect looks along when no rotation is given.
enum class FXOrientation : int32_t { Z = 0, Y = 1, X = 2, MinusZ = 3, MinusY = 4, MinusX = 5 };

enum class FXSpace : int32_t {
  Local = 0,  // parented to the anchor at a local offset
  World = 1,  // unparented, moved to the anchor's position plus the offset at every step
};

// The direction an orientation names, in the anchor's space.
engine::Vec3 OrientationAxis(FXOrientation orientation);
// The rotation that looks along that direction.
engine::Quat OrientationRotation(FXOrientation orientation);

struct TranslateContainer {
  FXOrientation orientation = FXOrientation::Z;
  FXSpace space = FXSpace::Local;
  engine::Vec3 offset{0};
  // "orientation: Z, space: Local, offset: (0.00, 1.00, 0.00)"
  std::string ToString() const;
  ENGINE_STRUCT_FIELDS(orientation, space, offset)
};

struct RotateContainer {
  FXSpace space = FXSpace::Local;
  engine::Vec3 rotation{0};  // Euler degrees
  // "space: Local, rotation: (0.00, 90.00, 0.00)"
  std::string ToString() const;
  ENGINE_STRUCT_FIELDS(space, rotation)
};

struct FXSettings {
  FXClass fxClass = FXClass::NONE;
  // None ends the power's list of effects at this entry.
  FXType fXType = FXType::None;
  float playTime = 2;  // seconds before the effect returns to the pool
  AddFxRootType spawnRoot = AddFxRootType::Body;
  float yFxOffset = 0;  // upward offset for BodyRootUp
  TranslateContainer fxTranslate;
  // When set, the effect takes fxRotation instead of looking along fxTranslate.orientation.
  bool specificRotation = false;
  RotateContainer fxRotation;

  bool HasClass() const { return fxClass != FXClass::NONE; }
  bool NeedYSpawn() const { return spawnRoot == AddFxRootType::BodyRootUp; }

  ENGINE_STRUCT_FIELDS(fxClass, fXType, playTime, spawnRoot, yFxOffset, fxTranslate, specificRotation, fxRotation)
};

}  // namespace Zolt::FX

ENGINE_ENUM(Zolt::FX::FXClass, (NONE, 0), (ADD, 1), (ADDITIVE_ADD, 2), (USE, 3), (PREVIEW, 4), (PREVIEW_ADD, 5),
            (DASH, 6), (BACKDASH, 7));
ENGINE_ENUM(Zolt::FX::AddFxRootType, (None, 0), (Body, 1), (Hands, 2), (BodyRootUp, 3), (Legs, 4), (Head, 5),
            (Weapon, 6));
ENGINE_ENUM(Zolt::FX::FXOrientation, (Z, 0), (Y, 1), (X, 2), (MinusZ, 3), (MinusY, 4), (MinusX, 5));
ENGINE_ENUM(Zolt::FX::FXSpace, (Local, 0), (World, 1));
