// A rectangle filled with a colour blended over what is there, worked out as SDL's software
// renderer does it on a 32-bit XRGB surface and with the same result bit for bit, four pixels
// at a time: a dimmed screen behind a panel is a blend of every pixel of the frame, and SDL's
// own fill works out each channel of each pixel alone.
#pragma once
#include <SDL.h>

namespace ev::sdl {

// Blends colour (alpha as its weight) over the part of rect inside s (SDL_PIXELFORMAT_RGB888).
void BlendFill(SDL_Surface* s, const SDL_Rect& rect, SDL_Color colour);

}  // namespace ev::sdl
