// Sprite pictures as textures: data/sprites/<id>.svg (or .png), rasterised by SDL_image. The
// software blitter pays per pixel for every scaled, flipped or rotated copy, so pictures are
// kept at the exact pixel size they are drawn, mirrored and turned ahead of time: a frame is
// made of plain 1:1 copies. Each picture is rasterised once per size step (rounded up so small
// size changes share it) and resampled from there to each exact size. A picture too large to
// keep whole at screen size (a zone's ground) stays at its step and is drawn in bands
// resampled to screen scale, each made once when it comes into view. A
// missing picture becomes a magenta box with its id and one warning. Flash tints use a white
// silhouette of the same picture, made on first use. On SDL's software renderer, whose
// copies the renderer mostly works out itself from the pictures' pixels, a picture's texture
// (a second copy of its pixels there) is made only once SDL is asked to draw it.
#pragma once
#include <SDL.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/presentation/sprite_files.h"
#include "engine/sdl/frames_in_a_row.h"

namespace ev::sdl {

class TextRenderer;

class SpriteCache {
 public:
  // Pictures at most this many pixels on a side (and this many in all) are kept at their
  // exact drawn size.
  static constexpr int kExactSide = 2048;
  static constexpr int kExactArea = 1024 * 1024;

  // One way of drawing a picture, ready for a 1:1 copy: its texture and where its top-left
  // corner sits relative to the unturned picture's top-left.
  struct Variant {
    SDL_Texture* texture = nullptr;  // see Texture(); never set on the plain form where lazy
    int width = 0, height = 0;
    float offsetX = 0, offsetY = 0;
    bool opaque = false;
    SDL_Rect solid{0, 0, 0, 0};  // as Entry::solid
    SDL_Rect drawn{0, 0, 0, 0};  // as Entry::drawn
    // Its pixels where textures are made lazily (the entry's own for the plain form), else null.
    SDL_Surface* pixels = nullptr;
    bool silhouette = false;  // a flash: its texture adds to the screen instead of blending
    bool Drawable() const { return texture || pixels; }
  };
  // A form asked for with a tint: baked (the tint is in its pixels, copy it untinted) or the
  // plain form, to be tinted by the copy.
  struct TintedForm {
    Variant* form = nullptr;
    bool baked = false;
  };
  // A tint asked for on this many frames in a row (in any of the picture's forms) is baked
  // into each form drawn in it from then on: the software blitter's tinted blend costs more
  // than twice its plain blend per pixel, and most tints (a zone's palette on its props, a
  // tier's on its enemies) never change while the form does (a fighter's sway).
  static constexpr int kBakeAfterFrames = 3;
  // At most this many baked tints per picture: a tint that keeps changing is not baked.
  static constexpr int kBakedPerPicture = 8;

  struct Entry {
    SDL_Texture* texture = nullptr;  // see Texture()
    int width = 0, height = 0;
    bool placeholder = false;
    bool opaque = false;  // every pixel fully covered: copied without blending
    // The longest run of fully covered rows (full width) or columns (full height), whichever
    // holds more pixels: copied without blending when the rest of the picture is not.
    SDL_Rect solid{0, 0, 0, 0};
    // The smallest rectangle holding every pixel with any coverage: a copy leaves the clear
    // margin around it out (a blended clear pixel leaves the screen as it was).
    SDL_Rect drawn{0, 0, 0, 0};
    bool exact = false;   // made at the requested size (false: a large picture at its step)
    bool band = false;    // a band of a large picture at screen scale
    long lastUse = 0;
    std::string id;
    int requestW = 0, requestH = 0;
    SDL_Surface* pixels = nullptr;  // the picture as drawn, to make the variants from
    bool lazy = false;  // its texture is made on first use
    bool Drawable() const { return texture || (lazy && pixels); }
    // Mirrored, turned and silhouette forms, made on first use; key from VariantKey.
    std::map<long, Variant> variants;
    // Baked forms by form and tint, the tints baked (at most kBakedPerPicture) and the tints
    // asked for lately.
    std::map<std::pair<long, Uint32>, Variant> baked;
    std::vector<Uint32> bakedTints;
    FramesInARow<Uint32> asked{32};
  };

