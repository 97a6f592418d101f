// The SDL backend under SDL's offscreen video driver (set by CTest): real drawing into a
// window surface that nobody sees, read back and checked.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/app_options.h"
#include "app/window_runner.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/presentation/camera2d.h"
#include "engine/presentation/deferred_looks.h"
#include "engine/presentation/floating_text.h"
#include "engine/presentation/sprite.h"
#include "engine/services/clipboard.h"
#include "engine/sdl/sdl_clipboard.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/sdl/sdl_window.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "support/scene_fixture.h"

namespace ev {
namespace {

// Draws real scenes through the SDL renderer and judges the pixels that come back. Most tests
// build sprites or widgets in the fixture's scene, call its frame helper, which steps, draws and
// reads the window, and then probe chosen pixels or count those of one colour. World positions
// turn into pixels at 60 per unit from the window's middle, and canvas sizes at two units per
// pixel. The last two tests leave the fixture aside and run the whole window loop, once to a
// screenshot and once with a video driver that cannot start.
std::filesystem::path ContentDir() { return ResolveContentDir(std::nullopt); }

// A copy of the window in memory, rows packed one after another with no padding, so it stays valid
// after later frames are drawn. At does not check its bounds.
struct Pixels {
  int w = 0, h = 0;
  std::vector<Uint32> argb;
  Uint32 At(int x, int y) const { return argb[static_cast<size_t>(y) * w + x]; }
  static int R(Uint32 p) { return (p >> 16) & 0xff; }
  static int G(Uint32 p) { return (p >> 8) & 0xff; }
  static int B(Uint32 p) { return p & 0xff; }
  size_t Distinct() const { return std::set<Uint32>(argb.begin(), argb.end()).size(); }
};

// The size is asked from SDL, not from the caller, so the copy covers the full output even after a
// resize. A failed read marks the test as failed but still returns an image, filled with zeros.
Pixels Read(SDL_Renderer* r) {
  Pixels p;
  SDL_GetRendererOutputSize(r, &p.w, &p.h);
  p.argb.resize(static_cast<size_t>(p.w) * p.h);
  EXPECT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, p.argb.data(), p.w * 4), 0) << SDL_GetError();
  return p;
}

class WindowTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    std::string error;
    session = sdl::WindowSession::Open("Embervault test", 540, 960, error);
    if (!session) GTEST_SKIP() << "SDL cannot open a window here: " << error;
    renderer = std::make_unique<sdl::Renderer>(session->Renderer(), ContentDir());
    Node* camNode = CreateNode("Camera");
    cam = camNode->AddComponent<Camera2D>();
    cam->orthographicSize = 8;  // 16 units over 960 px: 60 px per unit
    cam->background = {0, 0, 0.5f, 1};
  }
  void TearDown() override {
    renderer.reset();
    session.reset();
    SceneFixture::TearDown();
  }
  Pixels Frame(int w = 540, int h = 960) {
    Step();
    renderer->Draw(&GetScene(), w, h);
    return Read(session->Renderer());
  }
  Sprite* AddSprite(const std::string& id, Vec2 at, float size = 2) {
    Node* n = CreateNode(id);
    n->SetLocalPosition({at.x, at.y, 0});
    auto* s = n->AddComponent<Sprite>();
    s->spriteId = id;
    s->size = {size, size};
    return s;
  }

  std::unique_ptr<sdl::WindowSession> session;
  std::unique_ptr<sdl::Renderer> renderer;
  Camera2D* cam = nullptr;
};

