/*
 * Moves a 0 to 1 charge by tweens: fill is the value on show and nextFill the target it heads for.
 * A hit enters through UpdateMeter, which picks an amount and passes it to Fill; Update starts the
 * drain once idleTimer has run out, and Empty starts the spend. The fill, drain and spend tweens
 * write the same fill, so a caller has to stop the running fill or drain before it starts another.
 * interactable gates hits, the idle countdown and DepleteMeter.
 */
#include "combat/super_punch_meter.hpp"

#include <algorithm>
#include <cmath>

#include "data/db.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/polygon.hpp"
#include "flow/runtime.hpp"
#include "save/inventory.hpp"

bool SuperPunchMeter::TutorialDone() { return Inventory::Instance()->ftueStages.Value().superpowerUse; }

bool SuperPunchMeter::HasSuperpower() const {
  return Zolt::Polygon::Runtime::Superpower() != Zolt::Data::SuperpowerItemID::NONE;
}

void SuperPunchMeter::Start() {
  if (Runtime::IsPolygon()) {
    fill = nextFill = 1;
  } else {
    fill = nextFill = Inventory::Instance()->completion.Value().superPunchFill;
  }
  // Hits and the idle countdown are ignored until UnFreeze opens the meter.
  interactable = false;
}

// Clearing depleteTween matters as much as killing it: Update starts a new drain only while it is
// null, and IsDraining reads it too. The spend tween is left alone.
void SuperPunchMeter::KillTweens() {
  if (depleteTween) depleteTween->Kill();
  depleteTween = nullptr;
  if (fillTween) fillTween->Kill();
  fillTween = nullptr;
}

void SuperPunchMeter::UpdateMeter(bool isCrit, bool isFinisher, bool isAnyDead) {
  if (!interactable || Runtime::Instance()->IsMuteRuntimeSound || !HasSuperpower()) return;
  // Counted before Fill runs, so the tutorial bounds there already include this kill.
  if (isAnyDead && !TutorialDone()) ftueDeathEnemy += 1;
  idleTimer = idleToStartDeplete;
  KillTweens();
  const auto* settings = Zolt::Data::DB::Instance()->superPunchMeterSettings();
  const float punch = settings ? settings->punchFill : 0.1f;
  const float finisher = settings ? settings->finisherPunchFill : 0.15f;
  float amount = punch;
  // The combined case is tested first; otherwise a critical finisher would take the plain critical
  // amount, 0.15 instead of 0.2 by default.
  if (isCrit && isFinisher)
    amount = criticalFinisherPunchFill;
  else if (isCrit)
    amount = criticalPunchFill;
  else if (isFinisher)
    amount = finisher;
  Fill(amount);
}

void SuperPunchMeter::Fill(float by) {
  if (!HasSuperpower()) return;
  const float booster =
      Inventory::Instance()->boosterStatus.Value().GetValue(Zolt::Data::BoosterItemID::SUPERPOWER_FILL, -1);
  // The meter jumps to full without a tween.
  if (Runtime::IsPolygon() || isAlwaysFill) {
    fill = nextFill = 1;
    return;
  }
  const bool tutorialDone = TutorialDone();
  // The booster is a percentage: 50 turns a step of 0.1 into 0.15, and 0 leaves it as it is. The
  // tutorial step ignores both the booster and the kind of hit.
  float step = by;
  if (!tutorialDone)
    step = ftueFillPerHit;
  else if (booster != 0)
    step = (booster / 100 + 1) * by;
  // Adds to the target, not to the shown value, so quick hits add up: with fill still on its way
  // to 0.2, another 0.1 aims at 0.3.
  nextFill = std::clamp(nextFill + step, 0.0f, 1.0f);
  if (!tutorialDone) {
    // ftueDeathEnemy starts at 1, so d is the kills plus one. With n = 4, no kill allows 0 to 0.2,
    // the first kill 0.25 to 0.4, and the fourth (d = 5) gives exactly 1 for both bounds.
    const float d = static_cast<float>(ftueDeathEnemy);
    const float n = static_cast<float>(ftueNeedCountEnemy);
    const float lo = (d - 1) / n;
    const float hi = d / (n + 1);
    // The lower bound wins when the two cross, so the kth kill always shows k / n.
    nextFill = std::max(std::min(nextFill, hi), lo);
    // Past the needed kills the lower bound exceeds 1, for example 5 / 4 at d = 6, so the target
    // is cut back.
    nextFill = std::clamp(nextFill, 0.0f, 1.0f);
  }
  // The time grows with the distance: a change of 0.1 at 2 seconds for a whole meter takes 0.2
  // seconds.
  const float duration = std::fabs(nextFill - fill) * secondsToFill;
  fillTween = engine::tw::Value([this] { return fill; }, [this](float v) { fill = v; }, nextFill, duration);
  fillTween->SetEase(fillEase).SetUpdate(true).SetTarget(this);
}

void SuperPunchMeter::Update() {
  if (!interactable) return;
  idleTimer = std::max(0.0f, idleTimer - Runtime::Instance()->DeltaTime());
  // A full meter does not drain, and an empty one has nothing to lose.
  if (idleTimer == 0 && fill > 0 && fill < 1 && !depleteTween) {
    depleteTween = engine::tw::Value([this] { return fill; }, [this](float v) { fill = v; }, 0.0f, depleteSpeed);
    // nextFill follows the drain, so the next hit builds on what is left and not on the target
    // from before the pause.
    depleteTween->SetSpeedBased(true).SetEase(depleteEase).SetUpdate(true).SetTarget(this).OnUpdate([this] {
      nextFill = fill;
    });
    // A finished drain stays held until the next hit, so no second drain starts from 0.
    depleteTween->SetAutoKill(false);
  }
}

void SuperPunchMeter::Empty() {
  interactable = false;
  nextFill = 0;
  idleTimer = 0;
  // A fill or drain still running would fight the spend over the shown value.
  KillTweens();
  if (spendTween) spendTween->Kill();
  spendTween = engine::tw::Value([this] { return fill; }, [this](float v) { fill = v; }, 0.0f, spendDuration);
  // The meter reopens only when the spend completes. idleTimer is 0 by then, but so is fill, so
  // Update starts no drain.
  spendTween->SetEase(spendEase).SetUpdate(true).SetTarget(this).OnComplete([this] { interactable = true; });
}

void SuperPunchMeter::DepleteMeter() {
  // A full charge is kept, whatever happens to the hero.
  if (!interactable || fill == 1) return;
  idleTimer = idleToStartDeplete;
  KillTweens();
  Fill(-depletePerHit);
}

// The tweens call back into this object through captured pointers, so they must not outlive it.
void SuperPunchMeter::OnDestroy() {
  KillTweens();
  if (spendTween) spendTween->Kill();
}
