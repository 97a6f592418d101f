#pragma once
#include <vector>

#include "engine/app_options.h"
#include "engine/game_module.h"

namespace ev {
// Plays the game without a window as fast as the machine allows; returns the exit code.
// extraModules are installed after the game's own (a host embedding the game adds its own).
int RunHeadless(const AppOptions& options, const std::vector<GameModule>& extraModules = {});
}  // namespace ev
