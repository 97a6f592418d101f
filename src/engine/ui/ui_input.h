// Turns this frame's pointer into control events: a press goes to the control under the
// pointer (its onPointerDown fires even when it is not interactable), a release over the
// same control clicks it, a press that travels inside a ScrollView becomes a scroll (and no
// click), sliders keep their drag, the wheel scrolls the view under the pointer, the text
// field with the keyboard takes this frame's typing (a press elsewhere takes it away).
#pragma once

namespace ev {

class Selectable;

struct UIInput {
  // Runs at most once per frame (every Canvas calls it).
  static void ProcessFrame();
  // Forgets the pointer state (tests, scene changes).
  static void Reset();
  static Selectable* Pressed();
};

}  // namespace ev
