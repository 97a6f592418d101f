// Blended fills and copies worked out by the renderer on the software window: the same pixels
// as SDL's own fill and blitter give, over pictures with every level in each channel.
#include <SDL.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/sdl/blend_copy.h"
#include "engine/sdl/blend_fill.h"

namespace ev {
namespace {

// The result depends on the size alone, so separate calls give equal pictures: one for SDL, one
// for the engine's code and one as the untouched original. Levels wrap at 256: in the top row, x =
// 40 gives red 280 & 0xff = 24.
SDL_Surface* Gradient(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
  // Rows are reached through bytes because pitch counts bytes and may be more than 4 * w.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch)[x] =
          (static_cast<Uint32>(x * 7 + y) & 0xff) << 16 | (static_cast<Uint32>(y * 5) & 0xff) << 8 |
          (static_cast<Uint32>(x + y * 3) & 0xff);
  return s;
}

// Pixels (their colour) of bySdl and ours that differ, and pixels of ours unlike Gradient's.
std::pair<int, int> Compare(SDL_Surface* bySdl, SDL_Surface* ours) {
  // Both pictures were drawn over in place, so the original is made again here at the size of
  // ours. The loops follow that size too, so bySdl must be at least as large.
  SDL_Surface* before = Gradient(ours->w, ours->h);
  int differ = 0, changed = 0;
  for (int y = 0; y < ours->h; ++y)
    for (int x = 0; x < ours->w; ++x) {
      auto at = [&](SDL_Surface* s) {
        return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch)[x] &
               0xffffffu;
      };
      differ += at(bySdl) != at(ours);
      changed += at(ours) != at(before);
    }
  SDL_FreeSurface(before);
  return {differ, changed};
}

// The whole picture is compared, not just the rectangle, so a stray write outside it fails as
// surely as a wrong blend inside.
TEST(BlendFillTest, GivesSdlsBlendedFillBitForBit) {
  struct Case {
    const char* what;
    SDL_Rect rect;
    SDL_Color colour;
  } cases[] = {
      {"the whole picture dimmed", {0, 0, 256, 64}, {0, 0, 0, 184}},
      {"a grey panel, width not a multiple of four", {3, 5, 101, 17}, {158, 158, 158, 204}},
      {"one pixel wide", {250, 0, 1, 64}, {144, 43, 36, 204}},
      {"barely there", {10, 10, 77, 30}, {255, 255, 255, 1}},
      {"nearly opaque", {0, 30, 255, 9}, {7, 200, 99, 254}},
      {"reaching past the edges", {-20, -7, 100, 40}, {20, 12, 28, 221}},
      {"wholly outside", {300, 0, 40, 40}, {255, 0, 0, 128}},
  };
  for (const Case& c : cases) {
    SDL_Surface* bySdl = Gradient(256, 64);
    SDL_Surface* byFill = Gradient(256, 64);
    // The renderer draws straight into bySdl's pixels, with no window needed.
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(bySdl);
    ASSERT_NE(r, nullptr) << SDL_GetError();
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, c.colour.r, c.colour.g, c.colour.b, c.colour.a);
    SDL_RenderFillRect(r, &c.rect);
    SDL_RenderFlush(r);
    sdl::BlendFill(byFill, c.rect, c.colour);
    const auto [differ, changed] = Compare(bySdl, byFill);
    EXPECT_EQ(differ, 0) << c.what;
    SDL_Rect inside;
    const SDL_Rect whole{0, 0, 256, 64};
    // Zero differing pixels would also come from two fills that did nothing, so the visible cases
    // must change over half of their clipped area: for the 101 x 17 panel, more than 858 pixels.
    if (c.colour.a > 1 && SDL_IntersectRect(&c.rect, &whole, &inside)) {
      EXPECT_GT(changed, inside.w * inside.h / 2) << c.what << ": the fill shows";
    }
    // The renderer does not own bySdl but still points at it, so it goes before the surface.
    SDL_DestroyRenderer(r);
    for (SDL_Surface* s : {bySdl, byFill}) SDL_FreeSurface(s);
  }
}

// Every alpha across (clear at the left, covered at the right, in runs long enough for whole
// groups of pixels), colours down: the picture copied in the tests below.
SDL_Surface* Picture() {
  // Alpha equals x between the two runs of 16 columns, and colours are not multiplied by it. Pixel
  // (100, 10) has alpha 100, red 40, green 225 and blue 510 & 0xff = 254.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 256; ++x)
      reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch)[x] =
          static_cast<Uint32>(x < 16 ? 0 : (x >= 240 ? 255 : x)) << 24 | (static_cast<Uint32>(y * 4) & 0xff) << 16 |
          (static_cast<Uint32>(255 - y * 3) & 0xff) << 8 | (static_cast<Uint32>(x * 5 + y) & 0xff);
  return s;
}

