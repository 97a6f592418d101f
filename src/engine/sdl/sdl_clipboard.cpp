#include "engine/sdl/sdl_clipboard.h"

#include <SDL.h>

#include "engine/log.h"
#include "engine/services/clipboard.h"

namespace ev::sdl {

void InstallClipboard() {
  Clipboard::SetBackend(
      [](const std::string& text) {
        if (SDL_SetClipboardText(text.c_str()) == 0) return true;
        Log::Warning(std::string("The clipboard cannot take the text: ") + SDL_GetError());
        return false;
      },
      []() -> std::optional<std::string> {
        // SDL answers an empty text both for an empty clipboard and for one it cannot read.
        char* text = SDL_GetClipboardText();
        if (!text) return std::nullopt;
        std::string out = text;
        SDL_free(text);
        return out;
      });
}

void RemoveClipboard() { Clipboard::SetBackend(nullptr, nullptr); }

}  // namespace ev::sdl
