/*
 * Describes video clips and runs a player's clock over them. Play on an unprepared player notes
 * the request and calls Prepare, which posts its completion to the engine; that completion then
 * starts playback. AdvanceReal moves the position by real time and handles looping and the end. A
 * generation number, raised by SetClip and Stop, makes completions posted before them do nothing.
 */
#include "engine/render/video.hpp"

#include <cmath>

#include "asset_body.hpp"
#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/render/render_world.hpp"
#include "engine/serial/serial.hpp"
#include "engine/text/format.hpp"

namespace engine {

// ---------------------------------------------------------------- clip

uint64_t VideoClip::frameCount() const {
  // Rounded to the nearest frame: 10 s at 29.97 gives 299.7, so 300.
  long long n = std::llround(length_ * frameRate_);
  return n > 0 ? static_cast<uint64_t>(n) : 0;
}

void VideoClip::WriteFields(json& out, WriteContext& ctx) const {
  Asset::WriteFields(out, ctx);
  WriteField(out, "length", length_, ctx);
  WriteField(out, "width", width_, ctx);
  WriteField(out, "height", height_, ctx);
  WriteField(out, "frameRate", frameRate_, ctx);
}

void VideoClip::ReadFields(const json& in, ReadContext& ctx) {
  Asset::ReadFields(in, ctx);
  ReadField(in, "length", length_, ctx);
  ReadField(in, "width", width_, ctx);
  ReadField(in, "height", height_, ctx);
  ReadField(in, "frameRate", frameRate_, ctx);
  // The frame rate must be above zero, while an empty length or size is allowed.
  if (length_ < 0 || frameRate_ <= 0 || width_ < 0 || height_ < 0) {
    ctx.path = "length";
    throw SerializationError(
        "a video clip needs a length of at least 0, a positive frame rate and a size of at least 0");
  }
}

void VideoClip::LoadDocument(const json& doc, ReadContext& ctx) { ReadFields(render_detail::AssetBody(doc), ctx); }

// ---------------------------------------------------------------- player

VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::SetClip(VideoClip* clip) {
  // Setting the same clip again leaves preparation and playback untouched.
  if (clip == clip_) return;
  clip_ = clip;
  prepared_ = preparing_ = playing_ = playRequested_ = false;
  time_ = 0;
  ++generation_;
}

void VideoPlayer::Prepare() {
  if (!clip_) {
    Log::Warning(text::Format("VideoPlayer on {0} has no clip to prepare", Name()));
    return;
  }
  if (prepared_ || preparing_) return;
  preparing_ = true;
  // Captured by value, so the callback can tell whether SetClip or Stop ran after it was posted.
  uint64_t gen = generation_;
  Engine::Current().Post([self = Ref<VideoPlayer>(this), gen] {
    if (VideoPlayer* p = self.Get()) p->CompletePrepare(gen);
  });
}

void VideoPlayer::CompletePrepare(uint64_t generation) {
  if (generation != generation_ || !preparing_) return;  // the clip changed or the player stopped meanwhile
  preparing_ = false;
  prepared_ = true;
  prepareCompleted.Invoke(*this);
  // Tested again because a prepareCompleted handler may have called Play, Pause or Stop.
  if (playRequested_ && prepared_ && !playing_) StartPlaying();
}

void VideoPlayer::StartPlaying() {
  playRequested_ = false;
  playing_ = true;
  // Restarts the clock here, so the time spent paused or preparing is not added to the position.
  lastReal_ = Time::realtimeAsDouble;
  started.Invoke(*this);
}

void VideoPlayer::Play() {
  if (!clip_) {
    Log::Warning(text::Format("VideoPlayer on {0} has no clip to play", Name()));
    return;
  }
  if (playing_) return;
  if (prepared_) {
    StartPlaying();
    return;
  }
  // Set before Prepare, which returns at once if a preparation is already pending; that pending
  // one then starts playback.
  playRequested_ = true;
  Prepare();
}

void VideoPlayer::Pause() {
  // Position and preparation are kept, so a later Play resumes from the same place. A pending
  // preparation still completes but no longer starts playback.
  playing_ = false;
  playRequested_ = false;
}

void VideoPlayer::Stop() {
  // Unlike Pause, this drops the preparation too, so the next Play has to prepare again.
  prepared_ = preparing_ = playing_ = playRequested_ = false;
  time_ = 0;
  ++generation_;
}

void VideoPlayer::SetTime(double t) {
  double len = length();
  // The upper bound is held at 0 or more, since std::clamp needs its bounds in order.
  time_ = std::clamp(t, 0.0, len > 0 ? len : 0.0);
}

int64_t VideoPlayer::frame() const {
  if (!clip_ || !prepared_) return -1;
  // At 1.5 s and 30 frames per second this is frame 45.
  return static_cast<int64_t>(std::floor(time_ * clip_->frameRate()));
}

void VideoPlayer::AdvanceReal(double now) {
  double dt = (now - lastReal_) * playbackSpeed;
  // Updated before the early return, so calls made while not playing do not build up a jump.
  lastReal_ = now;
  if (!playing_ || dt <= 0 || !clip_) return;
  time_ += dt;
  double len = clip_->length();
  if (time_ < len) return;
  if (isLooping && len > 0) {
    // Keeps the overshoot: 10.3 s into a 10 s clip continues at about 0.3 s.
    time_ = std::fmod(time_, len);
  } else {
    time_ = len;
    playing_ = false;
  }
  // Raised for a loop and for the final end alike, after time_ and playing_ are settled, so
  // handlers see the new state. It fires once per call even if dt spans several loops.
  loopPointReached.Invoke(*this);
}

void VideoPlayer::OnEnable() {
  RenderWorld::Get().Add(this);
  if (playOnAwake && clip_) Play();
}

void VideoPlayer::OnDisable() {
  Pause();
  if (auto* w = RenderWorld::Find()) w->Remove(this);
}

void VideoPlayer::WriteFields(json& out, WriteContext& ctx) const {
  Behaviour::WriteFields(out, ctx);
  WriteField(out, "clip", clip_, ctx);
  WriteField(out, "isLooping", isLooping, ctx);
  WriteField(out, "playOnAwake", playOnAwake, ctx);
  WriteField(out, "playbackSpeed", playbackSpeed, ctx);
  WriteField(out, "targetTexture", targetTexture, ctx);
}

void VideoPlayer::ReadFields(const json& in, ReadContext& ctx) {
  Behaviour::ReadFields(in, ctx);
  // Read into a local and passed through SetClip, so a changed clip also resets the position and
  // preparation belonging to the old one.
  VideoClip* c = clip_;
  ReadField(in, "clip", c, ctx);
  SetClip(c);
  ReadField(in, "isLooping", isLooping, ctx);
  ReadField(in, "playOnAwake", playOnAwake, ctx);
  ReadField(in, "playbackSpeed", playbackSpeed, ctx);
  ReadField(in, "targetTexture", targetTexture, ctx);
}

}  // namespace engine
