// The backing of the gain column: a dark plate behind the shown tally lines, as tall as the
// lines and as wide as the widest, gone while no line shows. The lines read as a part of the
// screen of their own instead of text over the fighters.
#pragma once
#include "engine/node.h"
#include "engine/component.h"

namespace ev {

class Image;
class UIScroller;
class Widget;

class UIGainColumn : public Component {
 public:
  Color BackingColor{0.08f, 0.05f, 0.11f, 0.72f};
  float Padding = 10;

  void SetWidgets(UIScroller* scroller, Widget* backing);
  Widget* Backing() const { return backing.Get(); }
  void LateUpdate() override;

 private:
  Ref<UIScroller> scroller;
  Ref<Widget> backing;
};

}  // namespace ev
