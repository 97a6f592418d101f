// A vertical scrolling area: its own rectangle is the viewport (children are clipped to it),
// the content widget hangs from its top edge and moves up by contentOffset. Dragging anywhere
// inside scrolls (a press on a button inside turns into a scroll once the pointer travels),
// a released drag coasts and slows down, the mouse wheel scrolls too.
#pragma once
#include "engine/component.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/ui/canvas_group.h"

namespace ev {

class Widget;

class ScrollView : public Component {
 public:
  bool inertia = true;
  float decelerationRate = 0.135f;  // share of the speed kept after one second
  float scrollSensitivity = 80.0f;  // canvas units per wheel step
  static constexpr float kDragThreshold = 16.0f;  // canvas units before a press becomes a drag

  Widget* Content() const;
  void SetContent(Widget* content);
  // 0: the top of the content at the top of the viewport.
  float ContentOffset() const { return offset; }
  void SetContentOffset(float value);
  float MaxOffset() const;
  // 1 at the top, 0 at the bottom.
  float VerticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float value);
  float Velocity() const { return velocity; }
  bool IsDragging() const { return dragging; }

  void BeginDrag(Vec2 canvasPos);
  void DragTo(Vec2 canvasPos);
  void EndDrag();
  void Scroll(float wheelSteps);

  // Fields: "content" (child path, default "Content"), "inertia", "decelerationRate",
  // "scrollSensitivity".
  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Start() override;
  void Update() override;
  // A hidden scroll view (a closed panel) keeps its content where it is until it shows again.
  void LateUpdate() override {
    if (!hidden.Hidden(GetNode())) Apply();
  }
  void Apply();

 private:
  std::string contentPath = "Content";
  Ref<Widget> content;
  float offset = 0;
  float velocity = 0;
  bool dragging = false;
  float lastY = 0;
  double lastDragTime = 0;
  HiddenSubtree hidden;
};

}  // namespace ev