TEST(BlendCopyTest, GivesSdlsCopyBitForBitInEveryModeAndModulation) {
  struct Case {
    const char* what;
    SDL_BlendMode blend;
    // Scales the picture's own channels, 255 leaving them as they are: with {51, 51, 51, 180}, a
    // red of 200 counts as 40 and an alpha of 85 as 60.
    SDL_Color mod;
    SDL_Rect part;
    int x, y;
    // Limits the copy in screen pixels. In the last case the clip's corner (41, 9) shows picture
    // pixel (38, 11), as the copy starts at (3, -2).
    SDL_Rect clip;
  } cases[] = {
      {"blended", SDL_BLENDMODE_BLEND, {255, 255, 255, 255}, {0, 0, 256, 64}, 0, 0, {0, 0, 256, 64}},
      {"blended in a tint", SDL_BLENDMODE_BLEND, {238, 236, 244, 255}, {0, 0, 256, 64}, 0, 0, {0, 0, 256, 64}},
      {"blended half faded", SDL_BLENDMODE_BLEND, {255, 255, 255, 128}, {0, 0, 256, 64}, 0, 0, {0, 0, 256, 64}},
      {"blended, tinted and faded", SDL_BLENDMODE_BLEND, {200, 100, 50, 201}, {0, 0, 256, 64}, 0, 0, {0, 0, 256, 64}},
      {"added", SDL_BLENDMODE_ADD, {255, 255, 255, 255}, {0, 0, 256, 64}, 0, 0, {0, 0, 256, 64}},
      {"added in a flash's colour", SDL_BLENDMODE_ADD, {51, 51, 51, 180}, {0, 0, 256, 64}, 0, 0, {0, 0, 256, 64}},
      {"replacing", SDL_BLENDMODE_NONE, {255, 255, 255, 255}, {0, 0, 256, 64}, 0, 0, {0, 0, 256, 64}},
      {"replacing in a tint", SDL_BLENDMODE_NONE, {90, 180, 255, 128}, {0, 0, 256, 64}, 0, 0, {0, 0, 256, 64}},
      {"part of it, moved, odd width", SDL_BLENDMODE_BLEND, {255, 255, 255, 255}, {37, 5, 101, 40}, 60, 11, {0, 0, 256, 64}},
      {"past the screen's edges", SDL_BLENDMODE_BLEND, {255, 255, 255, 255}, {0, 0, 256, 64}, -30, 20, {0, 0, 256, 64}},
      {"inside a clip", SDL_BLENDMODE_BLEND, {180, 255, 255, 255}, {0, 0, 256, 64}, 3, -2, {41, 9, 77, 31}},
  };
  // One picture serves as the source in each case, so it is freed only after the loop.
  SDL_Surface* picture = Picture();
  for (const Case& c : cases) {
    SDL_Surface* bySdl = Gradient(256, 64);
    SDL_Surface* byCopy = Gradient(256, 64);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(bySdl);
    ASSERT_NE(r, nullptr) << SDL_GetError();
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, picture);
    // A texture made from a surface with alpha starts out blending, so the adding and replacing
    // cases need their mode set.
    SDL_SetTextureBlendMode(t, c.blend);
    SDL_SetTextureColorMod(t, c.mod.r, c.mod.g, c.mod.b);
    SDL_SetTextureAlphaMod(t, c.mod.a);
    SDL_RenderSetClipRect(r, &c.clip);
    // The same size as the part, so SDL copies without scaling and pixels can match one to one.
    const SDL_Rect to{c.x, c.y, c.part.w, c.part.h};
    SDL_RenderCopy(r, t, &c.part, &to);
    SDL_RenderFlush(r);
    // Asked before the copy, so a mode or format BlendCopy does not take ends the test here
    // instead of showing up as differing pixels.
    ASSERT_TRUE(sdl::BlendCopyHandles(picture, c.blend)) << c.what;
    sdl::BlendCopy(byCopy, c.clip, picture, c.part, c.x, c.y, c.blend, c.mod);
    const auto [differ, changed] = Compare(bySdl, byCopy);
    EXPECT_EQ(differ, 0) << c.what;
    // The smallest area drawn is the 77 x 31 clip, 2387 pixels, so the bound leaves room for clear
    // or unchanged ones.
    EXPECT_GT(changed, 1000) << c.what << ": the copy shows";
    // Destroying a renderer also destroys its textures, so the texture has to go first.
    SDL_DestroyTexture(t);
    SDL_DestroyRenderer(r);
    for (SDL_Surface* s : {bySdl, byCopy}) SDL_FreeSurface(s);
  }
  SDL_FreeSurface(picture);
}

}  // namespace
}  // namespace ev
