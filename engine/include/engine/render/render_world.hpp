#pragma once
// The running engine's rendering registry: enabled cameras (in enable order), enabled renderers and video players.
// The desktop front end draws from it; video playback advances from it in F11.
#include <vector>

#include "engine/core/engine.hpp"

namespace engine {

class Camera;
class Renderer;
class VideoPlayer;

class RenderWorld : public EngineService {
 public:
  RenderWorld();
  ~RenderWorld() override;
  static RenderWorld& Get() { return Engine::Current().Service<RenderWorld>(); }
  static RenderWorld* Find() {
    auto* e = Engine::CurrentOrNull();
    return e ? e->FindService<RenderWorld>() : nullptr;
  }

  const std::vector<Camera*>& cameras() const { return cameras_; }
  // Enabled renderers; the order changes as renderers come and go, so drawing sorts them.
  const std::vector<Renderer*>& renderers() const { return renderers_; }
  // Cameras sorted by depth (stable: equal depths keep enable order), the order the desktop draws them.
  std::vector<Camera*> CamerasByDepth() const;

  void Add(Camera* c);
  void Remove(Camera* c);
  void Add(Renderer* r);
  void Remove(Renderer* r);
  void Add(VideoPlayer* v);
  void Remove(VideoPlayer* v);

 private:
  void StepVideos();
  std::vector<Camera*> cameras_;
  std::vector<Renderer*> renderers_;
  std::vector<VideoPlayer*> videos_;
  int hook_ = 0;
};

}  // namespace engine
