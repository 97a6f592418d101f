// The SDL backend lives in this folder; this unit keeps the library non-empty until it lands.
namespace ev::sdl {
int BackendVersion() { return 1; }
}

#include <cstdio>

#include "app/window_runner.h"

namespace ev {
// Replaced by the SDL window runner.
int RunWindow(const AppOptions&) {
  std::fprintf(stderr, "The window is not built yet; run with --headless\n");
  return 2;
}
}  // namespace ev
