// Pictures kept at their drawn size, mirrored and turned ahead of time (offscreen driver): the
// forms land where SDL's own scaled, flipped and turned copy would put them, and a frame
// drawn again makes nothing new.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/presentation/camera2d.h"
#include "engine/presentation/sprite.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/sdl/sdl_sprite_cache.h"
#include "engine/sdl/sdl_window.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/widget.h"
#include "support/scene_fixture.h"

namespace ev {
namespace {

using sdl::SpriteCache;

// Checks the sprite cache at two levels. The plain tests paint small ARGB surfaces by hand, pass
// them to the static makers of mirrored, turned, white and resampled copies, and read single
// pixels back. The fixture tests write an SVG into a temporary folder, draw it through the
// renderer and compare the window's pixels, or the cache's running count of made pictures, with
// what is expected. A drawn frame follows one order: change the node, step the scene, draw, then
// read back before anything else is painted. Surfaces belong to whoever asked for them and are
// freed by hand.
SDL_Surface* Make(int w, int h, Uint32 fill) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, fill);
  return s;
}
// Rows are found by pitch, which is in bytes and may be larger than four times the width, so the
// offset is added before the cast to pixels. There is no bounds check: x and y must lie inside the
// surface.
Uint32 At(SDL_Surface* s, int x, int y) {
  return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch)[x];
}
void Put(SDL_Surface* s, int x, int y, Uint32 v) {
  reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch)[x] = v;
}
// Adds up alpha as a share of a full pixel, so a half-transparent pixel counts as about 0.5 and an
// opaque 40 x 20 picture gives 800.
double Coverage(SDL_Surface* s) {
  double sum = 0;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) sum += (At(s, x, y) >> 24) / 255.0;
  return sum;
}

// Both are fully opaque, and the tests compare all 32 bits, so a copy that lost some alpha would
// fail as surely as one with a wrong colour.
constexpr Uint32 kRed = 0xffff0000u, kBlue = 0xff0000ffu;

// In a 5 x 3 picture the mark at (0, 0) goes to column 4 when mirrored sideways, to row 2 when
// mirrored upside down, and to (4, 2) with both flags set.
TEST(SpriteFormsTest, MirroringMovesTheCornerPixel) {
  SDL_Surface* s = Make(5, 3, kRed);
  Put(s, 0, 0, kBlue);  // top-left marked
  struct Case {
    int flip, x, y;
  } cases[] = {{SDL_FLIP_HORIZONTAL, 4, 0}, {SDL_FLIP_VERTICAL, 0, 2}, {SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL, 4, 2}};
  for (const Case& c : cases) {
    SDL_Surface* m = SpriteCache::Mirrored(s, c.flip);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(At(m, c.x, c.y), kBlue) << "flip " << c.flip;
    // No case expects the mark at (0, 0), so this demands that the old corner has turned red: the
    // mark was moved, not copied.
    EXPECT_EQ(At(m, 0, 0) == kBlue, c.x == 0 && c.y == 0) << "flip " << c.flip;
    SDL_FreeSurface(m);
  }
  SDL_FreeSurface(s);
}

TEST(SpriteFormsTest, QuarterTurnsAreExactAndClockwise) {
  // The unequal sides make a quarter turn visible in the size alone: 6 x 4 becomes 4 x 6 at 90 and
  // 270 degrees and stays 6 x 4 at 0 and 180.
  SDL_Surface* s = Make(6, 4, kRed);
  Put(s, 0, 0, kBlue);
  // Clockwise on the screen: the top-left corner goes to the top-right, then the bottom-right,
  // then the bottom-left; a quarter turn swaps the sides.
  struct Case {
    float degrees;
    int w, h, x, y;
  } cases[] = {{90, 4, 6, 3, 0}, {180, 6, 4, 5, 3}, {270, 4, 6, 0, 5}, {0, 6, 4, 0, 0}};
  for (const Case& c : cases) {
    SDL_Surface* t = SpriteCache::Turned(s, c.degrees);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->w, c.w) << c.degrees;
    ASSERT_EQ(t->h, c.h) << c.degrees;
    EXPECT_EQ(At(t, c.x, c.y), kBlue) << c.degrees;
    int blue = 0, red = 0, other = 0;
    // The nested choice yields the counter itself, which is then incremented, so each pixel lands
    // in exactly one of the three. The 24 pixels must come out as 1 blue and 23 red.
    for (int y = 0; y < t->h; ++y)
      for (int x = 0; x < t->w; ++x) ++(At(t, x, y) == kBlue ? blue : At(t, x, y) == kRed ? red : other);
    EXPECT_EQ(blue, 1) << c.degrees;
    EXPECT_EQ(red, 23) << c.degrees;
    EXPECT_EQ(other, 0) << c.degrees << ": nothing blurred or lost";
    SDL_FreeSurface(t);
  }
  SDL_FreeSurface(s);
}

