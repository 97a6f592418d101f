/*
 * Turns picture files into ARGB surfaces or textures at the sizes asked for, and keeps them
 * between frames. A request goes through a master, loaded at a stepped size, to an entry at its
 * own size; mirrored, turned, silhouette and tinted forms are then worked out from the entry's
 * pixels and stored inside it. Each lookup of an entry or master stamps it with the current frame
 * number, and EndFrame must run once per drawn frame, since it advances that number and frees what
 * has gone unused. References and form pointers should therefore not be kept past EndFrame.
 */
#include "engine/sdl/sdl_sprite_cache.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "engine/sdl/sdl_text_renderer.h"

namespace ev::sdl {

namespace {
size_t Bytes(const SDL_Surface* s) { return s ? static_cast<size_t>(s->pitch) * s->h : 0; }

// Steps by pitch rather than by width, as SDL may pad rows. The surface must have 32 bits per
// pixel, which LoadSurface and NewSurface see to.
Uint32* Row(SDL_Surface* s, int y) {
  return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
}
// Starts fully transparent, and a side of zero or less becomes 1. The caller owns the result,
// which is null when SDL can't create it.
SDL_Surface* NewSurface(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_ARGB8888);
  if (s) SDL_FillRect(s, nullptr, 0);
  return s;
}
// The longest run of true values: {start, length}.
std::pair<int, int> LongestRun(const std::vector<bool>& v) {
  std::pair<int, int> best{0, 0};
  for (int i = 0, n = static_cast<int>(v.size()); i < n;) {
    if (!v[i]) {
      ++i;
      continue;
    }
    int j = i;
    while (j < n && v[j]) ++j;
    // Strictly longer, so the first of equal runs wins: true, false, true, true gives {2, 2}. With
    // no true value the result stays {0, 0}.
    if (j - i > best.second) best = {i, j - i};
    i = j;
  }
  return best;
}
// The picture's colour at a point between pixel centres (x, y in pixels, centres at .0),
// bilinear and weighted by coverage, so edges fade out in alpha without darkening.
Uint32 Sample(SDL_Surface* s, float x, float y) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  // Further out than this, all four taps would miss the picture. At -1 the right or lower taps can
  // still hit its first column or row, which gives the soft outer edge.
  if (x0 < -1 || y0 < -1 || x0 >= s->w || y0 >= s->h) return 0;
  const float fx = x - x0, fy = y - y0;
  float acc[4] = {0, 0, 0, 0};
  auto tap = [&](int tx, int ty, float weight) {
    if (tx < 0 || ty < 0 || tx >= s->w || ty >= s->h || weight <= 0) return;
    const Uint32 p = Row(s, ty)[tx];
    const float a = static_cast<float>(p >> 24) * weight;
    // Colours are summed times their alpha and divided by the summed alpha at the end. Halfway
    // between opaque red and a clear pixel the alpha sum is 127.5 and red comes back as 255, so
    // the result is full red at alpha 128.
    acc[0] += a;
    acc[1] += a * static_cast<float>((p >> 16) & 0xff);
    acc[2] += a * static_cast<float>((p >> 8) & 0xff);
    acc[3] += a * static_cast<float>(p & 0xff);
  };
  tap(x0, y0, (1 - fx) * (1 - fy));
  tap(x0 + 1, y0, fx * (1 - fy));
  tap(x0, y0 + 1, (1 - fx) * fy);
  tap(x0 + 1, y0 + 1, fx * fy);
  if (acc[0] < 0.5f) return 0;
  auto channel = [&](float v) { return static_cast<Uint32>(std::clamp(v / acc[0] + 0.5f, 0.0f, 255.0f)); };
  const Uint32 a = static_cast<Uint32>(std::clamp(acc[0] + 0.5f, 0.0f, 255.0f));
  return (a << 24) | (channel(acc[1]) << 16) | (channel(acc[2]) << 8) | channel(acc[3]);
}

// Packs a form into one number: 90 degrees, silhouette, flipped horizontally is 720 + 4 + 1 = 725.
// Degrees must already be within 0 to 359, and 0 means the plain picture.
long VariantKey(int flip, int degrees, bool silhouette) {
  return static_cast<long>(degrees) * 8 + (silhouette ? 4 : 0) + (flip & 3);
}
}  // namespace

