// Draws one frame of the current scene: the letterboxed portrait frame, the world through the
// main Camera2D (every drawn Sprite, back to front by sortingOrder, then depth, then height on
// the field: lower is nearer), the floating texts, then the widget trees of the enabled
// canvases. It reads presentation components only; the game never calls it.
#pragma once
#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/sdl/sdl_sprite_cache.h"
#include "engine/sdl/sdl_text_renderer.h"
#include "engine/ui/ui_tree.h"

namespace ev {
class Scene;
class Sprite;
}

namespace ev::sdl {

class Renderer {
 public:
  struct Stats {
    int sprites = 0;
    int floatingTexts = 0;
    int widgets = 0;
    int turned = 0;  // pictures drawn turned (a cached turned form)
    int scaled = 0;  // pictures the blitter had to scale (large ones, sliced panels' edges)
    int tinted = 0;  // fighters and props whose tint the blitter applied (not baked)
    int blendFills = 0;  // blended fills worked out here rather than by SDL (software target)
    int ownCopies = 0;   // 1:1 copies worked out here rather than by SDL's blitter (software target)
    bool backgroundFilled = false;  // false when the first picture (a zone's ground) covers the view
  };

  // Rows of screen pixels per band of a large picture.
  static constexpr int kBandHeight = 256;

  Renderer(SDL_Renderer* renderer, const std::filesystem::path& contentDir);
  // Draws into the current target of outW x outH pixels (does not present).
  void Draw(Scene* scene, int outW, int outH);
  const Stats& LastStats() const { return stats; }
  SpriteCache& Sprites() { return *sprites; }
  TextRenderer& Texts() { return *texts; }

 private:
  struct Placed;
  struct BandCopy {
    SpriteCache::Entry* band;
    SDL_Rect to;
  };
  // Fills the view with the camera's background (unless the first picture covers it), then
  // draws the world's sprites.
  void DrawWorld(Scene* scene, int outW, int outH, const SDL_Rect& viewClip);
  // Whether p (a large picture drawn band by band) covers the whole view; the bands it found
  // in view go to bands, to be drawn without looking them up again.
  bool CoversView(const Placed& p, const SDL_Rect& viewClip, std::vector<BandCopy>& bands);
  void DrawFloatingTexts(Scene* scene, int outW, int outH);
  void DrawWidgets(int outW, int outH);
  void DrawImage(const UIDrawItem& item, const SDL_Rect& clip, int outW, int outH);
  // pivot: the screen point the sprite turns about; degrees clockwise on the screen.
  void DrawDecals(const Sprite& s, const SDL_FRect& dst, SDL_FPoint pivot, float degrees, int flip);
  // A large picture (a zone's ground) at screen scale, band by band, only the bands in view.
  void DrawBands(const std::vector<BandCopy>& bands, Color c);
  std::vector<BandCopy> BandsInView(SpriteCache::Entry& e, const SDL_FRect& dst);
  // A 1:1 copy of src (pixels of v, a form of e) to the same-sized rectangle to, leaving out
  // what lies outside v's drawn part (its covered part), in colour and alpha modulation mod.
  // Fully covered pixels (the whole picture, or its solid run) drawn at full alpha are copied
  // without blending. On the software window the copy is worked out from v's pixels by
  // BlendCopy; elsewhere SDL copies v's texture.
  void Copy(SpriteCache::Entry& e, SpriteCache::Variant& v, SDL_Color mod, SDL_Rect src, SDL_Rect to, bool fullAlpha);
  // A rectangle in colour: replaced when opaque, blended over what is there otherwise (on the
  // software renderer's window by BlendFill, SDL's own blended fill being several times slower).
  void Fill(const SDL_FRect& rect, SDL_Color colour);
  // The window's surface when this draws straight into it with SDL's software renderer at
  // scale 1 (XRGB pixels), after the copies queued so far have landed on it: what Fill and
  // Copy may draw into themselves. Null otherwise.
  SDL_Surface* SoftwareTarget();
  // The renderer's clip rectangle (the whole output when none).
  SDL_Rect CurrentClip(const SDL_Surface* target);
  // A picture made at dst's size, copied 1:1 in its mirrored and turned form, then its flash.
  void Blit(SpriteCache::Entry& e, const SDL_FRect& dst, SDL_FPoint pivot, float degrees, int flip, Color c, Color flash);

  SDL_Renderer* renderer;
  bool software = false;  // SDL's software renderer
  std::unique_ptr<TextRenderer> texts;
  std::unique_ptr<SpriteCache> sprites;
  Stats stats;
};

// Reads the current render target into a PNG file. False (with a warning) on failure.
bool SaveScreenshot(SDL_Renderer* renderer, const std::filesystem::path& file);

}  // namespace ev::sdl