TEST(SpriteFormsTest, AnOddTurnKeepsTheAreaAndTheColourAndClearsTheCorners) {
  SDL_Surface* s = Make(40, 20, kRed);
  for (float degrees : {45.0f, 17.0f, 301.0f}) {
    SDL_Surface* t = SpriteCache::Turned(s, degrees);
    ASSERT_NE(t, nullptr);
    const float r = degrees * static_cast<float>(M_PI) / 180;
    // The width of the box around a turned rectangle: at 45 degrees 28.3 + 14.1 = 42.4 px. The
    // tolerance of 2 leaves room for rounding to whole pixels.
    EXPECT_NEAR(t->w, std::fabs(40 * std::cos(r)) + std::fabs(20 * std::sin(r)), 2.0) << degrees;
    // Turning must not change the area, 40 x 20 = 800. The 3 percent allowed is 24 pixels' worth
    // of alpha, spread over the softened edges.
    EXPECT_NEAR(Coverage(t), 800.0, 800.0 * 0.03) << degrees;
    EXPECT_EQ(At(t, 0, 0) >> 24, 0u) << degrees;
    // Coverage-weighted: edge pixels fade out in alpha but keep the picture's colour.
    for (int y = 0; y < t->h; ++y)
      for (int x = 0; x < t->w; ++x)
        if ((At(t, x, y) >> 24) > 0) {
          ASSERT_EQ(At(t, x, y) & 0xffffffu, 0xff0000u) << degrees << " at " << x << "," << y;
        }
    SDL_FreeSurface(t);
  }
  SDL_FreeSurface(s);
}

// Each pixel keeps its alpha and takes white as its colour: 0x80123456 becomes 0x80ffffff. For a
// fully clear pixel only the alpha is checked, so its hidden colour is left open.
TEST(SpriteFormsTest, SilhouetteIsWhiteWithTheSameCoverage) {
  SDL_Surface* s = Make(4, 4, 0);
  Put(s, 1, 1, 0x80123456u);
  Put(s, 2, 2, kBlue);
  SDL_Surface* w = SpriteCache::WhiteSilhouette(s);
  EXPECT_EQ(At(w, 1, 1), 0x80ffffffu);
  EXPECT_EQ(At(w, 2, 2), 0xffffffffu);
  EXPECT_EQ(At(w, 0, 0) >> 24, 0u);
  SDL_FreeSurface(w);
  SDL_FreeSurface(s);
}

