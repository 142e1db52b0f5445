// Canvases drawn into an offscreen surface: fills, order (the same as the taps'), group alpha, clipping and raw
// images.
#include <SDL.h>

#include <filesystem>

#include "engine/serial/serial.hpp"
#include "engine/testing/fixture.hpp"
#include "offscreen.hpp"

namespace rendertest {
namespace {

using namespace engine;

class CanvasDrawing : public Offscreen<engine::testing::EngineFixture> {};

const Pixel kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

TEST_F(CanvasDrawing, FilledImagesShowExactlyTheirFilledPart) {
  struct Case {
    FillMethod method;
    int origin;
    float amount;
    bool clockwise;
    Vec2 size;
    Vec2 filled, empty;  // points in the rect's normalised space
  };
  const Vec2 square(200, 200);
  // Horizontal fills start at the left for origin 0 and at the right for 1, vertical ones at the
  // bottom and at the top. A quarter of Radial360 from origin 0 starts at the bottom and, turning
  // clockwise, covers the lower left: (0.2, 0.2) is filled and (0.8, 0.2) is not. A point of -1,
  // -1 means that there is nothing to probe, as with the empty part of an almost full image.
  const Case cases[] = {
      {FillMethod::Horizontal, 0, 0.25f, true, square, {0.1f, 0.5f}, {0.4f, 0.5f}},
      {FillMethod::Horizontal, 1, 0.25f, true, square, {0.9f, 0.5f}, {0.6f, 0.5f}},
      {FillMethod::Vertical, 0, 0.5f, true, square, {0.5f, 0.25f}, {0.5f, 0.75f}},
      {FillMethod::Vertical, 1, 0.5f, true, square, {0.5f, 0.75f}, {0.5f, 0.25f}},
      {FillMethod::Radial90, 0, 0.5f, true, square, {0.2f, 0.8f}, {0.8f, 0.2f}},
      {FillMethod::Radial90, 0, 0.5f, false, square, {0.8f, 0.2f}, {0.2f, 0.8f}},
      {FillMethod::Radial90, 2, 0.25f, true, square, {0.95f, 0.2f}, {0.2f, 0.95f}},
      // Half of a radial fill reaches the far corner of a long rect too: angles run in its normalised square.
      {FillMethod::Radial90, 0, 0.5f, true, {400, 100}, {0.3f, 0.6f}, {0.6f, 0.3f}},
      {FillMethod::Radial180, 0, 0.5f, true, square, {0.2f, 0.5f}, {0.8f, 0.5f}},
      {FillMethod::Radial180, 0, 0.5f, false, square, {0.8f, 0.5f}, {0.2f, 0.5f}},
      {FillMethod::Radial180, 1, 0.5f, true, square, {0.5f, 0.8f}, {0.5f, 0.2f}},
      {FillMethod::Radial360, 0, 0.25f, true, square, {0.2f, 0.2f}, {0.8f, 0.2f}},
      {FillMethod::Radial360, 1, 0.5f, true, square, {0.5f, 0.2f}, {0.5f, 0.8f}},
      {FillMethod::Radial360, 2, 0.75f, false, square, {0.8f, 0.2f}, {0.8f, 0.8f}},
      {FillMethod::Radial360, 2, 0.75f, false, square, {0.2f, 0.2f}, {0.8f, 0.8f}},
      {FillMethod::Radial360, 3, 0.999f, true, square, {0.45f, 0.9f}, {-1, -1}},
      {FillMethod::Radial360, 0, 0, true, square, {-1, -1}, {0.5f, 0.5f}},
  };
  Canvas* canvas = RootCanvas("Canvas");
  Image* image = Solid(canvas->transform(), "Fill", {540, 960}, square, Color::Red());
  image->type = ImageType::Filled;
  // One image serves all the rows, so each row sets its size and all four fill settings; nothing
  // carries over from the row before.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "method " << int(c.method) << " origin " << c.origin << " amount " << c.amount
                                      << (c.clockwise ? " clockwise" : " counter-clockwise"));
    RT(&image->gameObject()).SetSizeDelta(c.size);
    image->fillMethod = c.method;
    image->fillOrigin = c.origin;
    image->fillAmount = c.amount;
    image->fillClockwise = c.clockwise;
    Draw();
    // Turns a point of the normalised rect into a pixel, with the rect centred on 540, 960. For
    // the 200 square, (0.1, 0.5) is 540 - 100 + 20 = 460 and 960 - 100 + 100 = 960.
    auto at = [&](Vec2 u) {
      return surface->At(int(540 - c.size.x / 2 + u.x * c.size.x), int(960 - c.size.y / 2 + u.y * c.size.y));
    };
    if (c.filled.x >= 0) {
      EXPECT_TRUE(at(c.filled).Near(kRed));
    }
    if (c.empty.x >= 0) {
      EXPECT_TRUE(at(c.empty).Near(kBlack));
    }
    // Nothing outside the rect.
    EXPECT_EQ(surface->Count(Ink, {0, 0, 1080, 800}), 0);
  }
  // Coverage follows the amount.
  image->fillMethod = FillMethod::Radial360;
  image->fillAmount = 0.3f;
  RT(&image->gameObject()).SetSizeDelta(square);
  Draw();
  // A fill of 0.3 should ink about 12000 of the square's 40000 pixels. The tolerance of 0.02
  // allows 800 for the jagged edges.
  EXPECT_NEAR(surface->Count(Ink) / (200.0 * 200.0), 0.3, 0.02);
}

