// Opening SDL, a portrait window and its renderer, shared by the game window, the window tests
// and the render benchmark. On SDL's offscreen driver everything renders in software (there is
// no display to accelerate, and the GL path would load driver libraries for nothing).
#pragma once
#include <SDL.h>

#include <memory>
#include <string>

namespace ev::sdl {

class WindowSession {
 public:
  // Null with the reason in error when SDL, the window or the renderer cannot be had.
  static std::unique_ptr<WindowSession> Open(const std::string& title, int width, int height, std::string& error);
  ~WindowSession();
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;

  SDL_Window* Window() const { return window; }
  SDL_Renderer* Renderer() const { return renderer; }
  bool HasVsync() const { return vsync; }
  bool Offscreen() const { return offscreen; }
  // Renderer pixels (can differ from window points on dense displays).
  void OutputSize(int& w, int& h) const;

 private:
  WindowSession() = default;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  bool vsync = false;
  bool offscreen = false;
};

}  // namespace ev::sdl
