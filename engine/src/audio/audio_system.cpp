/*
 * Runs audio as timed bookkeeping: playing a sound computes when it will end and writes an event,
 * and the end-of-frame Advance drops voices whose time is up and starts the next song. Calls enter
 * through the AudioSystem facade, which forwards to the current engine's AudioService, or through
 * a Voice handle, which finds its voice by id. Times are real time, so lengths are measured
 * against the clock and not in frames. Muting changes only the flag written to events; voices and
 * songs keep their timing.
 */
#include <algorithm>
#include <cmath>
#include <ostream>

#include "audio_service.hpp"
#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"

namespace engine {

namespace {
// Process-wide, so a handle from an earlier engine never matches a voice of a later one.
uint64_t g_nextVoiceId = 0;
// Slack in seconds for rounding in summed times: something due at 5.00000005 counts as over at
// 5.0.
constexpr double kEpsilon = 1e-7;

double Now() { return Time::realtimeAsDouble; }
AudioService& Service() { return Engine::Current().Service<AudioService>(); }
AudioName Name(const std::string& text) { return AudioName(std::make_shared<const std::string>(text)); }
}  // namespace

const std::string& AudioName::Empty() {
  static const std::string empty;
  return empty;
}

std::ostream& operator<<(std::ostream& out, const AudioName& n) { return out << n.str(); }

AudioService::AudioService() {
  // The hook captures this, so the destructor has to remove it before the service is gone.
  hook_ = Engine::Current().AddPhaseHook(Phase::EndOfFrame, [this] { Advance(); });
}

AudioService::~AudioService() {
  if (auto* e = Engine::CurrentOrNull()) e->RemovePhaseHook(hook_);
}

void AudioService::EnsureLoaded() {
  if (loaded_) return;
  // Set before loading, so a bank that fails is reported once and not retried on each call.
  loaded_ = true;
  auto& assets = Engine::Current().Assets();
  for (const auto& path : assets.List("audio")) {
    try {
      Object* obj = assets.Load(path);
      auto* bank = dynamic_cast<AudioBank*>(obj);
      if (!bank) {
        Log::Error(text::Format("audio: {0} is not an audio bank", path));
        continue;
      }
      AddBank(*bank, path);
    } catch (const std::exception& e) {
      // One broken bank must not silence the others.
      Log::Error(text::Format("audio: {0} not loaded: {1}", path, e.what()));
    }
  }
  // Done after all banks are in, because a group may use a bus declared by another bank. An
  // undeclared bus is only reported; the group still plays.
  for (const auto& [name, g] : groups_)
    if (!g.info.bus.empty() && !buses_.count(g.info.bus))
      Log::Error(text::Format("audio: group {0} names the undeclared bus {1}", name, g.info.bus));
}

// Merges one bank into the service. Buses simply unite, while a repeated group or playlist name
// keeps the earlier definition, so the order in which the banks are listed decides.
void AudioService::AddBank(const AudioBank& bank, const std::string& path) {
  for (const auto& b : bank.buses) buses_.insert(b.name);
  for (const auto& g : bank.groups) {
    if (groups_.count(g.name)) {
      Log::Error(text::Format("audio: {0} repeats the sound group {1}; the first one is kept", path, g.name));
      continue;
    }
    Group& added = groups_.emplace(g.name, Group{g, 0, Name(g.name), Name(g.bus), {}}).first->second;
    for (const auto& clip : g.clips) added.clips.push_back(Name(clip.name));
  }
  for (const auto& p : bank.playlists) {
    if (playlists_.count(p.name)) {
      Log::Error(text::Format("audio: {0} repeats the playlist {1}; the first one is kept", path, p.name));
      continue;
    }
    Playlist& added = playlists_.emplace(p.name, Playlist{p, Name(p.name), {}}).first->second;
    for (const auto& song : p.songs) added.songs.push_back(Name(song.name));
  }
}

bool AudioService::GroupExists(std::string_view group) {
  EnsureLoaded();
  return groups_.count(group) != 0;
}

// An unknown group gives a default Voice and no event. Otherwise the group's next clip is taken in
// turn, so three clips play as 0, 1, 2, 0. A muted bus does not prevent the voice; it only marks
// the event.
Voice AudioService::Play(std::string_view group, float volume, float pitch, float delay) {
  EnsureLoaded();
  auto it = groups_.find(group);
  if (it == groups_.end()) {
    Log::Debug(text::Format("audio: no sound group {0}", group));
    return {};
  }
  // Written as a negated comparison so that NaN is caught too. Pitch divides the length below, so
  // zero must not get through.
  if (!(pitch > 0) || !std::isfinite(pitch)) {
    Log::Warning(text::Format("audio: pitch {0} for {1} is not a positive number; playing at pitch 1", pitch, group));
    pitch = 1;
  }
  if (!(delay > 0) || !std::isfinite(delay)) delay = 0;
  Group& g = it->second;
  const size_t picked = g.nextClip;
  const AudioClipInfo& clip = g.info.clips[picked];
  g.nextClip = (g.nextClip + 1) % g.info.clips.size();
  // Incremented before use, so the first id is 1 and 0 stays free to mean no voice.
  uint64_t id = ++g_nextVoiceId;
  // A higher pitch shortens the clip: 2 s at pitch 2 with a delay of 0.5 s ends 1.5 s from now.
  // The voice counts as playing during its delay as well.
  voices_.push_back({id, g.name, g.clips[picked], g.bus, Now() + delay + clip.length / pitch});
  AudioEvent e;
  e.kind = AudioEventKind::Sound;
  e.name = g.name;
  e.clip = g.clips[picked];
  e.bus = g.bus;
  e.volume = volume;
  e.pitch = pitch;
  e.delay = delay;
  e.muted = !g.info.bus.empty() && BusMuted(g.info.bus);
  Record(std::move(e));
  return Voice(id, g.name, g.clips[picked]);
}

// Needs no loading, since a voice can exist only after Play has loaded the banks.
bool AudioService::GroupPlaying(std::string_view group) {
  return std::any_of(voices_.begin(), voices_.end(), [&](const Playing& v) { return v.group == group; });
}

void AudioService::StopGroup(std::string_view group) {
  EnsureLoaded();
  auto it = groups_.find(group);
  if (it == groups_.end()) {
    Log::Debug(text::Format("audio: no sound group {0}", group));
    return;
  }
  std::erase_if(voices_, [&](const Playing& v) { return v.group == group; });
  // Recorded even when no voice of the group was playing. The clip is left empty because the stop
  // concerns the whole group.
  RecordStop(it->second.name, {}, it->second.bus);
}

void AudioService::RecordStop(AudioName group, AudioName clip, AudioName bus) {
  AudioEvent e;
  e.kind = AudioEventKind::Stop;
  e.name = std::move(group);
  e.clip = std::move(clip);
  e.bus = std::move(bus);
  e.muted = !e.bus.empty() && BusMuted(e.bus.str());
  Record(std::move(e));
}

bool AudioService::VoicePlaying(uint64_t id) const {
  return std::any_of(voices_.begin(), voices_.end(), [&](const Playing& v) { return v.id == id; });
}

// An id that has already ended or been stopped is ignored without an event. Voices that run out by
// themselves leave no Stop event either, as Advance just removes them.
void AudioService::StopVoice(uint64_t id) {
  auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Playing& v) { return v.id == id; });
  if (it == voices_.end()) return;
  // Moved out first, because erasing the entry destroys the names the event still needs.
  Playing stopped = std::move(*it);
  voices_.erase(it);
  RecordStop(stopped.group, std::move(stopped.clip), std::move(stopped.bus));
}

