/*
 * Holds tuning numbers, curves, colours and texts as plain asset classes with no logic of their
 * own. Each class gives its members starting values, names its type through ENGINE_TYPE and lists
 * its members in ENGINE_FIELDS. The initialisers are what a freshly constructed object holds
 * before any asset data is applied. The classes share no state and derive directly from the
 * engine's asset class, so a default changed in one does not reach another.
 */
#pragma once
// Single-asset settings held by the game database per A/B group: global tuning values, the super-punch meter fill,
// energy, and the jump-spot settings of hero and enemies.
#include <string>
#include <vector>

#include "data/base_data.hpp"
#include "engine/anim/curve.hpp"
#include "engine/assets/assets.hpp"

// Global tuning values, one per group.
class SharedGameData : public engine::Asset {
  ENGINE_TYPE(SharedGameData, engine::Asset, "SharedGameData")

 public:
  // Rises from 0 to 1; the duration is a separate field, so either can be tuned without the other.
  engine::Curve damageColorCurve = engine::Curve::EaseInOut(0, 0, 1, 1);
  float damageColorDuration = 0.3f;
  engine::Color damageColor = engine::Color::White();
  int damageTrimmer = 5;
  int levelShowRate = 4;
  int reserveLevelShowRate = 8;
  int levelStartTalentRV = 5;
  int levelStartRV = 1;
  int levelStartInter = 5;
  int interCooldown = 40;
  float delayBetweenWaves = 2;
  float characterFlyDelay = 1;
  Zolt::Data::TemplateRef boosterBox;
  engine::Vec3 boosterOffset{0};
  float boosterAngle = 45;
  float tossableRadius = 15;
  int monetaryEventLevelPeriod = 4;
  int startTossablesAtLevel = 2;
  float tossRemoveArea = 2;
  int startVerticalizationAtLevel = 2;
  float labTokenDistToCamera = 7;
  float arcadeTokenDistToCamera = 2;
  float questDistToCamera = 2;
  float shopStarterTokenDistToCamera = 2;
  int mainNavBarUnlockLevel = 4;
  float ftuiAttackTimeOut = 3;
  float ftueProgressWidgetTiming = 5;
  float ftueToolTipShowTime = 0.3f;
  float ftueToolTipHideTime = 0.2f;
  // Neither tooltip curve is given a shape here, unlike damageColorCurve, so a new object holds
  // whatever an empty engine curve is.
  engine::Curve ftueToolTipShowCurve;
  engine::Curve ftueToolTipHideCurve;
  // These three texts start empty and have no fallback wording in this class.
  std::string ftueAbilityLevelText;
  std::string ftueBossLevelText;
  std::string ftueBonusLevelText;
  // Mid grey at full opacity.
  engine::Color grayColor{0.5f, 0.5f, 0.5f, 1};
  int maxIdle0RepeatTimes = 2;
  std::string idle0AnimName = "PlayArcade";
  std::vector<std::string> rareIdleAnimNames{"UpKick", "Uppercut", "TreeShotCombo", "HeroBase_Hearts"};

  // The list repeats the member names by hand, so adding, renaming or removing a member means
  // editing both places.
  ENGINE_FIELDS(damageColorCurve, damageColorDuration, damageColor, damageTrimmer, levelShowRate, reserveLevelShowRate,
                levelStartTalentRV, levelStartRV, levelStartInter, interCooldown, delayBetweenWaves, characterFlyDelay,
                boosterBox, boosterOffset, boosterAngle, tossableRadius, monetaryEventLevelPeriod,
                startTossablesAtLevel, tossRemoveArea, startVerticalizationAtLevel, labTokenDistToCamera,
                arcadeTokenDistToCamera, questDistToCamera, shopStarterTokenDistToCamera, mainNavBarUnlockLevel,
                ftuiAttackTimeOut, ftueProgressWidgetTiming, ftueToolTipShowTime, ftueToolTipHideTime,
                ftueToolTipShowCurve, ftueToolTipHideCurve, ftueAbilityLevelText, ftueBossLevelText, ftueBonusLevelText,
                grayColor, maxIdle0RepeatTimes, idle0AnimName, rareIdleAnimNames)
};