  SpriteCache(SDL_Renderer* renderer, std::filesystem::path spriteFolder, TextRenderer* text);
  ~SpriteCache();
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  // The picture at exactly w x h pixels (a large picture: at about that size).
  Entry& Get(const std::string& id, int w, int h);
  // A picture put together once by paint (into a cleared w x h ARGB8888 surface) and kept
  // under key like any other: a sliced frame at its drawn size.
  Entry& Composed(const std::string& key, int w, int h, const std::function<void(SDL_Surface*)>& paint);
  // Band index (bandHeight rows from the top) of the large picture big as drawn at w x h
  // pixels, made once by resampling: a zone's ground copied 1:1 band by band.
  Entry& Band(Entry& big, int w, int h, int index, int bandHeight);
  // The picture mirrored (SDL_RendererFlip bits) and turned clockwise by degrees (whole
  // degrees; 0 for none), as a white silhouette when asked. Null when it cannot be made.
  Variant* Form(Entry& e, int flip, int degrees, bool silhouette);
  // The form (not a silhouette) in tint (bytes, 255 = as drawn): baked once the same tint has
  // been asked for on kBakeAfterFrames frames in a row in any form, the plain form until then.
  TintedForm Tinted(Entry& e, int flip, int degrees, SDL_Color tint);
  // The texture for SDL's own copy of e (of its form v), made here on first use where
  // textures are made lazily; null when it cannot be made.
  SDL_Texture* Texture(Entry& e);
  SDL_Texture* Texture(Entry& e, Variant& v);
  // Textures held by the cached pictures and their forms.
  size_t Textures() const;
  // Width over height of the picture as authored; 1 when unknown.
  float Aspect(const std::string& id);
  // The authored size (SVG units or PNG pixels); 0 x 0 when unknown.
  SDL_FPoint NaturalSize(const std::string& id);
  bool Exists(const std::string& id);
  // Bands of large pictures not drawn in the last frame are kept up to this many bytes of
  // pixels, the longest unused going first: a zoom makes a new set of bands every frame.
  static constexpr size_t kBandBytes = size_t{24} << 20;
  // Drops textures unused for a while once many are held.
  void EndFrame();
  // Bytes of pixels held by bands.
  size_t BandBytes() const { return bandBytes; }
  void Clear();
  size_t Count() const { return entries.size(); }
  // Pictures made (rasterised or resampled) since the cache was created.
  long Made() const { return made; }
  const std::set<std::string>& MissingIds() const { return warned; }

  // Surface helpers (ARGB8888 in, new ARGB8888 surface out), public for their tests.
  static SDL_Surface* Mirrored(SDL_Surface* s, int flip);
  // Turned clockwise about its centre by degrees (bilinear, weighted by coverage) into the
  // smallest surface that holds it; the centre stays the surface's centre.
  static SDL_Surface* Turned(SDL_Surface* s, float degrees);
  static SDL_Surface* WhiteSilhouette(SDL_Surface* s);
  // Each channel of s multiplied by tint's (x * t / 255, as SDL's tinted copy does), in place.
  static void Tint(SDL_Surface* s, SDL_Color tint);
  // The longest run of fully covered rows or columns of s (see Entry::solid).
  static SDL_Rect SolidPart(SDL_Surface* s);
  // The smallest rectangle of s holding every pixel with any coverage (see Entry::drawn);
  // empty when s is clear.
  static SDL_Rect DrawnPart(SDL_Surface* s);
  // Fills out with s scaled by scaleX x scaleY (bilinear), out's top-left at (originX,
  // originY) of the scaled picture.
  static void Resample(SDL_Surface* s, SDL_Surface* out, float scaleX, float scaleY, float originX, float originY);

 private:
  struct Master {
    SDL_Surface* surface = nullptr;
    bool placeholder = false;
    long lastUse = 0;
  };
  std::filesystem::path Find(const std::string& id);
  SDL_Surface* LoadSurface(const std::string& id, int w, int h, bool& placeholder);
  SDL_Surface* Placeholder(const std::string& id, int w, int h);
  Master& GetMaster(const std::string& id, int w, int h);
  SDL_Texture* MakeTexture(SDL_Surface* s, SDL_BlendMode blend = SDL_BLENDMODE_BLEND);
  // A new surface of e's picture mirrored, turned and made a silhouette as asked.
  SDL_Surface* MakeForm(Entry& e, int flip, int degrees, bool silhouette);
  // Fills v from s (its size, coverage and place against e's picture): v keeps s where
  // textures are made lazily, else makes its texture now and frees s.
  void Fill(Variant& v, const Entry& e, SDL_Surface* s);
  void Adopt(Entry& e, SDL_Surface* s);
  void Free(Entry& e);
  static int Step(int v);

  SDL_Renderer* renderer;
  TextRenderer* text;
  std::map<std::string, Entry> entries;   // key: id|w|h
  std::map<std::string, Master> masters;  // key: id|step w|step h
  SpriteFiles files;
  std::map<std::string, SDL_FPoint> naturalSizes;
  std::set<std::string> warned;
  long frame = 0;
  long made = 0;
  size_t bandBytes = 0;
  // SDL's software renderer: forms keep their pixels and textures are made on first use.
  bool lazyTextures = false;
};

}  // namespace ev::sdl
