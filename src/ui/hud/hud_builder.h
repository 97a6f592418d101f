// Small builders for the game screen's widgets made in code: pictures, labels, buttons with
// press sounds, bars, and a currency display with its icon.
#pragma once
#include <string>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"

namespace ev {

class UICurrencyInfo;

struct HudBuilder {
  static constexpr Color kGold{1.0f, 0.83f, 0.35f, 1};
  static constexpr Color kPanel{0.11f, 0.08f, 0.15f, 0.94f};

  static Widget* Box(Node* parent, const std::string& name, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size);
  static Image* Picture(Node* parent, const std::string& name, const std::string& sprite, Vec2 anchor, Vec2 pos,
                        Vec2 size, Color color = Color::White());
  static Text* Label(Node* parent, const std::string& name, const std::string& text, float fontSize, Vec2 anchor,
                     Vec2 pos, Vec2 size, Color color = Color::White());
  // A button with a sprite background, a label child ("Label") and press sounds.
  static Button* PushButton(Node* parent, const std::string& name, const std::string& sprite, const std::string& text,
                            float fontSize, Vec2 anchor, Vec2 pos, Vec2 size);
  // A horizontal bar: back image and a fill image driven by a slider on the fill's node.
  static Slider* Bar(Node* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, Color back, Color fill);
  // Icon on the left, amount on the right.
  static UICurrencyInfo* CurrencyDisplay(Node* parent, const std::string& name, Vec2 size, float fontSize);
  static void Stretch(Widget* w) { w->Stretch(); }
};

}  // namespace ev
