// 1:1 copies of ARGB pictures onto the software renderer's 32-bit XRGB window surface, worked
// out as SDL's software blitter does them and with the same result bit for bit, two pixels at
// a time: the blitter works out each blended pixel alone, and a frame of the fight is mostly
// blended copies.
#pragma once
#include <SDL.h>

namespace ev::sdl {

// Whether BlendCopy does what SDL's copy in blend (with mod: the texture's colour and alpha
// modulation) would do for this picture.
bool BlendCopyHandles(const SDL_Surface* src, SDL_BlendMode blend);

// Copies part of src (SDL_PIXELFORMAT_ARGB8888) with its top-left corner at (x, y) of dst
// (SDL_PIXELFORMAT_RGB888), inside clip, in blend (NONE, BLEND or ADD) with colour and alpha
// modulation mod (255: none).
void BlendCopy(SDL_Surface* dst, const SDL_Rect& clip, SDL_Surface* src, const SDL_Rect& part, int x, int y,
               SDL_BlendMode blend, SDL_Color mod);

}  // namespace ev::sdl
