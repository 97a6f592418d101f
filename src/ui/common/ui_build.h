// Small builders for the screens made in code: blocks of colour or sprite, labels, buttons
// and check boxes with the game's look, and the placement shorthands the screens share.
// Everything is on the 1080x1920 reference canvas; sizes are chosen so that texts stay
// readable when the window is half that size.
#pragma once
#include <string>

#include "engine/math.h"
#include "engine/ui/text.h"

namespace ev {

class Node;
class Widget;
class Image;
class Button;
class Toggle;
class Slider;
class TextField;
class UICurrencyInfo;

namespace ui {

struct Palette {
  static constexpr Color Backdrop{0.055f, 0.045f, 0.07f, 0.97f};
  static constexpr Color Surface{0.13f, 0.11f, 0.15f, 1.0f};
  static constexpr Color SurfaceHigh{0.20f, 0.17f, 0.23f, 1.0f};
  static constexpr Color Edge{0.36f, 0.25f, 0.20f, 1.0f};
  static constexpr Color Accent{1.0f, 0.56f, 0.20f, 1.0f};
  static constexpr Color AccentDark{0.62f, 0.28f, 0.10f, 1.0f};
  static constexpr Color Text{0.96f, 0.92f, 0.86f, 1.0f};
  static constexpr Color TextDim{0.72f, 0.67f, 0.62f, 1.0f};
  static constexpr Color Good{0.45f, 0.85f, 0.45f, 1.0f};
  static constexpr Color Bad{1.0f, 0.34f, 0.34f, 1.0f};
  static constexpr Color Shade{0.0f, 0.0f, 0.0f, 0.72f};
  static constexpr Color Premium{0.52f, 0.30f, 0.78f, 1.0f};
  static constexpr Color PrestigeTint{0.85f, 0.68f, 0.22f, 1.0f};
  static constexpr Color Gold{1.0f, 0.83f, 0.35f, 1};
  static constexpr Color Panel{0.11f, 0.08f, 0.15f, 0.94f};
};

// Font sizes in canvas units.
struct Fonts {
  static constexpr float Title = 68;
  static constexpr float Heading = 52;
  static constexpr float Body = 40;
  static constexpr float Small = 34;
};

// The height of the main menu bar at the bottom of the canvas; screens end above it.
constexpr float kMenuBarHeight = 200;

Widget* Group(Node* parent, const std::string& name);
// An image: a sprite id (tinted by color) or, without one, a block of colour.
Image* Block(Node* parent, const std::string& name, Color color, const std::string& sprite = "");
Text* Label(Node* parent, const std::string& name, const std::string& text, float fontSize,
            Color color = Palette::Text, Text::HorizontalAlignments align = Text::HorizontalAlignments::CENTER);
// A button with a "Label" child.
Button* MakeButton(Node* parent, const std::string& name, const std::string& label, Color background,
                   float fontSize = Fonts::Body);
Text* ButtonLabel(Button* button);
// A check box: a box with a "Checkmark" child on the left and a "Label" to its right; the
// whole row is the toggle.
Toggle* MakeCheckBox(Node* parent, const std::string& name, const std::string& label, bool isOn);

// A one-line text entry: a framed box whose "Label" child shows the text (or the dimmed
// placeholder) from the left.
TextField* MakeTextField(Node* parent, const std::string& name, const std::string& placeholder,
                         float fontSize = Fonts::Body);

// Placement. Anchor both corners at one point of the parent; the pivot sits there too.
Widget* At(Widget* w, Vec2 anchor, Vec2 position, Vec2 size);
Widget* At(Node* n, Vec2 anchor, Vec2 position, Vec2 size);
// A strip across the parent's width, its top edge `top` below the parent's top.
Widget* TopStrip(Widget* w, float top, float height, float sideMargin = 0);
Widget* TopStrip(Node* n, float top, float height, float sideMargin = 0);
Widget* Fill(Node* n, float left = 0, float bottom = 0, float right = 0, float top = 0);

// Placed widgets: anchored at `anchor` with the pivot at their centre, offset by `pos`.
Widget* Box(Node* parent, const std::string& name, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size);
Image* Picture(Node* parent, const std::string& name, const std::string& sprite, Vec2 anchor, Vec2 pos, Vec2 size,
               Color color = Color::White());
Text* Label(Node* parent, const std::string& name, const std::string& text, float fontSize, Vec2 anchor, Vec2 pos,
            Vec2 size, Color color = Color::White());
// A button with a sprite background, a label child ("Label") and press sounds.
Button* PushButton(Node* parent, const std::string& name, const std::string& sprite, const std::string& text,
                   float fontSize, Vec2 anchor, Vec2 pos, Vec2 size);
// A horizontal bar: back image and a fill image driven by a slider on the fill's node.
Slider* Bar(Node* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, Color back, Color fill);
// Icon on the left, amount on the right.
UICurrencyInfo* CurrencyDisplay(Node* parent, const std::string& name, Vec2 size, float fontSize);

Widget* WidgetOf(Node* n);
Node* NodeOf(Widget* w);

}  // namespace ui
}  // namespace ev
