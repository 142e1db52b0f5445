// The schematic world picture, drawn by SDL's software renderer into a surface: what is drawn where, in which colour.
#include "render/world_renderer.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/camera.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/renderer.hpp"
#include "engine/testing/fixture.hpp"
#include "render/render_targets.hpp"

namespace {

using engine::Color;
using engine::Vec3;
using zolt::desktop::Letterbox;

class WorldPicture : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    // The engine must run before a camera can be spawned. After it each object is built on the one
    // before: the surface, the renderer that draws into it, the targets on that renderer, and the
    // world renderer that uses both.
    EngineFixture::SetUp();
    surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    targets = std::make_unique<zolt::desktop::RenderTargets>(sdl);
    world = std::make_unique<zolt::desktop::WorldRenderer>(sdl, *targets);
    camera = Spawn<engine::Camera>("Camera");
    camera->transform().SetPosition({0, 1, -10});
    camera->clearFlags = engine::CameraClearFlags::SolidColor;
    // A black background is what Hue reads as '-', so an empty spot can be told from a body.
    camera->backgroundColor = Color(0, 0, 0, 1);
  }
  void TearDown() override {
    // Taken down in the reverse order of SetUp: the targets belong to a renderer that must still
    // exist, and the renderer draws into the surface. The null checks cover a SetUp that stopped
    // at one of its assertions.
    world.reset();
    targets.reset();
    if (sdl) SDL_DestroyRenderer(sdl);
    if (surface) SDL_FreeSurface(surface);
    EngineFixture::TearDown();
  }

  // The fixture owns the material and hands out a bare pointer. Each one sits in its own
  // unique_ptr, so the pointer stays valid when the vector grows.
  engine::Material* NewMaterial(Color c) {
    materials.push_back(std::make_unique<engine::Material>("Test/Flat"));
    materials.back()->SetColor(c);
    return materials.back().get();
  }
  engine::MeshRenderer* Body(Vec3 at, Vec3 size, Color c, engine::MeshShape shape = engine::MeshShape::Box) {
    meshes.push_back(std::make_unique<engine::Mesh>());
    // The bounds are centred on the object, so a body at height 1 with a size of 2 reaches from 0
    // to 2.
    meshes.back()->SetBounds(engine::Bounds(Vec3(0), size));
    meshes.back()->SetShape(shape);
    engine::GameObject* go = SpawnObject("Body");
    go->transform().SetPosition(at);
    go->AddComponent<engine::MeshFilter>()->sharedMesh = meshes.back().get();
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->SetSharedMaterial(NewMaterial(c));
    return r;
  }
  void Draw() {
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
    world->Draw(Letterbox::Fit(540, 960));
    // SDL may hold drawing commands back in a batch. Pixel reads the surface's memory directly, so
    // they have to be carried out first.
    SDL_RenderFlush(sdl);
  }
  // The pixel where the camera puts a world point.
  SDL_Color At(Vec3 worldPoint) {
    const Vec3 s = camera->WorldToScreenPoint(worldPoint);
    // Uses the same letterbox as Draw, so that the probe and the picture agree on where a point
    // lies.
    const SDL_FPoint p = Letterbox::Fit(540, 960).ToWindow(s.x, s.y);
    return Pixel(int(p.x), int(p.y));
  }
  SDL_Color Pixel(int x, int y) {
    // The pitch is the length of a row in bytes and may include padding, so it is used instead of
    // width * 4. RGBA32 lays the bytes out as red, green, blue, alpha on every platform.
    const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    const Uint8* px = row + x * 4;
    return {px[0], px[1], px[2], px[3]};
  }

  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<zolt::desktop::RenderTargets> targets;
  std::unique_ptr<zolt::desktop::WorldRenderer> world;
  engine::Camera* camera = nullptr;
  std::vector<std::unique_ptr<engine::Material>> materials;
  std::vector<std::unique_ptr<engine::Mesh>> meshes;
};

