#pragma once
// Turns the player's two saved mute switches into calls on the audio package: the music switch silences every
// playlist, the sound switch one named bus. Applied when the manager is set up and again on every save of the status.
#include <string>

#include "engine/core/event.hpp"
#include "foundation/singleton.hpp"

class AudioManager : public Zolt::Singleton<AudioManager> {
  ENGINE_TYPE(AudioManager, Zolt::Singleton<AudioManager>, "AudioManager")
 public:
  std::string _soundBusName = "[SOUND]";
  ENGINE_FIELDS(_soundBusName)

 public:
  void ToggleMuteMusic(bool mute);
  void ToggleMuteSound(bool mute);

 protected:
  void Setup() override;
  void OnDestroy() override;

 private:
  engine::Subscription _statusChanged;
};
