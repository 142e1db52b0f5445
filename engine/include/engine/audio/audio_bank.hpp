#pragma once
// Sound data authored under assets/audio/: every file there is one bank of buses, sound groups and playlists.
//
//   { "format": "zolt-asset/1", "type": "engine.AudioBank",
//     "fields": {
//       "buses":     [ { "name": "SFX" }, { "name": "UI" } ],
//       "groups":    [ { "name": "Click", "bus": "UI", "clips": [ { "name": "click_01", "length": 0.12 } ] } ],
//       "playlists": [ { "name": "Menu", "songs": [ { "name": "menu_theme", "length": 92.5 } ] } ] } }
//
// Lengths are seconds at pitch 1 and must be given: a clip without one could never report playing. A group picks its
// clips in turn (first, second, ..., first again), so runs stay deterministic without drawing from the game's random
// generators. A group without a bus plays on no bus, so no bus mute silences it. A group naming a bus that no bank
// declares is logged as an error when the banks load and still plays on that bus name; a group name that an earlier
// bank (in path order) already has is logged and dropped.
#include <string>
#include <vector>

#include "engine/assets/assets.hpp"

namespace engine {

struct AudioClipInfo {
  std::string name;
  float length = 0;
  ENGINE_STRUCT_FIELDS(name, length)
};

struct SoundGroupInfo {
  std::string name;
  std::string bus;
  std::vector<AudioClipInfo> clips;
  ENGINE_STRUCT_FIELDS(name, bus, clips)
};

struct AudioBusInfo {
  std::string name;
  ENGINE_STRUCT_FIELDS(name)
};

struct PlaylistInfo {
  std::string name;
  std::vector<AudioClipInfo> songs;
  ENGINE_STRUCT_FIELDS(name, songs)
};

class AudioBank : public Asset {
  ENGINE_TYPE(AudioBank, Asset, "engine.AudioBank")
  ENGINE_FIELDS(buses, groups, playlists)
 public:
  std::vector<AudioBusInfo> buses;
  std::vector<SoundGroupInfo> groups;
  std::vector<PlaylistInfo> playlists;

  // Reads the fields, then rejects what would make voices or songs misbehave: unnamed entries, names repeated within
  // the bank, groups without clips, missing or negative clip lengths, playlists without songs and songs that do not
  // last.
  void LoadDocument(const json& doc, ReadContext& ctx) override;
};

}  // namespace engine
