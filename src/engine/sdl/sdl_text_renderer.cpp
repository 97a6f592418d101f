/*
 * Lays out rich text with SDL_ttf, word by word, and copies each piece to the screen from cached
 * renderings. Draw measures the words, gathers them into lines, aligns those in the box and asks
 * ColouredRun for every piece, which falls back on the white rendering from RunTexture when a
 * colour has not settled. Pixels go out through BlendCopy when a software target is on offer and
 * the run suits it, otherwise as a texture through SDL. The frame counter stamps each run on use
 * and tells a colour's consecutive frames apart, so EndFrame has to follow the drawing of every
 * frame.
 */
#include "engine/sdl/sdl_text_renderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/log.h"
#include "engine/sdl/blend_copy.h"
#include "engine/sdl/sdl_sprite_cache.h"

namespace ev::sdl {

namespace {
const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";
const char* FontFile(int style) {
  switch (style) {
    case 1:
      return "DejaVuSans-Bold.ttf";
    case 2:
      return "DejaVuSans-Oblique.ttf";
    case 3:
      return "DejaVuSans-BoldOblique.ttf";
    default:
      return "DejaVuSans.ttf";
  }
}
// Bold is bit 0 and italic bit 1, matching the cases of FontFile: a bold italic run gives 3.
int StyleOf(const RichRun& r) { return (r.bold ? 1 : 0) | (r.italic ? 2 : 0); }
// Adding 0.5 rounds to nearest instead of down: 0.5 becomes 127.5 + 0.5 = 128.
Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Splits text into words, each keeping the spaces that follow it.
std::vector<std::string> Words(const std::string& s) {
  // A word ends at the first non-space after spaces, so "a  b" gives "a  " and "b". Leading spaces
  // form a piece of their own, and joining the pieces gives back the text.
  std::vector<std::string> out;
  std::string cur;
  bool inSpaces = false;
  for (char c : s) {
    if (c == ' ') {
      inSpaces = true;
    } else if (inSpaces) {
      out.push_back(cur);
      cur.clear();
      inSpaces = false;
    }
    cur += c;
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}
}  // namespace

TextRenderer::TextRenderer(SDL_Renderer* r) : renderer(r) {
  SDL_RendererInfo info{};
  keepPixels = SDL_GetRendererInfo(r, &info) == 0 && info.name && std::string(info.name) == "software";
  if (!TTF_WasInit() && TTF_Init() != 0) {
    Log::Warning(std::string("Text cannot be drawn: ") + TTF_GetError());
    return;
  }
  std::error_code ec;
  if (!std::filesystem::exists(std::string(kFontFolder) + FontFile(0), ec)) {
    Log::Warning(std::string("Font ") + kFontFolder + FontFile(0) + " is missing (package fonts-dejavu-core); texts are not drawn");
    return;
  }
  available = true;
}

TextRenderer::~TextRenderer() {
  // The renderer must still exist here, because destroying an SDL renderer destroys its textures
  // too.
  for (auto& [k, r] : runs) Free(r);
  for (auto& [k, r] : coloured) Free(r);
  for (auto& [k, f] : fonts)
    if (f) TTF_CloseFont(f);
}

TTF_Font* TextRenderer::Font(int px, int style) {
  px = std::clamp(px, 4, 400);
  auto key = std::make_pair(px, style);
  if (auto it = fonts.find(key); it != fonts.end()) return it->second;
  std::string file = std::string(kFontFolder) + FontFile(style);
  TTF_Font* f = TTF_OpenFont(file.c_str(), px);
  if (!f && style != 0) f = TTF_OpenFont((std::string(kFontFolder) + FontFile(0)).c_str(), px);
  if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  // A font that failed to open is stored as null, so the file is not tried again on every call.
  fonts[key] = f;
  return f;
}

int TextRenderer::Measure(const std::string& text, int px, int style) {
  if (text.empty()) return 0;
  std::string key = std::to_string(px) + "|" + std::to_string(style) + "|" + text;
  if (auto it = widths.find(key); it != widths.end()) return it->second;
  TTF_Font* f = Font(px, style);
  int w = 0, h = 0;
  if (f) TTF_SizeUTF8(f, text.c_str(), &w, &h);
  // Emptying the whole map bounds its size; widths are returned by value, so nothing points into
  // it.
  if (widths.size() > 4000) widths.clear();
  widths.emplace(std::move(key), w);
  return w;
}

SDL_Surface* TextRenderer::RenderSurface(const std::string& text, int px, bool bold) {
  if (!available || text.empty()) return nullptr;
  TTF_Font* f = Font(px, bold ? 1 : 0);
  if (!f) return nullptr;
  return TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
}

// Takes over s. A null s gives a run that is not Drawable but can still be cached, which saves
// rendering a failing text again on each frame.
TextRenderer::CachedRun TextRenderer::Keep(SDL_Surface* s) {
  CachedRun r{nullptr, s, 0, 0, frame};
  if (!s) return r;
  r.w = s->w;
  r.h = s->h;
  if (!keepPixels) {
    // The texture has to be made before the surface it is copied from is freed.
    Texture(r);
    SDL_FreeSurface(s);
    r.pixels = nullptr;
  }
  return r;
}

SDL_Texture* TextRenderer::Texture(CachedRun& r) {
  if (!r.texture && r.pixels && (r.texture = SDL_CreateTextureFromSurface(renderer, r.pixels)))
    SDL_SetTextureBlendMode(r.texture, SDL_BLENDMODE_BLEND);
  return r.texture;
}

size_t TextRenderer::Textures() const {
  size_t n = 0;
  for (const auto& [k, r] : runs) n += r.texture != nullptr;
  for (const auto& [k, r] : coloured) n += r.texture != nullptr;
  return n;
}

void TextRenderer::Free(CachedRun& r) {
  if (r.texture) SDL_DestroyTexture(r.texture);
  if (r.pixels) SDL_FreeSurface(r.pixels);
  r.texture = nullptr;
  r.pixels = nullptr;
}

TextRenderer::CachedRun* TextRenderer::RunTexture(const std::string& text, int px, int style) {
  std::string key = std::to_string(px) + "|" + std::to_string(style) + "|" + text;
  if (auto it = runs.find(key); it != runs.end()) {
    it->second.lastUse = frame;
    return it->second.Drawable() ? &it->second : nullptr;
  }
  TTF_Font* f = Font(px, style);
  if (!f) return nullptr;
  // The pointer returned stays valid while other runs are added, since std::map does not move its
  // entries; only erasing in EndFrame ends it.
  CachedRun& r = runs[key] = Keep(TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255}));
  return r.Drawable() ? &r : nullptr;
}

