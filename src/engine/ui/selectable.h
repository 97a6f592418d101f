// Base of the controls the pointer works: interactable switch (and-ed with the CanvasGroups
// above), pressed state, a touch-down event that fires whether or not the control is
// interactable (press and fail sounds listen to it), and the state tint of its graphic.
#pragma once
#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"

namespace ev {

class Selectable : public Component {
 public:
  bool interactable = true;
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.62f, 0.62f, 0.62f, 0.8f};

  Event<> onPointerDown;

  bool IsInteractable() const;
  bool IsPressed() const { return pressed; }
  // Multiplies the colour of the graphic on the same node.
  Color StateTint() const;

  // Pointer hooks, called by the interface input (positions in canvas units).
  virtual void PointerDown(Vec2 canvasPos) {}
  virtual void Drag(Vec2 canvasPos) {}
  // A finished click: down and up on this same control while it is interactable.
  virtual void Click() {}
  // Whether a drag on this control stays with it rather than scrolling a view around it.
  virtual bool KeepsDrag() const { return false; }

  void SetPressed(bool p) { pressed = p; }
  void OnDisable() override { pressed = false; }

 protected:
  void ReadSelectableFields(const nlohmann::json& fields);

 private:
  bool pressed = false;
};

}  // namespace ev
