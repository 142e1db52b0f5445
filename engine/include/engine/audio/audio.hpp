#pragma once
// Audio as recorded state. Nothing reaches a sound device: a play creates a voice that lives for its clip's length
// (divided by pitch, after its delay) of real time, so "is this group playing" and "stop all of a group" behave as
// with real output, and every play, stop and song change goes into a history that tests and tools read.
//
// Banks load from assets/audio/ on the first call (see audio_bank.hpp). Voices and songs end in the end-of-frame
// phase once enough real time has passed; real time also runs at time scale 0, so paused games hear their menus.
// Muting a bus or the playlists silences nothing that is recorded: plays still create voices and history entries,
// marked muted.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A group, clip, bus or playlist name as the banks spell it, shared by every voice and event that carries it, so
// recording a play copies no text. Reads as a const std::string&.
class AudioName {
 public:
  AudioName() = default;
  explicit AudioName(std::shared_ptr<const std::string> text) : text_(std::move(text)) {}
  const std::string& str() const { return text_ ? *text_ : Empty(); }
  operator const std::string&() const { return str(); }
  bool empty() const { return str().empty(); }
  friend bool operator==(const AudioName& a, std::string_view b) { return a.str() == b; }
  friend std::ostream& operator<<(std::ostream& out, const AudioName& n);

 private:
  static const std::string& Empty();
  std::shared_ptr<const std::string> text_;
};

enum class AudioEventKind {
  Sound,  // a voice started (name = group, clip = the clip picked)
  Stop,   // StopAllOfSound (clip empty) or Voice::Stop (clip = the voice's clip); name = group
  Song,   // a playlist song started (name = playlist, clip = song)
};

struct AudioEvent {
  AudioEventKind kind = AudioEventKind::Sound;
  AudioName name;
  AudioName clip;
  AudioName bus;  // the group's bus; empty for songs and bus-less groups
  float volume = 1;
  float pitch = 1;
  float delay = 0;
  bool muted = false;  // the bus (sounds) or the playlists (songs) were muted at the start
  int64_t frame = 0;
  double realTime = 0;  // Time::realtimeSinceStartup at the call
};

// A handle to one play. Default-constructed and missing-group handles are empty; a handle outliving its engine or its
// voice reports not playing.
class Voice {
 public:
  Voice() = default;
  explicit operator bool() const { return id_ != 0; }
  uint64_t Id() const { return id_; }
  const std::string& Group() const { return group_; }
  const std::string& Clip() const { return clip_; }
  bool IsPlaying() const;
  void Stop();

 private:
  friend class AudioService;
  Voice(uint64_t id, AudioName group, AudioName clip) : id_(id), group_(std::move(group)), clip_(std::move(clip)) {}
  uint64_t id_ = 0;
  AudioName group_, clip_;
};

class AudioSystem {
 public:
  static bool SoundGroupExists(std::string_view group);
  // A missing group plays nothing and logs at debug level. A pitch that is not positive plays at pitch 1 with a
  // warning: it would otherwise never end.
  static Voice PlaySound(std::string_view group, float volume = 1, float pitch = 1, float delay = 0);
  // Also true while a delayed voice waits for its start: the play has been accepted.
  static bool IsSoundGroupPlaying(std::string_view group);
  static void StopAllOfSound(std::string_view group);

  // Starts the playlist's first song; its songs follow in order and wrap. Changing to the current playlist keeps the
  // song that plays; an unknown playlist logs at debug level and changes nothing.
  static void ChangePlaylist(std::string_view playlist);
  static std::string CurrentPlaylist();  // empty before the first change
  static std::string CurrentSong();      // empty without a playlist
  static void MuteAllPlaylists();
  static void UnmuteAllPlaylists();
  static bool ArePlaylistsMuted();

  static void MuteBus(std::string_view bus);
  static void UnmuteBus(std::string_view bus);
  static bool IsBusMuted(std::string_view bus);

  // The most recent events, oldest first. At least HistoryLimit() of them are kept; older ones are dropped in
  // batches so that long headless runs stay in bounded memory.
  static const std::vector<AudioEvent>& History();
  static void ClearHistory();
  static size_t HistoryLimit();
  static void SetHistoryLimit(size_t limit);  // at least 1
};

}  // namespace engine