TEST_F(WindowTest, WorldSpritesWidgetsAndTextAreDrawn) {
  AddSprite("icon_coin", {-2, 4});
  Canvas* canvas = Canvas::Create(GetScene(), "Canvas");
  Widget* label = Widget::Create(GetScene(), &canvas->GetNode(), "Label");
  // Anchor y counts from the bottom: 0.1 puts the label's middle at row 960 * 0.9 = 864, which is
  // where the red pixels are looked for.
  label->SetAnchor({0.5f, 0.1f}).SetSize({1000, 200});
  auto* text = label->GetNode().AddComponent<Text>();
  text->text = "Wave <color=#ff0000>12</color>";
  text->fontSize = 120;
  Widget* bar = Widget::Create(GetScene(), &canvas->GetNode(), "Bar");
  bar->SetAnchor({0.5f, 0.5f}).SetSize({400, 40});
  auto* barImg = bar->GetNode().AddComponent<Image>();
  barImg->color = {0, 1, 0, 1};
  barImg->fillMethod = Image::FillMethods::HORIZONTAL;
  barImg->fillAmount = 0.5f;

  Pixels p = Frame();
  ASSERT_EQ(p.w, 540);
  EXPECT_GT(p.Distinct(), 50u);  // pictures and anti-aliased glyphs, not a flat fill
  // Background of the camera where nothing is drawn.
  EXPECT_EQ(Pixels::B(p.At(500, 300)), 128);
  // The coin is gold beside its star: world (-2, 4) -> pixel (270 - 120, 480 - 240).
  Uint32 coin = p.At(150 + 19, 240 + 15);
  EXPECT_GT(Pixels::R(coin), 180);
  EXPECT_GT(Pixels::G(coin), 120);
  EXPECT_LT(Pixels::B(coin), 140);
  // Half a green bar: canvas x 340..540 -> pixels 170..270 at y 480.
  EXPECT_EQ(p.At(200, 480), 0xff00ff00u);
  // Column 300 is in the empty half of the bar, pixels 270 to 370, where no green may appear.
  EXPECT_EQ(Pixels::G(p.At(300, 480)), 0);
  // Some red glyph pixels of "12" in the lower label band (y about 864).
  int red = 0;
  for (int y = 820; y < 910; ++y)
    for (int x = 0; x < 540; ++x) {
      Uint32 c = p.At(x, y);
      // The narrow limits take the solid core of the red glyphs and leave out their softened edges
      // and the label's other letters.
      if (Pixels::R(c) > 200 && Pixels::G(c) < 60 && Pixels::B(c) < 60) ++red;
    }
  EXPECT_GT(red, 50);
  EXPECT_EQ(renderer->LastStats().sprites, 1);
  EXPECT_EQ(renderer->LastStats().widgets, 2);  // the label and the bar
}