TEST_F(CanvasDrawing, SpritesTintTheirImageAndCanKeepTheirShape) {
  AddAsset("sprites/wide", json::parse(R"({"format": "zolt-asset/1", "type": "engine.Sprite",
                                           "fields": {"size": [100, 50], "color": [1, 0, 1, 1]}})"));
  auto* sprite = engine().Assets().Load<Sprite>("sprites/wide");
  ASSERT_NE(sprite, nullptr);
  Canvas* canvas = RootCanvas("Canvas");
  // The sprite's 1, 0, 1 times this 1, 1, 0 leaves 1, 0, 0. Neither colour alone is red, so the
  // probe below needs both.
  Image* image = Solid(canvas->transform(), "Wide", {540, 960}, {200, 200}, Color(1, 1, 0, 1));
  image->sprite = sprite;
  Draw();
  // Height 1040 lies inside the stretched image, which spans 860 to 1060, but outside the
  // shape-keeping one drawn next.
  EXPECT_TRUE(surface->At(540, 1040).Near(kRed)) << "the sprite's colour times the image's";
  image->preserveAspect = true;
  Draw();
  // A 100 by 50 sprite fitted into 200 by 200 becomes 200 by 100 around the centre 540, 960. That
  // gives x 440 to 640 and y 910 to 1010, the upper ends being exclusive.
  Box drawn = surface->Bounds(Ink);
  EXPECT_EQ(drawn.x0, 440);
  EXPECT_EQ(drawn.x1, 640);
  EXPECT_EQ(drawn.y0, 910);
  EXPECT_EQ(drawn.y1, 1010);
}