TEST(SpriteFormsTest, TheSolidPartIsTheLongestRunOfCoveredRowsOrColumns) {
  constexpr Uint32 kHalf = 0x80ff0000u;
  struct Case {
    const char* what;
    int w, h;
    std::vector<SDL_Rect> soft;  // made half covered
    SDL_Rect solid;
  } cases[] = {
      {"covered everywhere", 20, 10, {}, {0, 0, 20, 10}},
      {"a soft last column (a ground rasterised a little narrower)", 20, 10, {{19, 0, 1, 10}}, {0, 0, 19, 10}},
      {"soft top and bottom rows", 20, 10, {{0, 0, 20, 2}, {0, 9, 20, 1}}, {0, 2, 20, 7}},
      {"rounded corners: the rows between them", 20, 30, {{0, 0, 2, 2}, {18, 28, 2, 2}}, {0, 2, 20, 26}},
      {"two runs of rows: the longer", 10, 20, {{0, 4, 10, 1}}, {0, 5, 10, 15}},
      {"nothing covered across", 10, 10, {{0, 0, 1, 10}, {0, 0, 10, 1}, {9, 0, 1, 10}, {0, 9, 10, 1}, {5, 5, 1, 1}},
       {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SDL_Surface* s = Make(c.w, c.h, kRed);
    for (const SDL_Rect& r : c.soft) SDL_FillRect(s, &r, kHalf);
    const SDL_Rect got = SpriteCache::SolidPart(s);
    EXPECT_TRUE(got.x == c.solid.x && got.y == c.solid.y && got.w == c.solid.w && got.h == c.solid.h)
        << c.what << ": " << got.x << "," << got.y << " " << got.w << "x" << got.h;
    SDL_FreeSurface(s);
  }
}

// Drawn through the renderer against SDL's own transformed copy of the same picture.
class SpriteCacheDrawTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    std::string error;
    session = sdl::WindowSession::Open("cache test", 540, 960, error);
    if (!session) GTEST_SKIP() << "SDL cannot open a window here: " << error;
    content = std::filesystem::temp_directory_path() / ("ev_cache_" + std::to_string(::getpid()));
    std::filesystem::create_directories(content / "sprites");
    // An L: a long bar with a foot on its right end, so every mirror and turn shows.
    std::ofstream(content / "sprites" / "test_ell.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50" viewBox="0 0 100 50">)"
        << R"(<rect x="0" y="30" width="100" height="20" fill="#ff0000"/><rect x="80" y="0" width="20" height="30" fill="#ff0000"/></svg>)";
    renderer = std::make_unique<sdl::Renderer>(session->Renderer(), content);
    Node* camNode = CreateNode("Camera");
    cam = camNode->AddComponent<Camera2D>();
    cam->orthographicSize = 8;  // 60 px per unit
    cam->background = {0, 0, 0, 1};
  }
  void TearDown() override {
    renderer.reset();
    session.reset();
    if (!content.empty()) std::filesystem::remove_all(content);
    SceneFixture::TearDown();
  }
  std::vector<Uint32> Pixels() {
    std::vector<Uint32> px(540 * 960);
    EXPECT_EQ(SDL_RenderReadPixels(session->Renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), 540 * 4), 0);
    return px;
  }
  // A picture as a PNG in the test's sprite folder: fill with the rectangles painted over.
  void WritePicture(const std::string& id, int w, int h, Uint32 fill, const std::vector<std::pair<SDL_Rect, Uint32>>& paint) {
    SDL_Surface* s = Make(w, h, fill);
    for (const auto& [r, v] : paint) SDL_FillRect(s, &r, v);
    EXPECT_EQ(IMG_SavePNG(s, (content / "sprites" / (id + ".png")).string().c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(s);
  }
  // A sprite of the picture id, size world units (60 px each), at the screen's centre.
  Sprite* Place(const std::string& id, Vec2 size) {
    auto* s = CreateNode(id)->AddComponent<Sprite>();
    s->spriteId = id;
    s->size = size;
    return s;
  }
  // The screen with sprite s drawn alone in alpha as a new 60 x 30 picture id (fill with the
  // rectangles painted over).
  std::vector<Uint32> DrawAs(Sprite* s, const std::string& id, Uint32 fill,
                             const std::vector<std::pair<SDL_Rect, Uint32>>& paint, float alpha) {
    WritePicture(id, 60, 30, fill, paint);
    s->spriteId = id;
    s->color = {1, 1, 1, alpha};
    Step();
    renderer->Draw(&GetScene(), 540, 960);
    return Pixels();
  }
  // Pixels of drawn unlike the background (77, 26, 128) with one blended copy of the whole
  // texture t in alpha, made by SDL alone, at the screen's centre (60 x 30 px).
  int DifferFromSdlsCopy(const std::vector<Uint32>& drawn, SDL_Texture* t, float alpha) {
    EXPECT_NE(t, nullptr);
    SDL_Renderer* r = session->Renderer();
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 77, 26, 128, 255);
    SDL_RenderClear(r);
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, static_cast<Uint8>(alpha * 255 + 0.5f));
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    const SDL_Rect to{240, 465, 60, 30};
    SDL_RenderCopy(r, t, nullptr, &to);
    const auto expected = Pixels();
    int differ = 0;
    for (size_t i = 0; i < drawn.size(); ++i) differ += drawn[i] != expected[i];
    return differ;
  }
  std::vector<bool> RedMask() {
    std::vector<Uint32> px(540 * 960);
    EXPECT_EQ(SDL_RenderReadPixels(session->Renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), 540 * 4), 0);
    std::vector<bool> mask(px.size());
    for (size_t i = 0; i < px.size(); ++i) mask[i] = ((px[i] >> 16) & 0xff) > 127;
    return mask;
  }
  std::unique_ptr<sdl::WindowSession> session;
  std::unique_ptr<sdl::Renderer> renderer;
  Camera2D* cam = nullptr;
  std::filesystem::path content;
};

