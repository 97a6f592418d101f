/*
 * Assembles HUD widgets in code, each a node under the given parent with its components attached.
 * Picture, Label, PushButton and Bar start from Box, which sets anchor, pivot, position and size;
 * CurrencyDisplay makes its own root and leaves anchor and position to the caller. Each builder
 * returns the piece a caller goes on to drive. Nothing is remembered between calls, so the caller
 * keeps the pointer or finds the node by name.
 */
#include "ui/hud/hud_builder.h"

#include "engine/scene.h"
#include "ui/audio/button_audio.h"
#include "ui/currency/ui_currency_info.h"

namespace ev {

Widget* HudBuilder::Box(Node* parent, const std::string& name, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size) {
  Widget* w = Widget::Create(parent->GetScene(), parent, name);
  w->SetAnchor(anchor).SetPivot(pivot).SetPosition(pos).SetSize(size);
  return w;
}

Image* HudBuilder::Picture(Node* parent, const std::string& name, const std::string& sprite, Vec2 anchor, Vec2 pos,
                           Vec2 size, Color color) {
  // The pivot is fixed at the centre, so pos places the middle of the picture, not a corner.
  Widget* w = Box(parent, name, anchor, {0.5f, 0.5f}, pos, size);
  auto* img = w->GetNode().AddComponent<Image>();
  img->spriteId = sprite;
  img->color = color;
  // Without a sprite id the image is a plain colour block that should fill its whole rect, so the
  // aspect is kept only when a sprite is named.
  img->preserveAspect = !sprite.empty();
  img->raycastTarget = false;
  return img;
}

Text* HudBuilder::Label(Node* parent, const std::string& name, const std::string& text, float fontSize, Vec2 anchor,
                        Vec2 pos, Vec2 size, Color color) {
  Widget* w = Box(parent, name, anchor, {0.5f, 0.5f}, pos, size);
  auto* t = w->GetNode().AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->bold = true;
  return t;
}

Button* HudBuilder::PushButton(Node* parent, const std::string& name, const std::string& sprite, const std::string& text,
                               float fontSize, Vec2 anchor, Vec2 pos, Vec2 size) {
  Widget* w = Box(parent, name, anchor, {0.5f, 0.5f}, pos, size);
  auto* img = w->GetNode().AddComponent<Image>();
  img->spriteId = sprite;
  auto* b = w->GetNode().AddComponent<Button>();
  w->GetNode().AddComponent<ButtonAudio>();
  // Empty text leaves out the "Label" child, so code that looks it up must accept finding none.
  if (!text.empty()) {
    Widget* lw = Widget::Create(w->GetScene(), &w->GetNode(), "Label");
    lw->Stretch(10, 8, 10, 14);
    auto* t = lw->GetNode().AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->bold = true;
    t->color = Color{1, 0.97f, 0.9f, 1};
  }
  return b;
}

Slider* HudBuilder::Bar(Node* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, Color back, Color fill) {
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
  // The slider sits on the fill's node, so the returned pointer leads to "Fill" and the whole bar
  // is its parent. The range is left to the caller.
  auto* s = fw->GetNode().AddComponent<Slider>();
  s->interactable = false;
  s->SetFill(img);
  return s;
}

UICurrencyInfo* HudBuilder::CurrencyDisplay(Node* parent, const std::string& name, Vec2 size, float fontSize) {
  Widget* root = Widget::Create(parent->GetScene(), parent, name);
  root->SetSize(size);
  Widget* iw = Widget::Create(root->GetScene(), &root->GetNode(), "Icon");
  // The icon is a square 12 units smaller than the height, set 6 in from the left: with size.y 72
  // it is 60 wide and ends at 66, and the amount starts at 72.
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

}  // namespace ev
