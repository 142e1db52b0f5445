#pragma once
// The autoplayer: plays the game through scripted input only, as a person would. Each frame it looks at the scene
// (the hero and the living enemies with the blows their animations show coming, the warning marks on the ground, the
// fight's side panels and super-punch button, the buttons on show) and taps by screen position; the taps go through
// the engine's input and EventSystem like a finger's. It never calls game code to win, nor reads what the screen
// does not show.
//
// The buttons it presses, best first: the consent gate's agree button, the Play button, a popup's way on without a
// video (decline the revive, go on from the save, resume), the result screens' way on, and the new-skin popup's (take a
// free skin, decline a video one). Rewarded-video buttons only when videos are taken (the Android host answers them).
#include "autoplay_brain.hpp"
#include "engine/input/scripted_input.hpp"

namespace zolt::app {

struct AutoplayOptions {
  bool takeVideos = false;
};

// Reads what the player needs from the loaded scenes. Nothing here changes the game.
Sight LookAtTheScene(const AutoplayOptions& options);
// The living enemies of the level being played (0 outside a level).
int LivingEnemies();

class Autoplayer {
 public:
  // The input must outlive the player.
  explicit Autoplayer(engine::input::ScriptedInput& input, AutoplayOptions options = {});

  // Call once per frame between engine steps: looks, decides and queues at most one tap (down on the next frame,
  // up on the one after). Nothing new while the previous tap is still being played.
  void Play();

  AutoplayBrain& Brain() { return brain_; }

 private:
  engine::input::ScriptedInput& input_;
  AutoplayOptions options_;
  AutoplayBrain brain_;
};

}  // namespace zolt::app