TEST_F(WindowTest, TheFieldAndSeeThroughPanelsLookAsSdlsSoftwareRendererDrawsThem) {
  AddSprite("icon_coin", {-2, 4});
  Sprite* tinted = AddSprite("icon_coin", {1.3f, -2.2f}, 3.7f);
  tinted->color = {0.9f, 0.6f, 0.8f, 1};
  tinted->GetNode().SetLocalRotation(17);
  Sprite* faded = AddSprite("icon_coin", {-1.1f, -4.4f}, 2.3f);
  faded->color = {1, 1, 1, 0.45f};
  faded->flipX = true;
  Sprite* flashing = AddSprite("icon_coin", {2.2f, 5.1f}, 1.7f);
  flashing->SetMaterialColor(Sprite::kFlashColor, {0.4f, 0.2f, 0.1f, 1});
  flashing->GetNode().SetLocalRotation(-33);
  Canvas* canvas = Canvas::Create(GetScene(), "Canvas");
  struct Panel {
    Vec2 anchor, size;
    Color color;
  } panels[] = {
      {{0.5f, 0.5f}, {1000, 1778}, {0, 0, 0, 0.72f}},          // the whole screen dimmed
      {{0.31f, 0.77f}, {413.3f, 97.9f}, {0.62f, 0.62f, 0.62f, 0.8f}},
      {{0.5f, 0.5f}, {0.9f, 301}, {0.56f, 0.17f, 0.14f, 0.8f}},  // under a pixel wide
      {{0.73f, 0.2f}, {250.7f, 250.7f}, {0.08f, 0.05f, 0.11f, 0.87f}},
      {{0.2f, 0.3f}, {120, 60}, {0.2f, 0.9f, 0.3f, 1}},        // opaque: replaced
      {{0.6f, 0.6f}, {120, 60}, {1, 1, 1, 0}},                 // clear: nothing
  };
  for (const Panel& p : panels) {
    Widget* w = Widget::Create(GetScene(), &canvas->GetNode(), "Panel");
    w->SetAnchor(p.anchor).SetSize(p.size);
    w->GetNode().AddComponent<Image>()->color = p.color;
  }
  Widget* label = Widget::Create(GetScene(), &canvas->GetNode(), "Label");
  label->SetAnchor({0.47f, 0.63f}).SetSize({900, 150});
  auto* text = label->GetNode().AddComponent<Text>();
  text->text = "Wave <color=#ff8000>12</color> of 40";
  text->fontSize = 70;
  text->color = {1, 1, 1, 0.8f};
  const Pixels onWindow = Frame();
  EXPECT_EQ(renderer->LastStats().blendFills, 4);
  EXPECT_EQ(renderer->LastStats().ownCopies, 5) << "four coins and a flash";
  // Every copy worked out from pixels: no picture or text run has a texture beside them.
  EXPECT_EQ(renderer->Sprites().Textures(), 0u);
  EXPECT_EQ(renderer->Texts().Textures(), 0u);
  EXPECT_GT(renderer->Texts().CachedRuns(), 0u);
  // The same frame by SDL's software renderer into a surface of its own, which fills itself.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* bySdl = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(bySdl, nullptr) << SDL_GetError();
  {
    sdl::Renderer other(bySdl, ContentDir());
    other.Draw(&GetScene(), 540, 960);
    EXPECT_EQ(other.LastStats().blendFills, 0);
    EXPECT_EQ(other.LastStats().ownCopies, 0);
    // SDL copies all of them, each from a texture made for it: the four coins' forms, the
    // flash and the label's runs.
    EXPECT_EQ(other.Sprites().Textures(), 5u);
    EXPECT_EQ(other.Texts().Textures(), other.Texts().CachedRuns() + other.Texts().ColouredRuns());
    const Pixels expected = Read(bySdl);
    int differ = 0;
    for (size_t i = 0; i < expected.argb.size(); ++i) differ += expected.argb[i] != onWindow.argb[i];
    EXPECT_EQ(differ, 0);
    EXPECT_NE(onWindow.At(270, 480), onWindow.At(270, 20)) << "the panels are on the screen";
  }
  SDL_DestroyRenderer(bySdl);
  SDL_FreeSurface(surface);
}

// Moves its sprite only when the drawing asks for the looks to be placed.
struct PlacedWhenDrawn : Component, DeferredLooks {
  Sprite* sprite = nullptr;
  Vec2 to;
  int placings = 0;
  void OnEnable() override { List(this); }
  void OnDisable() override { Unlist(this); }
  void PlaceLooks() override {
    ++placings;
    sprite->GetNode().SetPosition(Vec3{to, 0});
  }
};

TEST_F(WindowTest, LooksPutOffUntilDrawnArePlacedBeforeTheSpritesAreRead) {
  Sprite* coin = AddSprite("icon_coin", {-2, 4});
  auto* looks = CreateNode("Looks")->AddComponent<PlacedWhenDrawn>();
  looks->sprite = coin;
  looks->to = {2, -4};
  Step(3);
  EXPECT_EQ(looks->placings, 0);  // nothing drew yet
  Pixels p = Frame();
  EXPECT_EQ(looks->placings, 1);
  // The coin where it was placed, world (2, -4) -> pixel (270 + 120, 480 + 240), and only the
  // camera's background where it stood, world (-2, 4) -> pixel (270 - 120, 480 - 240).
  const Uint32 there = p.At(390 + 19, 720 + 15);
  EXPECT_GT(Pixels::R(there), 180);
  EXPECT_GT(Pixels::G(there), 120);
  EXPECT_LT(Pixels::B(there), 140);
  EXPECT_EQ(p.At(150 + 19, 240 + 15), p.At(500, 100));
  looks->GetNode().SetActive(false);
  Frame();
  EXPECT_EQ(looks->placings, 1);  // a disabled component is not asked
}