TEST_F(CanvasDrawing, CanvasesStackAsTapsSeeThem) {
  // The probes below ask EventSystem::current() what a tap would hit, so one has to exist.
  Spawn<EventSystem>("EventSystem");
  Canvas* high = RootCanvas("High", 1);
  Canvas* low = RootCanvas("Low", 0);  // later in the hierarchy, but sorted below
  Solid(high->transform(), "Green", {400, 960}, {300, 300}, Color::Green());
  Solid(low->transform(), "Red", {500, 960}, {300, 300}, Color::Red());
  // Inside the low canvas an overriding sub-canvas rises above the high one; a plain one stays with its root.
  GameObject* over = ui::NewObject("Over", &low->transform());
  // Stretched over its whole parent, so that positions inside the sub-canvas are the same as on
  // the root.
  RT(over).SetAnchors({0, 0}, {1, 1});
  RT(over).SetSizeDelta({0, 0});
  auto* overCanvas = over->AddComponent<Canvas>();
  // Without this flag the sorting order of 2 would not lift the sub-canvas out of its root, which
  // has order 0 and lies under the high canvas.
  overCanvas->overrideSorting = true;
  overCanvas->sortingOrder = 2;
  Solid(over->transform(), "Blue", {330, 960}, {60, 60}, Color::Blue());
  // Later siblings lie on top of earlier ones.
  Solid(high->transform(), "Under", {700, 400}, {200, 200}, Color::Red());
  Solid(high->transform(), "Top", {760, 400}, {200, 200}, Color::Blue());
  Draw();

  struct Probe {
    Vec2 at;
    Pixel colour;
  };
  // At height 960 green covers x 250 to 550, red 350 to 650 and blue 300 to 360. So 450 shows
  // green over red, 620 red alone, and 330 blue over green. At height 400 the siblings cover 600
  // to 800 and 660 to 860: 640 meets only the first, 740 both.
  const Probe probes[] = {{{270, 960}, kGreen}, {{450, 960}, kGreen}, {{620, 960}, kRed},
                          {{330, 960}, kBlue},  {{640, 400}, kRed},   {{740, 400}, kBlue}};
  std::vector<RaycastResult> hits;
  for (const auto& p : probes) {
    SCOPED_TRACE(::testing::Message() << p.at.x << ", " << p.at.y);
    EXPECT_TRUE(surface->At(int(p.at.x), int(p.at.y)).Near(p.colour));
    PointerEventData data;
    data.position = p.at;
    EventSystem::current()->RaycastAll(data, hits);
    // Stops the test before front() is called on an empty list.
    ASSERT_FALSE(hits.empty());
    // The colour of the first hit is compared with the drawn pixel, which ties the order of taps
    // to the order of drawing without relying on the table.
    Color top = hits.front().graphic->color;
    EXPECT_TRUE(surface->At(int(p.at.x), int(p.at.y)).Near({int(top.r * 255), int(top.g * 255), int(top.b * 255)}))
        << "the drawn top is the tapped top, " << hits.front().gameObject->Name();
  }
}

TEST_F(CanvasDrawing, CameraCanvasesDrawThroughTheirCameraAndUnderOverlays) {
  auto* cam = Spawn<Camera>("Camera");
  // The camera stands away from the origin, so the canvas lands in the right place only if it is
  // laid out relative to its camera.
  cam->transform().SetPosition({3, 1, -20});
  Canvas* seen = RootCanvas("CameraCanvas", 5);
  seen->renderMode = RenderMode::ScreenSpaceCamera;
  seen->worldCamera = cam;
  seen->planeDistance = 10;
  Solid(seen->transform(), "Red", {270, 480}, {200, 200}, Color::Red());
  Canvas* overlay = RootCanvas("Overlay", 0);
  Solid(overlay->transform(), "Green", {330, 480}, {40, 40}, Color::Green());
  Draw();
  // The square is centred on 270, 480 and spans 170 to 370 by 380 to 580. Two probes lie inside
  // near opposite corners and the third is 10 pixels outside, so both its place and its scale are
  // pinned down.
  EXPECT_TRUE(surface->At(200, 420).Near(kRed)) << "where the camera puts the canvas's point";
  EXPECT_TRUE(surface->At(360, 570).Near(kRed));
  EXPECT_TRUE(surface->At(380, 590).Near(kBlack));
  // The camera canvas has order 5 and the overlay 0, so sorting by order alone would hide the
  // green.
  EXPECT_TRUE(surface->At(330, 480).Near(kGreen)) << "overlays lie above what cameras show, whatever their order";

  // A camera with a target texture takes its canvases there, in time for a raw image to show them.
  auto* preview = Spawn<Camera>("Preview");
  preview->transform().SetPosition({100, 0, 0});
  preview->targetTexture = RenderTexture::New(108, 192, 0);
  Canvas* inTexture = RootCanvas("PreviewCanvas");
  inTexture->renderMode = RenderMode::ScreenSpaceCamera;
  inTexture->worldCamera = preview;
  inTexture->planeDistance = 10;
  // This canvas is measured in the texture's own pixels, 108 by 192, so the image fills the lower
  // half, from 0 to 96.
  Solid(inTexture->transform(), "Blue", {54, 48}, {108, 96}, Color::Blue());
  // Shows the texture from 1200 to 1600 in height. Probe 1300 falls in the blue lower half and
  // 1500 in the upper one.
  auto* shown = Place(overlay->transform(), "Shown", {800, 1400}, {200, 400})->AddComponent<RawImage>();
  shown->texture = preview->targetTexture.Get();
  Draw();
  EXPECT_TRUE(surface->At(800, 1300).Near(kBlue)) << "the texture's lower half";
  EXPECT_FALSE(surface->At(800, 1500).Near(kBlue));
  // This is where the blue image would appear if its canvas were drawn to the screen with the same
  // coordinates.
  EXPECT_FALSE(surface->At(54, 48).Near(kBlue)) << "not on the screen";
}

