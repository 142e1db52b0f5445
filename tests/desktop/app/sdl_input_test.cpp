// The window's input as the game sees it: synthetic SDL events through SdlInputSource into a running engine.
#include "sdl_input.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "engine/testing/fixture.hpp"

namespace {

using engine::Input;
using engine::KeyCode;
using engine::TouchPhase;
using zolt::desktop::Letterbox;
using zolt::desktop::SdlInputSource;

// SDL_Event is a union, so the position has to go into the member that belongs to the type: motion
// for movement, button for presses and releases. The button argument has no effect on a motion
// event.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
  }
  return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode key, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// SDL gives finger positions as fractions of the window with y running down, unlike the pixels of
// mouse events. A y of 0.25 in a window 960 high is pixel 240, which the game sees as (960 - 240)
// * 2 = 1440.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

class SdlInput : public engine::testing::EngineFixture {
 protected:
  void Configure(engine::EngineConfig& config) override {
    // The flag is handed over at construction, so a derived fixture has to change debugBuild
    // before it calls this method. The test and the engine share the source, which is how events
    // given to Feed reach the running engine.
    source = std::make_shared<SdlInputSource>(debugBuild);
    // 800x960: bars of 130 pixels left and right of a half-size reference screen.
    source->SetLetterbox(Letterbox::Fit(800, 960));
    config.input = source;
  }
  void Feed(const SDL_Event& e) { source->Feed(e); }
  engine::Touch Touch0() {
    // A wrong count is reported here, and with no touch at all a blank one is returned instead of
    // reading index 0.
    EXPECT_EQ(Input::touchCount(), 1);
    return Input::touchCount() > 0 ? Input::GetTouch(0) : engine::Touch{};
  }

  bool debugBuild = true;
  std::shared_ptr<SdlInputSource> source;
};

