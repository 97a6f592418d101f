/*
 * Drives UI widgets in a scene and checks where they lie, what pointer and keyboard do to them,
 * when groups are laid out and what is drawn. The fixture makes one canvas; its helpers turn
 * canvas points into screen points, hand them to Input and step the scene, and button clicks are
 * gathered by name. Canvas coordinates run from (0, 0) at the bottom left to (1080, 1920), and a
 * new widget is anchored at the centre, (540, 960). Input and UIInput hold static state, so the
 * fixture sets the window size and resets the pointer handling before each test.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/engine_module.h"
#include "engine/game_module.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/presentation/screen_layout.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/text_field.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_tree.h"
#include "engine/ui/widget.h"
#include "engine/ui/widget_press.h"
#include "support/scene_fixture.h"

namespace ev {
namespace {

// For canvas rectangles x and y are the bottom left corner; for screen rectangles, where y runs
// down, they are the top left one.
void ExpectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 1e-3f);
  EXPECT_NEAR(r.y, y, 1e-3f);
  EXPECT_NEAR(r.width, w, 1e-3f);
  EXPECT_NEAR(r.height, h, 1e-3f);
}

class WidgetTest : public test::SceneFixture {
 protected:
  // The window is half the canvas in both directions, so there are no bars and one pixel is two
  // canvas units. A test that changes the window size need not put it back.
  void SetUp() override {
    SceneFixture::SetUp();
    UIInput::Reset();
    Input::screenWidth = 540;
    Input::screenHeight = 960;
    canvas = Canvas::Create(GetScene(), "Canvas");
  }
  // UIInput can still refer to a pressed control of this scene, for example after a press with no
  // release, so it is reset before the scene is torn down.
  void TearDown() override {
    UIInput::Reset();
    SceneFixture::TearDown();
  }
  Widget* Add(const std::string& name, Node* parent = nullptr) {
    return Widget::Create(GetScene(), parent ? parent : &canvas->GetNode(), name);
  }
  // The position is counted from the parent's centre, the default anchor: directly under the
  // canvas, {-200, 0} with size {200, 100} covers x 240 to 440. Each click adds the name to
  // clicks, which shows both which buttons fired and in what order.
  Button* AddButton(const std::string& name, Vec2 pos, Vec2 size, Node* parent = nullptr) {
    Widget* w = Add(name, parent);
    w->SetPosition(pos).SetSize(size);
    w->GetNode().AddComponent<Image>();
    auto* b = w->GetNode().AddComponent<Button>();
    b->onClick.Subscribe([this, name] { clicks.push_back(name); });
    return b;
  }
  // Screen position of a canvas point for the current window.
  static Vec2 Screen(Vec2 canvasPoint) {
    return ScreenLayout::CanvasToScreen(canvasPoint, Input::screenWidth, Input::screenHeight);
  }
  // Down, Move and Up each begin an input frame, give one pointer event and step the scene. Click
  // is therefore a press that is handled before its release arrives.
  void Down(Vec2 canvasPoint) {
    Input::BeginFrame();
    Input::PressPointer(Screen(canvasPoint));
    Step();
  }
  void Move(Vec2 canvasPoint) {
    Input::BeginFrame();
    Input::MovePointer(Screen(canvasPoint));
    Step();
  }
  void Up(Vec2 canvasPoint) {
    Input::BeginFrame();
    Input::ReleasePointer(Screen(canvasPoint));
    Step();
  }
  void Click(Vec2 canvasPoint) {
    Down(canvasPoint);
    Up(canvasPoint);
  }

  Canvas* canvas = nullptr;
  std::vector<std::string> clicks;
};

// Anchors and pivot on the reference canvas, and the same widget in pixels for a window of
// the reference shape, a wider one (bars left and right) and a taller one (bars above and below).
TEST_F(WidgetTest, CornerAnchoredWidgetOnTheCanvasAndOnScreen) {
  Widget* w = Add("Badge");
  // Anchor and pivot are both the top right corner, so that corner lies at (1080 - 20, 1920 - 30)
  // = (1060, 1890); taking off the size gives 860 and 1790.
  w->SetAnchor({1, 1}).SetPivot({1, 1}).SetPosition({-20, -30}).SetSize({200, 100});
  ExpectRect(w->CanvasRect(), 860, 1790, 200, 100);
  struct Case {
    int sw, sh;
    float x, y, w, h;
  };
  // The canvas is scaled to fit the window and centred. In 540 x 1200 the scale is 0.5 and the
  // canvas 960 pixels tall, which leaves a bar of 120 above: y = 120 + (1920 - 1890) * 0.5 = 135.
  // In 1000 x 960 the side bar is 230, so x = 230 + 430 = 660.
  for (Case c : {Case{540, 960, 430, 15, 100, 50}, Case{1000, 960, 660, 15, 100, 50},
                 Case{540, 1200, 430, 135, 100, 50}, Case{1080, 1920, 860, 30, 200, 100}}) {
    SCOPED_TRACE(std::to_string(c.sw) + "x" + std::to_string(c.sh));
    Input::screenWidth = c.sw;
    Input::screenHeight = c.sh;
    ExpectRect(w->ScreenRect(), c.x, c.y, c.w, c.h);
  }
}

TEST_F(WidgetTest, StretchedAndNestedWidgetsFollowTheirParent) {
  Widget* panel = Add("Panel");
  panel->SetAnchors({0, 0}, {1, 0.5f}).SetPivot({0.5f, 0}).SetSize({-100, -200}).SetPosition({0, 50});
  // Span 1080 x 960 shrunk by 100 x 200, bottom edge 50 up.
  ExpectRect(panel->CanvasRect(), 50, 50, 980, 760);
  Widget* inner = Add("Inner", &panel->GetNode());
  // The margins are left, bottom, right, top: 980 x 760 loses 10 + 30 across and 20 + 40 in
  // height.
  inner->Stretch(10, 20, 30, 40);
  ExpectRect(inner->CanvasRect(), 60, 70, 940, 700);
  Widget* dot = Add("Dot", &inner->GetNode());
  dot->SetAnchor({0.5f, 0}).SetPivot({0, 0}).SetSize({40, 40}).SetPosition({5, 5});
  ExpectRect(dot->CanvasRect(), 60 + 470 + 5, 75, 40, 40);
  // SetSizeWithCurrentAnchors gives the asked size under stretched anchors too.
  inner->SetSizeWithCurrentAnchors({500, 300});
  EXPECT_NEAR(inner->Size().x, 500, 1e-3f);
  EXPECT_NEAR(inner->Size().y, 300, 1e-3f);
}

TEST_F(WidgetTest, NodeScaleAndPoseChangeTheDrawnRectangleAroundThePivot) {
  Widget* w = Add("Pop");
  w->SetSize({100, 100}).SetPivot({0, 0});  // centre anchor, pivot bottom-left -> (540, 960)
  w->GetNode().SetLocalScale({2, 2, 1});
  ExpectRect(w->VisualCanvasRect(), 540, 960, 200, 200);
  Widget* child = Add("Child", &w->GetNode());
  child->Stretch();
  ExpectRect(child->VisualCanvasRect(), 540, 960, 200, 200);
  // The pose offset is in the parent's units and is not multiplied by the widget's own scale of 2:
  // the child moves by 10, not 20.
  w->pose.offset = {10, 0};
  ExpectRect(child->VisualCanvasRect(), 550, 960, 200, 200);
  // The layout itself ignores scale and pose.
  ExpectRect(child->CanvasRect(), 540, 960, 100, 100);
}

// A scaled widget with a chain of stretched widgets below it, each one canvas unit to the
// right of its parent: the drawn rectangle at any depth carries the scale of the top, both for
// chains that fit the short path and for deeper ones.
TEST_F(WidgetTest, DrawnRectangleOfDeepChainsCarriesTheScaleAbove) {
  Widget* top = Add("Top");
  top->SetSize({100, 100}).SetPivot({0, 0});
  top->GetNode().SetLocalScale({2, 2, 1});
  std::vector<Widget*> chain{top};
  for (int i = 1; i <= 60; ++i) {
    Widget* w = Add("Level" + std::to_string(i), &chain.back()->GetNode());
    w->Stretch().SetPosition({1, 0});
    chain.push_back(w);
  }
  // The layout moves one unit per level but the drawn rectangle two, since each step lies inside
  // the scale of 2: at depth 33 the left edges are 573 and 606. The depths crowd around 32 to
  // compare chains just shorter and just longer.
  for (int depth : {1, 10, 30, 31, 32, 33, 60}) {
    SCOPED_TRACE("depth " + std::to_string(depth));
    ExpectRect(chain[depth]->CanvasRect(), 540.0f + depth, 960, 100, 100);
    ExpectRect(chain[depth]->VisualCanvasRect(), 540.0f + 2 * depth, 960, 200, 200);
  }
}

// The drawn rectangle is remembered between reads. After any one change to a widget of the
// chain (each placement field, the pose, the node's scale, the tree above), a chain that was
// read before the change must give the very bits of a twin chain built with the change and
// never read before.
TEST_F(WidgetTest, TheDrawnRectangleFollowsEveryChangeAlongItsChain) {
  struct Chain {
    Widget *top, *middle, *leaf, *other;
    Node* plain;
  };
  // Plain has no Widget, so Middle is laid out against Top across it. The last cases use that gap
  // to put a widget in, or to move the lower part of the chain under Other.
  auto build = [this] {
    Chain c{};
    c.top = Add("Top");
    c.top->SetAnchors({0.1f, 0.2f}, {0.7f, 0.6f}).SetPivot({0.3f, 0.4f}).SetPosition({12, -7}).SetSize({-30, 20});
    c.top->GetNode().SetLocalScale({1.25f, 0.75f, 1});
    c.plain = CreateNode("Plain", &c.top->GetNode());
    c.middle = Add("Middle", c.plain);
    c.middle->Stretch(11, 13, 17, 19);
    c.middle->pose.offset = {3, 5};
    c.middle->pose.scale = {1.1f, 0.9f};
    c.leaf = Add("Leaf", &c.middle->GetNode());
    c.leaf->SetAnchor({0.25f, 0.75f}).SetPivot({0.6f, 0.2f}).SetPosition({4, 6}).SetSize({70, 30});
    c.other = Add("Other");
    c.other->SetAnchors({0, 0}, {0.5f, 0.5f}).SetPosition({40, 60});
    return c;
  };
  struct Case {
    const char* change;
    std::function<void(Chain&)> apply;
  };
  // Many cases write straight to public fields, so no setter runs that could mark a remembered
  // rectangle as old. The change has to be noticed on the next read.
  const std::vector<Case> cases{
      {"leaf anchorMin", [](Chain& c) { c.leaf->anchorMin.x = 0.2f; }},
      {"leaf anchorMax", [](Chain& c) { c.leaf->anchorMax.y = 0.8f; }},
      {"leaf pivot", [](Chain& c) { c.leaf->pivot.x = 0.5f; }},
      {"leaf anchoredPosition", [](Chain& c) { c.leaf->anchoredPosition.y += 1; }},
      {"leaf sizeDelta", [](Chain& c) { c.leaf->sizeDelta.x = 71; }},
      {"leaf pose offset", [](Chain& c) { c.leaf->pose.offset.x = 2; }},
      {"leaf pose scale", [](Chain& c) { c.leaf->ApplyAnimationPose({{}, {1, 1.5f}, 0, 1}); }},
      {"leaf node scale", [](Chain& c) { c.leaf->GetNode().SetLocalScale({1, 2, 1}); }},
      {"middle anchorMin", [](Chain& c) { c.middle->anchorMin.y = 0.1f; }},
      {"middle anchorMax", [](Chain& c) { c.middle->anchorMax.x = 0.9f; }},
      {"middle pivot", [](Chain& c) { c.middle->pivot.y = 0.25f; }},
      {"middle anchoredPosition", [](Chain& c) { c.middle->anchoredPosition.x -= 3; }},
      {"middle sizeDelta", [](Chain& c) { c.middle->sizeDelta.y -= 4; }},
      {"middle pose offset", [](Chain& c) { c.middle->pose.offset.y = -5; }},
      {"middle pose scale", [](Chain& c) { c.middle->pose.scale.x = 1.3f; }},
      {"middle node scale", [](Chain& c) { c.middle->GetNode().SetLocalScale({0.5f, 1, 1}); }},
      {"top anchorMin", [](Chain& c) { c.top->anchorMin.x = 0; }},
      {"top anchorMax", [](Chain& c) { c.top->anchorMax.y = 0.65f; }},
      {"top pivot", [](Chain& c) { c.top->pivot.x = 0.35f; }},
      {"top anchoredPosition", [](Chain& c) { c.top->anchoredPosition.y = 8; }},
      {"top sizeDelta", [](Chain& c) { c.top->sizeDelta.x = -20; }},
      {"top pose offset", [](Chain& c) { c.top->pose.offset = {-1, 1}; }},
      {"top pose scale", [](Chain& c) { c.top->pose.scale.y = 0.8f; }},
      {"top node scale", [](Chain& c) { c.top->GetNode().SetLocalScale({1.25f, 1, 1}); }},
      {"a widget on the plain node between", [](Chain& c) { c.plain->AddComponent<Widget>()->Stretch(5, 0, 0, 0); }},
      {"the middle widget destroyed", [this](Chain& c) { GetScene().Destroy(c.middle); }},
      {"the plain node moved under another widget", [](Chain& c) { c.plain->SetParent(&c.other->GetNode(), false); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.change);
    Chain read = build();
    // This read fills the remembered rectangle. Without it the chain would be as new as its twin,
    // and the comparison below would prove nothing.
    const Rect before = read.leaf->VisualCanvasRect();
    EXPECT_EQ(read.leaf->VisualCanvasRect(), before);
    k.apply(read);
    Chain fresh = build();
    k.apply(fresh);
    const Rect want = fresh.leaf->VisualCanvasRect();
    EXPECT_NE(want, before);  // the change moves the drawn rectangle
    EXPECT_EQ(read.leaf->VisualCanvasRect(), want);
    // Both roots of both chains go, since one case hangs Plain under Other. Otherwise the chains
    // would pile up in the scene from case to case.
    for (Chain* c : {&read, &fresh})
      for (Widget* root : {c->top, c->other}) GetScene().Destroy(&root->GetNode());
  }
}

// A covers x 240 to 440 and B 640 to 840. A press belongs to the button it went down on: releasing
// over another clicks neither, while leaving and coming back before the release still counts.
TEST_F(WidgetTest, ClickIsDownAndUpOnTheSameButton) {
  AddButton("A", {-200, 0}, {200, 100});
  Button* b = AddButton("B", {200, 0}, {200, 100});
  Vec2 a{340, 960}, bPos{740, 960};
  Click(a);
  EXPECT_EQ(clicks, std::vector<std::string>{"A"});
  Down(a);
  EXPECT_TRUE(UIInput::Pressed() != nullptr);
  Up(bPos);  // released elsewhere: no click
  EXPECT_EQ(clicks.size(), 1u);
  Down(bPos);
  EXPECT_TRUE(b->IsPressed());
  Move({1000, 100});  // wander off and come back
  Up(bPos);
  EXPECT_FALSE(b->IsPressed());
  EXPECT_EQ(clicks, (std::vector<std::string>{"A", "B"}));
  Click({540, 1500});  // nothing there
  EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(WidgetTest, NonInteractableButtonSignalsTheTouchButDoesNotClick) {
  Button* b = AddButton("Claim", {0, 0}, {300, 120});
  int downs = 0;
  b->onPointerDown.Subscribe([&] { ++downs; });
  b->interactable = false;
  // The disabled button still takes the press and raises onPointerDown; onClick alone is held
  // back.
  Click({540, 960});
  EXPECT_EQ(downs, 1);
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(b->StateTint(), b->disabledColor);
  b->interactable = true;
  Click({540, 960});
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(WidgetTest, HitTestTakesTheTopmostAndRespectsCanvasGroups) {
  Button* below = AddButton("Below", {0, 0}, {400, 400});
  Widget* overlay = Add("Overlay");
  overlay->SetSize({400, 400});
  overlay->GetNode().AddComponent<Image>();
  auto* group = overlay->GetNode().AddComponent<CanvasGroup>();
  Button* top = AddButton("Top", {0, 0}, {200, 200}, &overlay->GetNode());
  // Overlay covers x 340 to 740 and Top only 440 to 640, so centre is on Top while edge, at x 690,
  // is on the overlay's image alone. Overlay was added after Below, and later siblings are in
  // front.
  Vec2 centre{540, 960}, edge{540 + 150, 960};
  Vec2 screenCentre = Screen(centre);

  EXPECT_EQ(HitTestCanvas(centre).selectable, top);
  EXPECT_EQ(HitTestCanvas(edge).node, &overlay->GetNode());  // the overlay image covers the button below
  EXPECT_EQ(HitTestCanvas(edge).selectable, nullptr);
  EXPECT_TRUE(Input::IsOverUI(screenCentre));

  group->interactable = false;  // still in the way, but not clickable
  EXPECT_EQ(HitTestCanvas(centre).selectable, top);
  Click(centre);
  EXPECT_TRUE(clicks.empty());

  group->blocksRaycasts = false;  // the pointer passes through the whole overlay
  EXPECT_EQ(HitTestCanvas(centre).selectable, below);
  Click(centre);
  EXPECT_EQ(clicks, std::vector<std::string>{"Below"});

  overlay->GetNode().SetActive(false);
  below->GetNode().SetActive(false);
  EXPECT_FALSE(HitTestCanvas(centre));
  EXPECT_FALSE(Input::IsOverUI(screenCentre));
}

TEST_F(WidgetTest, HigherCanvasTakesThePointerFirst) {
  AddButton("Low", {0, 0}, {300, 300});
  // Order 10 puts the popup in front of the fixture's canvas. Its full-size image has no control
  // on it, yet it swallows the press until the popup's node is inactive.
  Canvas* popup = Canvas::Create(GetScene(), "Popup", 10);
  Widget* blocker = Widget::Create(GetScene(), &popup->GetNode(), "Blocker");
  blocker->Stretch();
  blocker->GetNode().AddComponent<Image>();
  Click({540, 960});
  EXPECT_TRUE(clicks.empty());
  popup->GetNode().SetActive(false);
  Click({540, 960});
  EXPECT_EQ(clicks, std::vector<std::string>{"Low"});
}

TEST_F(WidgetTest, ToggleFlipsAndShowsItsCheckmark) {
  Widget* w = Add("Sound");
  w->SetSize({100, 100});
  auto* t = w->GetNode().AddComponent<Toggle>();
  Widget* mark = Add("Check", &w->GetNode());
  // SetCheckmark brings the mark in line with the present state at once: the toggle is off, so the
  // mark is hidden before a frame has run.
  t->SetCheckmark(&mark->GetNode());
  std::vector<bool> changes;
  t->onValueChanged.Subscribe([&](bool on) { changes.push_back(on); });
  EXPECT_FALSE(mark->GetNode().ActiveSelf());
  Click({540, 960});
  EXPECT_TRUE(t->IsOn());
  EXPECT_TRUE(mark->GetNode().ActiveSelf());
  // The first call turns the toggle off silently, and SetIsOn(false) then finds nothing to change
  // and raises no event. The click's true stays the only entry.
  t->SetIsOnWithoutNotify(false);
  t->SetIsOn(false);
  EXPECT_EQ(changes, std::vector<bool>{true});
}

class TextFieldTest : public WidgetTest {
 protected:
  TextField* AddField(const std::string& name, Vec2 pos) {
    Widget* w = Add(name);
    w->SetPosition(pos).SetSize({400, 100});
    w->GetNode().AddComponent<Image>();
    auto* f = w->GetNode().AddComponent<TextField>();
    Widget* l = Add("Label", &w->GetNode());
    f->SetLabel(l->GetNode().AddComponent<Text>());
    f->placeholder = "address";
    f->onSubmit.Subscribe([this](const std::string& t) { submitted.push_back(t); });
    return f;
  }
  // One frame in which the player types `text` and presses `keys`.
  void Frame(const std::string& text, std::vector<std::string> keys = {}) {
    Input::BeginFrame();
    Input::TypeText(text);
    for (const auto& k : keys) Input::PressKey(k);
    Step();
  }
  static std::string Shown(TextField* f) { return f->GetNode().Find("Label")->GetComponent<Text>()->text; }
  std::vector<std::string> submitted;
};

TEST_F(TextFieldTest, AClickTakesTheKeyboardTypingEditsAndReturnHandsTheTextOn) {
  TextField* f = AddField("Address", {0, 0});
  f->maxLength = 12;
  Step();
  EXPECT_EQ(Shown(f), "address");  // the placeholder while empty
  Frame("x", {"Space"});
  EXPECT_EQ(f->GetText(), "");  // typing goes nowhere before a click
  EXPECT_TRUE(Input::GetKeyDown("Space"));

  Click({540, 960});
  ASSERT_TRUE(f->IsFocused());
  // The Space key adds no blank to the field: characters come from TypeText, keys are handled
  // apart from them.
  Frame("http://", {"Space"});
  EXPECT_FALSE(Input::GetKeyDown("Space"));  // the game's keys stay quiet meanwhile
  Frame("h\xc3\xa9\tst:8");                   // what is not printable ASCII is dropped
  EXPECT_EQ(f->GetText(), "http://hst:8");
  Frame("0");  // full at 12
  EXPECT_EQ(f->GetText(), "http://hst:8");
  Frame("", {"Backspace"});
  Frame("9");
  // The bar at the end is a caret that belongs to the label and not to the text: it is missing
  // from the submitted string and goes from the label after Return.
  EXPECT_EQ(Shown(f), "http://hst:9|");
  EXPECT_TRUE(submitted.empty());

  Frame("", {"Return"});
  EXPECT_FALSE(f->IsFocused());
  EXPECT_EQ(submitted, std::vector<std::string>{"http://hst:9"});
  EXPECT_EQ(Shown(f), "http://hst:9");
  Frame("more", {"Space"});
  EXPECT_EQ(f->GetText(), "http://hst:9");
  EXPECT_TRUE(Input::GetKeyDown("Space"));  // the keyboard is the game's again
}

TEST_F(TextFieldTest, EscapePutsTheTextBackAndAPressElsewhereKeepsIt) {
  TextField* a = AddField("A", {0, 300});
  TextField* b = AddField("B", {0, -300});
  a->SetText("old");
  Step();
  Click({540, 1260});
  ASSERT_TRUE(a->IsFocused());
  // Set in the middle of an edit, this must not become the text that Escape goes back to. That
  // stays "old", the text at the time of the click.
  a->SetText("ignored while editing");
  Frame("er");
  Frame("", {"Escape"});
  EXPECT_FALSE(a->IsFocused());
  EXPECT_EQ(a->GetText(), "old");
  EXPECT_FALSE(Input::GetKeyDown("Escape"));  // the field's key, not the back key

  // Losing the keyboard to a press elsewhere keeps the edit, "old" plus "er", but does not hand it
  // on: submitted stays empty.
  Click({540, 1260});
  Frame("er");
  Click({540, 660});  // the other field takes the keyboard; the first keeps its text
  EXPECT_TRUE(b->IsFocused());
  EXPECT_FALSE(a->IsFocused());
  EXPECT_EQ(a->GetText(), "older");
  Frame("new");
  Click({540, 1800});  // nothing there: nobody has the keyboard
  EXPECT_EQ(TextField::Focused(), nullptr);
  EXPECT_EQ(b->GetText(), "new");
  EXPECT_TRUE(submitted.empty());
}

TEST_F(TextFieldTest, AFieldThatGoesAwayMidEditKeepsItsOldTextAndFreesTheKeyboard) {
  TextField* f = AddField("A", {0, 0});
  f->SetText("kept");
  Step();
  Click({540, 960});
  Frame("-lost");
  // Turning the node off ends the edit at once, without a step, and the old text returns. Were
  // textCaptured left true, the game would go without its keys and no field would be there to give
  // them back.
  f->GetNode().SetActive(false);
  EXPECT_EQ(f->GetText(), "kept");
  EXPECT_FALSE(Input::textCaptured);
  Frame("", {"Space"});
  EXPECT_TRUE(Input::GetKeyDown("Space"));
}

TEST_F(TextFieldTest, ALongTextShowsItsEnd) {
  TextField* f = AddField("A", {0, 0});
  // The length counts the dots: 10 characters are the three dots and the last 7, le:8470. SetText
  // updates the label itself, so no step is needed before reading it.
  f->shownLength = 10;
  f->SetText("http://tournaments.example:8470");
  EXPECT_EQ(Shown(f), "...le:8470");
  f->SetText("short");
  EXPECT_EQ(Shown(f), "short");
}

TEST_F(WidgetTest, SliderFollowsTheDragAcrossItsWidth) {
  Widget* w = Add("Volume");
  w->SetSize({800, 60});  // x from 140 to 940
  auto* s = w->GetNode().AddComponent<Slider>();
  s->minValue = 0;
  s->maxValue = 10;
  s->wholeNumbers = true;
  Widget* fillW = Add("Fill", &w->GetNode());
  auto* fill = fillW->GetNode().AddComponent<Image>();
  s->SetFill(fill);
  std::vector<float> values;
  s->onValueChanged.Subscribe([&](float v) { values.push_back(v); });
  // 200 of 800 units is a quarter of the way, 2.5 on the scale of 0 to 10, which wholeNumbers
  // makes 3. Releasing at the same point as the last move changes nothing, so two events are
  // recorded and not three.
  Down({140 + 200, 960});
  EXPECT_FLOAT_EQ(s->Value(), 3);  // 2.5 rounds up
  Move({140 + 800 + 50, 960});     // past the end: clamped
  EXPECT_FLOAT_EQ(s->Value(), 10);
  Up({140 + 800 + 50, 960});
  EXPECT_FLOAT_EQ(fill->fillAmount, 1.0f);
  EXPECT_EQ(values, (std::vector<float>{3, 10}));
  EXPECT_TRUE(clicks.empty());
}

TEST_F(WidgetTest, ScrollViewDragsItsContentAndAPressThatTravelsIsNoClick) {
  Widget* view = Add("List");
  view->SetSize({600, 400});  // y from 760 to 1160
  auto* sv = view->GetNode().AddComponent<ScrollView>();
  // Without inertia the content stays where the drag leaves it, so the offset is still 200 after
  // the release and one more step.
  sv->inertia = false;
  view->GetNode().AddComponent<Image>();
  Widget* content = Add("Content", &view->GetNode());
  auto* column = content->GetNode().AddComponent<ColumnLayout>();
  column->fitContent = true;
  column->spacing = 10;
  for (int i = 0; i < 10; ++i) AddButton("Row" + std::to_string(i), {}, {600, 90}, &content->GetNode());
  Step();  // start, layout: 10 * 90 + 9 * 10 = 990 tall
  EXPECT_NEAR(content->Size().y, 990, 1e-3f);
  // What can be scrolled is the content's height less the view's: 990 - 400 = 590.
  EXPECT_NEAR(sv->MaxOffset(), 590, 1e-3f);
  // Row0 sits at the top of the view.
  auto row0 = GetScene().Find("Canvas/List/Content/Row0")->GetComponent<Widget>();
  ExpectRect(row0->CanvasRect(), 240, 1070, 600, 90);

  // The press lands on Row0, y 1070 to 1160, but the travel of 1300 - 1100 = 200 makes it a drag
  // of the list, so the row gets no click.
  Down({540, 1100});
  Move({540, 1150});
  Move({540, 1300});  // dragged up by 200
  Up({540, 1300});
  EXPECT_TRUE(clicks.empty());
  EXPECT_NEAR(sv->ContentOffset(), 200, 1e-3f);
  Step();
  ExpectRect(row0->CanvasRect(), 240, 1270, 600, 90);
  // Clicking a row still works when the pointer stays put; the hit honours the clip.
  Click({540, 1100});  // row 2 now (top 1160 + 200 offset - 2 * 100)
  EXPECT_EQ(clicks, std::vector<std::string>{"Row2"});
  // At offset 200 this point lies in Row1, y 1170 to 1260, but above the view's top edge at 1160,
  // and the clipped part of a row takes no press.
  EXPECT_EQ(HitTestCanvas({540, 1200}).selectable, nullptr);  // Row0 is above the viewport: clipped
  sv->SetContentOffset(5000);
  // A too large offset is held at the maximum. The normalized position runs the other way: it is 0
  // at the end of the list, where the offset is largest.
  EXPECT_NEAR(sv->ContentOffset(), 590, 1e-3f);
  EXPECT_NEAR(sv->VerticalNormalizedPosition(), 0, 1e-4f);
}

TEST_F(WidgetTest, RowAndGridLayoutsPlaceChildrenInOrder) {
  Widget* row = Add("Row");
  row->SetSize({1000, 200});  // x 40..1040, y 860..1060
  auto* layout = row->GetNode().AddComponent<RowLayout>();
  layout->spacing = 20;
  layout->paddingLeft = 10;
  layout->mainAlignment = LayoutGroup::Alignments::CENTER;
  layout->crossAlignment = LayoutGroup::Alignments::CENTER;
  std::vector<Widget*> kids;
  for (int i = 0; i < 3; ++i) kids.push_back(Add("K" + std::to_string(i), &row->GetNode())->SetSize({100, 50}).GetComponent<Widget>());
  // An inactive child takes no room. Counted in, it would widen the centred block and shift the
  // other three to the left.
  Widget* hidden = Add("Hidden", &row->GetNode());
  hidden->GetNode().SetActive(false);
  layout->Layout();
  // 340 wide block centred in 990 (after the padding): starts at 10 + 325.
  ExpectRect(kids[0]->CanvasRect(), 40 + 335, 860 + 75, 100, 50);
  ExpectRect(kids[2]->CanvasRect(), 40 + 335 + 240, 860 + 75, 100, 50);

  Widget* grid = Add("Grid");
  grid->SetSize({500, 500});  // x 290..790, top 1210
  auto* g = grid->GetNode().AddComponent<GridLayout>();
  g->cellSize = {150, 100};
  g->cellSpacing = {10, 20};
  // The grid sizes its children itself, so the cells are added without a size. A fourth column
  // would need 630 of the 500 units, so the fourth cell starts a second row, its bottom at 1210 -
  // 100 - 20 - 100 = 990.
  std::vector<Widget*> cells;
  for (int i = 0; i < 4; ++i) cells.push_back(Add("C" + std::to_string(i), &grid->GetNode()));
  g->Layout();  // 3 columns fit (3 * 150 + 2 * 10 = 470)
  ExpectRect(cells[0]->CanvasRect(), 290, 1210 - 100, 150, 100);
  ExpectRect(cells[2]->CanvasRect(), 290 + 320, 1210 - 100, 150, 100);
  ExpectRect(cells[3]->CanvasRect(), 290, 1210 - 220, 150, 100);
}

TEST_F(WidgetTest, ParentRectFollowsReparentingAndWidgetsAddedOrRemovedAbove) {
  Widget* left = Add("Left");
  left->SetAnchors({0, 0}, {0, 0}).SetPivot({0, 0}).SetSize({400, 400});
  Widget* right = Add("Right");
  right->SetAnchors({1, 0}, {1, 0}).SetPivot({1, 0}).SetSize({300, 300});
  // Leaf is placed against the nearest node above that has a Widget, passing over Plain. Moving
  // Plain, giving it a widget and taking that away again each show on the next read, without a
  // step.
  Node* plain = CreateNode("Plain", &left->GetNode());
  Widget* leaf = Add("Leaf", plain);
  leaf->Stretch();
  ExpectRect(leaf->CanvasRect(), 0, 0, 400, 400);
  plain->SetParent(&right->GetNode(), false);
  ExpectRect(leaf->CanvasRect(), 780, 0, 300, 300);
  auto* middle = plain->AddComponent<Widget>();
  middle->SetAnchors({0, 0}, {0, 0}).SetPivot({0, 0}).SetSize({100, 50});
  ExpectRect(leaf->CanvasRect(), 780, 0, 100, 50);
  GetScene().Destroy(middle);
  ExpectRect(leaf->CanvasRect(), 780, 0, 300, 300);
}

// Counts the layouts the canvas asks for.
struct CountedRow : RowLayout {
  int layouts = 0;
  // The base class still does the placing, so a test can check positions and the number of layouts
  // together.
  void Layout() override {
    ++layouts;
    RowLayout::Layout();
  }
};

TEST_F(WidgetTest, CanvasLaysOutAGroupOnlyWhenWhatItPlacesChanged) {
  Widget* row = Add("Row");
  row->SetSize({1000, 200});
  auto* layout = row->GetNode().AddComponent<CountedRow>();
  layout->spacing = 10;
  std::vector<Widget*> kids;
  for (int i = 0; i < 3; ++i) kids.push_back(&Add("K" + std::to_string(i), &row->GetNode())->SetSize({100, 50}));
  Step(1);
  ASSERT_EQ(layout->layouts, 1);
  // Two children of 100 and two gaps of 10 come before K2. The default cross alignment puts it at
  // the row's top: 1060 - 50 = 860 + 150.
  ExpectRect(kids[2]->CanvasRect(), 40 + 220, 860 + 150, 100, 50);
  Step(3);
  EXPECT_EQ(layout->layouts, 1) << "nothing changed";

  struct Change {
    const char* what;
    std::function<void()> apply;
    float thirdLeft;  // where K2 ends up
  };
  Widget* added = nullptr;
  // The changes add up in this order, so each expected place rests on those before it. With K0 at
  // 200, K2 starts at 200 + 10 + 100 + 10 = 320; hiding K1 makes it 210, the new child of 50 in
  // front 270, and losing two gaps of 10 gives 250. The child moved by hand is put back at 210.
  const Change changes[] = {
      {"a child grows", [&] { kids[0]->sizeDelta.x = 200; }, 40 + 320},
      {"a child hides", [&] { kids[1]->GetNode().SetActive(false); }, 40 + 210},
      {"a child is moved by hand", [&] { kids[2]->anchoredPosition.x = 900; }, 40 + 210},
      {"a child is added in front", [&] {
         added = Add("New", &row->GetNode());
         added->SetSize({50, 50});
         added->GetNode().SetSiblingIndex(0);
       }, 40 + 270},
      {"the spacing changes", [&] { layout->spacing = 0; }, 40 + 250},
      {"the group moves", [&] { row->anchoredPosition.x = 100; }, 140 + 250},
  };
  for (const Change& c : changes) {
    int before = layout->layouts;
    c.apply();
    Step(1);
    EXPECT_EQ(layout->layouts, before + 1) << c.what;
    EXPECT_NEAR(kids[2]->CanvasRect().x, c.thirdLeft, 1e-3f) << c.what;
    // A layout writes to the children it places. Those writes must not pass for a new change, or
    // the group would be laid out again in each frame.
    Step(1);
    EXPECT_EQ(layout->layouts, before + 1) << c.what << ": laid out once";
  }
}

// A group under a fully transparent group that lets the pointer through (a closed panel) is
// left alone while it stays so and catches up the frame it shows; a transparent group that
// still takes the pointer keeps its layout current, since presses land on it.
TEST_F(WidgetTest, AHiddenGroupCatchesUpWhenItShowsAndATransparentOneThatTakesThePointerKeepsUp) {
  struct Branch {
    CanvasGroup* group;
    CountedRow* row;
    std::vector<Widget*> kids;
  };
  // Each holder fills the canvas, so the three rows lie at the same place and their children's
  // rectangles can be compared directly.
  auto make = [&](const std::string& name, float alpha, bool blocks) {
    Widget* holder = Add(name);
    holder->Stretch();
    Branch b;
    b.group = holder->GetNode().AddComponent<CanvasGroup>();
    b.group->alpha = alpha;
    b.group->blocksRaycasts = blocks;
    Widget* row = Add("Row", &holder->GetNode());
    row->SetSize({1000, 200});
    b.row = row->GetNode().AddComponent<CountedRow>();
    b.row->spacing = 10;
    for (int i = 0; i < 3; ++i) b.kids.push_back(&Add("K" + std::to_string(i), &row->GetNode())->SetSize({100, 50}));
    return b;
  };
  Branch shown = make("Shown", 1, true), hidden = make("Hidden", 0, false), ghost = make("Ghost", 0, true);
  Step(1);
  EXPECT_EQ(shown.row->layouts, 1);
  EXPECT_EQ(ghost.row->layouts, 1);
  for (Branch* b : {&shown, &hidden, &ghost}) b->kids[0]->sizeDelta.x = 200;
  Step(2);
  EXPECT_EQ(hidden.row->layouts, 0) << "nothing of a hidden group is drawn or pressed";
  ExpectRect(shown.kids[2]->CanvasRect(), 40 + 320, 860 + 150, 100, 50);
  ExpectRect(ghost.kids[2]->CanvasRect(), 40 + 320, 860 + 150, 100, 50);

  // One layout is enough to catch up with both things put off so far: the first placing and the
  // new width of K0.
  hidden.group->alpha = 1;
  hidden.group->blocksRaycasts = true;
  Step(1);
  EXPECT_EQ(hidden.row->layouts, 1);
  for (size_t i = 0; i < 3; ++i) ExpectRect(hidden.kids[i]->CanvasRect(), shown.kids[i]->CanvasRect().x, 860 + 150, i == 0 ? 200 : 100, 50);
}

TEST_F(WidgetTest, AGroupFollowsAChangeTwoWidgetsAboveIt) {
  // Outer (stretched, inset by its margins) > Inner (stretched) > Row (a stretched row).
  Widget* outer = Add("Outer");
  Widget* inner = Add("Inner", &outer->GetNode());
  inner->Stretch();
  Widget* row = Add("Row", &inner->GetNode());
  row->Stretch();
  auto* layout = row->GetNode().AddComponent<CountedRow>();
  // END puts K on the row's bottom edge, so the bottom margin shows in its y. Aligned to the top,
  // K would stay where it is when that margin grows.
  layout->crossAlignment = LayoutGroup::Alignments::END;
  Widget* kid = &Add("K", &row->GetNode())->SetSize({100, 50});
  struct Change {
    const char* what;
    float left, bottom;  // Outer's margins
    float kidX, kidY;    // where K ends up: the row's left edge, its bottom edge
  };
  const Change changes[] = {
      {"the outer widget starts inset", 10, 20, 10, 20},
      {"the outer widget's left margin grows", 110, 20, 110, 20},
      {"the outer widget's bottom margin grows", 110, 220, 110, 220},
  };
  int expected = 0;
  for (const Change& c : changes) {
    // Only Outer's fields change here. Inner and Row keep their own margins, so the group has to
    // notice that the rectangle it fills has become another one.
    outer->Stretch(c.left, c.bottom, 0, 0);
    Step(1);
    ++expected;
    EXPECT_EQ(layout->layouts, expected) << c.what;
    ExpectRect(kid->CanvasRect(), c.kidX, c.kidY, 100, 50);
    Step(1);
    EXPECT_EQ(layout->layouts, expected) << c.what << ": laid out once";
  }
}

TEST_F(WidgetTest, AGroupInsideANestedCanvasIsLaidOutOncePerFrame) {
  Widget* holder = Add("Holder");
  holder->Stretch();
  // Row now lies under two canvases, the fixture's and this one. Just one of them may lay it out,
  // so the count must equal the frame number and not twice it.
  auto* inner = holder->GetNode().AddComponent<Canvas>();
  inner->sortingOrder = 5;
  Widget* row = Add("Row", &holder->GetNode());
  auto* layout = row->GetNode().AddComponent<CountedRow>();
  Widget* kid = Add("K", &row->GetNode());
  for (int frame = 1; frame <= 3; ++frame) {
    kid->sizeDelta.x = 100.0f * static_cast<float>(frame);  // a change every frame
    Step(1);
    EXPECT_EQ(layout->layouts, frame);
  }
  inner->SetEnabled(false);
  kid->sizeDelta.x = 50;
  Step(1);
  EXPECT_EQ(layout->layouts, 4) << "the outer canvas takes over a disabled inner one";
}

TEST_F(WidgetTest, PressByPathActsLikeAClick) {
  Widget* hud = Add("HUD");
  hud->Stretch();
  auto* group = hud->GetNode().AddComponent<CanvasGroup>();
  Button* claim = AddButton("ClaimButton", {0, -400}, {300, 120}, &hud->GetNode());
  int downs = 0;
  claim->onPointerDown.Subscribe([&] { ++downs; });
  using R = WidgetPress::Results;
  EXPECT_EQ(WidgetPress::Press(GetScene(), "Canvas/HUD/ClaimButton"), R::CLICKED);
  EXPECT_EQ(clicks, std::vector<std::string>{"ClaimButton"});
  EXPECT_EQ(WidgetPress::Press(GetScene(), "Canvas/HUD/Nothing"), R::NOT_FOUND);
  EXPECT_EQ(WidgetPress::Press(GetScene(), "Canvas/HUD"), R::NO_CONTROL);
  // A control that is not interactable still gets the touch, so onPointerDown runs, as with a real
  // press. The blocked and hidden ones further down get nothing.
  group->interactable = false;
  EXPECT_EQ(WidgetPress::Press(GetScene(), "Canvas/HUD/ClaimButton"), R::NOT_INTERACTABLE);
  group->interactable = true;
  group->blocksRaycasts = false;
  EXPECT_EQ(WidgetPress::Press(GetScene(), "Canvas/HUD/ClaimButton"), R::BLOCKED);
  group->blocksRaycasts = true;
  hud->GetNode().SetActive(false);
  EXPECT_EQ(WidgetPress::Press(GetScene(), "Canvas/HUD/ClaimButton"), R::HIDDEN);
  EXPECT_EQ(clicks.size(), 1u);
  EXPECT_EQ(downs, 2);  // the click and the non-interactable touch
}

TEST_F(WidgetTest, ScriptPressCommandPressesAndWarnsWhenItCannot) {
  Widget* toggleW = Add("Idle");
  auto* t = toggleW->GetNode().AddComponent<Toggle>();
  ScriptContext ctx{GetScene(), nullptr};
  RunnerHooks hooks;
  RegisterEngineHooks(hooks);
  LogCapture log;
  EXPECT_TRUE(hooks.RunCommand({{"at", 1.0}, {"press", "Canvas/Idle"}}, ctx));
  EXPECT_TRUE(t->IsOn());
  // RunCommand gives true here too, although nothing was pressed, so its result does not tell
  // whether the press worked. The logged line does, and the capture has to exist before the
  // command runs.
  EXPECT_TRUE(hooks.RunCommand({{"press", "Canvas/Missing"}}, ctx));
  EXPECT_EQ(log.Count("Script: press Canvas/Missing did nothing (no such node)"), 1);
}

TEST_F(WidgetTest, DrawListFollowsTreeOrderWithGroupAlphaAndTint) {
  Widget* back = Add("Back");
  back->Stretch();
  auto* backImg = back->GetNode().AddComponent<Image>();
  backImg->spriteId = "bg";
  Widget* panel = Add("Panel");
  panel->GetNode().AddComponent<CanvasGroup>()->alpha = 0.5f;
  Button* b = AddButton("Go", {}, {100, 100}, &panel->GetNode());
  b->interactable = false;
  auto* label = Add("Label", &b->GetNode())->GetNode().AddComponent<Text>();
  label->text = "Go";
  Widget* invisible = Add("Faded");
  invisible->GetNode().AddComponent<CanvasGroup>()->alpha = 0;
  invisible->GetNode().AddComponent<Image>();
  // Back, the button's image and its label make three items. Panel has no image and adds none, and
  // Faded is left out altogether because its group's alpha is 0.
  auto items = BuildUIDrawList();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].image, backImg);
  EXPECT_EQ(items[1].node, &b->GetNode());
  // Alphas multiply: the panel's 0.5 times that of the disabled tint. The label below the button
  // takes the group's 0.5 but not the button's tint.
  EXPECT_NEAR(items[1].color.a, 0.5f * b->disabledColor.a, 1e-4f);
  EXPECT_NEAR(items[1].color.r, b->disabledColor.r, 1e-4f);
  EXPECT_EQ(items[2].text, label);
  EXPECT_NEAR(items[2].color.a, 0.5f, 1e-4f);
}

}  // namespace
}  // namespace ev
