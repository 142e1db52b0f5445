/*
 * Holds the state of one engine's audio: the merged banks, the voices now sounding, the current
 * playlist position, the muted buses and a log of events. Banks are loaded on first use, and an
 * end-of-frame hook retires finished voices and moves the playlist on.
 */
#pragma once
// The per-engine audio state behind the AudioSystem facade.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/audio/audio_bank.hpp"
#include "engine/core/engine.hpp"

namespace engine {

class AudioService : public EngineService {
 public:
  AudioService();
  ~AudioService() override;

  bool GroupExists(std::string_view group);
  Voice Play(std::string_view group, float volume, float pitch, float delay);
  bool GroupPlaying(std::string_view group);
  void StopGroup(std::string_view group);
  bool VoicePlaying(uint64_t id) const;
  void StopVoice(uint64_t id);

  void ChangePlaylist(std::string_view name);
  const std::string& CurrentPlaylist() const { return playlist_; }
  std::string CurrentSong() const;
  void SetPlaylistsMuted(bool muted) { playlistsMuted_ = muted; }
  bool PlaylistsMuted() const { return playlistsMuted_; }

  void SetBusMuted(std::string_view bus, bool muted);
  bool BusMuted(std::string_view bus) const { return mutedBuses_.count(bus) != 0; }

  const std::vector<AudioEvent>& History() const { return history_; }
  void ClearHistory() { history_.clear(); }
  size_t HistoryLimit() const { return historyLimit_; }
  void SetHistoryLimit(size_t limit);

 private:
  // The names are made once, at load, and shared by every voice and history entry from then on.
  struct Group {
    SoundGroupInfo info;
    // Index of the clip the next play will use; it wraps, so clips take turns.
    size_t nextClip = 0;
    AudioName name, bus;
    // Same order and length as info.clips, so one index serves both.
    std::vector<AudioName> clips;
  };
  struct Playlist {
    PlaylistInfo info;
    AudioName name;
    std::vector<AudioName> songs;
  };
  struct Playing {
    uint64_t id;
    AudioName group, clip, bus;
    // Real time in seconds, with delay and pitch already counted in.
    double endsAt;
  };
  void EnsureLoaded();
  void AddBank(const AudioBank& bank, const std::string& path);
  void Advance();
  void StartSong(double at);
  void Record(AudioEvent e);
  void RecordStop(AudioName group, AudioName clip, AudioName bus);

  bool loaded_ = false;
  // The transparent comparator lets a string_view be looked up without building a string.
  std::map<std::string, Group, std::less<>> groups_;
  std::map<std::string, Playlist, std::less<>> playlists_;
  std::set<std::string, std::less<>> buses_;
  // Kept apart from buses_, so a bus that no bank declares can be muted too.
  std::set<std::string, std::less<>> mutedBuses_;
  std::vector<Playing> voices_;
  std::string playlist_;
  // Meaningful only while playlist_ is not empty.
  size_t song_ = 0;
  double songEndsAt_ = 0;
  bool playlistsMuted_ = false;
  std::vector<AudioEvent> history_;
  // The number of entries kept after a trim; the list may grow to almost twice this in between.
  size_t historyLimit_ = 10000;
  int hook_ = 0;
};

}  // namespace engine
