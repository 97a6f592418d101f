#pragma once
#include "engine/app_options.h"

namespace ev {
// Opens the portrait window and plays until it is closed (or --frames are drawn).
// Implemented by the SDL backend; returns the exit code.
int RunWindow(const AppOptions& options);
}  // namespace ev