TEST_F(SpriteCacheDrawTest, MirroredAndTurnedFormsLandWhereSdlsOwnTransformPutsThem) {
  Node* n = CreateNode("Ell");
  n->SetLocalPosition({0.3f, -0.7f, 0});
  auto* s = n->AddComponent<Sprite>();
  s->spriteId = "test_ell";
  s->size = {4.37f, 2.19f};  // 262 x 131 px: not a size step
  struct Case {
    float rotation;  // world degrees, counter-clockwise
    bool flipX;
    Vec2 pivot;
  } cases[] = {{0, false, {0.5f, 0.5f}},   {0, true, {0.5f, 0.3f}},   {7, false, {0.5f, 0.3f}},
               {-33, true, {0.5f, 0.3f}},  {90, false, {0.0f, 0.5f}}, {145, true, {0.8f, 0.1f}},
               {-0.3f, false, {0.5f, 0.5f}}};
  for (const Case& c : cases) {
    n->SetLocalRotation(c.rotation);
    s->flipX = c.flipX;
    s->pivot = c.pivot;
    Step();
    renderer->Draw(&GetScene(), 540, 960);
    const auto drawn = RedMask();
    // The same picture through SDL's scaled, flipped and turned copy.
    SDL_Renderer* r = session->Renderer();
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    const float w = 4.37f * 60, h = 2.19f * 60;
    const Vec2 px = cam->WorldToScreen({0.3f, -0.7f}, 540, 960);
    const SDL_FPoint centre{w * c.pivot.x, h * (1 - c.pivot.y)};
    const SDL_FRect dst{px.x - centre.x, px.y - centre.y, w, h};
    SDL_Texture* t = renderer->Sprites().Texture(renderer->Sprites().Get("test_ell", 256, 128));
    ASSERT_NE(t, nullptr);
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_RenderCopyExF(r, t, nullptr, &dst, -c.rotation, &centre, c.flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    const auto expected = RedMask();
    size_t both = 0, either = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
      both += drawn[i] && expected[i];
      either += drawn[i] || expected[i];
    }
    ASSERT_GT(either, 3000u);
    EXPECT_GT(static_cast<double>(both) / either, 0.93) << "rotation " << c.rotation << " flip " << c.flipX;
  }
}

TEST_F(SpriteCacheDrawTest, ASecondFrameMakesNothingNewAndPicturesAreDrawnAtTheirOwnSize) {
  for (int i = 0; i < 6; ++i) {
    Node* n = CreateNode("Ell" + std::to_string(i));
    n->SetLocalPosition({-3.0f + i, 2.0f - i, 0});
    n->SetLocalRotation(i * 25.0f);
    auto* s = n->AddComponent<Sprite>();
    s->spriteId = "test_ell";
    s->size = {1.1f + 0.13f * i, 0.6f + 0.05f * i};
    s->flipX = i % 2 == 1;
    if (i == 3) s->SetMaterialColor(Sprite::kFlashColor, Color::White());
  }
  Canvas* canvas = Canvas::Create(GetScene(), "Canvas");
  Widget* panel = Widget::Create(GetScene(), &canvas->GetNode(), "Panel");
  panel->SetAnchor({0.5f, 0.2f}).SetSize({613, 171});
  auto* img = panel->GetNode().AddComponent<Image>();
  img->spriteId = "test_ell";
  img->type = Image::Types::SLICED;
  img->borderLeft = img->borderRight = img->borderTop = img->borderBottom = 10;
  Step();
  renderer->Draw(&GetScene(), 540, 960);
  const long made = renderer->Sprites().Made();
  EXPECT_GT(made, 6);
  EXPECT_EQ(renderer->LastStats().scaled, 0) << "every picture copied 1:1";
  EXPECT_EQ(renderer->LastStats().turned, 5);
  for (int i = 0; i < 3; ++i) {
    Step();
    renderer->Draw(&GetScene(), 540, 960);
  }
  EXPECT_EQ(renderer->Sprites().Made(), made);
}