SpriteCache::SpriteCache(SDL_Renderer* r, std::filesystem::path f, TextRenderer* t)
    : renderer(r), text(t), files(std::move(f)) {
  SDL_RendererInfo info{};
  // With SDL's software renderer the pixels are kept for direct copying, and a texture is made
  // only when Texture asks for one.
  lazyTextures = SDL_GetRendererInfo(r, &info) == 0 && info.name && std::string(info.name) == "software";
}

// Clear destroys textures that belong to the renderer, so the cache has to go before the renderer
// does.
SpriteCache::~SpriteCache() { Clear(); }

void SpriteCache::Free(Entry& e) {
  // Must come before the surface is freed, as the size is read from it. EndFrame relies on this
  // subtraction to know when it has freed enough.
  if (e.band) bandBytes -= Bytes(e.pixels);
  if (e.texture) SDL_DestroyTexture(e.texture);
  for (auto& [k, v] : e.variants) {
    // The plain form borrows the entry's own texture and pixels, so they are skipped here to avoid
    // freeing them twice.
    if (v.texture && v.texture != e.texture) SDL_DestroyTexture(v.texture);
    if (v.pixels && v.pixels != e.pixels) SDL_FreeSurface(v.pixels);
  }
  for (auto& [k, v] : e.baked) {
    if (v.texture) SDL_DestroyTexture(v.texture);
    if (v.pixels) SDL_FreeSurface(v.pixels);
  }
  if (e.pixels) SDL_FreeSurface(e.pixels);
  e = Entry{};
}

// Drops every picture and master, but keeps the natural sizes already measured and the set of ids
// already warned about.
void SpriteCache::Clear() {
  for (auto& [key, e] : entries) Free(e);
  entries.clear();
  bandBytes = 0;
  for (auto& [key, m] : masters)
    if (m.surface) SDL_FreeSurface(m.surface);
  masters.clear();
}

int SpriteCache::Step(int v) {
  // Coarser steps for bigger pictures: about 12% at most, never more than 2048 pixels.
  v = std::clamp(v, 4, 2048);
  // Rounds up to a multiple of the step, so nearby sizes share one master: 50 gives 56, 100 gives
  // 128, 300 gives 384. A stepped size steps to itself, so Get can pass one on to GetMaster
  // unchanged.
  int step = v <= 64 ? 8 : (v <= 256 ? 32 : 128);
  return std::min(2048, (v + step - 1) / step * step);
}

std::filesystem::path SpriteCache::Find(const std::string& id) { return files.Find(id); }

bool SpriteCache::Exists(const std::string& id) { return !Find(id).empty(); }

SDL_FPoint SpriteCache::NaturalSize(const std::string& id) {
  if (auto it = naturalSizes.find(id); it != naturalSizes.end()) return it->second;
  SDL_FPoint size{0, 0};
  auto p = Find(id);
  if (!p.empty())
    if (SDL_Surface* s = IMG_Load(p.string().c_str())) {
      size = {static_cast<float>(s->w), static_cast<float>(s->h)};
      SDL_FreeSurface(s);
    }
  // A missing or unreadable picture is remembered as 0 by 0 too, so the file isn't tried again;
  // Aspect then answers 1.
  naturalSizes[id] = size;
  return size;
}

float SpriteCache::Aspect(const std::string& id) {
  SDL_FPoint n = NaturalSize(id);
  return n.y > 0 ? n.x / n.y : 1.0f;
}

