/*
 * Draws one frame through SDL: world sprites first, then floating texts, then the UI draw list,
 * each under a clip rectangle. Sprites are gathered, sorted and placed before the first is
 * painted, because the background fill is skipped when the first picture covers the view. Pictures
 * come from the sprite cache; those held at their drawn size end in Copy, the others are scaled by
 * SDL or drawn as ready-scaled bands. Copy, the flash in Blit and Fill write straight into the
 * window surface when SoftwareTarget gives one, and fall back to SDL calls when it does not.
 * Pointers to cache entries are held while drawing, so the caches' EndFrame comes after the last
 * draw.
 */
#include "engine/sdl/sdl_renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/presentation/camera2d.h"
#include "engine/presentation/deferred_looks.h"
#include "engine/presentation/floating_text.h"
#include "engine/presentation/screen_layout.h"
#include "engine/presentation/sprite.h"
#include "engine/scene.h"
#include "engine/sdl/blend_copy.h"
#include "engine/sdl/blend_fill.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tree.h"
#include "engine/ui/widget.h"

namespace ev::sdl {

namespace {
// Clamps, then rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut
// to 255. Values a little under 1 also reach 255, so tests on the byte and tests on the float can
// differ there.
Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

SDL_FRect ToSdl(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

// Edges are rounded outward so that a partly covered pixel stays inside: 10.4 to 20.2 becomes 10
// to 21, a width of 11. The size is held at zero or more.
SDL_Rect ClipRect(const Rect& canvasClip, int w, int h) {
  Rect s = CanvasRectToScreen(canvasClip, w, h);
  int x0 = static_cast<int>(std::floor(s.x)), y0 = static_cast<int>(std::floor(s.y));
  int x1 = static_cast<int>(std::ceil(s.x + s.width)), y1 = static_cast<int>(std::ceil(s.y + s.height));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// The part of dst inside view, and the texture pixels that fall there (whole pixels, so the
// cut edge may differ from the exact one by less than a texture pixel).
bool CutToView(const SDL_FRect& dst, const SDL_FRect& view, const SpriteCache::Entry& e, SDL_Rect& part, SDL_FRect& shown) {
  // The overlap in screen pixels. Once it is known not to be empty, dst.w and dst.h must be above
  // zero, so the divisions below are sound.
  const float x0 = std::max(dst.x, view.x), y0 = std::max(dst.y, view.y);
  const float x1 = std::min(dst.x + dst.w, view.x + view.w), y1 = std::min(dst.y + dst.h, view.y + view.h);
  if (x1 <= x0 || y1 <= y0) return false;
  // Texture pixels per screen pixel. A texture 1000 wide drawn 2000 wide from x = -500 has sx =
  // 0.5; a view from 0 to 800 then needs texture pixels 250 to 650.
  const float sx = e.width / dst.w, sy = e.height / dst.h;
  const int px0 = std::max(0, static_cast<int>(std::floor((x0 - dst.x) * sx)));
  const int py0 = std::max(0, static_cast<int>(std::floor((y0 - dst.y) * sy)));
  const int px1 = std::min(e.width, static_cast<int>(std::ceil((x1 - dst.x) * sx)));
  const int py1 = std::min(e.height, static_cast<int>(std::ceil((y1 - dst.y) * sy)));
  if (px1 <= px0 || py1 <= py0) return false;
  part = {px0, py0, px1 - px0, py1 - py0};
  // Worked back from the whole texture pixels rather than from the view, so the scale stays that
  // of the full picture. It can reach slightly past the view, where the clip cuts it.
  shown = {dst.x + px0 / sx, dst.y + py0 / sy, (px1 - px0) / sx, (py1 - py0) / sy};
  return true;
}

SDL_Color Bytes(const Color& c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

// t (when there is one) in colour and alpha modulation mod.
SDL_Texture* Modulated(SDL_Texture* t, SDL_Color mod) {
  if (t) SDL_SetTextureColorMod(t, mod.r, mod.g, mod.b), SDL_SetTextureAlphaMod(t, mod.a);
  return t;
}

// Looks at the colour only: the flash's own alpha plays no part, and the drawing code weighs the
// flash by the sprite's alpha instead.
bool Flashing(const Color& flash) { return flash.r > 0.004f || flash.g > 0.004f || flash.b > 0.004f; }

// Counter-clockwise where y points up: 90 degrees takes (1, 0) to (0, 1). Used on world offsets,
// before they become screen points.
Vec2 Rotate(Vec2 v, float degrees) {
  float r = degrees * kDeg2Rad, c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}
}  // namespace

// The renderer's name decides whether SoftwareTarget may ever answer a surface. The text renderer
// is made first because the sprite cache is given a pointer to it, and its hook holds this
// object's address, so the Renderer must stay where it was built while texts can call it.
Renderer::Renderer(SDL_Renderer* r, const std::filesystem::path& contentDir) : renderer(r) {
  SDL_RendererInfo info{};
  software = SDL_GetRendererInfo(r, &info) == 0 && info.name && std::string(info.name) == "software";
  texts = std::make_unique<TextRenderer>(r);
  texts->softwareTarget = [this] { return SoftwareTarget(); };
  sprites = std::make_unique<SpriteCache>(r, contentDir / "sprites", texts.get());
}

void Renderer::Draw(Scene* scene, int outW, int outH) {
  stats = {};
  DeferredLooks::PlaceAll();
  SDL_RenderSetClipRect(renderer, nullptr);
  Rect view = ScreenLayout::Viewport(outW, outH);
  SDL_Rect viewClip{static_cast<int>(std::floor(view.x)), static_cast<int>(std::floor(view.y)),
                    static_cast<int>(std::ceil(view.width)), static_cast<int>(std::ceil(view.height))};
  // Opaque fills replace pixels instead of blending them: the software renderer blends each
  // pixel of a blended fill even at full alpha.
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  // Bars around the portrait frame, when the window is not portrait-shaped.
  if (viewClip.x > 0 || viewClip.y > 0 || viewClip.w < outW || viewClip.h < outH) {
    SDL_SetRenderDrawColor(renderer, 10, 9, 14, 255);
    SDL_RenderClear(renderer);
  }
  // SDL holds this clip for the world and floating texts. BandsInView and CurrentClip read it back
  // from the renderer, so it has to be set before DrawWorld.
  SDL_RenderSetClipRect(renderer, &viewClip);
  DrawWorld(scene, outW, outH, viewClip);
  DrawFloatingTexts(scene, outW, outH);
  DrawWidgets(outW, outH);
  SDL_RenderSetClipRect(renderer, nullptr);
  // Told only now that the frame is over, since the drawing above used entries and forms borrowed
  // from the caches.
  sprites->EndFrame();
  texts->EndFrame();
}

// Where and how one sprite is drawn this frame.
struct Renderer::Placed {
  Sprite* sprite;
  // Borrowed from the cache and held while the entries of later sprites are fetched, so Get must
  // not move or drop entries handed out earlier in the frame.
  SpriteCache::Entry* entry;
  // The rectangle before any turn; Blit, SDL or DrawDecals applies the rotation about pivot.
  SDL_FRect dst;
  SDL_FPoint pivot;  // the screen point it turns about
  float rotation;    // world degrees, counter-clockwise
  // SDL_RendererFlip bits, with mirroring by a negative node scale already worked in.
  int flip;
  Color color, flash;
};

// Works in two passes: the first places the visible sprites, the second paints them. Without a
// main camera the list stays empty and the view gets the fallback background colour.
void Renderer::DrawWorld(Scene* scene, int outW, int outH, const SDL_Rect& viewClip) {
  Camera2D* cam = Camera2D::Main();
  std::vector<Placed> placed;
  if (cam) {
    std::vector<Sprite*> list;
    for (Sprite* s : Sprite::Enabled())
      if ((!scene || &s->GetScene() == scene) && s->IsDrawn()) list.push_back(s);
    // Sorts by sorting order, then depth, then height on the field. The sort is stable, so sprites
    // equal in all three keep the order in which Sprite::Enabled() lists them.
    std::stable_sort(list.begin(), list.end(), [](Sprite* a, Sprite* b) {
      if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
      const Vec3 pa = a->GetNode().Position(), pb = b->GetNode().Position();
      if (pa.z != pb.z) return pa.z > pb.z;  // farther first
      return pa.y > pb.y;  // on the field, lower on the screen is nearer: drawn later
    });
    const float ppu = cam->PixelsPerUnit(outW, outH);
    placed.reserve(list.size());
    for (Sprite* s : list) {
      Node& n = s->GetNode();
      Vec3 scale = n.LossyScale();
      float rotation = n.Rotation() + s->pose.rotation;
      // Only the magnitude of the node's scale counts towards the size; its sign becomes a mirror
      // flag below.
      Vec2 size{s->size.x * std::fabs(scale.x) * s->pose.scale.x, s->size.y * std::fabs(scale.y) * s->pose.scale.y};
      // The pose offset turns with the node but not with the pose's own rotation, and it is not
      // scaled.
      Vec2 anchor = n.Position2D() + Rotate(s->pose.offset, n.Rotation()) + cam->drawOffset;
      // The longer side in full, not half of it: the anchor is the pivot, which need not be the
      // middle of the picture.
      float radius = std::max(std::fabs(size.x), std::fabs(size.y));
      if (!cam->IsVisible(anchor, radius)) continue;
      Vec2 px = cam->WorldToScreen(anchor, outW, outH);
      float w = size.x * ppu, h = size.y * ppu;
      // Anything smaller would round to zero pixels in the request to the cache.
      if (w < 0.5f || h < 0.5f) continue;
      // Two mirrorings cancel out: flipX set on a node with a negative x scale draws the picture
      // unmirrored.
      bool flipX = s->flipX != (scale.x < 0), flipY = s->flipY != (scale.y < 0);
      int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
      auto& e = sprites->Get(s->spriteId, static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)));
      if (!e.Drawable()) continue;
      // An exact entry is copied 1:1, so its own size replaces the computed one. This comes before
      // the pivot is worked out, which keeps the pivot on the same screen point.
      if (e.exact) w = static_cast<float>(e.width), h = static_cast<float>(e.height);
      // The pivot is a fraction from the bottom-left; SDL measures from the top-left.
      SDL_FPoint centre{w * s->pivot.x, h * (1.0f - s->pivot.y)};
      placed.push_back({s, &e, {px.x - centre.x, px.y - centre.y, w, h}, {px.x, px.y}, rotation, flip, s->DrawColor(),
                        s->FlashColor()});
    }
  }
  // The view's background, unless the first picture drawn (a zone's ground) covers all of it.
  // The bands of the first picture found on the way are drawn as found.
  std::vector<BandCopy> frontBands;
  // CoversView fills frontBands even on some of the paths where it answers false, and the loop
  // below reuses them either way. They stay empty when it stops before looking for bands.
  if (placed.empty() || !CoversView(placed.front(), viewClip, frontBands)) {
    Color bg = cam ? cam->background : Color{0.08f, 0.07f, 0.10f, 1};
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, Byte(bg.r), Byte(bg.g), Byte(bg.b), 255);
    SDL_RenderFillRect(renderer, &viewClip);
    stats.backgroundFilled = true;
  }
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  const Rect view = ScreenLayout::Viewport(outW, outH);
  const SDL_FRect viewPx{view.x, view.y, view.width, view.height};
  for (Placed& p : placed) {
    SpriteCache::Entry& e = *p.entry;
    const SDL_FRect& dst = p.dst;
    const int flip = p.flip;
    const float rotation = p.rotation;
    const Color c = p.color, flash = p.flash;
    // Exact entries go through Blit, straight ones without a flash through bands made at the drawn
    // size, and the rest are scaled by SDL on each frame. World rotation is negated because SDL
    // turns clockwise for positive angles.
    if (e.exact) {
      Blit(e, dst, p.pivot, -rotation, flip, c, flash);
    } else if (flip == 0 && std::fabs(rotation) < 1e-3f && !Flashing(flash)) {
      // The bands found for the background test still hold: neither the rectangle nor the clip has
      // changed since then.
      if (&p == &placed.front() && !frontBands.empty()) DrawBands(frontBands, c);
      else DrawBands(BandsInView(e, dst), c);
    } else {
      // A large picture turned or mirrored is cut to the part in view first: software
      // rendering would otherwise scale all of it every frame.
      SDL_FPoint centre{p.pivot.x - dst.x, p.pivot.y - dst.y};
      // SDL_RenderCopyExF measures the turning point from the rectangle's corner, not from the
      // screen's.
      SDL_Texture* t = Modulated(sprites->Texture(e), Bytes(c));
      // An opaque picture at full alpha can replace pixels outright; others need blending.
      if (t) SDL_SetTextureBlendMode(t, e.opaque && c.a >= 1.0f ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_Rect part{0, 0, e.width, e.height};
      SDL_FRect shown = dst;
      // Only a picture that is neither turned nor mirrored is cut, and such a one reaches this
      // branch only when it flashes. It must also be over one and a half times the view in width
      // or height; on a view 400 wide, that is more than 600.
      const bool cut = flip == 0 && std::fabs(rotation) < 1e-3f && e.width > 0 && e.height > 0 &&
                       (dst.w > viewPx.w * 1.5f || dst.h > viewPx.h * 1.5f) && CutToView(dst, viewPx, e, part, shown);
      if (cut) SDL_RenderCopyF(renderer, t, &part, &shown);
      else SDL_RenderCopyExF(renderer, t, nullptr, &dst, -rotation, &centre, static_cast<SDL_RendererFlip>(flip));
      ++stats.scaled;
      if (Flashing(flash))
        if (auto* sil = sprites->Form(e, 0, 0, true)) {
          // The form is asked for unturned and unmirrored because SDL applies both in the call
          // below. The sprite's alpha weighs the flash, so it fades along with the sprite.
          SDL_Texture* st = Modulated(sprites->Texture(e, *sil), {Byte(flash.r), Byte(flash.g), Byte(flash.b), Byte(c.a)});
          SDL_RenderCopyExF(renderer, st, nullptr, &dst, -rotation, &centre, static_cast<SDL_RendererFlip>(flip));
        }
    }
    // Painted right after their sprite, so decals lie over it but under the sprites that follow.
    if (!p.sprite->decals.empty()) DrawDecals(*p.sprite, dst, p.pivot, -rotation, flip);
    ++stats.sprites;
  }
}

// Answers true only when the picture is sure to hide the whole view. A wrong true would leave
// pixels of the view unpainted in this frame, so doubtful cases answer false and cost one fill.
bool Renderer::CoversView(const Placed& p, const SDL_Rect& viewClip, std::vector<BandCopy>& bands) {
  const SpriteCache::Entry& e = *p.entry;
  // Only a picture that DrawWorld will draw as bands qualifies, and it must have full alpha once
  // rounded to a byte.
  if (e.exact || p.flip != 0 || std::fabs(p.rotation) >= 1e-3f || Flashing(p.flash) || Byte(p.color.a) != 255) return false;
  bands = BandsInView(*p.entry, p.dst);
  if (bands.empty()) return false;
  // Bands follow each other without a gap: together they cover the view when the first
  // starts above it, the last ends below it, and each is fully covered where the view sees it.
  if (bands.front().to.y > viewClip.y || bands.back().to.y + bands.back().to.h < viewClip.y + viewClip.h) return false;
  // A band has to span the view from side to side, and the part of it in view must be opaque or
  // lie inside its solid rectangle.
  for (const BandCopy& b : bands) {
    SDL_Rect seen;
    if (!b.band->Drawable() || b.to.x > viewClip.x || b.to.x + b.to.w < viewClip.x + viewClip.w ||
        !SDL_IntersectRect(&b.to, &viewClip, &seen))
      return false;
    if (b.band->opaque) continue;
    // The visible part in the band's own coordinates: a band placed at y = -20 in a view starting
    // at 0 is seen from its row 20 on.
    const SDL_Rect inBand{seen.x - b.to.x, seen.y - b.to.y, seen.w, seen.h};
    SDL_Rect solid;
    // The intersection equals inBand only when the solid rectangle contains it completely.
    if (!SDL_IntersectRect(&b.band->solid, &inBand, &solid) || solid.w != inBand.w || solid.h != inBand.h) return false;
  }
  return true;
}

// Splits the picture at its drawn size into horizontal strips and fetches only those near the
// view, so a tall picture is not prepared in full. The result is empty for a size that rounds to
// zero or a picture outside the view sideways.
std::vector<Renderer::BandCopy> Renderer::BandsInView(SpriteCache::Entry& e, const SDL_FRect& dst) {
  std::vector<BandCopy> out;
  const int w = static_cast<int>(std::lround(dst.w)), h = static_cast<int>(std::lround(dst.h));
  const int x = static_cast<int>(std::lround(dst.x)), y = static_cast<int>(std::lround(dst.y));
  if (w <= 0 || h <= 0) return out;
  // The current clip, or the whole output when clipping is off; SDL reports an empty clip
  // rectangle in that case.
  SDL_Rect view{0, 0, 0, 0};
  if (SDL_RenderIsClipEnabled(renderer)) SDL_RenderGetClipRect(renderer, &view);
  else SDL_GetRendererOutputSize(renderer, &view.w, &view.h);
  if (x >= view.x + view.w || x + w <= view.x) return out;
  // With strips of 100 pixels, a picture 1200 high at y = -250 and a view from 0 to 800, first is
  // 250 / 100 = 2 and last is the smaller of 11 and 1050 / 100 = 10. A picture wholly above the
  // view gets first greater than last and so no strips. A strip just outside the view may be
  // included; the clip drops it.
  const int first = std::max(0, (view.y - y) / kBandHeight);
  const int last = std::min((h - 1) / kBandHeight, (view.y + view.h - y) / kBandHeight);
  for (int i = first; i <= last; ++i) {
    auto& band = sprites->Band(e, w, h, i, kBandHeight);
    out.push_back({&band, {x, y + i * kBandHeight, band.width, band.height}});
  }
  return out;
}

// Draws each band 1:1 in its place and passes over one whose plain form cannot be had. The colour
// is applied as modulation, so bands need not be remade when it changes.
void Renderer::DrawBands(const std::vector<BandCopy>& bands, Color c) {
  for (const BandCopy& b : bands) {
    SpriteCache::Entry& band = *b.band;
    if (SpriteCache::Variant* plain = sprites->Form(band, 0, 0, false))
      Copy(band, *plain, Bytes(c), {0, 0, band.width, band.height}, b.to, Byte(c.a) == 255);
  }
}

// Copies src of one form to the screen without scaling; src and to must have the same size, as the
// direct path reads only the position of to. fullAlpha says that mod leaves alpha alone, which is
// what allows solid areas to replace pixels instead of blending.
void Renderer::Copy(SpriteCache::Entry& e, SpriteCache::Variant& v, SDL_Color mod, SDL_Rect src, SDL_Rect to,
                    bool fullAlpha) {
  // Shrinks the copy to the rectangle that holds drawn pixels and moves the target by the same
  // amount: if that rectangle starts at (5, 3) in a src from (0, 0), to moves by 5 and 3.
  if (!v.opaque) {
    SDL_Rect kept;
    if (!SDL_IntersectRect(&src, &v.drawn, &kept)) return;
    to = {to.x + kept.x - src.x, to.y + kept.y - src.y, kept.w, kept.h};
    src = kept;
  }
  SDL_Rect core{0, 0, 0, 0};
  // whole means that all of src may replace the screen. For an opaque form the test stops early
  // and core stays empty, which is harmless because whole leads to a single copy.
  const bool whole = v.opaque || (SDL_IntersectRect(&v.solid, &src, &core) && core.w == src.w && core.h == src.h);
  // The form is checked first because SoftwareTarget flushes the renderer's queue, which is wasted
  // work when BlendCopy cannot take the picture.
  if (SDL_Surface* target = BlendCopyHandles(v.pixels, SDL_BLENDMODE_BLEND) ? SoftwareTarget() : nullptr) {
    // One blended copy gives what the split below gives: a covered pixel blended replaces.
    BlendCopy(target, CurrentClip(target), v.pixels, src, to.x, to.y,
              fullAlpha && whole ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND, mod);
    ++stats.ownCopies;
    return;
  }
  SDL_Texture* t = Modulated(sprites->Texture(e, v), mod);
  if (!t) return;
  // One copy is enough when nothing can be split off: alpha is reduced, the whole part is solid,
  // or it has no solid run.
  if (!fullAlpha || whole || core.w <= 0 || core.h <= 0) {
    SDL_SetTextureBlendMode(t, fullAlpha && whole ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(renderer, t, &src, &to);
    return;
  }
  // The solid run crosses src from side to side (rows) or top to bottom (columns): the parts
  // before and after it are blended.
  SDL_Rect before, after;
  // For a src 60 rows high from 0 and a core of rows 10 to 49, before takes 10 rows from 0 and
  // after takes 10 rows from 50.
  if (core.w == src.w) {
    before = {src.x, src.y, src.w, core.y - src.y};
    after = {src.x, core.y + core.h, src.w, src.y + src.h - core.y - core.h};
  } else {
    before = {src.x, src.y, core.x - src.x, src.h};
    after = {core.x + core.w, src.y, src.x + src.w - core.x - core.w, src.h};
  }
  // Empty pieces are passed over, as when the solid run touches an edge of src. The offset of a
  // piece within src is carried over to the target.
  auto piece = [&](const SDL_Rect& part, SDL_BlendMode mode) {
    if (part.w <= 0 || part.h <= 0) return;
    SDL_SetTextureBlendMode(t, mode);
    const SDL_Rect d{to.x + part.x - src.x, to.y + part.y - src.y, part.w, part.h};
    SDL_RenderCopy(renderer, t, &part, &d);
  };
  piece(before, SDL_BLENDMODE_BLEND);
  piece(core, SDL_BLENDMODE_NONE);
  piece(after, SDL_BLENDMODE_BLEND);
}

// Draws an entry at its own size with mirroring, turn, tint and flash. degrees are clockwise on
// the screen, and dst is the rectangle before the turn.
void Renderer::Blit(SpriteCache::Entry& e, const SDL_FRect& dst, SDL_FPoint pivot, float degrees, int flip,
                    Color c, Color flash) {
  // Whole degrees: half a degree is less than a pixel at the edge of a fighter.
  const int turn = static_cast<int>(std::lround(degrees));
  const SDL_Color tint{Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
  // baked tells that the returned form already carries the tint in its pixels. It is then copied
  // with white modulation below, or the tint would be applied twice.
  const auto [v, baked] = sprites->Tinted(e, flip, turn, tint);
  if (!v) return;
  float x = dst.x, y = dst.y;
  if (turn % 360 != 0) {
    // The picture turns about the pivot: its centre moves around it, the turned form is
    // centred there.
    const float r = static_cast<float>(turn) * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
    // The vector from the pivot to the picture's centre, turned with y pointing down. With the
    // pivot at (100, 100) and the centre 50 above it, a turn of 90 puts the centre at (150, 100),
    // to the right.
    const float dx = dst.x + dst.w * 0.5f - pivot.x, dy = dst.y + dst.h * 0.5f - pivot.y;
    x = pivot.x + dx * cs - dy * sn - dst.w * 0.5f;
    y = pivot.y + dx * sn + dy * cs - dst.h * 0.5f;
  }
  // The form's offsets correct for its size differing from dst. They are added before rounding, so
  // the position is rounded only once.
  const SDL_Rect to{static_cast<int>(std::lround(x + v->offsetX)), static_cast<int>(std::lround(y + v->offsetY)), v->width,
                    v->height};
  Copy(e, *v, baked ? SDL_Color{255, 255, 255, 255} : tint, {0, 0, v->width, v->height}, to, baked || tint.a == 255);
  if (Flashing(flash))
    if (auto* sil = sprites->Form(e, flip, turn, true)) {
      // The silhouette goes over the sprite at the same place, in the flash colour and weighed by
      // the sprite's alpha.
      const SDL_Color mod{Byte(flash.r), Byte(flash.g), Byte(flash.b), Byte(c.a)};
      if (SDL_Surface* target = BlendCopyHandles(sil->pixels, SDL_BLENDMODE_ADD) ? SoftwareTarget() : nullptr) {
        BlendCopy(target, CurrentClip(target), sil->pixels, {0, 0, sil->width, sil->height}, to.x, to.y,
                  SDL_BLENDMODE_ADD, mod);
        ++stats.ownCopies;
      } else {
        SDL_RenderCopy(renderer, Modulated(sprites->Texture(e, *sil), mod), nullptr, &to);
      }
    }
  if (turn % 360 != 0) ++stats.turned;
  // The four bytes joined by & give 255 only if each of them is 255, so this counts copies that
  // needed modulation.
  if (!baked && (tint.r & tint.g & tint.b & tint.a) != 255) ++stats.tinted;
}

// Each decal takes its part of the sprite's rectangle (mirrored with the sprite) and turns
// about the sprite's own pivot, so it sits where it belongs through every pose.
void Renderer::DrawDecals(const Sprite& s, const SDL_FRect& dst, SDL_FPoint pivot, float degrees, int flip) {
  const Color base = s.DrawColor();
  const Color flash = s.FlashColor();
  for (const SpriteDecal& d : s.decals) {
    // A mirrored decal is measured from the other side: x = 0.1 with width 0.3 becomes 1 - 0.1 -
    // 0.3 = 0.6.
    const float fx = (flip & SDL_FLIP_HORIZONTAL) ? 1.0f - d.area.x - d.area.width : d.area.x;
    // Areas count upward from the bottom and the screen downward: y = 0.2 with height 0.3 starts
    // 0.5 from the top. A vertical flip undoes that, leaving y as it is.
    const float fy = (flip & SDL_FLIP_VERTICAL) ? d.area.y : 1.0f - d.area.y - d.area.height;
    SDL_FRect part{dst.x + dst.w * fx, dst.y + dst.h * fy, dst.w * d.area.width, dst.h * d.area.height};
    if (part.w < 0.5f || part.h < 0.5f) continue;
    auto& e = sprites->Get(d.spriteId, static_cast<int>(std::lround(part.w)), static_cast<int>(std::lround(part.h)));
    if (!e.Drawable()) continue;
    // Multiplied by the sprite's colour, so a decal darkens and fades with its sprite.
    const Color c{base.r * d.color.r, base.g * d.color.g, base.b * d.color.b, base.a * d.color.a};
    if (e.exact) {
      // Kept centred on its part at the size it was made.
      part = {part.x + (part.w - e.width) * 0.5f, part.y + (part.h - e.height) * 0.5f, static_cast<float>(e.width),
              static_cast<float>(e.height)};
      // The sprite's pivot is passed on, not the decal's centre, so that both turn as one piece.
      Blit(e, part, pivot, degrees, flip, c, flash);
      continue;
    }
    // Relative to the decal's corner; it may lie outside the decal.
    SDL_FPoint centre{pivot.x - part.x, pivot.y - part.y};
    SDL_RenderCopyExF(renderer, Modulated(sprites->Texture(e), Bytes(c)), nullptr, &part, degrees, &centre,
                      static_cast<SDL_RendererFlip>(flip));
    ++stats.scaled;
  }
}

void Renderer::DrawFloatingTexts(Scene* scene, int outW, int outH) {
  Camera2D* cam = Camera2D::Main();
  float canvasScale = ScreenLayout::Scale(outW, outH);
  for (FloatingText* t : FloatingText::Enabled()) {
    // A null scene means texts of all scenes are drawn, as it does for sprites.
    if ((scene && &t->GetScene() != scene) || !t->IsDrawn()) continue;
    Vec2 pos = t->GetNode().Position2D();
    Vec2 px;
    if (t->space == FloatingText::Spaces::WORLD) {
      // A world text has no place on the screen without a camera; texts in the other space are
      // still drawn.
      if (!cam) continue;
      // Adds the same camera offset as the sprites get, so both shift together.
      px = cam->WorldToScreen(pos + cam->drawOffset, outW, outH);
    } else {
      px = ScreenLayout::CanvasToScreen(pos, outW, outH);
    }
    // A dark rim first so numbers read over any background.
    float size = t->fontSize * t->scale * canvasScale;
    Color c = t->DrawColor();
    Color rim{0, 0, 0, c.a * 0.6f};
    // The rim's shift grows with the text but is at least one pixel: size 40 gives 2.4, while size
    // 10 would give 0.6 and is raised to 1.
    float o = std::max(1.0f, size * 0.06f);
    texts->DrawCentered(t->text, {px.x + o, px.y + o}, size, rim);
    texts->DrawCentered(t->text, {px.x, px.y}, size, c);
    ++stats.floatingTexts;
  }
}

// Draws a plain colour, a nine-piece frame or a simple picture, filled as far as FilledFraction
// says. Each branch sets the clip itself before drawing.
void Renderer::DrawImage(const UIDrawItem& item, const SDL_Rect& clip, int outW, int outH) {
  const Image& img = *item.image;
  Rect f = img.FilledFraction();
  if (f.width <= 0 || f.height <= 0) return;
  Rect r = CanvasRectToScreen(item.rect, outW, outH);
  Rect dst = r;
  if (img.preserveAspect && !img.spriteId.empty() && img.type == Image::Types::SIMPLE) {
    float aspect = sprites->Aspect(img.spriteId);
    float w = r.width, h = r.height;
    // Fits the picture inside the rectangle and centres it: for a box of 200 by 100 and an aspect
    // of 1, the width becomes 100 and the left edge moves in by 50.
    if (w / std::max(1.0f, h) > aspect) w = h * aspect;
    else h = w / aspect;
    dst = {r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
  }
  // The filled part: fractions are y-up, the screen is y-down.
  SDL_FRect part{dst.x + dst.width * f.x, dst.y + dst.height * (1.0f - f.y - f.height), dst.width * f.width,
                 dst.height * f.height};
  const Color& c = item.color;
  if (img.spriteId.empty()) {
    SDL_RenderSetClipRect(renderer, &clip);
    Fill(part, {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)});
    return;
  }
  if (img.type == Image::Types::SLICED) {
    // Nine pieces: corners keep their size, edges stretch one way, the middle both. The fill
    // cuts the whole frame through the clip.
    SDL_Rect fillClip{static_cast<int>(std::floor(part.x)), static_cast<int>(std::floor(part.y)),
                      static_cast<int>(std::ceil(part.w)), static_cast<int>(std::ceil(part.h))};
    SDL_Rect both;
    if (!SDL_IntersectRect(&clip, &fillClip, &both)) return;
    SDL_RenderSetClipRect(renderer, &both);
    SDL_FPoint natural = sprites->NaturalSize(img.spriteId);
    // Without a known natural size the drawn size stands in, which also keeps the divisions by
    // natural away from zero.
    if (natural.x <= 0 || natural.y <= 0) natural = {dst.width, dst.height};
    float k = ScreenLayout::Scale(outW, outH) * item.scale * img.borderScale;  // pixels per picture unit
    auto& e = sprites->Get(img.spriteId, static_cast<int>(std::ceil(natural.x * k)),
                           static_cast<int>(std::ceil(natural.y * k)));
    if (!e.Drawable()) return;
    float sx = e.width / natural.x, sy = e.height / natural.y;  // texture pixels per picture unit
    float dl = img.borderLeft * k, dr = img.borderRight * k, dt = img.borderTop * k, db = img.borderBottom * k;
    // Borders never overlap on a small rectangle.
    float fx = std::min(1.0f, dst.width / std::max(1e-3f, dl + dr)), fy = std::min(1.0f, dst.height / std::max(1e-3f, dt + db));
    // Opposite borders shrink by a common factor: two of 30 on a rectangle 40 wide are scaled by
    // 2/3 to 20 each, leaving no middle.
    dl *= fx, dr *= fx, dt *= fy, db *= fy;
    int sl = static_cast<int>(img.borderLeft * sx), sr = static_cast<int>(img.borderRight * sx);
    int st = static_cast<int>(img.borderTop * sy), sb = static_cast<int>(img.borderBottom * sy);
    // Four cut lines per axis bound three columns or rows; the matching dstX and dstY below pair
    // each source piece with its target.
    int srcX[4] = {0, sl, e.width - sr, e.width}, srcY[4] = {0, st, e.height - sb, e.height};
    // The frame is put together once at its drawn size and then copied 1:1.
    const int W = static_cast<int>(std::lround(dst.width)), H = static_cast<int>(std::lround(dst.height));
    if (W <= 0 || H <= 0 || !e.pixels) return;
    int dstX[4] = {0, static_cast<int>(std::lround(dl)), W - static_cast<int>(std::lround(dr)), W};
    int dstY[4] = {0, static_cast<int>(std::lround(dt)), H - static_cast<int>(std::lround(db)), H};
    // The key holds the picture, its texture size, the drawn size and the inner cut lines. Colour
    // is left out because Copy applies it as modulation, so a fading frame is not composed again.
    // Anything new that alters the composed pixels must join the key.
    std::string key = "frame|" + img.spriteId + "|" + std::to_string(e.width) + "x" + std::to_string(e.height);
    for (int v : {W, H, dstX[1], dstX[2], dstY[1], dstY[2]}) key += "|" + std::to_string(v);
    auto& framed = sprites->Composed(key, W, H, [&](SDL_Surface* out) {
      for (int yi = 0; yi < 3; ++yi)
        for (int xi = 0; xi < 3; ++xi) {
          SDL_Rect src{srcX[xi], srcY[yi], srcX[xi + 1] - srcX[xi], srcY[yi + 1] - srcY[yi]};
          SDL_Rect d{dstX[xi], dstY[yi], dstX[xi + 1] - dstX[xi], dstY[yi + 1] - dstY[yi]};
          // A border of zero, or a middle squeezed out by the borders, leaves an empty piece with
          // nothing to stretch.
          if (src.w <= 0 || src.h <= 0 || d.w <= 0 || d.h <= 0) continue;
          SDL_SoftStretchLinear(e.pixels, &src, out, &d);
        }
    });
    SpriteCache::Variant* plain = sprites->Form(framed, 0, 0, false);
    if (!plain) return;
    const SDL_Rect to{static_cast<int>(std::lround(dst.x)), static_cast<int>(std::lround(dst.y)), W, H};
    Copy(framed, *plain, Bytes(c), {0, 0, W, H}, to, Byte(c.a) == 255);
    return;
  }
  SDL_RenderSetClipRect(renderer, &clip);
  // Asked for at the full size, not that of the filled part, so a bar that fills up keeps using
  // one cached picture.
  auto& e = sprites->Get(img.spriteId, static_cast<int>(std::lround(dst.width)), static_cast<int>(std::lround(dst.height)));
  if (!e.Drawable()) return;
  // The filled part in texture pixels, with y turned over: a quarter filled from the bottom of a
  // picture 20 high gives rows 15 to 19. At least one pixel is kept so that a tiny fill still
  // shows.
  SDL_Rect src{static_cast<int>(e.width * f.x), static_cast<int>(e.height * (1.0f - f.y - f.height)),
               std::max(1, static_cast<int>(e.width * f.width)), std::max(1, static_cast<int>(e.height * f.height))};
  if (e.exact) {
    // Takes its size from src, not from part, because Copy does not scale.
    const SDL_Rect to{static_cast<int>(std::lround(part.x)), static_cast<int>(std::lround(part.y)), src.w, src.h};
    if (SpriteCache::Variant* plain = sprites->Form(e, 0, 0, false)) Copy(e, *plain, Bytes(c), src, to, Byte(c.a) == 255);
  } else if (SDL_Texture* t = Modulated(sprites->Texture(e), Bytes(c))) {
    SDL_SetTextureBlendMode(t, e.opaque && Byte(c.a) == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderCopyF(renderer, t, &src, &part);
    ++stats.scaled;
  }
}

// Paints the items in list order, so later ones cover earlier ones.
void Renderer::DrawWidgets(int outW, int outH) {
  float canvasScale = ScreenLayout::Scale(outW, outH);
  Rect view = ScreenLayout::Viewport(outW, outH);
  SDL_Rect frameClip{static_cast<int>(std::floor(view.x)), static_cast<int>(std::floor(view.y)),
                     static_cast<int>(std::ceil(view.width)), static_cast<int>(std::ceil(view.height))};
  for (const UIDrawItem& item : BuildUIDrawList()) {
    SDL_Rect clip = frameClip;
    if (item.clipped) {
      SDL_Rect inner = ClipRect(item.clip, outW, outH);
      // An item whose clip misses the frame is dropped here and is not counted in the stats.
      if (!SDL_IntersectRect(&inner, &frameClip, &clip)) continue;
    }
    if (item.kind == UIDrawItem::Kinds::IMAGE) {
      DrawImage(item, clip, outW, outH);
    } else {
      // The text renderer is not handed the clip, so it is set on the SDL renderer before drawing.
      SDL_RenderSetClipRect(renderer, &clip);
      const Text& t = *item.text;
      Rect r = CanvasRectToScreen(item.rect, outW, outH);
      auto h = t.alignment == Text::HorizontalAlignments::LEFT    ? TextRenderer::HAlign::LEFT
               : t.alignment == Text::HorizontalAlignments::RIGHT ? TextRenderer::HAlign::RIGHT
                                                                  : TextRenderer::HAlign::CENTER;
      auto v = t.verticalAlignment == Text::VerticalAlignments::TOP      ? TextRenderer::VAlign::TOP
               : t.verticalAlignment == Text::VerticalAlignments::BOTTOM ? TextRenderer::VAlign::BOTTOM
                                                                         : TextRenderer::VAlign::MIDDLE;
      const auto& lines = t.Lines();
      float sizeScale = canvasScale * item.scale;
      if (t.shadowColor.a > 0) {
        Color sc = t.shadowColor;
        // The shadow fades with its text.
        sc.a *= item.color.a;
        SDL_FRect shadowBox = ToSdl(r);
        shadowBox.x += t.shadowOffset.x * sizeScale;
        // Subtracted because canvas offsets point up while screen y grows downward.
        shadowBox.y -= t.shadowOffset.y * sizeScale;
        texts->Draw(lines, shadowBox, sizeScale, sc, h, v, t.wrap, t.lineSpacing, true);
      }
      texts->Draw(lines, ToSdl(r), sizeScale, item.color, h, v, t.wrap, t.lineSpacing);
    }
    ++stats.widgets;
  }
  SDL_RenderSetClipRect(renderer, &frameClip);
}

// Answers the window's surface when writing to it directly lands where SDL's own drawing would,
// else null, and callers then use SDL calls. The surface belongs to the window: it must not be
// freed, and it is fetched anew for each use because a resize replaces it.
SDL_Surface* Renderer::SoftwareTarget() {
  // Queued copies land first, then the surface is the renderer's own (got after the flush, so
  // a resized window's new surface).
  if (!software || SDL_GetRenderTarget(renderer) || SDL_RenderFlush(renderer) != 0) return nullptr;
  SDL_Window* window = SDL_RenderGetWindow(renderer);
  float sx = 0, sy = 0;
  SDL_RenderGetScale(renderer, &sx, &sy);
  // At any other scale, the renderer's coordinates would not be surface pixels.
  if (!window || sx != 1.0f || sy != 1.0f) return nullptr;
  SDL_Surface* s = SDL_GetWindowSurface(window);
  if (!s || s->format->format != SDL_PIXELFORMAT_RGB888) return nullptr;
  SDL_Rect viewport;
  SDL_RenderGetViewport(renderer, &viewport);
  // A viewport that is shifted or smaller would move or cut SDL's drawing in ways a direct write
  // does not follow.
  if (viewport.x != 0 || viewport.y != 0 || viewport.w != s->w || viewport.h != s->h) return nullptr;
  return s;
}

// The clip as surface pixels, or the whole surface when clipping is off. The two share coordinates
// only because SoftwareTarget insists on scale 1 and a viewport over the full surface.
SDL_Rect Renderer::CurrentClip(const SDL_Surface* target) {
  SDL_Rect clip{0, 0, target->w, target->h};
  if (SDL_RenderIsClipEnabled(renderer)) SDL_RenderGetClipRect(renderer, &clip);
  return clip;
}

void Renderer::Fill(const SDL_FRect& rect, SDL_Color c) {
  if (c.a == 0) return;  // leaves every pixel as it is
  SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
  SDL_SetRenderDrawBlendMode(renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  // A surface is sought only for partly transparent fills, which spares opaque ones the flush; SDL
  // fills those by replacing pixels.
  SDL_Surface* target = c.a == 255 ? nullptr : SoftwareTarget();
  if (!target) {
    SDL_RenderFillRectF(renderer, &rect);
    return;
  }
  // The pixels SDL's software renderer fills for rect: corner and size each cut to whole
  // pixels, at least one.
  SDL_Rect r{static_cast<int>(rect.x), static_cast<int>(rect.y), std::max(static_cast<int>(rect.w), 1),
             std::max(static_cast<int>(rect.h), 1)};
  const SDL_Rect clip = CurrentClip(target);
  // BlendFill knows only the surface's bounds, so the clip has to be applied here.
  if (!SDL_IntersectRect(&r, &clip, &r)) return;
  BlendFill(target, r, c);
  ++stats.blendFills;
}

// Reads back what has been drawn so far and saves it as PNG. Call it before SDL_RenderPresent,
// after which the contents of the back buffer can no longer be relied on.
bool SaveScreenshot(SDL_Renderer* r, const std::filesystem::path& file) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(r, &w, &h) != 0 || w <= 0 || h <= 0) {
    Log::Warning(std::string("Screenshot failed: ") + SDL_GetError());
    return false;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  bool ok = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
  // Written only if the pixels were read. Either failure ends in the same warning, and the surface
  // is freed on both paths.
  if (ok) ok = IMG_SavePNG(s, file.string().c_str()) == 0;
  if (!ok) Log::Warning("Screenshot " + file.string() + " could not be written: " + SDL_GetError());
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace ev::sdl