TEST_F(CanvasDrawing, GroupAlphaMultipliesDownAndHiddenThingsStayUndrawn) {
  Canvas* canvas = RootCanvas("Canvas");
  // The groups are as large as the canvas and centred on it, so the positions of their children
  // read as canvas positions.
  GameObject* outer = Place(canvas->transform(), "Outer", {540, 960}, {1080, 1920});
  outer->AddComponent<CanvasGroup>()->alpha = 0.5f;
  GameObject* inner = Place(outer->transform(), "Inner", {540, 960}, {1080, 1920});
  inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
  Solid(inner->transform(), "Quarter", {200, 200}, {100, 100}, Color::White());
  GameObject* alone = Place(outer->transform(), "Alone", {540, 960}, {1080, 1920});
  auto* own = alone->AddComponent<CanvasGroup>();
  own->alpha = 0.5f;
  // Cuts this group off from the outer 0.5, so its own 0.5 is all that counts. The sibling Inner
  // is multiplied with it.
  own->ignoreParentGroups = true;
  Solid(alone->transform(), "Half", {400, 200}, {100, 100}, Color::White());
  Solid(outer->transform(), "Faded", {600, 200}, {100, 100}, Color(1, 1, 1, 0.5f));

  // Three ways of being hidden, all placed at heights 550 to 650 so that one count over the band
  // from 500 to 700 covers them.
  Solid(canvas->transform(), "Inactive", {200, 600}, {100, 100}, Color::White())->gameObject().SetActive(false);
  Solid(canvas->transform(), "Disabled", {400, 600}, {100, 100}, Color::White())->SetEnabled(false);
  GameObject* off = Place(canvas->transform(), "OffCanvas", {540, 960}, {1080, 1920});
  off->AddComponent<Canvas>()->SetEnabled(false);
  // This image is active and enabled itself; only the disabled canvas above it keeps it from being
  // drawn.
  Solid(off->transform(), "UnderOff", {600, 600}, {100, 100}, Color::White());
  Draw();

  // White at 0.5 * 0.5 gives 255 / 4, about 64, and at a single 0.5 about 128. The margin of 3
  // absorbs rounding in the blending.
  EXPECT_NEAR(surface->At(200, 200).r, 64, 3);
  EXPECT_NEAR(surface->At(400, 200).r, 128, 3) << "a group ignoring its parents";
  EXPECT_NEAR(surface->At(600, 200).r, 64, 3) << "the colour's own alpha times the group's";
  EXPECT_EQ(surface->Count(Ink, {0, 500, 1080, 700}), 0) << "inactive, disabled, or under a switched-off canvas";
}