TEST_F(SpriteCacheDrawTest, APictureTooLargeToKeepWholeIsDrawnInBandsMadeAsTheyComeIntoView) {
  Node* n = CreateNode("Ground");
  auto* s = n->AddComponent<Sprite>();
  s->spriteId = "test_ell";
  s->size = {40, 40};  // 2400 px a side: past the exact limit
  Step();
  renderer->Draw(&GetScene(), 540, 960);
  EXPECT_EQ(renderer->LastStats().sprites, 1);
  EXPECT_EQ(renderer->LastStats().scaled, 0);
  // The bar's red crosses the middle of the screen, the space above it stays clear.
  auto mask = RedMask();
  EXPECT_TRUE(mask[800 * 540 + 270]);
  EXPECT_FALSE(mask[500 * 540 + 270]);
  auto& e = renderer->Sprites().Get("test_ell", 2400, 2400);
  EXPECT_FALSE(e.exact);
  EXPECT_LE(e.width, SpriteCache::kExactSide);
  // Drawn again in place: nothing new. Moved up by two bands: two new bands at most.
  long made = renderer->Sprites().Made();
  renderer->Draw(&GetScene(), 540, 960);
  EXPECT_EQ(renderer->Sprites().Made(), made);
  n->SetLocalPosition({0, 2.0f * sdl::Renderer::kBandHeight / 60, 0});
  Step();
  renderer->Draw(&GetScene(), 540, 960);
  EXPECT_GT(renderer->Sprites().Made(), made);
  EXPECT_LE(renderer->Sprites().Made(), made + 2);
  mask = RedMask();
  EXPECT_TRUE(mask[(800 - 2 * sdl::Renderer::kBandHeight) * 540 + 270]);
}

TEST_F(SpriteCacheDrawTest, OnTheSoftwareWindowATextureIsMadeOnlyForAPictureSdlCopies) {
  Node* n = CreateNode("Ground");
  auto* s = n->AddComponent<Sprite>();
  s->spriteId = "test_ell";
  s->size = {40, 40};  // in bands, copied from pixels; kept whole at its step (2048 px a side)
  Sprite* small = Place("test_ell", {1.5f, 0.75f});
  small->GetNode().SetLocalRotation(20);
  small->SetMaterialColor(Sprite::kFlashColor, {0.5f, 0.5f, 0.5f, 1});
  small->color = {0.6f, 0.9f, 1, 0.7f};
  Step();
  renderer->Draw(&GetScene(), 540, 960);
  ASSERT_GT(renderer->LastStats().ownCopies, 2) << "bands, a turned form and its flash";
  EXPECT_EQ(renderer->Sprites().Textures(), 0u);
  // Turned, the large picture is SDL's scaled copy: its texture is made for it, once.
  n->SetLocalRotation(10);
  for (int frame = 0; frame < 2; ++frame) {
    Step();
    renderer->Draw(&GetScene(), 540, 960);
    EXPECT_EQ(renderer->LastStats().scaled, 1);
    EXPECT_EQ(renderer->Sprites().Textures(), 1u);
  }
  const auto mask = RedMask();
  EXPECT_GT(std::count(mask.begin(), mask.end(), true), 540 * 100) << "the turned bar is on the screen";
}

