#include "render/canvas_renderer.hpp"

#include <stdexcept>

#include "render/render_targets.hpp"

// Interim: the canvas drawing lands with its own change; until then canvases are not drawn.
namespace zolt::desktop {

struct CanvasRenderer::Impl {
  SDL_Renderer* renderer;
  RenderTargets* targets;
};

CanvasRenderer::CanvasRenderer(SDL_Renderer* renderer, RenderTargets& targets, const std::filesystem::path& fontFile)
    : impl_(std::make_unique<Impl>(Impl{renderer, &targets})) {
  if (!std::filesystem::exists(fontFile)) throw std::runtime_error(fontFile.string() + ": font file not found");
}

CanvasRenderer::~CanvasRenderer() = default;

std::filesystem::path CanvasRenderer::DefaultFontFile() { return "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"; }

void CanvasRenderer::InstallTextMetrics() {}

void CanvasRenderer::Draw(const Letterbox&) {}

}  // namespace zolt::desktop
