#pragma once
// Video clips and the video player. Headless there are no frames to decode: a clip is its length and size, and the
// player keeps the playback state the screens drive.
//
// Prepare() completes in F5 of the next frame (never inside the call), then isPrepared() is true and
// prepareCompleted fires. Play() on an unprepared player prepares it and starts playing once prepared. While
// playing, time() advances by real time (unscaled, also at time scale 0) in F11. At the end of the clip a looping
// player wraps and a non-looping one stops at the end; both raise loopPointReached. Changing the clip or Stop()
// drops the preparation. Disabling the component pauses it and keeps the preparation, so a screen that is
// hidden and shown again can play at once.
//
// VideoClip JSON: {"format":"zolt-asset/1","type":"engine.VideoClip","length":4.5,"width":512,"height":512,
//                  "frameRate":30} (members may also sit under "fields").
#include <cstdint>

#include "engine/assets/assets.hpp"
#include "engine/core/event.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/render/texture.hpp"

namespace engine {

class VideoClip : public Asset {
  ENGINE_TYPE(VideoClip, Asset, "engine.VideoClip")
 public:
  double length() const { return length_; }
  int width() const { return width_; }
  int height() const { return height_; }
  double frameRate() const { return frameRate_; }
  uint64_t frameCount() const;

  void WriteFields(json& out, WriteContext& ctx) const override;
  void ReadFields(const json& in, ReadContext& ctx) override;
  void LoadDocument(const json& doc, ReadContext& ctx) override;

 private:
  double length_ = 0;
  int width_ = 0;
  int height_ = 0;
  double frameRate_ = 30;
};

class VideoPlayer : public Behaviour {
  ENGINE_TYPE(VideoPlayer, Behaviour, "engine.VideoPlayer")
 public:
  ~VideoPlayer() override;

  VideoClip* clip() const { return clip_; }
  void SetClip(VideoClip* clip);
  bool isLooping = false;
  bool playOnAwake = false;  // plays when enabled
  float playbackSpeed = 1;
  Ref<RenderTexture> targetTexture;

  void Prepare();
  bool isPrepared() const { return prepared_; }
  void Play();
  void Pause();
  void Stop();
  bool isPlaying() const { return playing_; }
  bool isPaused() const { return prepared_ && !playing_ && !playRequested_; }
  double time() const { return time_; }
  void SetTime(double t);
  int64_t frame() const;
  uint64_t frameCount() const { return clip_ ? clip_->frameCount() : 0; }
  double length() const { return clip_ ? clip_->length() : 0; }

  Event<VideoPlayer&> prepareCompleted;
  Event<VideoPlayer&> started;
  Event<VideoPlayer&> loopPointReached;

  // Advances playback by real seconds; the render world calls it in F11.
  void AdvanceReal(double now);

  void WriteFields(json& out, WriteContext& ctx) const override;
  void ReadFields(const json& in, ReadContext& ctx) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void CompletePrepare(uint64_t generation);
  void StartPlaying();
  VideoClip* clip_ = nullptr;
  bool prepared_ = false;
  bool preparing_ = false;
  bool playing_ = false;
  bool playRequested_ = false;
  double time_ = 0;
  double lastReal_ = 0;
  uint64_t generation_ = 0;  // bumped whenever a pending preparation becomes stale
  int worldIndex_ = -1;
  friend class RenderWorld;
};

}  // namespace engine