TEST_F(SpriteCacheDrawTest, AZoomingPictureKeepsTheBandsItLeftBehindWithinTheirBudget) {
  // 1110 x 960 px and more: past the exact area, so in bands; each frame's new size makes a
  // new set of them (four, 1.1 MB each), as a camera's zoom does.
  Sprite* s = Place("test_ell", {18.5f, 16.0f});
  size_t most = 0;
  const long before = renderer->Sprites().Made();
  for (int frame = 0; frame < 12; ++frame) {
    s->size = {18.5f + 0.05f * frame, 16.0f + 0.05f * frame};
    Step();
    renderer->Draw(&GetScene(), 540, 960);
    most = std::max(most, renderer->Sprites().BandBytes());
  }
  const size_t band = size_t{1110} * sdl::Renderer::kBandHeight * 4;  // at the least
  EXPECT_GT((renderer->Sprites().Made() - before) * band, 2 * SpriteCache::kBandBytes) << "twice the budget made";
  EXPECT_LE(most, SpriteCache::kBandBytes + 5 * band * 1150 / 1110) << "what is in view comes on top";
  // Held still, the bands in view are drawn again as they are.
  const long made = renderer->Sprites().Made();
  for (int frame = 0; frame < 2; ++frame) renderer->Draw(&GetScene(), 540, 960);
  EXPECT_EQ(renderer->Sprites().Made(), made);
  const auto mask = RedMask();
  EXPECT_TRUE(mask[800 * 540 + 270]);
  EXPECT_FALSE(mask[300 * 540 + 270]);
}

TEST(SpriteFormsTest, BandsResampledApartMatchThePictureResampledWhole) {
  // A diagonal edge through the picture, so a band that started on the wrong row would show.
  SDL_Surface* s = Make(30, 40, 0);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 30; ++x) Put(s, x, y, x * 4 > y * 3 ? kRed : kBlue);
  // 30 x 40 times 3.3 gives exactly 99 x 132, and since the scale is not whole, a band's first row
  // usually falls between source rows: row 50 lies at about 15.15.
  const float k = 3.3f;
  SDL_Surface* whole = Make(99, 132, 0);
  SpriteCache::Resample(s, whole, k, k, 0, 0);
  for (int top : {0, 50, 100}) {
    SDL_Surface* band = Make(99, 32, 0);
    // The last argument is the band's first row, counted in pixels of the enlarged picture. The
    // band from 100 ends at row 131, the last one, so the bottom edge is compared too.
    SpriteCache::Resample(s, band, k, k, 0, static_cast<float>(top));
    for (int y = 0; y < 32 && top + y < 132; ++y)
      for (int x = 0; x < 99; ++x) ASSERT_EQ(At(band, x, y), At(whole, x, top + y)) << top << ": " << x << "," << y;
    SDL_FreeSurface(band);
  }
  // Upscaled smoothly: the edge has in-between colours, the far corners keep theirs.
  std::set<Uint32> colours;
  for (int y = 0; y < 132; ++y)
    for (int x = 0; x < 99; ++x) colours.insert(At(whole, x, y));
  // The source holds just two colours, so the others can only come from blending across the
  // diagonal.
  EXPECT_GT(colours.size(), 10u);
  EXPECT_EQ(At(whole, 98, 0), kRed);
  EXPECT_EQ(At(whole, 0, 131), kBlue);
  SDL_FreeSurface(whole);
  SDL_FreeSurface(s);
}

TEST_F(SpriteCacheDrawTest, APictureCopiedPartlyWithoutBlendingLooksLikeItsBlendedCopy) {
  struct Case {
    const char* what;
    std::vector<std::pair<SDL_Rect, Uint32>> soft;
    float alpha;
  } cases[] = {
      {"soft rows above and below", {{{0, 0, 60, 5}, 0x80ffff00u}, {{0, 26, 60, 4}, 0x4000ff00u}}, 1.0f},
      {"soft columns on both sides", {{{0, 0, 3, 30}, 0x80ffff00u}, {{50, 0, 10, 30}, 0x2000ffffu}}, 1.0f},
      {"soft rows, the whole picture faded", {{{0, 0, 60, 5}, 0x80ffff00u}}, 0.5f},
  };
  cam->background = {0.3f, 0.1f, 0.5f, 1};
  Sprite* s = Place("", {1.0f, 0.5f});  // 60 x 30 px about the screen's centre
  int index = 0;
  for (const Case& c : cases) {
    const std::string id = "test_soft" + std::to_string(index++);
    const auto drawn = DrawAs(s, id, 0xff2050c0u, c.soft, c.alpha);
    auto& e = renderer->Sprites().Get(id, 60, 30);
    ASSERT_TRUE(e.exact && !e.opaque) << c.what;
    ASSERT_GT(e.solid.w * e.solid.h, 0) << c.what;
    EXPECT_EQ(DifferFromSdlsCopy(drawn, renderer->Sprites().Texture(e), c.alpha), 0) << c.what;
    EXPECT_NE(drawn[480 * 540 + 270], drawn[10 * 540 + 10]) << c.what << ": the picture is on the screen";
  }
}

