#include "engine/render/render_world.hpp"

#include <algorithm>

#include "engine/core/guard.hpp"
#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/video.hpp"

namespace engine {

RenderWorld::RenderWorld() {
  hook_ = Engine::Current().AddPhaseHook(Phase::Effects, [this] { StepVideos(); });
}

RenderWorld::~RenderWorld() = default;  // the engine drops its hooks with itself

std::vector<Camera*> RenderWorld::CamerasByDepth() const {
  std::vector<Camera*> out = cameras_;
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

void RenderWorld::Add(Camera* c) {
  if (std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) cameras_.push_back(c);
}

void RenderWorld::Remove(Camera* c) { std::erase(cameras_, c); }

// Renderers come and go by the thousand with pooled effects: swap-remove through a stored index.
void RenderWorld::Add(Renderer* r) {
  if (r->worldIndex_ >= 0) return;
  r->worldIndex_ = static_cast<int>(renderers_.size());
  renderers_.push_back(r);
}

void RenderWorld::Remove(Renderer* r) {
  int i = r->worldIndex_;
  if (i < 0 || i >= static_cast<int>(renderers_.size()) || renderers_[static_cast<size_t>(i)] != r) return;
  Renderer* last = renderers_.back();
  renderers_[static_cast<size_t>(i)] = last;
  last->worldIndex_ = i;
  renderers_.pop_back();
  r->worldIndex_ = -1;
}

void RenderWorld::Add(VideoPlayer* v) {
  if (std::find(videos_.begin(), videos_.end(), v) == videos_.end()) videos_.push_back(v);
}

void RenderWorld::Remove(VideoPlayer* v) { std::erase(videos_, v); }

void RenderWorld::StepVideos() {
  if (videos_.empty()) return;
  double now = Time::realtimeAsDouble;
  auto list = videos_;  // a loop-point listener may disable players
  for (VideoPlayer* v : list)
    if (std::find(videos_.begin(), videos_.end(), v) != videos_.end()) {
      Guarded("video player", [&] { v->AdvanceReal(now); });  // one player's listener must not hold the others back
    }
}

}  // namespace engine
