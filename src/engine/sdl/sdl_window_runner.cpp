// The windowed face of the game: a resizable portrait window, the real clock, mouse and touch
// into Input, the same scene as headless, drawn every frame; closing the window quits with a
// save. --screenshot FILE --frames N draws N frames, writes the last one as PNG and exits.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "app/game_app.h"
#include "app/script_player.h"
#include "app/window_runner.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/preference_store.h"
#include "engine/sdl/sdl_audio_device.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/time.h"

namespace ev {

namespace {

// Owns the window, renderer and SDL shutdown, so each return from RunWindow after its creation
// cleans up. Null members are skipped, which covers a setup that stopped halfway.
struct SdlSession {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  bool vsync = false;
  ~SdlSession() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (TTF_WasInit()) TTF_Quit();
    IMG_Quit();
    SDL_Quit();
  }
};

// Window points to renderer pixels (they differ on high-density displays).
Vec2 ToPixels(SDL_Window* w, SDL_Renderer* r, float x, float y) {
  // In a window 400 points wide with 800 pixels, x = 100 becomes 200. Starting at 1 and the max
  // below prevent division by zero when a size is unavailable.
  int ww = 1, wh = 1, pw = 1, ph = 1;
  SDL_GetWindowSize(w, &ww, &wh);
  SDL_GetRendererOutputSize(r, &pw, &ph);
  return {x * pw / std::max(1, ww), y * ph / std::max(1, wh)};
}

void UpdateScreenSize(SDL_Renderer* r) {
  int w = 0, h = 0;
  // A failed query or an empty size leaves the last good size in place, so pointer scaling and
  // drawing keep usable numbers.
  if (SDL_GetRendererOutputSize(r, &w, &h) == 0 && w > 0 && h > 0) {
    Input::screenWidth = w;
    Input::screenHeight = h;
  }
}

std::string KeyName(SDL_Keycode key) {
  switch (key) {
    case SDLK_ESCAPE:
    // The system back key acts as Escape, so both reach Input under one name.
    case SDLK_AC_BACK:
      return "Escape";
    case SDLK_SPACE:
      return "Space";
    case SDLK_RETURN:
      return "Return";
    default:
      return SDL_GetKeyName(key);
  }
}

// Returns false when the window should close.
bool PumpEvents(SdlSession& s, Scene& scene) {
  // A quit event is only noted here; the rest of the queue is still drained before the caller
  // hears of it.
  bool keepGoing = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        keepGoing = false;
        break;
      case SDL_WINDOWEVENT:
        // SDL sends this event for resizes by the user and by the program alike, so one case
        // covers both.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateScreenSize(s.renderer);
        else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) scene.SendApplicationPause(true);
        else if (e.window.event == SDL_WINDOWEVENT_RESTORED) scene.SendApplicationPause(false);
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        scene.SendApplicationPause(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        scene.SendApplicationPause(false);
        break;
      case SDL_MOUSEBUTTONDOWN:
        // Mouse events SDL synthesises from touches are skipped, otherwise one tap would press
        // twice.
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
          Input::isTouch = false;
          Input::PressPointer(ToPixels(s.window, s.renderer, static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        }
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID)
          Input::MovePointer(ToPixels(s.window, s.renderer, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          Input::ReleasePointer(ToPixels(s.window, s.renderer, static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
      case SDL_MOUSEWHEEL:
        // Added rather than assigned, because several wheel events can arrive in one frame: 1 and
        // 0.5 add 1.5.
        Input::scrollDelta += e.wheel.preciseY;
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Finger positions are fractions of the window.
        Vec2 p{e.tfinger.x * Input::screenWidth, e.tfinger.y * Input::screenHeight};
        Input::isTouch = true;
        if (e.type == SDL_FINGERDOWN) Input::PressPointer(p);
        else if (e.type == SDL_FINGERMOTION) Input::MovePointer(p);
        else Input::ReleasePointer(p);
        break;
      }
      case SDL_KEYDOWN:
        // A held key sends repeats; dropping them makes it count as one press.
        if (!e.key.repeat) Input::PressKey(KeyName(e.key.keysym.sym));
        break;
      default:
        break;
    }
  }
  return keepGoing;
}

}  // namespace

// Runs the game until it is closed or its frame limit is reached. Returns 2 when no window or
// renderer can be had, 1 when the screenshot or the app's Quit fails, otherwise 0.
int RunWindow(const AppOptions& options) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive once, as fingers
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr,
                 "Cannot open a window: %s\nNo display is available here; run `embervault --headless` to play "
                 "without a window.\n",
                 SDL_GetError());
    return 2;
  }
  SdlSession s;
  s.window = SDL_CreateWindow("Embervault", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                              options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!s.window) {
    std::fprintf(stderr, "Cannot open a window: %s\nRun `embervault --headless` to play without a window.\n",
                 SDL_GetError());
    return 2;
  }
  SDL_SetWindowMinimumSize(s.window, 180, 320);
  s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (s.renderer) {
    // Provisional: the renderer's own flags replace this below when they can be read.
    s.vsync = true;
  } else {
    s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!s.renderer) {
    std::fprintf(stderr, "Cannot draw into the window: %s\nRun `embervault --headless` instead.\n", SDL_GetError());
    return 2;
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(s.renderer, &info) == 0) s.vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  IMG_Init(IMG_INIT_PNG);

  std::filesystem::path content = ResolveContentDir(
      options.contentDir.empty() ? std::nullopt : std::optional<std::filesystem::path>(options.contentDir));
  std::unique_ptr<sdl::MixerAudioDevice> audio = sdl::MixerAudioDevice::Open(content / "sounds");
  // Without an audio device the game carries on. SetCurrent gets a plain pointer while audio keeps
  // ownership, so the device must outlive its use by the app.
  if (audio) AudioDevice::SetCurrent(audio.get());

  int exitCode = 0;
  {
    // The enclosing block destroys the renderer wrapper and the app before the audio device and
    // the SDL session they depend on.
    GameApp app(options);
    app.Init();
    // Sets the real pixel size before the first frame; after that it changes only on a size event.
    UpdateScreenSize(s.renderer);
    sdl::Renderer renderer(s.renderer, content);
    ScriptPlayer script;
    const bool scripted = options.script.has_value();
    if (scripted) script.LoadFile(*options.script);
    ScriptContext ctx{app.GetScene(), nullptr};
    // A screenshot needs at least one drawn frame, so 0 becomes 1; without a screenshot, 0 means
    // no limit.
    const int frameLimit = options.screenshot ? std::max(1, options.frames) : options.frames;

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    auto frameStart = last;
    int frames = 0;
    int fps30 = PreferenceStore::Current().GetInt("use30fpsMode", 0);
    bool running = true;
    while (running) {
      frameStart = Clock::now();
      // The script feeds this frame's input first (it starts the input frame), then the devices.
      if (scripted) script.BeginFrame(Time::time, ctx);
      else Input::BeginFrame();
      // Leaving by either break still reaches app.Quit after the loop.
      if (!PumpEvents(s, app.GetScene())) break;
      if (script.QuitRequested()) break;

      auto now = Clock::now();
      // Measured from the same point in the previous pass, so it includes drawing, presenting and
      // any sleep.
      double dt = std::chrono::duration<double>(now - last).count();
      last = now;
      // A stall (a dragged window, a debugger) must not become one giant game step.
      dt = std::clamp(dt, 0.0, 1.0 / 3.0);
      app.Frame(dt);

      renderer.Draw(&app.GetScene(), Input::screenWidth, Input::screenHeight);
      ++frames;
      if (frameLimit > 0 && frames >= frameLimit) {
        // Taken before presenting, because SDL does not guarantee the back buffer's contents
        // afterwards.
        if (options.screenshot) exitCode = sdl::SaveScreenshot(s.renderer, *options.screenshot) ? 0 : 1;
        running = false;
      }
      SDL_RenderPresent(s.renderer);

      // Rereading every 30 frames lets a changed setting take effect within about a second without
      // a lookup each frame.
      if (frames % 30 == 0) fps30 = PreferenceStore::Current().GetInt("use30fpsMode", 0);
      // 30 fps on request; without vsync (software or virtual displays) hold 60.
      double target = fps30 == 1 ? 1.0 / 30.0 : (s.vsync ? 0.0 : 1.0 / 60.0);
      if (target > 0) {
        // Counted from the start of the frame, so the sleep only fills what is left: 10 ms of work
        // at 30 fps leaves about 23 ms.
        auto next = frameStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(target));
        if (next > Clock::now()) std::this_thread::sleep_until(next);
      }
    }
    // A failed quit sets 1 even after a successful screenshot.
    if (!app.Quit()) exitCode = 1;
  }
  // Clears the shared pointer before the device is freed, so it is not left dangling.
  AudioDevice::SetCurrent(nullptr);
  audio.reset();
  return exitCode;
}

}  // namespace ev
