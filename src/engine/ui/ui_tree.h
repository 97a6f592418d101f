// Walking the widget trees in drawing order, shared by the renderer's draw list and the
// pointer hit test so both always agree on what is where.
#pragma once
#include <functional>
#include <vector>

#include "engine/math.h"

namespace ev {

class Canvas;
class Node;
class Widget;
class Image;
class Text;
class Selectable;
class ScrollView;

struct WidgetVisit {
  Node* node = nullptr;
  Widget* widget = nullptr;
  Rect rect;             // drawn rectangle, canvas units
  float alpha = 1;       // CanvasGroups and poses above and here
  float scale = 1;       // vertical drawing scale (text sizes follow it)
  bool interactable = true;
  bool blocksRaycasts = true;
  bool clipped = false;  // inside a ScrollView viewport
  Rect clip;
};

// Every active widget under the canvas, parents before children, siblings in order.
void VisitWidgets(const Canvas& canvas, const std::function<void(const WidgetVisit&)>& visit);

struct UIHit {
  Node* node = nullptr;              // the topmost widget that takes the pointer
  Selectable* selectable = nullptr;  // the control on it or its nearest parent control
  ScrollView* scrollView = nullptr;  // the scroll view it lies in
  explicit operator bool() const { return node != nullptr; }
};

// Topmost pointer target at a canvas point over all enabled canvases. Targets are widgets
// with a raycast graphic or a control, inside their clip, not under a group that stops
// raycasts.
UIHit HitTestCanvas(Vec2 canvasPoint);
UIHit HitTestScreen(Vec2 screenPoint);

struct UIDrawItem {
  enum class Kinds { IMAGE, TEXT };
  Kinds kind = Kinds::IMAGE;
  const Node* node = nullptr;
  const Image* image = nullptr;
  const Text* text = nullptr;
  Rect rect;        // canvas units, y up
  Color color;      // images: the final colour; texts: multiplies each run's colour
  float scale = 1;  // texts: font sizes times this
  bool clipped = false;
  Rect clip;
};

// What the interface shows this frame, back to front.
std::vector<UIDrawItem> BuildUIDrawList();

}  // namespace ev
