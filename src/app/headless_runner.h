#pragma once
#include "engine/app_options.h"

namespace ev {
// Plays the game without a window as fast as the machine allows; returns the exit code.
int RunHeadless(const AppOptions& options);
}  // namespace ev
