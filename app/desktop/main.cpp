// zolt: the game in a window. The reference screen (1080x1920) is letterboxed into the window; frames are paced to
// the application's target frame rate on the OS clock.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "arguments.hpp"
#include "autoplayer.hpp"
#include "bootstrap.hpp"
#include "debug_panel.hpp"
#include "desktop_options.hpp"
#include "engine/engine.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/platform/host.hpp"
#include "engine/platform/scripted_host.hpp"
#include "input_script.hpp"
#include "meta/debug_options.hpp"
#include "render/canvas_renderer.hpp"
#include "render/letterbox.hpp"
#include "render/render_targets.hpp"
#include "render/world_renderer.hpp"
#include "screenshot.hpp"
#include "sdl_input.hpp"
#include "ui_listing.hpp"

namespace {

namespace fs = std::filesystem;
using zolt::app::BadArguments;
using zolt::desktop::Options;

// Run from the repository root, or from anywhere in a build tree of it.
fs::path AssetsPath() {
  // The error_code overload makes an unreadable path count as absent instead of throwing. A
  // project in the working folder wins over the source folder set at build time.
  std::error_code ec;
  if (fs::is_regular_file("assets/project.json", ec)) return "assets";
#ifdef ZOLT_SOURCE_DIR
  return fs::path(ZOLT_SOURCE_DIR) / "assets";
#else
  return "assets";
#endif
}

std::string DefaultPrefsPath() {
  const fs::path dir = engine::Application::persistentDataPath();
  std::error_code ec;
  // A folder that already exists is no error here. Run calls this only when --prefs is absent, so
  // a chosen store never creates the default folder.
  fs::create_directories(dir, ec);
  if (ec) throw std::runtime_error("cannot make the save folder " + dir.string() + ": " + ec.message());
  return (dir / "prefs.db").string();
}

std::string ReadScript(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw BadArguments("--script: cannot read " + file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// SDL's window, renderer and subsystems, released in order whatever stops the run.
struct Sdl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  Sdl(const Options& o) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
      throw std::runtime_error(std::string("cannot start SDL: ") + SDL_GetError());
    window = SDL_CreateWindow("Zolt", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                              SDL_WINDOW_RESIZABLE);
    if (!window) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
    if (!renderer) throw std::runtime_error(std::string("cannot draw into the window: ") + SDL_GetError());
  }
  ~Sdl() {
    // The renderer belongs to the window and both belong to SDL, so they are released in that
    // order.
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
  zolt::desktop::Letterbox Box() const {
    int w = 0, h = 0;
    // The renderer's output size is in pixels, which on a high-DPI display can differ from the
    // window's size.
    SDL_GetRendererOutputSize(renderer, &w, &h);
    return zolt::desktop::Letterbox::Fit(w, h);
  }
};

int Run(const Options& opt) {
  std::optional<zolt::desktop::InputScript> script;
  // The script is read before SDL starts, so a mistake in it is reported without a window flashing
  // up.
  if (!opt.script.empty()) script.emplace(zolt::desktop::ParseInputScript(ReadScript(opt.script), opt.script));
  if (opt.log.empty())
    engine::Log::AddStderrSink(engine::LogLevel::Warning);
  else
    engine::Log::AddFileSink(opt.log);
  std::ofstream times;
  if (!opt.drawTimes.empty()) {
    times.open(opt.drawTimes);
    if (!times) throw std::runtime_error("cannot write the draw times to " + opt.drawTimes);
  }

  // Declared before the engine and the renderers, so it is destroyed after them and their textures
  // still have a renderer to be released with.
  Sdl sdl(opt);
  engine::EngineConfig config;
  config.headless = false;
  config.virtualClock = false;
  config.assets = AssetsPath();
  config.seed = opt.seed;
  config.prefsPath = opt.prefs.empty() ? DefaultPrefsPath() : opt.prefs;
  if (opt.android) {
    config.platform = engine::RuntimePlatform::Android;
    config.host = std::make_shared<engine::platform::ScriptedHostBridge>();
  } else {
    config.host = std::make_shared<engine::platform::LoggingHostBridge>();
  }
  // Made even for autoplay, because the loop below sets its letterbox and asks about its touch in
  // either mode; it just isn't fed any events then.
  auto sdlInput = std::make_shared<zolt::desktop::SdlInputSource>(config.debugBuild);
  std::shared_ptr<engine::input::ScriptedInput> scripted;
  if (opt.autoplay) {
    scripted = std::make_shared<engine::input::ScriptedInput>();
    config.input = scripted;
  } else {
    config.input = sdlInput;
  }

  engine::Engine eng(config);
  zolt::app::RegisterGameTypes(engine::Engine::Types());
  DebugOptions::Install();
  zolt::desktop::RenderTargets targets(sdl.renderer);
  zolt::desktop::WorldRenderer world(sdl.renderer, targets);
  zolt::desktop::CanvasRenderer canvas(sdl.renderer, targets, zolt::desktop::CanvasRenderer::DefaultFontFile());
  zolt::desktop::DebugPanel panel(sdl.window, sdl.renderer);
  std::optional<zolt::app::Autoplayer> player;
  if (scripted) player.emplace(*scripted, zolt::app::AutoplayOptions{opt.android});

  zolt::desktop::Letterbox box = sdl.Box();
  sdlInput->SetLetterbox(box);
  long long frames = 0;
  // The picture is made in the render phase, while this frame's objects still stand; shown after the frame.
  auto draw = [&] {
    // The size is read afresh for each picture, so a resize can't leave it with an old letterbox.
    box = sdl.Box();
    SDL_SetRenderTarget(sdl.renderer, nullptr);
    SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
    SDL_RenderClear(sdl.renderer);
    const auto began = std::chrono::steady_clock::now();
    world.Draw(box);
    canvas.Draw(box);
    if (times) {
      // SDL batches draw calls; without the flush the clock would stop before the queued work was
      // handed over.
      SDL_RenderFlush(sdl.renderer);
      const auto us =
          std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began).count();
      // frames is raised only after Step returns, so the frame being drawn is frames + 1, counted
      // from 1 like the script's steps.
      times << frames + 1 << ' ' << us << ' ' << zolt::app::LivingEnemies() << '\n';
    }
    // Drawn last to lie over the game, and after the clock is read so that the panel doesn't add
    // to the measured time.
    panel.Draw();
    targets.Collect();
  };
  eng.AddPhaseHook(engine::Phase::Render, draw);

  zolt::app::StopOnSceneLoadFailure(eng);
  eng.Boot(opt.scene);
  canvas.InstallTextMetrics();
  const Uint32 windowId = SDL_GetWindowID(sdl.window);
  bool captured = false;
  auto deadline = std::chrono::steady_clock::now();
  while (!eng.Failed() && !eng.QuitRequested()) {
    if (opt.frames && frames >= *opt.frames) break;
    std::vector<zolt::desktop::ScriptStep> after;
    // Pushed before the poll loop, so that this frame's scripted events are drained in this same
    // pass.
    if (script) after = script->Push(frames + 1, box, windowId);
    for (SDL_Event e; SDL_PollEvent(&e);) {
      // A scripted close arrives as the window event alone, without SDL_QUIT, so both have to be
      // handled. The break leaves only the poll loop; the check after it stops the run before
      // another step.
      if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
        eng.RequestQuit();
        break;
      }
      if (e.type == SDL_WINDOWEVENT) {
        // The assignment updates the local box too, which the next script step is placed through.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) sdlInput->SetLetterbox(box = sdl.Box());
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) eng.SetApplicationPaused(true);
        if (e.window.event == SDL_WINDOWEVENT_RESTORED) eng.SetApplicationPaused(false);
      }
      // Auto-repeat is ignored, or holding F1 would make the panel flicker open and shut.
      if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F1) panel.Toggle();
      const bool mouse = e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP;
      // A touch that began in the game keeps its mouse events even when the pointer crosses the
      // panel; otherwise the release could be swallowed and the touch would stay down. Takes
      // stands first in the condition so that ImGui hears the event in any case.
      if (panel.Takes(e) && !(mouse && sdlInput->MouseTouching())) continue;
      if (!scripted) sdlInput->Feed(e);
    }
    if (eng.QuitRequested()) break;
    // The autoplayer acts before the step, so that its input is there for the frame about to run.
    if (player) player->Play();
    eng.Step();
    ++frames;
    // The captures come after the step has drawn the frame but before it is presented, since SDL
    // doesn't keep the back buffer's contents past SDL_RenderPresent.
    for (const zolt::desktop::ScriptStep& step : after) {
      if (step.kind == zolt::desktop::ScriptStep::Kind::UiListing)
        zolt::desktop::WriteUiListing(step.file);
      else
        zolt::desktop::WriteScreenshot(sdl.renderer, step.file);
    }
    // Only with --frames is the last frame known in advance; other runs get their picture after
    // the loop.
    if (!opt.screenshot.empty() && opt.frames && frames == *opt.frames) {
      zolt::desktop::WriteScreenshot(sdl.renderer, opt.screenshot);
      captured = true;
    }
    SDL_RenderPresent(sdl.renderer);

    // Read every frame, so a change of the target rate takes effect at once; zero or a negative
    // rate means 60.
    const int rate = engine::Application::targetFrameRate > 0 ? engine::Application::targetFrameRate : 60;
    const auto period =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / rate));
    // The deadline moves by whole periods instead of from the current time, so small oversleeps
    // don't add up. At 60 frames a second a frame that took 5 ms sleeps for about 11.7 ms.
    deadline += period;
    const auto now = std::chrono::steady_clock::now();
    // A frame that ran long starts the pace again rather than hurrying the next ones.
    if (deadline < now - period) deadline = now;
    std::this_thread::sleep_until(deadline);
  }
  // Quit before the last frame: the picture of the scene as it stands.
  if (!opt.screenshot.empty() && !captured && !eng.Failed()) {
    // The last picture has already been presented, or no frame has run at all, so the scene is
    // drawn again before it is captured.
    draw();
    zolt::desktop::WriteScreenshot(sdl.renderer, opt.screenshot);
  }
  // A failed engine gives exit code 1, the same as an exception caught in main.
  if (eng.Failed()) {
    std::fprintf(stderr, "zolt: %s\n", eng.FailureMessage().c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  try {
    // argv[0] is the program's name and is left out.
    opt = zolt::desktop::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const BadArguments& e) {
    std::fprintf(stderr, "zolt: %s\n%s", e.what(), zolt::desktop::kUsage);
    return 2;
  }
  if (opt.help) {
    std::fputs(zolt::desktop::kUsage, stdout);
    return 0;
  }
  try {
    return Run(opt);
  } catch (const BadArguments& e) {
    // Bad arguments found only during the run, such as a script that can't be read, also exit with
    // 2, but without the usage text.
    std::fprintf(stderr, "zolt: %s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zolt: %s\n", e.what());
    return 1;
  }
}
