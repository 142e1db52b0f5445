#pragma once
// The exit confirmation panel's flag: while it shows, the panel owns the engine's time scale and the level runtime
// leaves it alone.
struct ExitView {
  static inline bool isShowing = false;
};
