#pragma once
// Hand copies of class levels whose fields are written by hand, so that a copy of them (Instantiate) need not write
// their text and read it back. A hand copy must do what that round trip does: copy the level's authored fields and
// its bases', and apply them as its reader would. A level without one is copied through its text.
#include "engine/serial/copy.hpp"

namespace engine {

using LevelCopy = void (*)(Serializable& dst, const Serializable& src, CopyContext& ctx);
using LevelTextWriter = void (*)(const Serializable& src, json& out, WriteContext& ctx);

// Keyed by the level's text writer, the one a copy would otherwise call. Returns true, to register from a static.
bool RegisterLevelCopy(LevelTextWriter writer, LevelCopy copy);

template <class T>
bool RegisterLevelCopy(LevelCopy copy) {
  return RegisterLevelCopy(&detail::FieldAccess::WriteLevel<T>, copy);
}

}  // namespace engine
