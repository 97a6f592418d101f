// Draws SVG sprites side by side into one PNG, for looking at art while it is authored:
//   sprite_sheet <out.png> <cell px> <columns> <background #rrggbb> <file.svg>...
// Each picture is rasterised at the cell size (as the game's sprite cache does) on the
// background colour, with its file name's cell order left to right, top to bottom.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: sprite_sheet <out.png> <cell px> <columns> <#rrggbb> <file.svg>...\n");
    return 2;
  }
  const int cell = std::max(8, std::atoi(argv[2]));
  const int cols = std::max(1, std::atoi(argv[3]));
  const unsigned bg = static_cast<unsigned>(std::strtoul(argv[4] + (argv[4][0] == '#' ? 1 : 0), nullptr, 16));
  std::vector<std::string> files(argv + 5, argv + argc);
  const int rows = static_cast<int>((files.size() + cols - 1) / cols);
  SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, cols * cell, rows * cell, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!sheet) return 1;
  SDL_FillRect(sheet, nullptr, SDL_MapRGB(sheet->format, (bg >> 16) & 255, (bg >> 8) & 255, bg & 255));
  for (size_t i = 0; i < files.size(); ++i) {
    SDL_RWops* rw = SDL_RWFromFile(files[i].c_str(), "rb");
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, cell, cell) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!s) {
      std::fprintf(stderr, "%s: %s\n", files[i].c_str(), IMG_GetError());
      continue;
    }
    SDL_Rect dst{static_cast<int>(i % cols) * cell, static_cast<int>(i / cols) * cell, s->w, s->h};
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(s, nullptr, sheet, &dst);
    SDL_FreeSurface(s);
  }
  const int rc = IMG_SavePNG(sheet, argv[1]) == 0 ? 0 : 1;
  SDL_FreeSurface(sheet);
  return rc;
}
