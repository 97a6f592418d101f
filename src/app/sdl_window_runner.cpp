// The windowed face of the game: a resizable portrait window, the real clock, mouse and touch
// into Input, the same scene as headless, drawn every frame; closing the window quits with a
// save. --screenshot FILE --frames N draws N frames of 1/60 s of game time each, as fast as
// they draw, writes the last one as PNG and exits.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "app/game_app.h"
#include "app/script_player.h"
#include "app/window_runner.h"
#include "engine/frame_pacer.h"
#include "engine/frame_timing.h"
#include "engine/input.h"
#include "engine/log.h"
#ifdef EMBERVAULT_HAS_LIBNOTIFY
#include "engine/notify/libnotify_service.h"
#endif
#include "engine/preference_store.h"
#include "engine/services/display_settings.h"
#include "engine/services/platform.h"
#include "engine/sdl/sdl_audio_device.h"
#include "engine/sdl/sdl_clipboard.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/sdl/sdl_window.h"
#include "engine/time.h"

namespace ev {

namespace {

// Window points to renderer pixels (they differ on high-density displays).
Vec2 ToPixels(SDL_Window* w, SDL_Renderer* r, float x, float y) {
  int ww = 1, wh = 1, pw = 1, ph = 1;
  SDL_GetWindowSize(w, &ww, &wh);
  SDL_GetRendererOutputSize(r, &pw, &ph);
  return {x * pw / std::max(1, ww), y * ph / std::max(1, wh)};
}

void UpdateScreenSize(SDL_Renderer* r) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(r, &w, &h) == 0 && w > 0 && h > 0) {
    Input::screenWidth = w;
    Input::screenHeight = h;
  }
}

std::string KeyName(SDL_Keycode key) {
  switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return "Escape";
    case SDLK_SPACE:
      return "Space";
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return "Return";
    default:
      return SDL_GetKeyName(key);
  }
}

// Returns false when the window should close.
bool PumpEvents(sdl::WindowSession& s, Scene& scene) {
  bool keepGoing = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        keepGoing = false;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateScreenSize(s.Renderer());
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
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
          Input::isTouch = false;
          Input::PressPointer(ToPixels(s.Window(), s.Renderer(), static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        }
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID)
          Input::MovePointer(ToPixels(s.Window(), s.Renderer(), static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          Input::ReleasePointer(ToPixels(s.Window(), s.Renderer(), static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
      case SDL_MOUSEWHEEL:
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
        // Backspace repeats while held, as editing expects; other keys press once.
        if (!e.key.repeat || e.key.keysym.sym == SDLK_BACKSPACE) Input::PressKey(KeyName(e.key.keysym.sym));
        if (e.key.keysym.sym == SDLK_v && (e.key.keysym.mod & KMOD_CTRL) && SDL_HasClipboardText()) {
          char* pasted = SDL_GetClipboardText();
          if (pasted) Input::TypeText(pasted);
          SDL_free(pasted);
        }
        break;
      case SDL_TEXTINPUT:
        Input::TypeText(e.text.text);
        break;
      default:
        break;
    }
  }
  return keepGoing;
}

}  // namespace

int RunWindow(const AppOptions& options) {
  std::string error;
  std::unique_ptr<sdl::WindowSession> session = sdl::WindowSession::Open("Embervault", options.width, options.height, error);
  if (!session) {
    std::fprintf(stderr,
                 "Cannot open a window: %s\nNo display is available here; run `embervault --headless` to play "
                 "without a window.\n",
                 error.c_str());
    return 2;
  }
  sdl::WindowSession& s = *session;

  std::filesystem::path content = ResolveContentDir(options.contentDir);
  std::unique_ptr<sdl::MixerAudioDevice> audio = sdl::MixerAudioDevice::Open(content / "sounds");
  if (audio) AudioDevice::SetCurrent(audio.get());

#ifdef EMBERVAULT_HAS_LIBNOTIFY
  InstallDesktopNotifications((content / "sprites" / "icon_ember.svg").string());
#endif
  sdl::InstallClipboard();
  int exitCode = 0;
  {
    GameApp app(options);
    app.Init();
    UpdateScreenSize(s.Renderer());
    sdl::Renderer renderer(s.Renderer(), content);
    ScriptPlayer script;
    const bool scripted = options.script.has_value();
    if (scripted) script.LoadFile(*options.script);
    const int frameLimit = options.screenshot ? std::max(1, options.frames) : options.frames;

    using Clock = std::chrono::steady_clock;
    const auto began = Clock::now();
    auto last = began;
    auto seconds = [&](Clock::time_point t) { return std::chrono::duration<double>(t - began).count(); };
    int frames = 0;
    int fps30 = PreferenceStore::Current().GetInt("use30fpsMode", 0);
    // The game's own target once it has set one, else the stored choice; the display's sync
    // is used where it holds that rate.
    auto targetRate = [&] {
      return DisplaySettings::targetFrameRate > 0 ? DisplaySettings::targetFrameRate : fps30 == 1 ? 30 : 60;
    };
    FramePacer pacer(targetRate());
    SDL_DisplayMode mode{};
    pacer.SetVsync(s.HasVsync(), SDL_GetWindowDisplayMode(s.Window(), &mode) == 0 ? mode.refresh_rate : 0);
    bool running = !app.StartupFailed();  // a refused --import-save: nothing to play
    if (!running) exitCode = 1;
    while (running) {
      // The script feeds this frame's input first (it starts the input frame), then the devices.
      // Built each frame: the scene changes when the launch flow moves on.
      ScriptContext ctx{app.GetScene(), nullptr};
      if (scripted) script.BeginFrame(Time::time, ctx, app.Runner());
      else Input::BeginFrame();
      if (!PumpEvents(s, app.GetScene())) break;
      if (script.QuitRequested() || Platform::QuitRequested()) break;

      auto now = Clock::now();
      double dt = std::chrono::duration<double>(now - last).count();
      last = now;
      // A stall (a dragged window, a debugger) must not become one giant game step.
      dt = std::clamp(dt, 0.0, 1.0 / 3.0);
      // A screenshot run steps game time by whole frames, so the same run gives the same picture.
      if (options.screenshot) dt = 1.0 / 60.0;
      app.Frame(dt);

      {
        FrameTiming::Scope measured(FrameTiming::Phase::DRAW);
        renderer.Draw(&app.GetScene(), Input::screenWidth, Input::screenHeight);
      }
      ++frames;
      if (frameLimit > 0 && frames >= frameLimit) {
        if (options.screenshot) exitCode = sdl::SaveScreenshot(s.Renderer(), *options.screenshot) ? 0 : 1;
        running = false;
      }
      SDL_RenderPresent(s.Renderer());

      if (frames % 30 == 0) fps30 = PreferenceStore::Current().GetInt("use30fpsMode", 0);
      // A screenshot run draws its frames as fast as they come.
      if (running && !options.screenshot) {
        pacer.SetRate(targetRate());
        const double wake = pacer.NextFrameAt(seconds(Clock::now()));
        std::this_thread::sleep_until(began + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wake)));
      }
    }
    if (!app.StartupFailed() && !app.Quit()) exitCode = 1;
  }
  sdl::RemoveClipboard();
  AudioDevice::SetCurrent(nullptr);
  audio.reset();
  return exitCode;
}

}  // namespace ev
