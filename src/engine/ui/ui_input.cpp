/*
 * Follows one pointer from press to release and turns it into presses, drags, scrolls and clicks.
 * The state kept between frames holds the pressed control and the scroll view found under the
 * press. The control owns the gesture until the pointer travels past the drag threshold; then the
 * scroll view takes over and the control is dropped. Typing and the wheel are handled after the
 * pointer.
 */
#include "engine/ui/ui_input.h"

#include "engine/input.h"
#include "engine/node.h"
#include "engine/presentation/screen_layout.h"
#include "engine/time.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text_field.h"
#include "engine/ui/ui_tree.h"

namespace ev {

namespace {
struct PointerState {
  // Starts at -1 so that the first frame, numbered 0 or more, is not taken for one already
  // processed.
  long frame = -1;
  Ref<Selectable> pressed;
  Ref<ScrollView> scroll;
  Vec2 downAt{};
  bool dragging = false;
};
PointerState& S() {
  static PointerState s;
  return s;
}
Vec2 ToCanvas(Vec2 screen) { return ScreenLayout::ScreenToCanvas(screen, Input::screenWidth, Input::screenHeight); }
}  // namespace

Selectable* UIInput::Pressed() { return S().pressed.Get(); }

void UIInput::Reset() {
  if (Selectable* p = S().pressed.Get()) p->SetPressed(false);
  S() = PointerState{};
  TextField::ClearFocus();
}

void UIInput::ProcessFrame() {
  PointerState& s = S();
  if (s.frame == Time::frameCount) return;
  s.frame = Time::frameCount;
  Vec2 at = ToCanvas(Input::pointerPosition);

  if (Input::pointerDown) {
    if (Selectable* old = s.pressed.Get()) old->SetPressed(false);
    s.pressed = nullptr;
    s.dragging = false;
    UIHit hit = HitTestCanvas(at);
    // Called with nullptr too, so a press on empty space ends an edit.
    TextField::PointerPressed(hit.selectable);
    s.scroll = hit.scrollView;
    s.downAt = at;
    if (hit.selectable) {
      hit.selectable->onPointerDown.Raise();
      if (hit.selectable->IsInteractable()) {
        s.pressed = hit.selectable;
        hit.selectable->SetPressed(true);
        hit.selectable->PointerDown(at);
      }
    }
  }

  if (Input::pointerHeld || Input::pointerUp) {
    Selectable* p = s.pressed.Get();
    // A control that keeps its drag is asked first, so the scroll view around it does not move.
    if (p && p->KeepsDrag()) {
      p->Drag(at);
    } else if (ScrollView* sv = s.scroll.Get()) {
      if (!s.dragging && Vec2::Distance(at, s.downAt) > ScrollView::kDragThreshold) {
        s.dragging = true;
        // Gets the press point and then DragTo the current one, so the travel up to the threshold
        // is part of the scroll.
        sv->BeginDrag(s.downAt);
        if (p) p->SetPressed(false);  // a scroll is not a click
        s.pressed = nullptr;
      }
      if (s.dragging) sv->DragTo(at);
    }
  }

  // Comes after the drag step, so a fast swipe whose movement arrives together with the release
  // still becomes a scroll and not a click.
  if (Input::pointerUp) {
    if (Selectable* p = s.pressed.Get()) {
      p->SetPressed(false);
      UIHit hit = HitTestCanvas(at);
      // Tests interactable again, since the control may have been switched off while it was held.
      if (hit.selectable == p && p->IsInteractable()) p->Click();
    }
    if (s.dragging)
      if (ScrollView* sv = s.scroll.Get()) sv->EndDrag();
    s.pressed = nullptr;
    s.scroll = nullptr;
    s.dragging = false;
  }

  // Runs after the click, so a field focused by this frame's release also takes this frame's
  // typing.
  TextField::ProcessTyping();

  if (Input::scrollDelta != 0)
    if (UIHit hit = HitTestScreen(Input::pointerPosition); hit.scrollView) hit.scrollView->Scroll(Input::scrollDelta);
}

}  // namespace ev
