/*
 * Small builders that create a named node under a parent, add the components of one kind of
 * control and return the component the caller will want to change. One group (Block, Label,
 * MakeButton and the like) leaves placement to the caller, who follows up with At, Fill or
 * TopStrip; the other (Box, Picture, PushButton, Bar) takes anchor, position and size at once.
 * Parents are dereferenced without a check, so they must not be null. Child names such as "Label"
 * and "Fill" matter, since lookups go by name.
 */
#include "ui/common/ui_build.h"

#include "engine/node.h"
#include "engine/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_field.h"
#include "engine/ui/image.h"
#include "engine/ui/toggle.h"
#include "engine/ui/widget.h"
#include "ui/audio/button_audio.h"
#include "ui/currency/ui_currency_info.h"

namespace ev::ui {

// Adds a Widget when the node has none, so the placing functions work on plain nodes too.
Widget* WidgetOf(Node* n) {
  if (!n) return nullptr;
  auto* w = n->GetComponent<Widget>();
  return w ? w : n->AddComponent<Widget>();
}

Node* NodeOf(Widget* w) { return w ? &w->GetNode() : nullptr; }

Widget* Group(Node* parent, const std::string& name) { return Widget::Create(parent->GetScene(), parent, name); }

Image* Block(Node* parent, const std::string& name, Color color, const std::string& sprite) {
  Widget* w = Group(parent, name);
  auto* img = w->GetNode().AddComponent<Image>();
  img->color = color;
  img->spriteId = sprite;
  // Plain blocks let the pointer through; a caller that wants one to catch it, such as a backdrop,
  // turns this on afterwards.
  img->raycastTarget = false;
  return img;
}

Text* Label(Node* parent, const std::string& name, const std::string& text, float fontSize, Color color,
            Text::HorizontalAlignments align) {
  Widget* w = Group(parent, name);
  auto* t = w->GetNode().AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->alignment = align;
  return t;
}

Button* MakeButton(Node* parent, const std::string& name, const std::string& label, Color background, float fontSize) {
  Widget* w = Group(parent, name);
  // Built by hand instead of with Block, which would switch off the pointer target that the button
  // needs.
  auto* img = w->GetNode().AddComponent<Image>();
  img->color = background;
  auto* b = w->GetNode().AddComponent<Button>();
  w->GetNode().AddComponent<ButtonAudio>();  // every control of the kit sounds its press or its refusal
  Text* t = Label(&w->GetNode(), "Label", label, fontSize);
  t->bold = true;
  Fill(&t->GetNode(), 16, 8, 16, 8);
  return b;
}

// Finds the text by the child name the button builders use. Gives null for a null button and for a
// PushButton made with empty text, which has no label.
Text* ButtonLabel(Button* button) {
  if (!button) return nullptr;
  Node* n = button->GetNode().Find("Label");
  return n ? n->GetComponent<Text>() : nullptr;
}

Toggle* MakeCheckBox(Node* parent, const std::string& name, const std::string& label, bool isOn) {
  Widget* row = Group(parent, name);
  auto* hit = row->GetNode().AddComponent<Image>();
  hit->color = Color::Clear();  // the whole row takes the pointer
  auto* toggle = row->GetNode().AddComponent<Toggle>();
  row->GetNode().AddComponent<ButtonAudio>();
  Image* box = Block(&row->GetNode(), "Box", Palette::SurfaceHigh);
  At(&box->GetNode(), {0, 0.5f}, {50, 0}, {84, 84});
  Block(&box->GetNode(), "Frame", Palette::Accent);
  // Negative insets grow the frame 4 units past each edge, 92 across around the 84 box; Inner then
  // covers the middle and leaves a thin rim.
  Fill(box->GetNode().Find("Frame"), -4, -4, -4, -4);
  box->GetNode().Find("Frame")->SetSiblingIndex(0);
  Image* inner = Block(&box->GetNode(), "Inner", Palette::SurfaceHigh);
  Fill(&inner->GetNode());
  Image* check = Block(&box->GetNode(), "Checkmark", Palette::Accent, "ui_screens/check");
  Fill(&check->GetNode(), 8, 8, 8, 8);
  Text* t = Label(&row->GetNode(), "Label", label, Fonts::Body, Palette::Text, Text::HorizontalAlignments::LEFT);
  // The box ends at 50 + 84 = 134, so the text starts 26 units to its right.
  Fill(&t->GetNode(), 160, 0, 0, 0);
  toggle->SetCheckmark(&check->GetNode());
  toggle->SetIsOnWithoutNotify(isOn);
  return toggle;
}

TextField* MakeTextField(Node* parent, const std::string& name, const std::string& placeholder, float fontSize) {
  Image* frame = Block(parent, name, Palette::Edge);
  frame->raycastTarget = true;  // the whole box takes the pointer
  Image* inner = Block(&frame->GetNode(), "Inner", Palette::Surface);
  // The inset leaves 4 units of the edge colour showing as a border.
  Fill(&inner->GetNode(), 4, 4, 4, 4);
  auto* field = frame->GetNode().AddComponent<TextField>();
  field->placeholder = placeholder;
  field->textColor = Palette::Text;
  field->placeholderColor = Palette::TextDim;
  frame->GetNode().AddComponent<ButtonAudio>();
  Text* t = Label(&frame->GetNode(), "Label", "", fontSize, Palette::Text, Text::HorizontalAlignments::LEFT);
  t->wrap = false;
  Fill(&t->GetNode(), 24, 0, 24, 0);
  // The field is handed its label, which starts out empty, only once that label exists.
  field->SetLabel(t);
  return field;
}

// The pivot equals the anchor, so position is the gap between matching corners or edges. With
// anchor {1, 1}, position {-14, -14} and size {90, 90}, the widget's top right corner sits 14
// units inside the parent's, and its left edge 104 units from the parent's right.
Widget* At(Widget* w, Vec2 anchor, Vec2 position, Vec2 size) {
  w->anchorMin = w->anchorMax = anchor;
  w->pivot = anchor;
  w->anchoredPosition = position;
  w->sizeDelta = size;
  return w;
}

Widget* At(Node* n, Vec2 anchor, Vec2 position, Vec2 size) { return At(WidgetOf(n), anchor, position, size); }

Widget* TopStrip(Widget* w, float top, float height, float sideMargin) {
  w->anchorMin = {0, 1};
  w->anchorMax = {1, 1};
  w->pivot = {0.5f, 1};
  w->anchoredPosition = {0, -top};
  // The anchors span the parent's width, so this x is added to that width: a margin of 20 gives
  // -40, 20 off each side. The height is absolute, as both anchors share the top edge.
  w->sizeDelta = {-2 * sideMargin, height};
  return w;
}

Widget* TopStrip(Node* n, float top, float height, float sideMargin) {
  return TopStrip(WidgetOf(n), top, height, sideMargin);
}

// The insets run left, bottom, right, top, unlike the usual top-first order; swapping two compiles
// without complaint.
Widget* Fill(Node* n, float left, float bottom, float right, float top) {
  Widget* w = WidgetOf(n);
  w->Stretch(left, bottom, right, top);
  return w;
}

// ---- placed widgets (the game screen's builders)

Widget* Box(Node* parent, const std::string& name, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size) {
  // Anchor and pivot are separate here, unlike in At; the builders below pass a centre pivot, so
  // their pos places the middle of the widget.
  Widget* w = Widget::Create(parent->GetScene(), parent, name);
  w->SetAnchor(anchor).SetPivot(pivot).SetPosition(pos).SetSize(size);
  return w;
}

Image* Picture(Node* parent, const std::string& name, const std::string& sprite, Vec2 anchor, Vec2 pos,
                           Vec2 size, Color color) {
  Widget* w = Box(parent, name, anchor, {0.5f, 0.5f}, pos, size);
  auto* img = w->GetNode().AddComponent<Image>();
  img->spriteId = sprite;
  img->color = color;
  // Without a sprite this is a plain coloured rectangle, which should take the full size given.
  img->preserveAspect = !sprite.empty();
  img->raycastTarget = false;
  return img;
}

// Unlike the other Label, this one places the text itself, makes it bold and leaves the alignment
// at its default.
Text* Label(Node* parent, const std::string& name, const std::string& text, float fontSize, Vec2 anchor,
                        Vec2 pos, Vec2 size, Color color) {
  Widget* w = Box(parent, name, anchor, {0.5f, 0.5f}, pos, size);
  auto* t = w->GetNode().AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->bold = true;
  return t;
}

Button* PushButton(Node* parent, const std::string& name, const std::string& sprite, const std::string& text,
                               float fontSize, Vec2 anchor, Vec2 pos, Vec2 size) {
  Widget* w = Box(parent, name, anchor, {0.5f, 0.5f}, pos, size);
  auto* img = w->GetNode().AddComponent<Image>();
  img->spriteId = sprite;
  auto* b = w->GetNode().AddComponent<Button>();
  w->GetNode().AddComponent<ButtonAudio>();
  if (!text.empty()) {
    Widget* lw = Widget::Create(w->GetScene(), &w->GetNode(), "Label");
    // The top inset is 6 larger than the bottom one, which puts the text 3 units below the
    // button's centre.
    lw->Stretch(10, 8, 10, 14);
    auto* t = lw->GetNode().AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->bold = true;
    t->color = Palette::Text;
  }
  return b;
}

Slider* Bar(Node* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, Color back, Color fill) {
  Widget* root = Box(parent, name, anchor, {0.5f, 0.5f}, pos, size);
  auto* bg = root->GetNode().AddComponent<Image>();
  bg->color = back;
  bg->raycastTarget = false;
  Widget* fw = Widget::Create(root->GetScene(), &root->GetNode(), "Fill");
  fw->Stretch(4, 4, 4, 4);
  auto* img = fw->GetNode().AddComponent<Image>();
  img->color = fill;
  img->fillMethod = Image::FillMethods::HORIZONTAL;
  img->raycastTarget = false;
  // The Slider sits on the "Fill" child, so the returned pointer's node is the fill; to move or
  // hide the whole bar, go to its parent.
  auto* s = fw->GetNode().AddComponent<Slider>();
  // The bar only shows a value and takes no dragging.
  s->interactable = false;
  s->SetFill(img);
  return s;
}

UICurrencyInfo* CurrencyDisplay(Node* parent, const std::string& name, Vec2 size, float fontSize) {
  Widget* root = Widget::Create(parent->GetScene(), parent, name);
  root->SetSize(size);
  Widget* iw = Widget::Create(root->GetScene(), &root->GetNode(), "Icon");
  // The icon is a square 12 less than the height, 6 in from the left: a height of 60 gives 48
  // units, from 6 to 54, and the amount starts at 60.
  iw->SetAnchor({0, 0.5f}).SetPivot({0, 0.5f}).SetPosition({6, 0}).SetSize({size.y - 12, size.y - 12});
  auto* icon = iw->GetNode().AddComponent<Image>();
  icon->preserveAspect = true;
  icon->raycastTarget = false;
  Widget* tw = Widget::Create(root->GetScene(), &root->GetNode(), "Amount");
  tw->Stretch(size.y, 0, 8, 0);
  auto* text = tw->GetNode().AddComponent<Text>();
  text->fontSize = fontSize;
  text->bold = true;
  text->wrap = false;
  text->alignment = Text::HorizontalAlignments::LEFT;
  auto* info = root->GetNode().AddComponent<UICurrencyInfo>();
  info->SetWidgets(icon, text);
  return info;
}

}  // namespace ev::ui