void AudioService::ChangePlaylist(std::string_view name) {
  EnsureLoaded();
  // Asking for the current playlist again does not restart it, and an unknown name leaves the
  // current one running.
  if (name == playlist_) return;
  if (!playlists_.count(name)) {
    Log::Debug(text::Format("audio: no playlist {0}", name));
    return;
  }
  playlist_ = std::string(name);
  song_ = 0;
  StartSong(Now());
}

std::string AudioService::CurrentSong() const {
  auto it = playlists_.find(playlist_);
  return it == playlists_.end() ? std::string() : it->second.info.songs[song_].name;
}

// Expects playlist_ to name a loaded playlist and song_ to be in range. The end is counted from
// at, not from the present: if a song ended at 10.0 and the frame comes at 10.4, a 3 s successor
// ends at 13.0, so delays do not add up.
void AudioService::StartSong(double at) {
  const Playlist& list = playlists_.at(playlist_);
  songEndsAt_ = at + list.info.songs[song_].length;
  AudioEvent e;
  e.kind = AudioEventKind::Song;
  e.name = list.name;
  e.clip = list.songs[song_];
  e.muted = playlistsMuted_;
  Record(std::move(e));
}

// A bus that is not declared is logged but still muted or unmuted. Muting twice is the same as
// muting once, as the names form a set.
void AudioService::SetBusMuted(std::string_view bus, bool muted) {
  EnsureLoaded();
  if (!buses_.count(bus)) Log::Debug(text::Format("audio: no bus {0} declared", bus));
  if (muted)
    mutedBuses_.insert(std::string(bus));
  else if (auto it = mutedBuses_.find(bus); it != mutedBuses_.end())
    mutedBuses_.erase(it);
}

