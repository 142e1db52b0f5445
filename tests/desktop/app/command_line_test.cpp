// The window's command line and its input script: good values read, bad ones named with where and why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arguments.hpp"
#include "desktop_options.hpp"
#include "input_script.hpp"

namespace {

using zolt::app::BadArguments;
using zolt::desktop::ParseInputScript;
using zolt::desktop::ParseOptions;
using Kind = zolt::desktop::ScriptStep::Kind;

TEST(DesktopOptions, ReadsEveryOptionAndDefaultsToAPortraitWindow) {
  const auto defaults = ParseOptions({});
  EXPECT_EQ(defaults.width, 540);
  EXPECT_EQ(defaults.height, 960);
  // The frame count is optional and stays unset without --frames, so it is dereferenced below only
  // after 300 was given.
  EXPECT_FALSE(defaults.frames);
  const auto o = ParseOptions({"--size", "720x1280", "--frames", "300", "--screenshot", "a.png", "--scene", "Menu",
                               "--seed", "7", "--prefs", ":memory:", "--android", "--log", "l.txt", "--script", "s.txt",
                               "--draw-times", "t.txt"});
  EXPECT_EQ(o.width, 720);
  EXPECT_EQ(o.height, 1280);
  EXPECT_EQ(*o.frames, 300);
  EXPECT_EQ(o.screenshot, "a.png");
  EXPECT_EQ(o.scene, "Menu");
  EXPECT_EQ(o.seed, 7u);
  EXPECT_EQ(o.prefs, ":memory:");
  EXPECT_TRUE(o.android);
  EXPECT_EQ(o.log, "l.txt");
  EXPECT_EQ(o.script, "s.txt");
  EXPECT_EQ(o.drawTimes, "t.txt");
}

TEST(DesktopOptions, BadValuesAreNamed) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Each message is only the start of the expected text, so the --frames row can stop before the
  // upper limit. A size without an 'x' is refused as a whole, while a bad half is named by its
  // side and quoted alone: 10x960 reports the width and '10'.
  const std::vector<Case> cases = {
      {{"--size", "540"}, "--size needs WIDTHxHEIGHT, got '540'"},
      {{"--size", "10x960"}, "--size width must lie between 64 and 16384, got '10'"},
      {{"--size", "540xtall"}, "--size height needs a whole number, got 'tall'"},
      {{"--frames", "0"}, "--frames must lie between 1 and"},
      {{"--frames"}, "--frames needs a value"},
      {{"--screenshot", ""}, "--screenshot needs a path, got an empty text"},
      {{"--autoplay", "--script", "s.txt"}, "--script and --autoplay both drive the input"},
      {{"--seed", "1", "--seed", "2"}, "--seed is given twice"},
      {{"--fullscreen"}, "unknown option '--fullscreen'"},
  };
  for (const Case& c : cases) {
    try {
      ParseOptions(c.args);
      // Reached only when the parser returned instead of throwing. It records the failure without
      // leaving the loop, so the remaining rows still run.
      ADD_FAILURE() << c.message << ": accepted";
    } catch (const BadArguments& e) {
      // Searching backwards from position 0 can match only at the very start, so a result of 0
      // means that the text begins with the message.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

TEST(InputScriptFile, StepsBecomeTimedEventsInFrameOrder) {
  // The close on frame 300 is written first and must come out last. Six commands become eight
  // steps, since click and key each give a press and a release; the comment line, the trailing
  // comment and the blank line give none.
  const auto steps = ParseInputScript(
      "# a level\n"
      "300 close\n"
      "120 click 810 960   # the right half\n"
      "130 key F1\n"
      "131 screenshot panel.png\n"
      "\n"
      "140 press Space\n"
      "150 ui shown.txt\n",
      "run.txt");
  // Stops the test on a wrong count, since the lines below index up to steps[7].
  ASSERT_EQ(steps.size(), 8u);
  EXPECT_EQ(steps[0].frame, 120);
  EXPECT_EQ(steps[0].kind, Kind::MouseDown);
  EXPECT_FLOAT_EQ(steps[0].point.x, 810);
  EXPECT_FLOAT_EQ(steps[0].point.y, 960);
  EXPECT_EQ(steps[1].frame, 121);
  EXPECT_EQ(steps[1].kind, Kind::MouseUp) << "a click releases on the next frame";
  EXPECT_EQ(steps[2].kind, Kind::KeyDown);
  EXPECT_EQ(steps[2].key, SDLK_F1);
  EXPECT_EQ(steps[3].kind, Kind::KeyUp);
  // The key pressed on frame 130 is released on 131, the frame of the screenshot too. On that
  // shared frame the release comes first, as its line stands earlier in the script.
  EXPECT_EQ(steps[3].frame, 131);
  EXPECT_EQ(steps[4].kind, Kind::Screenshot);
  EXPECT_EQ(steps[4].file, "panel.png");
  EXPECT_EQ(steps[5].key, SDLK_SPACE);
  EXPECT_EQ(steps[6].kind, Kind::UiListing);
  EXPECT_EQ(steps[6].file, "shown.txt");
  EXPECT_EQ(steps[7].kind, Kind::Close);
  EXPECT_EQ(steps[7].frame, 300);
}

TEST(InputScriptFile, ABadLineNamesTheFileTheLineAndTheReason) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"10 click 1\n", "s.txt:1: 'click' takes X Y"},
      {"\n10 click 1 y\n", "s.txt:2: Y must be a number of at least 0, got 'y'"},
      {"ten close\n", "s.txt:1: the frame needs a whole number, got 'ten'"},
      {"0 close\n", "s.txt:1: the frame must lie between 1 and"},
      {"5\n", "s.txt:1: a step needs a frame and what happens on it"},
      {"5 key NoSuchKey\n", "s.txt:1: no key is called 'NoSuchKey'"},
      {"5 jump\n", "s.txt:1: unknown step 'jump'"},
      {"5 close now\n", "s.txt:1: 'close' takes nothing more"},
  };
  for (const Case& c : cases) {
    try {
      ParseInputScript(c.text, "s.txt");
      ADD_FAILURE() << c.message << ": accepted";
    } catch (const BadArguments& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

}  // namespace