TEST_F(WindowTest, MissingSpriteIsAMagentaBoxWithOneWarning) {
  // Listening has to begin before the first frame, since that is the one expected to warn.
  LogCapture log;
  AddSprite("no_such_sprite", {0, 0}, 3);
  Pixels p = Frame();
  // The box runs from column 180 to 360, so column 185 is five pixels in from its left side.
  Uint32 edge = p.At(270 - 85, 480);  // inside the 180 px box, on its magenta rim
  EXPECT_EQ(Pixels::R(edge), 255);
  EXPECT_EQ(Pixels::G(edge), 0);
  EXPECT_EQ(Pixels::B(edge), 255);
  // Two more frames meet the same missing picture, and the count must still be 1 after them.
  Frame();
  Frame();
  EXPECT_EQ(log.Count("Sprite no_such_sprite is missing"), 1);
}

TEST_F(WindowTest, FlashWhitensAndDissolveFadesASprite) {
  Sprite* s = AddSprite("icon_gem", {0, 0}, 3);
  Pixels plain = Frame();
  // A point 20 px below the sprite's middle, looked at again in each later state, so differences
  // come from the material alone.
  Uint32 before = plain.At(270, 500);
  s->SetMaterialColor(Sprite::kFlashColor, Color::White());
  Pixels flashed = Frame();
  Uint32 white = flashed.At(270, 500);
  EXPECT_GT(Pixels::R(white) + Pixels::G(white) + Pixels::B(white), Pixels::R(before) + Pixels::G(before) + Pixels::B(before) + 100);
  EXPECT_EQ(white & 0xffffffu, 0xffffffu);
  // A black flash adds nothing, so the frames that follow show the dissolve and the flip without
  // the white.
  s->SetMaterialColor(Sprite::kFlashColor, {0, 0, 0, 1});
  s->SetMaterialFloat(Sprite::kDissolveFade, 0.0f);
  Pixels gone = Frame();
  // The sprite covers columns 180 to 360 and rows 390 to 570, so (500, 100) is plain background to
  // compare with.
  EXPECT_EQ(gone.At(270, 500), gone.At(500, 100));  // only background left
  s->SetMaterialFloat(Sprite::kDissolveFade, 1.0f);
  s->flipX = true;
  Pixels flipped = Frame();
  // The middle lies between columns 269 and 270, so column 270 + d mirrors to 269 - d: with d =
  // 39, column 309 of the plain frame must equal column 230 here. The -1 accounts for that.
  EXPECT_EQ(flipped.At(270 - 40, 470), plain.At(270 + 40 - 1, 470));
}

TEST_F(WindowTest, WideWindowKeepsThePortraitFrameBetweenBars) {
  SDL_SetWindowSize(session->Window(), 1000, 960);
  Canvas* canvas = Canvas::Create(GetScene(), "Canvas");
  Widget* full = Widget::Create(GetScene(), &canvas->GetNode(), "Fill");
  // Stretched over the whole canvas, the orange image marks exactly where the portrait frame
  // begins and ends.
  full->Stretch();
  full->GetNode().AddComponent<Image>()->color = {1, 0.5f, 0, 1};
  int w = 0, h = 0;
  session->OutputSize(w, h);
  // The pixel positions below hold only for this width: (1000 - 540) / 2 = 230 px of bar on each
  // side.
  ASSERT_EQ(w, 1000);
  Pixels p = Frame(w, h);
  // The 540 px frame is centred: x 230..770.
  EXPECT_NE(p.At(100, 480), p.At(500, 480));
  EXPECT_EQ(p.At(100, 480), p.At(900, 480));
  // These columns are five pixels inside either edge of the frame, and column 225 is five pixels
  // outside, so a frame shifted or widened by more than that fails.
  EXPECT_EQ(Pixels::R(p.At(235, 480)), 255);
  EXPECT_EQ(Pixels::R(p.At(765, 480)), 255);
  EXPECT_NE(Pixels::R(p.At(225, 480)), 255);
}