TEST_F(SpriteCacheDrawTest, APicturesClearMarginIsLeftOutOfTheCopyAndTheScreenIsTheSame) {
  struct Case {
    const char* what;
    std::vector<std::pair<SDL_Rect, Uint32>> paint;  // over a clear 60 x 30 picture
    float alpha;
    SDL_Rect drawn;
  } cases[] = {
      {"margins on every side, soft inside", {{{7, 3, 40, 20}, 0xff2050c0u}, {{7, 3, 40, 2}, 0x80ffff00u}}, 1.0f, {7, 3, 40, 20}},
      {"one soft pixel in a corner", {{{59, 29, 1, 1}, 0x40ff00ffu}}, 1.0f, {59, 29, 1, 1}},
      {"margins, the whole picture faded", {{{2, 10, 50, 15}, 0xffc08040u}}, 0.5f, {2, 10, 50, 15}},
      {"covered to every edge", {{{0, 0, 60, 30}, 0x90f0e0d0u}}, 1.0f, {0, 0, 60, 30}},
      {"clear all over", {}, 1.0f, {0, 0, 0, 0}},
  };
  cam->background = {0.3f, 0.1f, 0.5f, 1};
  Sprite* s = Place("", {1.0f, 0.5f});  // 60 x 30 px about the screen's centre
  int index = 0;
  for (const Case& c : cases) {
    const std::string id = "test_margin" + std::to_string(index++);
    const auto drawn = DrawAs(s, id, 0x00000000u, c.paint, c.alpha);
    auto& e = renderer->Sprites().Get(id, 60, 30);
    EXPECT_TRUE(e.drawn.x == c.drawn.x && e.drawn.y == c.drawn.y && e.drawn.w == c.drawn.w && e.drawn.h == c.drawn.h)
        << c.what << ": " << e.drawn.x << "," << e.drawn.y << " " << e.drawn.w << "x" << e.drawn.h;
    EXPECT_EQ(DifferFromSdlsCopy(drawn, renderer->Sprites().Texture(e), c.alpha), 0) << c.what;
  }
}

TEST_F(SpriteCacheDrawTest, ASwayingPictureInAConstantTintIsBakedInEachOfItsTurns) {
  WritePicture("test_sway", 60, 30, 0xffc08040u, {{{0, 0, 60, 6}, 0x90f0e0d0u}});
  Sprite* s = Place("test_sway", {1.0f, 0.5f});
  s->color = {0.5f, 0.8f, 1.0f, 1.0f};
  const int turns[] = {0, 2, 4, 2, 0, -2, -4, -2, 0, 2, 4, 6, 8};
  std::vector<int> tinted;
  for (int degrees : turns) {
    s->GetNode().SetLocalRotation(static_cast<float>(degrees));
    Step();
    renderer->Draw(&GetScene(), 540, 960);
    tinted.push_back(renderer->LastStats().tinted);
  }
  // Tinted by the copy until the tint has held for long enough, in whichever turn.
  for (size_t i = 0; i < tinted.size(); ++i)
    EXPECT_EQ(tinted[i], i + 1 < SpriteCache::kBakeAfterFrames ? 1 : 0) << "frame " << i << ", turned " << turns[i];
  auto& e = renderer->Sprites().Get("test_sway", 60, 30);
  EXPECT_EQ(e.bakedTints.size(), 1u);
  // Every turn drawn from the frame of the bake on has its baked form: 4, 2, 0, -2, -4, 6, 8.
  EXPECT_EQ(e.baked.size(), 7u);
}

