// SDL's clipboard behind the game's Clipboard while a window is open.
#pragma once

namespace ev::sdl {

void InstallClipboard();
void RemoveClipboard();

}  // namespace ev::sdl
