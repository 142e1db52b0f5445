#pragma once
// Rendering state: shader values, materials, textures, meshes and sprites, renderers, cameras, fog and video.
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/render_world.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/shader.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/video.hpp"
