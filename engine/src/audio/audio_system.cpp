#include <algorithm>
#include <cmath>

#include "audio_service.hpp"
#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"

namespace engine {

namespace {
// Process-wide, so a handle from an earlier engine never matches a voice of a later one.
uint64_t g_nextVoiceId = 0;
constexpr double kEpsilon = 1e-7;

double Now() { return Time::realtimeAsDouble; }
AudioService& Service() { return Engine::Current().Service<AudioService>(); }
}  // namespace

AudioService::AudioService() {
  hook_ = Engine::Current().AddPhaseHook(Phase::EndOfFrame, [this] { Advance(); });
}

AudioService::~AudioService() {
  if (auto* e = Engine::CurrentOrNull()) e->RemovePhaseHook(hook_);
}

void AudioService::EnsureLoaded() {
  if (loaded_) return;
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
  for (const auto& [name, g] : groups_)
    if (!g.info.bus.empty() && !buses_.count(g.info.bus))
      Log::Error(text::Format("audio: group {0} names the undeclared bus {1}", name, g.info.bus));
}

void AudioService::AddBank(const AudioBank& bank, const std::string& path) {
  for (const auto& b : bank.buses) buses_.insert(b.name);
  for (const auto& g : bank.groups) {
    if (groups_.count(g.name)) {
      Log::Error(text::Format("audio: {0} repeats the sound group {1}; the first one is kept", path, g.name));
      continue;
    }
    groups_.emplace(g.name, Group{g, 0});
  }
  for (const auto& p : bank.playlists) {
    if (playlists_.count(p.name)) {
      Log::Error(text::Format("audio: {0} repeats the playlist {1}; the first one is kept", path, p.name));
      continue;
    }
    playlists_.emplace(p.name, p);
  }
}

bool AudioService::GroupExists(std::string_view group) {
  EnsureLoaded();
  return groups_.count(group) != 0;
}

Voice AudioService::Play(std::string_view group, float volume, float pitch, float delay) {
  EnsureLoaded();
  auto it = groups_.find(group);
  if (it == groups_.end()) {
    Log::Debug(text::Format("audio: no sound group {0}", group));
    return {};
  }
  if (!(pitch > 0) || !std::isfinite(pitch)) {
    Log::Warning(text::Format("audio: pitch {0} for {1} is not a positive number; playing at pitch 1", pitch, group));
    pitch = 1;
  }
  if (!(delay > 0) || !std::isfinite(delay)) delay = 0;
  Group& g = it->second;
  const AudioClipInfo& clip = g.info.clips[g.nextClip];
  g.nextClip = (g.nextClip + 1) % g.info.clips.size();
  uint64_t id = ++g_nextVoiceId;
  voices_.push_back({id, g.info.name, clip.name, g.info.bus, Now() + delay + clip.length / pitch});
  AudioEvent e;
  e.kind = AudioEventKind::Sound;
  e.name = g.info.name;
  e.clip = clip.name;
  e.bus = g.info.bus;
  e.volume = volume;
  e.pitch = pitch;
  e.delay = delay;
  e.muted = !g.info.bus.empty() && BusMuted(g.info.bus);
  Record(std::move(e));
  return Voice(id, g.info.name, clip.name);
}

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
  RecordStop(group, {}, it->second.info.bus);
}

void AudioService::RecordStop(std::string_view group, std::string clip, std::string bus) {
  AudioEvent e;
  e.kind = AudioEventKind::Stop;
  e.name = std::string(group);
  e.clip = std::move(clip);
  e.bus = std::move(bus);
  e.muted = !e.bus.empty() && BusMuted(e.bus);
  Record(std::move(e));
}

bool AudioService::VoicePlaying(uint64_t id) const {
  return std::any_of(voices_.begin(), voices_.end(), [&](const Playing& v) { return v.id == id; });
}

void AudioService::StopVoice(uint64_t id) {
  auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Playing& v) { return v.id == id; });
  if (it == voices_.end()) return;
  Playing stopped = std::move(*it);
  voices_.erase(it);
  RecordStop(stopped.group, std::move(stopped.clip), std::move(stopped.bus));
}

void AudioService::ChangePlaylist(std::string_view name) {
  EnsureLoaded();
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
  return it == playlists_.end() ? std::string() : it->second.songs[song_].name;
}

void AudioService::StartSong(double at) {
  const auto& songs = playlists_.at(playlist_).songs;
  songEndsAt_ = at + songs[song_].length;
  AudioEvent e;
  e.kind = AudioEventKind::Song;
  e.name = playlist_;
  e.clip = songs[song_].name;
  e.muted = playlistsMuted_;
  Record(std::move(e));
}

void AudioService::SetBusMuted(std::string_view bus, bool muted) {
  EnsureLoaded();
  if (!buses_.count(bus)) Log::Debug(text::Format("audio: no bus {0} declared", bus));
  if (muted)
    mutedBuses_.insert(std::string(bus));
  else if (auto it = mutedBuses_.find(bus); it != mutedBuses_.end())
    mutedBuses_.erase(it);
}

void AudioService::SetHistoryLimit(size_t limit) { historyLimit_ = std::max<size_t>(limit, 1); }

void AudioService::Record(AudioEvent e) {
  e.frame = Time::frameCount;
  e.realTime = Now();
  history_.push_back(std::move(e));
  if (history_.size() >= 2 * historyLimit_)
    history_.erase(history_.begin(), history_.begin() + static_cast<long>(history_.size() - historyLimit_));
}

void AudioService::Advance() {
  double now = Now();
  std::erase_if(voices_, [&](const Playing& v) { return now + kEpsilon >= v.endsAt; });
  if (playlist_.empty()) return;
  const auto& songs = playlists_.at(playlist_).songs;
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
const std::vector<AudioEvent>& AudioSystem::History() { return Service().History(); }
void AudioSystem::ClearHistory() { Service().ClearHistory(); }
size_t AudioSystem::HistoryLimit() { return Service().HistoryLimit(); }
void AudioSystem::SetHistoryLimit(size_t limit) { Service().SetHistoryLimit(limit); }

}  // namespace engine