// The strongest channel, so that face shading does not hide which colour a shape has.
char Hue(SDL_Color c) {
  // Anything with all channels under 40 counts as empty. Ties go to red first and then to green,
  // so a grey of 100, 100, 100 reads as 'r'; the test bodies therefore have one clearly strongest
  // channel.
  if (c.r < 40 && c.g < 40 && c.b < 40) return '-';
  if (c.r >= c.g && c.r >= c.b) return 'r';
  if (c.g >= c.b) return 'g';
  return 'b';
}

TEST_F(WorldPicture, ShapesLandWhereTheCameraPutsThemInTheirColours) {
  Body({-2, 1, 0}, {1, 2, 1}, Color(1, 0.1f, 0.1f));
  Body({2, 1, 0}, {1, 2, 1}, Color(0.1f, 0.2f, 1), engine::MeshShape::Capsule);
  Draw();
  // The camera stands at z -10, so the face it sees of a body one unit deep at z 0 is the one at z
  // -0.5.
  EXPECT_EQ(Hue(At({-2, 1, -0.5f})), 'r');
  EXPECT_EQ(Hue(At({2, 1, -0.5f})), 'b');
  EXPECT_EQ(Hue(At({0, 1, 0})), '-') << "nothing between them";
  // The body spans x 1.5 to 2.5 and y 0 to 2. This point is 0.05 inside that corner, within the
  // bounds but outside the rounded shape; the next check takes the matching corner of the box.
  EXPECT_EQ(Hue(At({2.45f, 1.95f, -0.5f})), '-') << "a capsule's corners stay empty";
  EXPECT_EQ(Hue(At({-1.55f, 1.95f, -0.5f})), 'r') << "a box's do not";
}

TEST_F(WorldPicture, NearShapesCoverFarOnesAndCulledLayersAreNotDrawn) {
  Body({0, 1, 0}, {1, 1, 1}, Color(0.1f, 1, 0.1f));  // near, and enabled first
  Body({0, 1, 5}, {3, 3, 1}, Color(1, 0.1f, 0.1f));
  engine::MeshRenderer* hidden = Body({3, 1, 0}, {1, 1, 1}, Color(0.1f, 0.1f, 1));
  hidden->gameObject().SetLayer(5);
  // Every layer bit is set except bit 5, the layer of the hidden body.
  camera->cullingMask = ~(1u << 5);
  Draw();
  EXPECT_EQ(Hue(At({0, 1, -0.5f})), 'g');
  // In perspective the near box, with its edge at 0.5 and 9.5 units from the camera, covers x up
  // to 0.5 * 15 / 9.5 = 0.79 at this depth. At 1.2 the far box, which reaches 1.5, is in plain
  // view.
  EXPECT_EQ(Hue(At({1.2f, 1, 5})), 'r');
  EXPECT_EQ(Hue(At({3, 1, -0.5f})), '-');
}

TEST_F(WorldPicture, ACameraWithATargetTextureDrawsIntoItNotOntoTheScreen) {
  Body({0, 1, 0}, {1, 1, 1}, Color(1, 0.1f, 0.1f));
  auto* texture = engine::RenderTexture::New(64, 64, 16);
  camera->targetTexture = texture;
  Draw();
  EXPECT_EQ(Hue(At({0, 1, -0.5f})), '-');
  SDL_Texture* drawn = targets->Get(texture);
  ASSERT_NE(drawn, nullptr);
  // SDL reads pixels from the current target, so the texture is bound for the read and the window
  // surface is put back afterwards.
  SDL_SetRenderTarget(sdl, drawn);
  std::vector<Uint8> pixels(64 * 64 * 4);
  ASSERT_EQ(SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), 64 * 4), 0) << SDL_GetError();
  SDL_SetRenderTarget(sdl, nullptr);
  const Vec3 s = camera->WorldToScreenPoint({0, 1, -0.5f});
  // Screen y counts up from the bottom while the rows read back run down from the top, hence 64 -
  // y. The centre, 32 and 32, gives (32 * 64 + 32) * 4 = byte 8320.
  const size_t i = (size_t(64 - int(s.y)) * 64 + size_t(s.x)) * 4;
  EXPECT_EQ(Hue({pixels[i], pixels[i + 1], pixels[i + 2], 255}), 'r');
}