TextRenderer::CachedRun* TextRenderer::ColouredRun(const std::string& text, int px, int style, SDL_Color colour,
                                                         bool& baked) {
  baked = false;
  CachedRun* white = RunTexture(text, px, style);
  // The four bytes ANDed give 255 only if each is 255, so opaque white needs no coloured copy.
  if (!white || (colour.r & colour.g & colour.b & colour.a) == 255) return white;
  // The colour is packed as r, g, b, a from the top byte: 255, 128, 0, 255 becomes 0xFF8000FF.
  auto key = std::make_pair(std::to_string(px) + "|" + std::to_string(style) + "|" + text,
                            (Uint32{colour.r} << 24) | (Uint32{colour.g} << 16) | (Uint32{colour.b} << 8) | colour.a);
  if (auto it = coloured.find(key); it != coloured.end()) {
    it->second.lastUse = frame;
    baked = true;
    return &it->second;
  }
  // A colour that changes every frame (a fading number) never repeats and is never rendered.
  if (!asked.Ask(key, frame, SpriteCache::kBakeAfterFrames)) return white;
  TTF_Font* f = Font(px, style);
  CachedRun r = Keep(f ? TTF_RenderUTF8_Blended(f, text.c_str(), colour) : nullptr);
  if (!r.Drawable()) {
    Free(r);
    return white;
  }
  // Laid out by the white run's size.
  r.w = white->w;
  r.h = white->h;
  baked = true;
  return &(coloured[key] = r);
}

