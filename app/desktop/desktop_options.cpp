/*
 * Turns the command line into an Options value in one pass from left to right. Each option either
 * sets a flag or pulls its value from the next argument, and the helpers from arguments.hpp check
 * numbers and empty text. The first problem throws BadArguments, so a caller gets complete options
 * or none. Conflicts between options are checked after the pass, when their order no longer
 * matters.
 */
#include "desktop_options.hpp"

#include <limits>
#include <set>

#include "arguments.hpp"

namespace zolt::desktop {

using zolt::app::BadArguments;

// The defaults named here are plain text; the real ones are the initial values in Options and have
// to be changed along with them.
const char* const kUsage =
    "usage: zolt [options]\n"
    "  --size WxH        window size in pixels (default 540x960); the window can be resized\n"
    "  --frames N        quit after N frames\n"
    "  --screenshot FILE write the last frame as a PNG\n"
    "  --autoplay        the autoplayer plays instead of the mouse and keys\n"
    "  --scene NAME      start scene instead of the project's first build scene\n"
    "  --seed S          seed of every random generator (default 1)\n"
    "  --prefs PATH      preference store file, ':memory:' allowed\n"
    "                    (default $XDG_DATA_HOME/zolt/prefs.db)\n"
    "  --android         report the Android platform with the scripted host\n"
    "  --log FILE        write the debug log to FILE (stderr otherwise)\n"
    "  --script FILE     (debug) timed input, one step a line: FRAME click|down|move|up X Y (reference screen\n"
    "                    points, origin bottom left), FRAME key|press|release KEY (SDL key names: Left, Space,\n"
    "                    Escape, F1, A), FRAME screenshot FILE, FRAME ui FILE (the texts and buttons shown,\n"
    "                    with their screen rectangles), FRAME close; '#' starts a comment\n"
    "  --draw-times FILE (debug) write each frame's draw time of world and canvases in microseconds and the\n"
    "                    living enemies\n"
    "  --help            this text\n"
    "keys: mouse = touch, arrows = the sides, Escape = back, F1 = debug panel, Space = super punch (debug)\n";

namespace {

// "WxH" with both sides whole numbers a window can have.
void ParseSize(const std::string& option, const std::string& text, int& width, int& height) {
  // The first lowercase 'x' splits the text: "540x960" gives "540" and "960".
  const size_t x = text.find('x');
  if (x == std::string::npos) throw BadArguments(option + " needs WIDTHxHEIGHT, got '" + text + "'");
  constexpr long long kMin = 64, kMax = 16384;
  // The upper bound of 16384 also keeps the narrowing to int lossless.
  width = int(zolt::app::WholeNumber(option + " width", text.substr(0, x), kMin, kMax));
  height = int(zolt::app::WholeNumber(option + " height", text.substr(x + 1), kMin, kMax));
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  std::set<std::string> seen;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Only option names pass through this check, because value() steps over the values. --help may
    // be repeated, and -h lacks the double dash.
    if (a.rfind("--", 0) == 0 && a != "--help" && !seen.insert(a).second) throw BadArguments(a + " is given twice");
    // Taking a value moves i onto it, so the loop's own ++i lands on the next option: for
    // "--frames 10" i goes from 0 to 1 and then to 2. The reference a stays bound to the option's
    // name, which the error messages need.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw BadArguments(a + " needs a value");
      return args[++i];
    };
    // Parsing goes on after --help, so a bad option behind it still throws.
    if (a == "--help" || a == "-h")
      o.help = true;
    else if (a == "--frames")
      o.frames = zolt::app::WholeNumber(a, value(), 1, std::numeric_limits<long long>::max());
    else if (a == "--autoplay")
      o.autoplay = true;
    else if (a == "--scene")
      o.scene = zolt::app::NonEmpty(a, value(), "a scene name");
    else if (a == "--seed")
      o.seed = zolt::app::UnsignedNumber(a, value());
    else if (a == "--prefs")
      o.prefs = zolt::app::NonEmpty(a, value(), "a path (':memory:' for a store in memory)");
    else if (a == "--android")
      o.android = true;
    else if (a == "--log")
      o.log = zolt::app::NonEmpty(a, value(), "a path");
    else if (a == "--size")
      ParseSize(a, value(), o.width, o.height);
    else if (a == "--screenshot")
      o.screenshot = zolt::app::NonEmpty(a, value(), "a path");
    else if (a == "--script")
      o.script = zolt::app::NonEmpty(a, value(), "a path");
    else if (a == "--draw-times")
      o.drawTimes = zolt::app::NonEmpty(a, value(), "a path");
    else
      throw BadArguments("unknown option '" + a + "'");
  }
  if (o.autoplay && !o.script.empty()) throw BadArguments("--script and --autoplay both drive the input: give one");
  return o;
}

}  // namespace zolt::desktop