// The hero's jump-spot settings.
class SpotJumpSettings : public engine::Asset {
  ENGINE_TYPE(SpotJumpSettings, engine::Asset, "SpotJumpSettings")

 public:
  float AnimationToIdleCrossFade = 0.95f;
  float AnimationToGroundSpeed = 1;
  // The spelling is part of the field's name and recurs in the list below; a rename has to change
  // both.
  float ConrolReleseNormalized = 0.75f;
  // Both curves of this class start without a shape, while the speeds beside them start at 1.
  engine::Curve AnimationToGroundCurve;
  float AnimationJumpSpeed = 1;
  engine::Curve AnimationJumpCurve;
  float fxLandingToGroundDelay = 1;
  float fxLandingToTallObjectDelay = 1;
  float characterDistAtBorder = 3;

  ENGINE_FIELDS(AnimationToIdleCrossFade, AnimationToGroundSpeed, ConrolReleseNormalized, AnimationToGroundCurve,
                AnimationJumpSpeed, AnimationJumpCurve, fxLandingToGroundDelay, fxLandingToTallObjectDelay,
                characterDistAtBorder)
};

// The enemies' jump-spot settings.
class EnemySpotJumpSettings : public engine::Asset {
  // Four fields carry the same names as in the hero's settings, but there is no common base: a new
  // shared setting must be added to both classes. The cross-fade, control release and landing
  // effect fields exist for the hero alone.
  ENGINE_TYPE(EnemySpotJumpSettings, engine::Asset, "EnemySpotJumpSettings")

 public:
  float AnimationToGroundSpeed = 1;
  engine::Curve AnimationToGroundCurve;
  float AnimationJumpSpeed = 1;
  engine::Curve AnimationJumpCurve;
  // Starts at 3 like the hero's characterDistAtBorder, yet the two are independent values.
  float enemyDistForWaitAtBorder = 3;

  ENGINE_FIELDS(AnimationToGroundSpeed, AnimationToGroundCurve, AnimationJumpSpeed, AnimationJumpCurve,
                enemyDistForWaitAtBorder)
};

namespace Zolt::Data {

// The super-punch meter's fill per hit.
class SuperPunchMeterSettings : public engine::Asset {
  // The type name is a string that includes the namespace in dotted form. Renaming or moving the
  // class does not update it.
  ENGINE_TYPE(SuperPunchMeterSettings, engine::Asset, "Zolt.Data.SuperPunchMeterSettings")

 public:
  // By default two finishers fill as much as three ordinary punches: 2 * 0.15 = 3 * 0.1 = 0.3.
  float punchFill = 0.1f;
  float finisherPunchFill = 0.15f;

  ENGINE_FIELDS(punchFill, finisherPunchFill)
};

// Energy cap, cost and regeneration.
class TableEnergy : public engine::Asset {
  // The defaults hang together: a full 20 energy pays for 20 / 5 = 4 games, and one ad gives back
  // the cost of one game. Changing the cap or the cost alone shifts these ratios.
  ENGINE_TYPE(TableEnergy, engine::Asset, "Zolt.Data.TableEnergy")

 public:
  int maxEnergy = 20;
  int energyPerGame = 5;
  int energyForAd = 5;
  // At 300 seconds a point, the 5 energy for one game takes 1500 seconds (25 minutes) and a refill
  // from 0 to 20 takes 6000 seconds (100 minutes).
  int restoreOneEnergySeconds = 300;
  // Also in seconds, so the default is 50 minutes.
  int restoreAdForEnergySeconds = 3000;

  ENGINE_FIELDS(maxEnergy, energyPerGame, energyForAd, restoreOneEnergySeconds, restoreAdForEnergySeconds)
};

}  // namespace Zolt::Data