SDL_Surface* SpriteCache::Placeholder(const std::string& id, int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 0, 255, 255));
  int b = std::max(1, std::min(w, h) / 12);
  SDL_Rect inner{b, b, w - 2 * b, h - 2 * b};
  SDL_FillRect(s, &inner, SDL_MapRGBA(s->format, 90, 0, 90, 255));
  if (text && text->Available() && w > 16 && h > 10) {
    int px = std::clamp(h / 5, 8, 48);
    if (SDL_Surface* label = text->RenderSurface(id.empty() ? std::string("?") : id, px, true)) {
      // Shrink the label to fit across the box.
      SDL_Rect dst{0, 0, label->w, label->h};
      // Only ever shrinks: a label 200 wide in a box 100 wide with a border of 8 gets (100 - 16 -
      // 4) / 200 = 0.4.
      float k = std::min(1.0f, (w - 2.0f * b - 4.0f) / std::max(1, label->w));
      dst.w = static_cast<int>(label->w * k);
      dst.h = static_cast<int>(label->h * k);
      dst.x = (w - dst.w) / 2;
      dst.y = (h - dst.h) / 2;
      SDL_SetSurfaceBlendMode(label, SDL_BLENDMODE_BLEND);
      SDL_BlitScaled(label, nullptr, s, &dst);
      SDL_FreeSurface(label);
    }
  }
  return s;
}

// Only an SVG is drawn at w by h; other formats come back at the size of their file, so callers
// must read the surface's own size. A failed load gives a placeholder of at least 8 by 8 and sets
// the flag. The caller owns the surface.
SDL_Surface* SpriteCache::LoadSurface(const std::string& id, int w, int h, bool& placeholder) {
  placeholder = false;
  auto p = Find(id);
  SDL_Surface* s = nullptr;
  if (!p.empty()) {
    if (p.extension() == ".svg") {
      if (SDL_RWops* rw = SDL_RWFromFile(p.string().c_str(), "rb")) s = IMG_LoadSizedSVG_RW(rw, w, h), SDL_RWclose(rw);
    } else {
      s = IMG_Load(p.string().c_str());
    }
    if (!s && warned.insert(id).second && !SpriteFiles::AlreadyTold(id))
      Log::Warning("Sprite " + id + " could not be read (" + SDL_GetError() + "); drawing a placeholder");
  } else if (warned.insert(id).second && !SpriteFiles::AlreadyTold(id)) {
    Log::Warning("Sprite " + id + " is missing; drawing a placeholder");
  }
  if (!s) {
    placeholder = true;
    s = Placeholder(id, std::max(8, w), std::max(8, h));
  }
  // One pixel format for everything made from it.
  if (s && s->format->format != SDL_PIXELFORMAT_ARGB8888) {
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    s = c;
  }
  // Counts surfaces produced, here and wherever a picture is stretched, painted or turned into a
  // form.
  ++made;
  return s;
}

SpriteCache::Master& SpriteCache::GetMaster(const std::string& id, int w, int h) {
  int sw = Step(w), sh = Step(h);
  std::string key = id + "|" + std::to_string(sw) + "|" + std::to_string(sh);
  Master& m = masters[key];
  m.lastUse = frame;
  if (!m.surface) m.surface = LoadSurface(id, sw, sh, m.placeholder);
  return m;
}

// The entry owns the surface from here on.
void SpriteCache::Adopt(Entry& e, SDL_Surface* s) {
  e.pixels = s;
  e.width = s->w;
  e.height = s->h;
  e.solid = SolidPart(s);
  e.opaque = e.solid.w == s->w && e.solid.h == s->h;
  e.drawn = DrawnPart(s);
  e.lazy = lazyTextures;
  if (!e.lazy) e.texture = MakeTexture(s);
}

SDL_Texture* SpriteCache::MakeTexture(SDL_Surface* s, SDL_BlendMode blend) {
  SDL_Texture* t = s ? SDL_CreateTextureFromSurface(renderer, s) : nullptr;
  if (t) SDL_SetTextureBlendMode(t, blend);
  return t;
}

// On a lazy entry the first call uploads the pixels and later calls reuse that texture. Null when
// the upload fails.
SDL_Texture* SpriteCache::Texture(Entry& e) {
  if (!e.texture && e.lazy) e.texture = MakeTexture(e.pixels);
  return e.texture;
}

