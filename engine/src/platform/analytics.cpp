/*
 * Resetting analytics here only writes an info line to the log.
 */
#include "engine/platform/analytics.hpp"

#include "engine/log/log.hpp"

namespace engine {

void Analytics::Reset() { Log::Info("analytics: reset"); }

}  // namespace engine
