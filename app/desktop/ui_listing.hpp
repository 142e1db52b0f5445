#pragma once
// What the UI shows, for window tests and bug reports (the script step "ui FILE"): the screen size, then one line per
// text drawn with some ink and per button that is shown, each with its rectangle in screen points (origin bottom
// left, the script's clicks use the same points) and its object path:
//   screen <width> <height>
//   text <x0> <y0> <x1> <y1> <path>\t<text>
//   button <x0> <y0> <x1> <y1> <interactable 0|1> <reached by a tap at its centre 0|1> <path>
#include <string>

namespace zolt::desktop {

// Returns false (and says why on stderr) when the file cannot be written.
bool WriteUiListing(const std::string& file);

}  // namespace zolt::desktop
