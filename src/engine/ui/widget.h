// The rectangle of an interface element on the 1080x1920 reference canvas, placed against its
// parent widget's rectangle (or the whole canvas) the way anchors work: the anchors mark a
// point or a span of the parent, the size is added to that span, and the pivot (a fraction of
// the own rectangle) sits at the anchor point plus anchoredPosition. Canvas units are y-up from
// the bottom-left. Widgets ignore the node's position; the node's scale scales the drawing
// (around the pivot), not the layout.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/presentation/animation_target.h"

namespace ev {

class Widget : public Component, public AnimationTarget {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{};
  Vec2 sizeDelta{100, 100};  // added to the anchor span: the size itself when the anchors meet

  // Pose from an Animator (offset in canvas units, scale around the pivot, alpha).
  AnimationPose pose;

  // The rectangle for a given parent rectangle (canvas units, x, y = minimum corner).
  Rect ComputeRect(const Rect& parentRect) const;
  // The parent's rectangle: the nearest widget above, else the reference canvas.
  Rect ParentRect() const;
  // The nearest widget above, or nullptr.
  const Widget* ParentWidget() const {
    return parentVersion == Node::StructureVersion() ? parentWidget : FindParentWidget();
  }
  // Layout rectangle in canvas units (no pose, no scale).
  Rect CanvasRect() const { return ComputeRect(ParentRect()); }
  // CanvasRect remembered for one pass numbered `pass`, in which no placement field of this
  // widget or the widgets above changes: each rectangle of the chain is computed once per
  // pass instead of once per descendant that asks.
  Rect PassCanvasRect(uint64_t pass) const;
  Rect PassParentRect(uint64_t pass) const;
  // The drawn rectangle: layout plus the pose offset and the scale of this node and the
  // widgets above, around each pivot. Remembered with what it was computed from (the bits of
  // the placement, pose and node scale of each widget of the chain, this one first) and
  // computed again only when any of that differs: the rectangle depends on nothing else.
  Rect VisualCanvasRect() const;
  // The drawn rectangle in window pixels (y down) for the current Input screen size.
  Rect ScreenRect() const;
  Vec2 Size() const {
    Rect r = CanvasRect();
    return {r.width, r.height};
  }

  // Builders for panels made in code.
  Widget& SetAnchors(Vec2 min, Vec2 max);
  Widget& SetAnchor(Vec2 both) { return SetAnchors(both, both); }
  // Anchors on the corners of the parent, inset by the given margins.
  Widget& Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
  Widget& SetPivot(Vec2 p) {
    pivot = p;
    return *this;
  }
  Widget& SetPosition(Vec2 p) {
    anchoredPosition = p;
    return *this;
  }
  Widget& SetSize(Vec2 s) {
    sizeDelta = s;
    return *this;
  }
  // Sets sizeDelta so that the computed size is this, whatever the anchors.
  void SetSizeWithCurrentAnchors(Vec2 size);

  // A node with a Widget under parent (nullptr: a root).
  static Widget* Create(Scene& scene, Node* parent, const std::string& name);

  void ApplyAnimationFrame(const std::string& spriteId) override;
  void ApplyAnimationPose(const AnimationPose& p) override { pose = p; }

  // Fields: "anchorMin", "anchorMax", "anchor" (both), "pivot", "anchoredPosition", "sizeDelta"
  // (or "size").
  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;

 private:
  const Widget* FindParentWidget() const;
  // ParentWidget as of a Node::StructureVersion.
  mutable const Widget* parentWidget = nullptr;
  mutable uint64_t parentVersion = ~uint64_t{0};
  mutable Rect passRect{};
  mutable uint64_t rectPass = 0;

  // Everything VisualCanvasRect reads from one widget of the chain, as bits: anchors, pivot,
  // anchored position, size, pose offset and scale, the node's scale in x and y.
  using PlacementBits = std::array<uint64_t, 8>;
  static PlacementBits PlacementOf(const Widget& w);
  static bool SamePlacement(const Widget& w, const PlacementBits& bits);
  bool VisualInputsUnchanged() const;
  Rect ComputeVisualCanvasRect() const;
  // What VisualCanvasRect last read, level by level from this widget up, and what it gave.
  mutable std::vector<PlacementBits> visualInputs;
  mutable Rect visualRect{};
};

// Corners: screen rectangles are y-down; this converts a canvas rectangle for a window size.
Rect CanvasRectToScreen(const Rect& canvas, int screenWidth, int screenHeight);

}  // namespace ev
