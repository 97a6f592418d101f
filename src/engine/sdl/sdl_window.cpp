/*
 * Starts SDL, opens a window and picks a renderer for it, then takes everything down again when
 * the session ends. Open fills the session step by step, so an early return lets the destructor
 * release just what was made.
 */
#include "engine/sdl/sdl_window.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

namespace ev::sdl {

std::unique_ptr<WindowSession> WindowSession::Open(const std::string& title, int width, int height, std::string& error) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive once, as fingers
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<WindowSession> s(new WindowSession());
  const char* driver = SDL_GetCurrentVideoDriver();
  s->offscreen = driver && std::string(driver) == "offscreen";
  // Has to precede window creation to keep the window's framebuffer off the GL path.
  if (s->offscreen) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  s->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!s->window) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(s->window, 180, 320);
  if (!s->offscreen) s->renderer = SDL_CreateRenderer(s->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  // Serves the offscreen driver and also any display where the accelerated renderer failed.
  if (!s->renderer) s->renderer = SDL_CreateRenderer(s->window, -1, SDL_RENDERER_SOFTWARE);
  if (!s->renderer) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_RendererInfo info{};
  // Asking for vsync does not guarantee it, so the flag is read back from the renderer.
  if (SDL_GetRendererInfo(s->renderer, &info) == 0) s->vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  IMG_Init(IMG_INIT_PNG);
  return s;
}

WindowSession::~WindowSession() {
  // The renderer goes before its window, and SDL itself last.
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  if (TTF_WasInit()) TTF_Quit();
  IMG_Quit();
  SDL_Quit();
}

void WindowSession::OutputSize(int& w, int& h) const {
  w = h = 0;
  // Falls back to window points, which match pixels only on ordinary displays.
  if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0) SDL_GetWindowSize(window, &w, &h);
}

}  // namespace ev::sdl
