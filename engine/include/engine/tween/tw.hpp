#pragma once
// Everything of the tween library: curves, eases, tweens, sequences, the runner, the verbs and the Transform
// shortcuts.
#include "engine/anim/curve.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/runner.hpp"
#include "engine/tween/sequence.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "engine/tween/tween.hpp"
#include "engine/tween/verbs.hpp"