SDL_Texture* SpriteCache::Texture(Entry& e, Variant& v) {
  // The plain form is the entry's own picture.
  if (v.pixels && v.pixels == e.pixels) return Texture(e);
  if (!v.texture && v.pixels) v.texture = MakeTexture(v.pixels, v.silhouette ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
  return v.texture;
}

size_t SpriteCache::Textures() const {
  size_t n = 0;
  for (const auto& [key, e] : entries) {
    n += e.texture != nullptr;
    // The plain form's shared texture is already counted with its entry.
    for (const auto& [k, v] : e.variants) n += v.texture && v.texture != e.texture;
    for (const auto& [k, v] : e.baked) n += v.texture != nullptr;
  }
  return n;
}

SpriteCache::Entry& SpriteCache::Get(const std::string& id, int w, int h) {
  w = std::max(1, w);
  h = std::max(1, h);
  const bool exact = w <= kExactSide && h <= kExactSide && static_cast<long>(w) * h <= kExactArea;
  // A large picture is kept at its step, like its master.
  if (!exact) w = Step(w), h = Step(h);
  std::string key = id + "|" + std::to_string(w) + "|" + std::to_string(h);
  Entry& e = entries[key];
  e.lastUse = frame;
  // A set id means the entry has been filled before, even if no surface came of it, so the work
  // isn't repeated each frame.
  if (!e.id.empty()) return e;
  e.id = id;
  e.requestW = w;
  e.requestH = h;
  e.exact = exact;
  Master& m = GetMaster(id, w, h);
  e.placeholder = m.placeholder;
  if (!m.surface) return e;
  SDL_Surface* s = nullptr;
  // A large picture keeps its master's pixel size, so the entry's width and height can differ from
  // requestW and requestH, and whoever draws it has to scale. The entry gets its own copy because
  // EndFrame may drop the master separately.
  if (!exact || (m.surface->w == w && m.surface->h == h)) {
    s = SDL_DuplicateSurface(m.surface);
  } else if ((s = NewSurface(w, h))) {
    SDL_SoftStretchLinear(m.surface, nullptr, s, nullptr);
    ++made;
  }
  if (s) Adopt(e, s);
  return e;
}

SpriteCache::Entry& SpriteCache::Composed(const std::string& key, int w, int h,
                                           const std::function<void(SDL_Surface*)>& paint) {
  Entry& e = entries[key];
  e.lastUse = frame;
  // The key alone identifies the picture: paint runs only on the first request, so everything that
  // changes the result must be part of the key.
  if (!e.id.empty()) return e;
  e.id = key;
  e.exact = true;
  e.requestW = w;
  e.requestH = h;
  if (SDL_Surface* s = NewSurface(w, h)) {
    paint(s);
    ++made;
    Adopt(e, s);
  }
  return e;
}

SDL_Surface* SpriteCache::Mirrored(SDL_Surface* s, int flip) {
  SDL_Surface* out = NewSurface(s->w, s->h);
  if (!out) return nullptr;
  for (int y = 0; y < s->h; ++y) {
    const Uint32* from = Row(s, (flip & SDL_FLIP_VERTICAL) ? s->h - 1 - y : y);
    Uint32* to = Row(out, y);
    if (flip & SDL_FLIP_HORIZONTAL)
      for (int x = 0; x < s->w; ++x) to[x] = from[s->w - 1 - x];
    else
      std::copy(from, from + s->w, to);
  }
  return out;
}

SDL_Surface* SpriteCache::WhiteSilhouette(SDL_Surface* s) {
  SDL_Surface* out = NewSurface(s->w, s->h);
  if (!out) return nullptr;
  for (int y = 0; y < s->h; ++y) {
    const Uint32* from = Row(s, y);
    Uint32* to = Row(out, y);
    // Keeps the alpha and makes the colour white, even under clear pixels. Form gives silhouettes
    // additive blending, so they brighten what lies below by their coverage.
    for (int x = 0; x < s->w; ++x) to[x] = (from[x] & 0xff000000u) | 0x00ffffffu;
  }
  return out;
}

// Finds a fully covered strip that can be copied without blending, either whole rows or whole
// columns.
SDL_Rect SpriteCache::SolidPart(SDL_Surface* s) {
  std::vector<bool> rows(s->h, true), cols(s->w, true);
  for (int y = 0; y < s->h; ++y) {
    const Uint32* row = Row(s, y);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] >> 24) != 0xff) rows[y] = false, cols[x] = false;
  }
  const auto [y0, rowRun] = LongestRun(rows);
  const auto [x0, colRun] = LongestRun(cols);
  if (rowRun == 0 && colRun == 0) return {0, 0, 0, 0};
  // Takes the larger area. In a 10 by 6 picture whose only clear pixel is the top left one, five
  // full rows cover 50 pixels and nine full columns cover 54, so the columns {1, 0, 9, 6} win.
  if (static_cast<long>(rowRun) * s->w >= static_cast<long>(colRun) * s->h) return {0, y0, s->w, rowRun};
  return {x0, 0, colRun, s->h};
}