void TextRenderer::Draw(const std::vector<RichLine>& lines, const SDL_FRect& box, float sizeScale, Color tint,
                        HAlign h, VAlign v, bool wrap, float lineSpacing, bool solid) {
  if (!available || tint.a <= 0) return;
  struct Laid {
    std::vector<Piece> pieces;
    int width = 0, ascent = 0, height = 0;
  };
  std::vector<Laid> laid;
  auto finish = [&](Laid& l) {
    // Trailing spaces do not count for alignment.
    if (!l.pieces.empty()) {
      Piece& last = l.pieces.back();
      std::string trimmed = last.text;
      while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
      if (trimmed.size() != last.text.size()) {
        int tw = Measure(trimmed, last.px, last.style);
        // The line shrinks by the width of the removed spaces: a last piece of 30 that measures 24
        // trimmed takes 6 off.
        l.width -= last.w - tw;
        last.text = trimmed;
        last.w = tw;
      }
    }
    laid.push_back(std::move(l));
    l = Laid{};
  };
  for (auto& line : lines) {
    Laid cur;
    int fallbackPx = 10;
    for (auto& run : line.runs) {
      int px = std::max(4, static_cast<int>(std::lround(run.size * sizeScale)));
      fallbackPx = px;
      int style = StyleOf(run);
      TTF_Font* f = Font(px, style);
      if (!f) continue;
      for (auto& word : Words(run.text)) {
        int w = Measure(word, px, style);
        // The first word of a line is accepted however wide it is, so a word wider than the box
        // overflows instead of leaving an empty line before it. Half a pixel of slack absorbs
        // rounding.
        if (wrap && !cur.pieces.empty() && cur.width + w > box.w + 0.5f) {
          std::string trimmed = word;
          if (trimmed.find_first_not_of(' ') == std::string::npos) continue;  // spaces at a break vanish
          finish(cur);
        }
        cur.pieces.push_back({word, run.color, px, style, w, TTF_FontHeight(f)});
        cur.width += w;
        // The largest ascent sets the baseline shared by all sizes on the line.
        cur.ascent = std::max(cur.ascent, TTF_FontAscent(f));
        cur.height = std::max(cur.height, TTF_FontLineSkip(f));
      }
    }
    if (cur.pieces.empty()) {
      // An empty line still takes its height.
      if (TTF_Font* f = Font(fallbackPx, 0)) {
        cur.height = TTF_FontLineSkip(f);
        cur.ascent = TTF_FontAscent(f);
      }
    }
    finish(cur);
  }
  float total = 0;
  // Spacing applies between lines but not after the last: two lines of 20 at 1.5 total 20 * 1.5 +
  // 20 = 50.
  for (size_t i = 0; i < laid.size(); ++i) total += laid[i].height * (i + 1 < laid.size() ? lineSpacing : 1.0f);
  float y = box.y;
  // Text taller than the box sticks out equally at both ends: a total of 50 in a height of 40
  // starts 5 above it.
  if (v == VAlign::MIDDLE) y += (box.h - total) * 0.5f;
  else if (v == VAlign::BOTTOM) y += box.h - total;
  for (auto& l : laid) {
    float x = box.x;
    if (h == HAlign::CENTER) x += (box.w - l.width) * 0.5f;
    else if (h == HAlign::RIGHT) x += box.w - l.width;
    for (auto& p : l.pieces) {
      // A solid run takes its colour from tint but keeps its own alpha as a factor, so a
      // half-transparent run casts a half-strength shadow.
      const Color c = solid ? Color{tint.r, tint.g, tint.b, tint.a * p.color.a}
                            : Color{p.color.r * tint.r, p.color.g * tint.g, p.color.b * tint.b, p.color.a * tint.a};
      const SDL_Color colour{Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
      bool baked = false;
      CachedRun* run = p.text.empty() ? nullptr : ColouredRun(p.text, p.px, p.style, colour, baked);
      if (run) {
        TTF_Font* f = Font(p.px, p.style);
        // Moves smaller runs down onto the common baseline: ascent 20 on a line of ascent 30
        // shifts by 10.
        float baselineShift = static_cast<float>(l.ascent - (f ? TTF_FontAscent(f) : l.ascent));
        // A baked run already has the colour in its pixels; tinting it again would multiply the
        // colour twice.
        const SDL_Color mod{baked ? Uint8{255} : colour.r, baked ? Uint8{255} : colour.g, baked ? Uint8{255} : colour.b,
                            baked ? Uint8{255} : colour.a};
        // Whole-pixel positions keep the copy 1:1 and make the integer casts for BlendCopy exact.
        SDL_FRect dst{std::round(x), std::round(y + baselineShift), static_cast<float>(run->w), static_cast<float>(run->h)};
        // BlendCopy gets equal source and drawn sizes here. A coloured run whose surface differs
        // from the white run's size goes to SDL, which stretches it to dst.
        SDL_Surface* target = softwareTarget && BlendCopyHandles(run->pixels, SDL_BLENDMODE_BLEND) &&
                                      run->pixels->w == run->w && run->pixels->h == run->h
                                  ? softwareTarget()
                                  : nullptr;
        if (target) {
          SDL_Rect clip{0, 0, target->w, target->h};
          if (SDL_RenderIsClipEnabled(renderer)) SDL_RenderGetClipRect(renderer, &clip);
          BlendCopy(target, clip, run->pixels, {0, 0, run->w, run->h}, static_cast<int>(dst.x), static_cast<int>(dst.y),
                    SDL_BLENDMODE_BLEND, mod);
        } else if (SDL_Texture* t = Texture(*run)) {
          // The modulation stays on the texture, which draws in other colours share, so it is set
          // before every copy.
          SDL_SetTextureColorMod(t, mod.r, mod.g, mod.b);
          SDL_SetTextureAlphaMod(t, mod.a);
          SDL_RenderCopyF(renderer, t, nullptr, &dst);
        }
      }
      // Advances by the measured width even if nothing was drawn, keeping later pieces in place.
      x += p.w;
    }
    y += l.height * lineSpacing;
  }
}

void TextRenderer::DrawCentered(const std::string& text, SDL_FPoint c, float pixelSize, Color color, bool bold) {
  if (!available || text.empty()) return;
  RichLine line;
  line.runs.push_back({text, color, pixelSize, bold, false});
  // With wrapping off, the wide box only serves to centre the line on c.
  SDL_FRect box{c.x - 2000, c.y - pixelSize, 4000, pixelSize * 2};
  Draw({line}, box, 1.0f, Color::White(), HAlign::CENTER, VAlign::MIDDLE, false);
}

void TextRenderer::EndFrame() {
  ++frame;
  auto drop = [&](auto& cache) {
    if (cache.size() < 600) return;
    for (auto it = cache.begin(); it != cache.end();) {
      // Applies once a cache holds 600 runs: one last used on frame 100 goes when the counter
      // reaches 161.
      if (frame - it->second.lastUse > 60) {
        Free(it->second);
        it = cache.erase(it);
      } else {
        ++it;
      }
    }
  };
  drop(runs);
  drop(coloured);
}

}  // namespace ev::sdl