// With a limit of 0, Record would discard each entry as soon as it was added, hence the minimum of
// 1. A lower limit shortens the list at the next Record, not here.
void AudioService::SetHistoryLimit(size_t limit) { historyLimit_ = std::max<size_t>(limit, 1); }

// Stamps the entry with the frame and time of the call, so songs caught up in one frame share a
// stamp. Trimming waits for twice the limit: with 10000, the 20000th entry removes the oldest
// 10000, which spares shifting the list on every event.
void AudioService::Record(AudioEvent e) {
  e.frame = Time::frameCount;
  e.realTime = Now();
  // Room for the whole batch at once, so recording a play never grows the list mid-fight.
  if (history_.capacity() < 2 * historyLimit_) history_.reserve(2 * historyLimit_);
  history_.push_back(std::move(e));
  if (history_.size() >= 2 * historyLimit_)
    history_.erase(history_.begin(), history_.begin() + static_cast<long>(history_.size() - historyLimit_));
}

// Voices are cleared before the playlist test, so they expire even when no playlist was chosen.
// The guard allows at most one round of the playlist per frame; if songEndsAt_ is still in the
// past after that, the next frame carries on from there.
void AudioService::Advance() {
  double now = Now();
  std::erase_if(voices_, [&](const Playing& v) { return now + kEpsilon >= v.endsAt; });
  if (playlist_.empty()) return;
  const auto& songs = playlists_.at(playlist_).info.songs;
  // A long frame may pass several songs; each gets its entry, starting where the previous one ended.
  for (size_t guard = 0; now + kEpsilon >= songEndsAt_ && guard < songs.size(); ++guard) {
    song_ = (song_ + 1) % songs.size();
    StartSong(songEndsAt_);
  }
}

// ---------------------------------------------------------------- handles and facade

bool Voice::IsPlaying() const {
  auto* e = Engine::CurrentOrNull();
  auto* s = e ? e->FindService<AudioService>() : nullptr;
  return id_ != 0 && s && s->VoicePlaying(id_);
}

void Voice::Stop() {
  auto* e = Engine::CurrentOrNull();
  auto* s = e ? e->FindService<AudioService>() : nullptr;
  if (id_ != 0 && s) s->StopVoice(id_);
}

// The facade keeps no state of its own; each call goes to the service of whichever engine is
// current.
bool AudioSystem::SoundGroupExists(std::string_view group) { return Service().GroupExists(group); }
Voice AudioSystem::PlaySound(std::string_view group, float volume, float pitch, float delay) {
  return Service().Play(group, volume, pitch, delay);
}
bool AudioSystem::IsSoundGroupPlaying(std::string_view group) { return Service().GroupPlaying(group); }
void AudioSystem::StopAllOfSound(std::string_view group) { Service().StopGroup(group); }
void AudioSystem::ChangePlaylist(std::string_view playlist) { Service().ChangePlaylist(playlist); }
std::string AudioSystem::CurrentPlaylist() { return Service().CurrentPlaylist(); }
std::string AudioSystem::CurrentSong() { return Service().CurrentSong(); }
void AudioSystem::MuteAllPlaylists() { Service().SetPlaylistsMuted(true); }
void AudioSystem::UnmuteAllPlaylists() { Service().SetPlaylistsMuted(false); }
bool AudioSystem::ArePlaylistsMuted() { return Service().PlaylistsMuted(); }
void AudioSystem::MuteBus(std::string_view bus) { Service().SetBusMuted(bus, true); }
void AudioSystem::UnmuteBus(std::string_view bus) { Service().SetBusMuted(bus, false); }
bool AudioSystem::IsBusMuted(std::string_view bus) { return Service().BusMuted(bus); }
// Refers to the live list, which later events, trimming and ClearHistory change; copy it to keep a
// snapshot.
const std::vector<AudioEvent>& AudioSystem::History() { return Service().History(); }
void AudioSystem::ClearHistory() { Service().ClearHistory(); }
size_t AudioSystem::HistoryLimit() { return Service().HistoryLimit(); }
void AudioSystem::SetHistoryLimit(size_t limit) { Service().SetHistoryLimit(limit); }

}  // namespace engine