SDL_Rect SpriteCache::DrawnPart(SDL_Surface* s) {
  int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
  for (int y = 0; y < s->h; ++y) {
    const Uint32* row = Row(s, y);
    int first = 0, last = s->w - 1;
    while (first < s->w && (row[first] >> 24) == 0) ++first;
    // A row with nothing drawn is skipped; past this check the row holds a visible pixel, which
    // stops the backward scan below.
    if (first == s->w) continue;
    while ((row[last] >> 24) == 0) --last;
    x0 = std::min(x0, first), x1 = std::max(x1, last);
    y0 = std::min(y0, y), y1 = y;
  }
  if (x1 < 0) return {0, 0, 0, 0};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Goes over the output pixels and looks up the source point for each, so the turned picture has no
// holes. The output grows to hold the whole turned rectangle.
SDL_Surface* SpriteCache::Turned(SDL_Surface* s, float degrees) {
  const float r = degrees * static_cast<float>(M_PI) / 180.0f;
  float c = std::cos(r), sn = std::sin(r);
  // Quarter turns exactly, so they move whole pixels.
  if (std::fmod(degrees, 90.0f) == 0.0f) c = std::round(c), sn = std::round(sn);
  const int w = s->w, h = s->h;
  // The small subtraction keeps rounding noise in the sine and cosine from adding a pixel.
  int W = static_cast<int>(std::ceil(std::fabs(w * c) + std::fabs(h * sn) - 1e-3f));
  int H = static_cast<int>(std::ceil(std::fabs(w * sn) + std::fabs(h * c) - 1e-3f));
  // The same parity as the picture keeps its centre on the same spot within a pixel.
  if ((W - w) % 2) ++W;
  // A 10 by 5 picture at 90 degrees needs 5 by 10 and becomes 6 by 11, so the offsets worked out
  // in Fill are the whole numbers 2 and -3.
  if ((H - h) % 2) ++H;
  SDL_Surface* out = NewSurface(W, H);
  if (!out) return nullptr;
  const float cxs = w * 0.5f, cys = h * 0.5f, cxd = W * 0.5f, cyd = H * 0.5f;
  for (int y = 0; y < H; ++y) {
    Uint32* to = Row(out, y);
    for (int x = 0; x < W; ++x) {
      // The source point that turns onto this pixel's centre (clockwise on a y-down screen).
      const float dx = x + 0.5f - cxd, dy = y + 0.5f - cyd;
      to[x] = Sample(s, dx * c + dy * sn + cxs - 0.5f, -dx * sn + dy * c + cys - 0.5f);
    }
  }
  return out;
}

// Fills out with the part of the scaled picture that starts at originX, originY. At scale 2 and
// originY 256, row 0 samples source row 256.5 / 2 - 0.5 = 127.75, just after the previous band's
// last row at 127.25, so bands join without a seam.
void SpriteCache::Resample(SDL_Surface* s, SDL_Surface* out, float scaleX, float scaleY, float originX, float originY) {
  for (int y = 0; y < out->h; ++y) {
    Uint32* to = Row(out, y);
    // Held at the picture's edge pixels, so a covered picture stays covered to its edges.
    const float sy = std::clamp((originY + y + 0.5f) / scaleY - 0.5f, 0.0f, s->h - 1.0f);
    for (int x = 0; x < out->w; ++x)
      to[x] = Sample(s, std::clamp((originX + x + 0.5f) / scaleX - 0.5f, 0.0f, s->w - 1.0f), sy);
  }
}

SpriteCache::Entry& SpriteCache::Band(Entry& big, int w, int h, int index, int bandHeight) {
  const int top = index * bandHeight;
  // The last band may be shorter: for h 600 and bands of 256, index 2 starts at 512 and has 88
  // rows.
  const int rows = std::clamp(h - top, 1, bandHeight);
  const std::string key = "band|" + big.id + "|" + std::to_string(big.width) + "x" + std::to_string(big.height) + "|" +
                          std::to_string(w) + "x" + std::to_string(h) + "|" + std::to_string(index) + "|" +
                          std::to_string(bandHeight);
  Entry& e = Composed(key, w, rows, [&](SDL_Surface* out) {
    if (big.pixels)
      Resample(big.pixels, out, static_cast<float>(w) / big.width, static_cast<float>(h) / big.height, 0.0f,
               static_cast<float>(top));
  });
  // Composed also returns bands made earlier; the flag makes sure each is added to the total once.
  if (!e.band) bandBytes += Bytes(e.pixels);
  e.band = true;
  return e;
}

// Always returns a surface of its own, never the entry's pixels, so the caller may tint or free
// it. Null when a step fails.
SDL_Surface* SpriteCache::MakeForm(Entry& e, int flip, int degrees, bool silhouette) {
  SDL_Surface* s = e.pixels;
  SDL_Surface* owned = nullptr;
  auto step = [&](SDL_Surface* next) {
    if (owned) SDL_FreeSurface(owned);
    owned = next;
    s = next;
  };
  // Mirroring comes before turning; the other way round it would reverse the direction of the
  // turn.
  if (flip) step(Mirrored(s, flip));
  if (s && silhouette) step(WhiteSilhouette(s));
  if (s && degrees) step(Turned(s, static_cast<float>(degrees)));
  if (s && !owned) step(SDL_DuplicateSurface(s));
  return s;
}

// Takes over s: it is either kept as the form's pixels or freed after the upload, so callers must
// not touch it afterwards. v.silhouette has to be set before the call, as it picks the blend mode.
void SpriteCache::Fill(Variant& v, const Entry& e, SDL_Surface* s) {
  ++made;
  v.width = s->w;
  v.height = s->h;
  v.offsetX = (e.width - s->w) * 0.5f;
  v.offsetY = (e.height - s->h) * 0.5f;
  v.solid = SolidPart(s);
  v.opaque = v.solid.w == s->w && v.solid.h == s->h;
  v.drawn = DrawnPart(s);
  if (lazyTextures) {
    v.pixels = s;
  } else {
    v.texture = MakeTexture(s, v.silhouette ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    SDL_FreeSurface(s);
  }
}

SpriteCache::Variant* SpriteCache::Form(Entry& e, int flip, int degrees, bool silhouette) {
  degrees = ((degrees % 360) + 360) % 360;
  flip &= SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL;
  const long key = VariantKey(flip, degrees, silhouette);
  // A form that failed stays in the map and answers null from then on, without being tried again.
  if (auto it = e.variants.find(key); it != e.variants.end()) return it->second.Drawable() ? &it->second : nullptr;
  Variant& v = e.variants[key];
  if (!e.pixels || !e.Drawable()) return nullptr;
  if (key == 0) {
    // The entry's own texture and pixels (its texture, where lazy, through Texture(e, v)).
    v = {e.lazy ? nullptr : e.texture, e.width, e.height, 0, 0, e.opaque, e.solid, e.drawn, e.lazy ? e.pixels : nullptr};
    return &v;
  }
  SDL_Surface* s = MakeForm(e, flip, degrees, silhouette);
  if (!s) return nullptr;
  v.silhouette = silhouette;
  Fill(v, e, s);
  return v.Drawable() ? &v : nullptr;
}

void SpriteCache::Tint(SDL_Surface* s, SDL_Color t) {
  for (int y = 0; y < s->h; ++y) {
    Uint32* row = Row(s, y);
    for (int x = 0; x < s->w; ++x) {
      const Uint32 p = row[x];
      // Each channel is multiplied and rounded down: 200 under a tint of 128 gives 200 * 128 / 255
      // = 100. Alpha is scaled the same way.
      row[x] = (((p >> 24) * t.a / 255) << 24) | ((((p >> 16) & 0xff) * t.r / 255) << 16) |
               ((((p >> 8) & 0xff) * t.g / 255) << 8) | ((p & 0xff) * t.b / 255);
    }
  }
}

// The flag in the result says whether the tint is already in the pixels. When it is false the
// caller gets the untinted form and has to apply the tint while drawing.
SpriteCache::TintedForm SpriteCache::Tinted(Entry& e, int flip, int degrees, SDL_Color tint) {
  // The AND of the four is 255 only if each of them is 255, a tint that changes nothing.
  if ((tint.r & tint.g & tint.b & tint.a) == 255) return {Form(e, flip, degrees, false), false};
  degrees = ((degrees % 360) + 360) % 360;
  flip &= SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL;
  const Uint32 packed = (Uint32{tint.r} << 24) | (Uint32{tint.g} << 16) | (Uint32{tint.b} << 8) | tint.a;
  const auto key = std::make_pair(VariantKey(flip, degrees, false), packed);
  if (auto it = e.baked.find(key); it != e.baked.end())
    return it->second.Drawable() ? TintedForm{&it->second, true} : TintedForm{Form(e, flip, degrees, false), false};
  // The tint is what has to hold, not the form: a swaying fighter asks for another turn every
  // frame or two in the same tint, and each of its turns is baked as it comes.
  if (std::find(e.bakedTints.begin(), e.bakedTints.end(), packed) == e.bakedTints.end()) {
    // A tint that changes every frame (a fade) never repeats.
    if (static_cast<int>(e.bakedTints.size()) >= kBakedPerPicture || !e.asked.Ask(packed, frame, kBakeAfterFrames))
      return {Form(e, flip, degrees, false), false};
    e.bakedTints.push_back(packed);
  }
  if (!e.pixels || !e.Drawable()) return {nullptr, false};
  SDL_Surface* s = MakeForm(e, flip, degrees, false);
  if (!s) return {Form(e, flip, degrees, false), false};
  Tint(s, tint);
  Variant& v = e.baked[key];
  Fill(v, e, s);
  if (!v.Drawable()) return {Form(e, flip, degrees, false), false};
  return {&v, true};
}

void SpriteCache::EndFrame() {
  // Entries used in the frame just drawn carry this number, so the pass over the budget leaves
  // their bands alone even if the total stays too high.
  const long drawn = frame++;
  if (bandBytes > kBandBytes) {
    std::vector<std::map<std::string, Entry>::iterator> unused;
    for (auto it = entries.begin(); it != entries.end(); ++it)
      if (it->second.band && it->second.lastUse != drawn) unused.push_back(it);
    // Oldest first. Erasing from a std::map leaves the other iterators valid, so the list can be
    // walked while entries go.
    std::sort(unused.begin(), unused.end(), [](const auto& a, const auto& b) { return a->second.lastUse < b->second.lastUse; });
    for (auto it : unused) {
      if (bandBytes <= kBandBytes) break;
      Free(it->second);
      entries.erase(it);
    }
  }
  // Bands of a large picture are big: those left behind go without waiting for a full cache.
  if (frame % 60 == 0)
    for (auto it = entries.begin(); it != entries.end();) {
      if (it->second.band && frame - it->second.lastUse > 120) {
        Free(it->second);
        it = entries.erase(it);
      } else {
        ++it;
      }
    }
  // Below 400 entries and masters together nothing but bands is dropped; from there on, whatever
  // has gone unused for more than 120 frames goes.
  if (entries.size() + masters.size() < 400) return;
  for (auto it = entries.begin(); it != entries.end();) {
    if (frame - it->second.lastUse > 120) {
      Free(it->second);
      it = entries.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = masters.begin(); it != masters.end();) {
    if (frame - it->second.lastUse > 120) {
      if (it->second.surface) SDL_FreeSurface(it->second.surface);
      it = masters.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace ev::sdl