TEST_F(SdlInput, TheMouseIsTouchZeroOnTheReferenceScreenWithItsOriginBottomLeft) {
  // Window pixels become reference units by taking off the bar, doubling, and flipping y: (535 -
  // 130) * 2 = 810 and (960 - 480) * 2 = 960.
  Feed(Mouse(SDL_MOUSEBUTTONDOWN, 130 + 405, 480));
  Frames(1);
  engine::Touch t = Touch0();
  EXPECT_EQ(t.fingerId, 0);
  EXPECT_EQ(t.phase, TouchPhase::Began);
  EXPECT_FLOAT_EQ(t.position.x, 810);
  EXPECT_FLOAT_EQ(t.position.y, 960);

  Feed(Mouse(SDL_MOUSEMOTION, 130, 0));  // the top-left corner
  Frames(1);
  t = Touch0();
  EXPECT_EQ(t.phase, TouchPhase::Moved);
  EXPECT_FLOAT_EQ(t.position.x, 0);
  EXPECT_FLOAT_EQ(t.position.y, 1920);

  Feed(Mouse(SDL_MOUSEBUTTONUP, 130 + 540, 960));
  Frames(1);
  t = Touch0();
  EXPECT_EQ(t.phase, TouchPhase::Ended);
  EXPECT_FLOAT_EQ(t.position.x, 1080);
  EXPECT_FLOAT_EQ(t.position.y, 0);
  // The ended touch is visible for one frame and is gone on the next.
  Frames(1);
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(SdlInput, APressOnABarIsDroppedButAPressThatWandersOntoOneEndsAtTheScreensEdge) {
  // Pixel 50 lies on the left bar, which ends at 130.
  Feed(Mouse(SDL_MOUSEBUTTONDOWN, 50, 480));
  Feed(Mouse(SDL_MOUSEBUTTONUP, 50, 480));
  Frames(2);
  EXPECT_EQ(Input::touchCount(), 0) << "the bar is no part of the game's screen";

  Feed(Mouse(SDL_MOUSEBUTTONDOWN, 400, 480));
  Frames(1);
  // The right bar starts at 130 + 540 = 670. Unclamped, pixel 790 would give (790 - 130) * 2 =
  // 1320, beyond the screen's width of 1080.
  Feed(Mouse(SDL_MOUSEMOTION, 790, 480));
  Frames(1);
  EXPECT_FLOAT_EQ(Touch0().position.x, 1080) << "held at the right edge";
  // This point is left of the screen and below the window, so both coordinates are held at 0.
  Feed(Mouse(SDL_MOUSEBUTTONUP, 10, 1000));
  Frames(1);
  const engine::Touch t = Touch0();
  EXPECT_EQ(t.phase, TouchPhase::Ended) << "a release off the screen still ends the touch";
  EXPECT_FLOAT_EQ(t.position.x, 0);
  EXPECT_FLOAT_EQ(t.position.y, 0);
}

TEST_F(SdlInput, HoveringMovesTheMouseOnlyAndTheOtherButtonsAreMouseButtons) {
  // With no left button down this moves the pointer alone: 270 * 2 = 540 across and (960 - 240) *
  // 2 = 1440 up. The right button then arrives as mouse button 1 and starts no touch.
  Feed(Mouse(SDL_MOUSEMOTION, 130 + 270, 240));
  Feed(Mouse(SDL_MOUSEBUTTONDOWN, 130 + 270, 240, SDL_BUTTON_RIGHT));
  Frames(1);
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FLOAT_EQ(Input::mousePosition().x, 540);
  EXPECT_FLOAT_EQ(Input::mousePosition().y, 1440);
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  Feed(Mouse(SDL_MOUSEBUTTONUP, 130 + 270, 240, SDL_BUTTON_RIGHT));
  Frames(1);
  EXPECT_TRUE(Input::GetMouseButtonUp(1));
}

TEST_F(SdlInput, KeysReachTheGameAsItsKeyCodesOncePerPress) {
  struct Case {
    SDL_Keycode sdl;
    KeyCode key;
  };
  const Case cases[] = {{SDLK_LEFT, KeyCode::LeftArrow},
                        {SDLK_RIGHT, KeyCode::RightArrow},
                        {SDLK_ESCAPE, KeyCode::Escape},
                        {SDLK_SPACE, KeyCode::Space},
                        {SDLK_a, KeyCode::A},
                        {SDLK_s, KeyCode::S},
                        {SDLK_d, KeyCode::D},
                        {SDLK_F1, KeyCode::F1},
                        {SDLK_F12, KeyCode::F12},
                        {SDLK_7, KeyCode::Alpha7}};
  // Each row goes through press, repeat and release with a frame after each, because the down and
  // up flags are read in the frame that follows their event. The release also leaves no key held
  // for the next row.
  for (const Case& c : cases) {
    Feed(Key(SDL_KEYDOWN, c.sdl));
    Frames(1);
    EXPECT_TRUE(Input::GetKeyDown(c.key)) << SDL_GetKeyName(c.sdl);
    Feed(Key(SDL_KEYDOWN, c.sdl, true));  // the system's key repeat is no new press
    Frames(1);
    EXPECT_FALSE(Input::GetKeyDown(c.key)) << SDL_GetKeyName(c.sdl);
    EXPECT_TRUE(Input::GetKey(c.key)) << SDL_GetKeyName(c.sdl);
    Feed(Key(SDL_KEYUP, c.sdl));
    Frames(1);
    EXPECT_TRUE(Input::GetKeyUp(c.key)) << SDL_GetKeyName(c.sdl);
  }
  Feed(Key(SDL_KEYDOWN, SDLK_CAPSLOCK));
  Frames(1);
  EXPECT_FALSE(Input::anyKeyDown()) << "a key the game has no code for";
}

TEST_F(SdlInput, LosingFocusReleasesHeldKeysAndCancelsThePress) {
  Feed(Key(SDL_KEYDOWN, SDLK_a));
  Feed(Mouse(SDL_MOUSEBUTTONDOWN, 400, 480));
  // The second frame makes the key and the touch already held, no longer new, when the focus goes.
  Frames(2);
  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Feed(lost);
  Frames(1);
  // No key-up or button-up event was fed, so the focus loss alone has to produce both endings.
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
  EXPECT_EQ(Touch0().phase, TouchPhase::Canceled);
  EXPECT_FALSE(source->MouseTouching());
}

TEST_F(SdlInput, FingersAreTouchesFromOneOnAndTouchScreenMouseEventsAreNotCountedTwice) {
  // SDL's own finger ids, 77 and 91, are replaced by small ones counted from 1, since 0 belongs to
  // the mouse.
  Feed(Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f));
  Feed(Finger(SDL_FINGERDOWN, 91, 0.5f, 0.75f));
  SDL_Event fromTouch = Mouse(SDL_MOUSEBUTTONDOWN, 400, 240);
  // SDL marks mouse events that it makes out of touches with this id. Counted as a real press,
  // this one would be a third touch.
  fromTouch.button.which = SDL_TOUCH_MOUSEID;
  Feed(fromTouch);
  Frames(1);
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
  EXPECT_FLOAT_EQ(Input::GetTouch(0).position.y, 1440);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 2);
  Feed(Finger(SDL_FINGERUP, 77, 0.5f, 0.25f));
  // One frame reports the lifted finger as ended and the next drops it, which frees id 1. The new
  // finger then sits at index 1 with id 1, so an index must not be taken for an id.
  Frames(2);
  Feed(Finger(SDL_FINGERDOWN, 12, 0.5f, 0.5f));
  Frames(1);
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1) << "the freed id is taken again";
}

class SdlInputRelease : public SdlInput {
 protected:
  void Configure(engine::EngineConfig& config) override {
    // Has to come before the base call, which passes the flag to the source it builds.
    debugBuild = false;
    SdlInput::Configure(config);
  }
};

TEST_F(SdlInputRelease, SpaceIsNoKeyOutsideDebugBuilds) {
  Feed(Key(SDL_KEYDOWN, SDLK_SPACE));
  // Escape goes in on the same frame to show that only Space is held back, not the keyboard as a
  // whole.
  Feed(Key(SDL_KEYDOWN, SDLK_ESCAPE));
  Frames(1);
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
}

}  // namespace