TEST_F(WorldPicture, TheDrawnColourFollowsBlockMaterialGlobalDissolveShadeAndFog) {
  engine::MeshRenderer* r = Body({0, 1, 0}, {1, 1, 1}, Color(0.2f, 0.4f, 0.6f, 1));
  auto expectColour = [](Color got, Color want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 1e-4) << what;
    EXPECT_NEAR(got.g, want.g, 1e-4) << what;
    EXPECT_NEAR(got.b, want.b, 1e-4) << what;
    EXPECT_NEAR(got.a, want.a, 1e-4) << what;
  };
  expectColour(zolt::desktop::DrawnColor(*r), {0.2f, 0.4f, 0.6f, 1}, "the material's colour");
  expectColour(zolt::desktop::DrawnColor(*r, {0.5f, 1, 1, 0.5f}), {0.1f, 0.4f, 0.6f, 0.5f}, "times the tint");

  // Only red and blue are set. Red becomes 0.2 * 0.5 = 0.1 and blue 0, while the unset green has
  // to count as 1 and leave 0.4 as it is, not turn it black.
  engine::Shader::SetGlobalFloat("_GlobalShadeValueR", 0.5f);
  engine::Shader::SetGlobalFloat("_GlobalShadeValueB", 0);
  expectColour(zolt::desktop::DrawnColor(*r), {0.1f, 0.4f, 0, 1}, "the global shade, green unset");

  engine::MaterialPropertyBlock block;
  // The block's white replaces the material's colour, so the shade alone remains: 0.5, 1, 0. The
  // dissolve value takes its share from alpha, 1 - 0.25 = 0.75.
  block.SetColor("_Color", Color(1, 1, 1, 1));
  block.SetFloat("_DissolveValue", 0.25f);
  r->SetPropertyBlock(block);
  expectColour(zolt::desktop::DrawnColor(*r), {0.5f, 1, 0, 0.75f}, "the block over the material");

  r->SetPropertyBlock(nullptr);
  r->SetSharedMaterial(nullptr);
  // The shade is global and would still tint the next check, so both channels go back to 1.
  engine::Shader::SetGlobalFloat("_GlobalShadeValueR", 1);
  engine::Shader::SetGlobalFloat("_GlobalShadeValueB", 1);
  expectColour(zolt::desktop::DrawnColor(*r), {1, 1, 1, 1}, "white when nothing holds a colour");

  engine::RenderSettings::fog = true;
  engine::RenderSettings::fogMode = engine::FogMode::Linear;
  engine::RenderSettings::fogColor = Color(0, 0, 0, 1);
  // Linear fog from 10 to 20 leaves (20 - 15) / (20 - 10) = 0.5 of the colour at distance 15.
  // Nearer than 10 or farther than 20 the share stays at 1 or 0.
  engine::RenderSettings::fogStartDistance = 10;
  engine::RenderSettings::fogEndDistance = 20;
  expectColour(zolt::desktop::Fogged({1, 1, 1, 1}, 5), {1, 1, 1, 1}, "before the fog starts");
  expectColour(zolt::desktop::Fogged({1, 1, 1, 1}, 15), {0.5f, 0.5f, 0.5f, 1}, "half way");
  expectColour(zolt::desktop::Fogged({1, 1, 1, 1}, 30), {0, 0, 0, 1}, "past its end");
}

TEST_F(WorldPicture, ADissolvedBodyIsNotDrawn) {
  engine::MeshRenderer* r = Body({0, 1, 0}, {1, 1, 1}, Color(1, 0.1f, 0.1f));
  // A full dissolve brings alpha to 1 - 1 = 0, so nothing of the body may reach the picture.
  r->sharedMaterial()->SetFloat("_DissolveValue", 1);
  Draw();
  EXPECT_EQ(Hue(At({0, 1, -0.5f})), '-');
}

}  // namespace
