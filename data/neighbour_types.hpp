#pragma once
// Enumerations that the tables and the level format store but whose behaviour belongs to other folders
// (stats, ragdoll, HUD bars, screen space). They live here so that the data layer compiles on its own;
// the owning code includes this header instead of declaring them again.
#include <cstdint>

#include "engine/text/enum.hpp"

// Labels a fighter's stat so that level overrides, hard-level multipliers and game-plus scaling can pick it.
enum class ParametrType : int32_t {
  Health = 0,
  Damage = 1,
  Speed = 2,
  StaleParameter = 3,
  Heal = 4,
  SpeedAttack = 5,
  DelayAttack = 6,
  Armor = 7,
  FirstDelayAttack = 8,
  Scale = 9,
  None = 777,
};

enum class BoneType : int32_t {
  Head = 0,
  Body = 1,
  Pelvis = 2,
  LeftHand = 3,
  RightHand = 4,
  LeftLeg = 5,
  RightLeg = 6,
  None = 7,
  BottomStick = 8,
  TopStick = 9,
  Spine2 = 10,
};

namespace Zolt::UI {
// Kinds of world-anchored bars.
enum class WorldUIKey : int32_t {
  None = 0,
  PlayerBar = 1,
  EnemyBar = 2,
  AbsorbingShieldPlayerBar = 3,
  PlayerCounter = 4
};
}  // namespace Zolt::UI

namespace Zolt::RuntimeFlow {
// The screen edge an enemy enters from.
enum class ScreenSpaceAnchor : int32_t { Left = 0, Right = 1, Top = 2 };
}  // namespace Zolt::RuntimeFlow

// Pooled effect ids.
#include "data/fx_type.hpp"

ENGINE_ENUM(ParametrType, (Health, 0), (Damage, 1), (Speed, 2), (StaleParameter, 3), (Heal, 4), (SpeedAttack, 5),
            (DelayAttack, 6), (Armor, 7), (FirstDelayAttack, 8), (Scale, 9), (None, 777));
ENGINE_ENUM(BoneType, (Head, 0), (Body, 1), (Pelvis, 2), (LeftHand, 3), (RightHand, 4), (LeftLeg, 5), (RightLeg, 6),
            (None, 7), (BottomStick, 8), (TopStick, 9), (Spine2, 10));
ENGINE_ENUM(Zolt::UI::WorldUIKey, (None, 0), (PlayerBar, 1), (EnemyBar, 2), (AbsorbingShieldPlayerBar, 3),
            (PlayerCounter, 4));
ENGINE_ENUM(Zolt::RuntimeFlow::ScreenSpaceAnchor, (Left, 0), (Right, 1), (Top, 2));