TEST_F(WindowTest, FloatingTextIsDrawnAtItsWorldPosition) {
  Node* n = CreateNode("Number");
  auto* t = n->AddComponent<FloatingText>();
  t->fontSize = 90;
  // The node is left at the origin, so the text should appear around pixel (270, 480), the middle
  // of the area searched below.
  t->Show("-99", {1, 1, 0, 1}, 10);
  Pixels p = Frame();
  int yellow = 0;
  for (int y = 420; y < 540; ++y)
    for (int x = 170; x < 370; ++x) {
      Uint32 c = p.At(x, y);
      // The low blue limit keeps out the camera's background, whose blue is 128, and glyph edges
      // that are mostly mixed with it.
      if (Pixels::R(c) > 220 && Pixels::G(c) > 220 && Pixels::B(c) < 80) ++yellow;
    }
  EXPECT_GT(yellow, 100);
  EXPECT_EQ(renderer->LastStats().floatingTexts, 1);
}

TEST_F(WindowTest, SlicedFrameKeepsItsBorderOnAWideRectangle) {
  Canvas* canvas = Canvas::Create(GetScene(), "Canvas");
  Widget* plate = Widget::Create(GetScene(), &canvas->GetNode(), "Plate");
  plate->SetSize({860, 150});  // canvas x 110..970, y 885..1035 -> pixels x 55..485, y 442..518
  auto* img = plate->GetNode().AddComponent<Image>();
  img->spriteId = "ui_panel";
  img->type = Image::Types::SLICED;
  img->borderLeft = img->borderRight = img->borderTop = img->borderBottom = 60;
  Pixels p = Frame();
  // The gold rim of ui_panel (units 12..20 of 600) stays 4 px wide at the left middle,
  // instead of being stretched to 860/600 of it.
  Uint32 rim = p.At(55 + 8, 480);
  EXPECT_GT(Pixels::R(rim), 170);
  EXPECT_GT(Pixels::G(rim), 110);
  Uint32 inside = p.At(55 + 16, 480);
  EXPECT_LT(Pixels::R(inside), 90);  // already the dark middle
  Uint32 middle = p.At(270, 480);
  EXPECT_LT(Pixels::R(middle), 90);
  EXPECT_EQ(p.At(50, 480), p.At(20, 480));  // nothing drawn left of the plate
}

TEST_F(WindowTest, LongTextWrapsInsideItsWidth) {
  Canvas* canvas = Canvas::Create(GetScene(), "Canvas");
  Widget* box = Widget::Create(GetScene(), &canvas->GetNode(), "Box");
  box->SetSize({400, 600});  // pixels x 170..370, y 330..630
  auto* t = box->GetNode().AddComponent<Text>();
  t->text = "Every hero climbs the track while the embers keep falling on the vault";
  t->fontSize = 48;
  t->color = {1, 1, 1, 1};
  Pixels p = Frame();
  int outside = 0, rowsWithInk = 0;
  for (int y = 300; y < 660; ++y) {
    bool ink = false;
    for (int x = 0; x < 540; ++x) {
      Uint32 c = p.At(x, y);
      bool white = Pixels::R(c) > 200 && Pixels::G(c) > 200 && Pixels::B(c) > 200;
      if (!white) continue;
      ink = true;
      // The box spans columns 170 to 370, and two pixels on each side are forgiven for glyphs that
      // lean over the edge.
      if (x < 168 || x > 372) ++outside;
    }
    // Counts a row once however many white pixels it has, so the total measures the height of the
    // text and not its amount.
    rowsWithInk += ink;
  }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(rowsWithInk, 4 * 20);  // several lines of about 24 px glyphs
}

