#pragma once
// Everything of the flow-graph runtime.
#include "engine/flow/blackboard.hpp"
#include "engine/flow/graph.hpp"
#include "engine/flow/node.hpp"
#include "engine/flow/owner.hpp"
#include "engine/flow/ports.hpp"
#include "engine/flow/updater.hpp"