TEST_F(CanvasDrawing, MasksClipTheirChildrenToTheirRect) {
  Canvas* canvas = RootCanvas("Canvas");
  GameObject* rectMask = Place(canvas->transform(), "RectMask", {540, 1400}, {200, 200});
  auto* clip = rectMask->AddComponent<RectMask2D>();
  // Positions count from the mask's lower left corner, so 100, 100 is its centre. Unclipped the
  // bar would run from 140 to 940; the mask leaves 440 to 640.
  Solid(rectMask->transform(), "Wide", {100, 100}, {800, 50}, Color::Green());
  GameObject* mask = Place(canvas->transform(), "Mask", {540, 600}, {200, 200});
  mask->AddComponent<Image>()->color = Color::Blue();
  mask->AddComponent<Mask>();
  // The bar is only 50 wide, 515 to 565, so the mask's own blue can be probed beside it at x 600.
  // Its height of 200 to 1000 is cut to 500 to 700.
  Solid(mask->transform(), "Tall", {100, 100}, {50, 800}, Color::Red());
  Draw();

  Box green = surface->Bounds([](Pixel p) { return p.Near(kGreen); });
  EXPECT_EQ(green.x0, 440);
  EXPECT_EQ(green.x1, 640);
  EXPECT_TRUE(surface->At(600, 600).Near(kBlue)) << "the mask's own graphic shows";
  Box red = surface->Bounds([](Pixel p) { return p.Near(kRed); });
  EXPECT_EQ(red.y0, 500);
  EXPECT_EQ(red.y1, 700);

  // The first component is the left side, which moves that edge of the clip from 440 to 490.
  clip->padding = Vec4(50, 0, 0, 0);
  mask->GetComponent<Mask>()->showMaskGraphic = false;
  Draw();
  EXPECT_EQ(surface->Bounds([](Pixel p) { return p.Near(kGreen); }).x0, 490) << "padding shrinks the clip";
  EXPECT_TRUE(surface->At(600, 600).Near(kBlack)) << "a hidden mask graphic still clips";
  EXPECT_TRUE(surface->At(540, 600).Near(kRed));
  // The bar's own rect covers this point, so black here shows that the clip still works with the
  // mask's graphic hidden.
  EXPECT_TRUE(surface->At(540, 800).Near(kBlack));
}

// The game-over flyers: a camera draws its canvas into a texture that a raw image of that same canvas shows.
TEST_F(CanvasDrawing, ARawImageInsideItsOwnTextureIsLeftOutThereAndShownElsewhere) {
  auto* cam = Spawn<Camera>("Flyers");
  cam->transform().SetPosition({100, 0, 0});
  cam->targetTexture = RenderTexture::New(108, 192, 0);
  Canvas* own = RootCanvas("FlyersCanvas");
  own->renderMode = RenderMode::ScreenSpaceCamera;
  own->worldCamera = cam;
  own->planeDistance = 10;
  Solid(own->transform(), "Blue", {54, 48}, {108, 96}, Color::Blue());
  // This image shows the very texture it would be drawn into. It covers all 108 by 192 pixels and
  // comes after the blue one, so drawing it would put it on top.
  auto* picture = Place(own->transform(), "Picture", {54, 96}, {108, 192})->AddComponent<RawImage>();
  picture->texture = cam->targetTexture.Get();
  Canvas* overlay = RootCanvas("Overlay");
  auto* shown = Place(overlay->transform(), "Shown", {800, 1400}, {200, 400})->AddComponent<RawImage>();
  shown->texture = cam->targetTexture.Get();
  Draw();
  // On the second pass the texture already holds the first picture, so the case is also run with
  // something in it to show.
  Draw();
  EXPECT_TRUE(surface->At(800, 1300).Near(kBlue)) << "the texture still shows on the screen";
}