TEST_F(SpriteCacheDrawTest, AGroundCoveringTheViewLeavesNoGapWhereItEnds) {
  // A ground rasterised a little narrower than its box: a soft last column.
  WritePicture("test_ground", 300, 300, 0xff406020u, {{{299, 0, 1, 300}, 0x20406020u}});
  cam->background = {0.8f, 0.1f, 0.1f, 1};
  Node* n = &Place("test_ground", {40, 40})->GetNode();  // 2400 px a side: in bands
  struct Case {
    const char* what;
    float x;  // the ground's centre, world units
    bool backgroundShows;
  } cases[] = {
      {"covering the view", 0, false},
      {"its right end inside the view", -17.5f, true},  // ends 2.5 units right of the centre
      {"covering it again", 0.5f, false},
  };
  for (const Case& c : cases) {
    n->SetLocalPosition({c.x, 0, 0});
    Step();
    renderer->Draw(&GetScene(), 540, 960);
    const auto px = Pixels();
    EXPECT_EQ(px[480 * 540 + 270], 0xff406020u) << c.what << ": the ground, copied as it is";
    const Uint32 right = px[480 * 540 + 530];
    EXPECT_EQ(right == 0xffcc1a1au, c.backgroundShows) << c.what << std::hex << ": right edge " << right;
    EXPECT_EQ(renderer->LastStats().backgroundFilled, c.backgroundShows) << c.what;
  }
}

TEST_F(SpriteCacheDrawTest, AConstantTintIsBakedOnceAndLooksLikeTheTintedCopy) {
  // Covered in the middle, soft at the top: both kinds of pixel get the tint.
  WritePicture("test_tinted", 60, 30, 0xffc08040u, {{{0, 0, 60, 6}, 0x90f0e0d0u}});
  cam->background = {0.2f, 0.3f, 0.4f, 1};
  Sprite* s = Place("test_tinted", {1.0f, 0.5f});
  s->color = {0.5f, 0.8f, 1.0f, 1.0f};
  std::vector<std::vector<Uint32>> frames;
  std::vector<long> made;
  for (int i = 0; i < SpriteCache::kBakeAfterFrames + 3; ++i) {
    Step();
    renderer->Draw(&GetScene(), 540, 960);
    frames.push_back(Pixels());
    made.push_back(renderer->Sprites().Made());
  }
  auto& e = renderer->Sprites().Get("test_tinted", 60, 30);
  EXPECT_EQ(e.baked.size(), 1u);
  // Made on the frame the tint had been asked for long enough, and only then.
  const size_t bakedOn = SpriteCache::kBakeAfterFrames - 1;
  EXPECT_EQ(made[bakedOn], made[bakedOn - 1] + 1);
  EXPECT_EQ(made.back(), made[bakedOn]);
  // Tinted by the copy before, baked after: the same picture, to a rounding of the blend.
  const auto& copied = frames[bakedOn - 1];
  const auto& fromBaked = frames.back();
  int differ = 0, worst = 0;
  for (size_t i = 0; i < copied.size(); ++i) {
    if (copied[i] == fromBaked[i]) continue;
    ++differ;
    for (int shift : {0, 8, 16})
      worst = std::max(worst, std::abs(static_cast<int>((copied[i] >> shift) & 0xff) - static_cast<int>((fromBaked[i] >> shift) & 0xff)));
  }
  EXPECT_LE(differ, 60 * 6) << "only the soft rows may round differently";
  EXPECT_LE(worst, 2);
  const Uint32 centre = fromBaked[480 * 540 + 270];
  EXPECT_EQ(centre, 0xff606640u) << std::hex << centre << ": 0xc0 * 0.5, 0x80 * 0.8, 0x40 * 1";
}

TEST_F(SpriteCacheDrawTest, AFadingTintIsNeverBaked) {
  WritePicture("test_fading", 40, 40, 0xff80c040u, {});
  Sprite* s = Place("test_fading", {40.0f / 60, 40.0f / 60});
  for (int i = 0; i < 30; ++i) {
    s->color = {1, 1, 1, 1.0f - i / 40.0f};
    Step();
    renderer->Draw(&GetScene(), 540, 960);
  }
  EXPECT_TRUE(renderer->Sprites().Get("test_fading", 40, 40).baked.empty());
}

}  // namespace
}  // namespace ev
