// Text through SDL_ttf with DejaVu Sans: lays out rich lines (runs of colour, size and style)
// in a rectangle with alignment and word wrap, caches the rendered runs as white textures and
// tints them per run. A run drawn in the same colour on a few frames in a row (most labels)
// is rendered once in that colour, so its copy is the plain blend instead of the tinted one.
// On SDL's software renderer a run keeps its pixels and gets a texture (a second copy of
// them) only once SDL is asked to draw it.
#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/sdl/frames_in_a_row.h"
#include "engine/ui/rich_text.h"

namespace ev::sdl {

class TextRenderer {
 public:
  enum class HAlign { LEFT, CENTER, RIGHT };
  enum class VAlign { TOP, MIDDLE, BOTTOM };

  explicit TextRenderer(SDL_Renderer* renderer);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  bool Available() const { return available; }
  // Draws lines inside box (pixels). sizeScale turns run sizes (canvas units) into pixels;
  // tint multiplies every run's colour; with solid set every run is drawn in tint instead (shadows).
  void Draw(const std::vector<RichLine>& lines, const SDL_FRect& box, float sizeScale, Color tint, HAlign h,
            VAlign v, bool wrap, float lineSpacing = 1.0f, bool solid = false);
  // One line centred on a point (floating texts, placeholders).
  void DrawCentered(const std::string& text, SDL_FPoint centre, float pixelSize, Color color, bool bold = true);
  // Renders plain text into a new surface (white), for baking labels into pictures.
  SDL_Surface* RenderSurface(const std::string& text, int pixelSize, bool bold);
  // Frees run textures not used since the last call when the cache grew large.
  void EndFrame();
  // Where runs are copied by BlendCopy instead of SDL's blitter: the software window's surface
  // (see Renderer::SoftwareTarget), asked for before each copy; unset or null: by SDL.
  std::function<SDL_Surface*()> softwareTarget;
  size_t CachedRuns() const { return runs.size(); }
  // Textures held by the cached runs.
  size_t Textures() const;
  size_t ColouredRuns() const { return coloured.size(); }

 private:
  struct Piece {
    std::string text;
    Color color;
    int px;
    int style;
    int w = 0, h = 0;
  };
  struct CachedRun {
    SDL_Texture* texture;  // made on first use where the run keeps its pixels (see Texture)
    SDL_Surface* pixels;   // for BlendCopy (software renderer only)
    int w, h;
    long lastUse;
    bool Drawable() const { return texture || pixels; }
  };
  TTF_Font* Font(int px, int style);
  // The run rendered white (null when it cannot be).
  CachedRun* RunTexture(const std::string& text, int px, int style);
  // The run in colour once it has been asked for in it on SpriteCache::kBakeAfterFrames
  // frames in a row (baked true: copy it untinted); the white run until then.
  CachedRun* ColouredRun(const std::string& text, int px, int style, SDL_Color colour, bool& baked);
  // The run's texture for SDL's own copy, made here on first use; null when it cannot be.
  SDL_Texture* Texture(CachedRun& r);
  // A cached run of the rendered surface s (the cache owns it from here on); null if s is.
  CachedRun Keep(SDL_Surface* s);
  static void Free(CachedRun& r);
  int Measure(const std::string& text, int px, int style);

  SDL_Renderer* renderer;
  bool keepPixels = false;  // runs keep their pixels, textures are made on first use (SDL's software renderer)
  bool available = false;
  std::map<std::pair<int, int>, TTF_Font*> fonts;
  std::map<std::string, CachedRun> runs;
  // Runs rendered in a colour, and the coloured runs asked for lately.
  std::map<std::pair<std::string, Uint32>, CachedRun> coloured;
  FramesInARow<std::pair<std::string, Uint32>> asked{400};
  // Widths of words as laid out, asked again every frame for every label.
  std::map<std::string, int> widths;
  long frame = 0;
};

}  // namespace ev::sdl