// The whole window face: the game scene, N frames, a PNG that shows something.
// The save text goes through SDL's clipboard while a window is open, and back.
TEST_F(WindowTest, TheClipboardCarriesTextThroughSdl) {
  // The fixture's open window matters here: SDL's clipboard works only while its video part is
  // running.
  sdl::InstallClipboard();
  EXPECT_TRUE(Clipboard::HasBackend());
  // More than five thousand characters, so a text cut short on the way would be noticed.
  const std::string text = "embervault-save:1:0123abcd:" + std::string(5000, 'Q');
  ASSERT_TRUE(Clipboard::SetText(text));
  // Asks SDL directly, going round Clipboard, so a backend that merely remembered the text itself
  // would not pass.
  char* raw = SDL_GetClipboardText();
  ASSERT_TRUE(raw);
  EXPECT_EQ(std::string(raw), text) << "it is SDL's clipboard, not the stand-in";
  // SDL hands over a copy that the caller must release with its own free function.
  SDL_free(raw);
  EXPECT_EQ(Clipboard::GetText(), text);
  sdl::RemoveClipboard();
  EXPECT_FALSE(Clipboard::HasBackend());
  EXPECT_EQ(Clipboard::GetText(), "") << "the stand-in is back, empty";
}

TEST(WindowRunTest, ScreenshotOfTheFirstScreenIsNotBlank) {
  // Only a trial to learn whether video can start. SDL is shut down again so that the run below
  // does its own start from nothing.
  if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "SDL cannot start here: " << SDL_GetError();
  SDL_Quit();
  auto shot = std::filesystem::temp_directory_path() / ("ev_window_" + std::to_string(::getpid()) + ".png");
  AppOptions o;
  o.memoryStore = true;
  o.startScene = "Title";
  o.screenshot = shot;
  o.frames = 5;
  ASSERT_EQ(RunWindow(o), 0);
  ASSERT_TRUE(std::filesystem::exists(shot));
  SDL_Surface* s = IMG_Load(shot.string().c_str());
  ASSERT_NE(s, nullptr) << IMG_GetError();
  // A PNG may load in another pixel layout, while the loop below reads each pixel as one 32-bit
  // value. The conversion makes a new surface, so the loaded one can be freed straight away.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  ASSERT_NE(argb, nullptr);
  EXPECT_EQ(argb->w, 540);
  EXPECT_EQ(argb->h, 960);
  std::set<Uint32> colours;
  // Every fourth pixel of every fourth row, 135 x 240 = 32,400 samples, is plenty to tell a real
  // picture from a flat fill.
  for (int y = 0; y < argb->h; y += 4) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch);
    for (int x = 0; x < argb->w; x += 4) colours.insert(row[x]);
  }
  SDL_FreeSurface(argb);
  std::filesystem::remove(shot);
  EXPECT_GT(colours.size(), 100u);
}

TEST(WindowRunTest, WithoutAnyVideoDriverItFailsWithAHint) {
  // A driver that does not exist stands for a machine without a display.
  const char* old = std::getenv("SDL_VIDEODRIVER");
  // The text is copied because setenv may invalidate the pointer getenv returned. After that the
  // pointer only tells whether the variable was set at all.
  std::string keep = old ? old : "";
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  AppOptions o;
  o.memoryStore = true;
  testing::internal::CaptureStderr();
  int rc = RunWindow(o);
  std::string err = testing::internal::GetCapturedStderr();
  // Put back before the checks, so tests run later in this process find their driver again. A
  // variable that was not set is removed, since an empty one is not the same.
  if (old) setenv("SDL_VIDEODRIVER", keep.c_str(), 1);
  else unsetenv("SDL_VIDEODRIVER");
  // A missing display must end in a return code and a message naming the option to run without a
  // window, not in a crash.
  EXPECT_EQ(rc, 2);
  EXPECT_NE(err.find("--headless"), std::string::npos);
}

}  // namespace
}  // namespace ev