TEST_F(CanvasDrawing, RawImagesShowRenderTexturesAndBitmaps) {
  Canvas* canvas = RootCanvas("Canvas");
  // A render texture, left half green and right half blue, as a camera would have drawn it.
  RenderTexture* rt = RenderTexture::New(64, 32, 0);
  // The SDL texture behind the engine's one. Painting it by hand stands in for a camera, and the
  // raw images below then read it.
  SDL_Texture* target = targets->Get(rt);
  ASSERT_NE(target, nullptr);
  SDL_Renderer* r = surface->renderer();
  SDL_SetRenderTarget(r, target);
  SDL_SetRenderDrawColor(r, 0, 255, 0, 255);
  SDL_RenderClear(r);
  SDL_Rect right{32, 0, 32, 32};
  SDL_SetRenderDrawColor(r, 0, 0, 255, 255);
  SDL_RenderFillRect(r, &right);
  // Back to the surface; otherwise what follows would go on drawing into the texture.
  SDL_SetRenderTarget(r, nullptr);
  auto* whole = Place(canvas->transform(), "Whole", {300, 300}, {200, 100})->AddComponent<RawImage>();
  whole->texture = rt;
  auto* half = Place(canvas->transform(), "RightHalf", {700, 300}, {200, 100})->AddComponent<RawImage>();
  half->texture = rt;
  // The values are x, y, width and height as fractions of the texture. The right half fills the
  // whole image, so even its left part, probed at 650, is blue where the image beside it is green.
  half->uvRect = Rect{0.5f, 0, 0.5f, 1};

  // A bitmap file, and one that is not there.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "zolt_render_test";
  std::filesystem::create_directories(dir);
  SDL_Surface* bmp = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(bmp, nullptr, SDL_MapRGBA(bmp->format, 255, 0, 0, 255));
  ASSERT_EQ(SDL_SaveBMP(bmp, (dir / "red.bmp").string().c_str()), 0);
  SDL_FreeSurface(bmp);
  // The asset itself is valid in both uses; only the path to the bitmap differs. For the broken
  // one it is therefore the bitmap that fails to load, not the asset.
  auto texture = [&](const std::string& name, const std::filesystem::path& file) {
    json doc = {{"format", "zolt-asset/1"}, {"type", "engine.Texture2D"}, {"width", 8}, {"height", 8}};
    doc["bmp"] = file.string();
    AddAsset("textures/" + name, doc);
    return engine().Assets().Load<Texture2D>("textures/" + name);
  };
  auto* fromFile = Place(canvas->transform(), "Bitmap", {300, 700}, {100, 100})->AddComponent<RawImage>();
  fromFile->texture = texture("red", dir / "red.bmp");
  auto* broken = Place(canvas->transform(), "Broken", {700, 700}, {100, 100})->AddComponent<RawImage>();
  broken->texture = texture("broken", dir / "missing.bmp");
  // Yellow occurs nowhere else in this test, so finding it shows that the image's own colour was
  // drawn in place of the bitmap.
  broken->color = Color(1, 1, 0, 1);
  auto* none = Place(canvas->transform(), "Plain", {540, 1000}, {100, 100})->AddComponent<RawImage>();
  none->color = Color::Green();
  Draw();
  // Drawn again so that the count below can tell an error logged once from one logged on every
  // frame.
  Draw();

  EXPECT_TRUE(surface->At(250, 300).Near(kGreen));
  EXPECT_TRUE(surface->At(350, 300).Near(kBlue));
  EXPECT_TRUE(surface->At(650, 300).Near(kBlue)) << "the uv rect picks the right half";
  EXPECT_TRUE(surface->At(300, 700).Near(kRed));
  EXPECT_TRUE(surface->At(700, 700).Near({255, 255, 0, 255})) << "a texture that does not load draws flat";
  EXPECT_TRUE(surface->At(540, 1000).Near(kGreen));
  int errors = 0;
  // The comparison adds 1 for each error that contains the file's name and 0 for the others, so
  // unrelated errors do not disturb the count.
  for (const auto& text : log().Texts(LogLevel::Error)) errors += text.find("missing.bmp") != std::string::npos;
  EXPECT_EQ(errors, 1) << "logged once, naming the file";
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rendertest
