// Row, column and grid placement of a widget's active children. The group drives its
// children's anchors (top-left), pivots and positions; sizes stay the children's own unless
// the group stretches them across. fitContent grows the group itself to what it holds (the
// content of a ScrollView). Each canvas lays out its groups once a frame, inner groups first,
// and leaves alone a group whose rectangle and children are as its last layout left them, and
// a group in a hidden subtree (a closed panel: see HiddenSubtree) until it shows again.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ui/canvas_group.h"

namespace ev {

class Node;
class Widget;

class LayoutGroup : public Component {
 public:
  enum class Alignments { START, CENTER, END };

  float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
  float spacing = 0;
  Alignments mainAlignment = Alignments::START;   // along the row or column
  Alignments crossAlignment = Alignments::START;  // across it
  bool stretchCross = false;  // children fill the cross size
  bool fitContent = false;

  using State = std::vector<uint64_t>;

  virtual void Layout() = 0;
  // The enabled groups whose nearest enabled canvas sits on canvasNode, inner groups first;
  // only those whose inputs changed since their last layout run Layout.
  static void LayoutCanvas(Node& canvasNode);
  // Lays out at once, inner groups first, the enabled groups on root or below it whose inputs
  // changed: a panel that opens brings its groups up to date before anything reads them.
  static void LayoutBelow(const Node& root);
  // A canvas was enabled or disabled: which canvas lays out which group may have changed.
  static void CanvasesChanged();

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Everything Layout reads and writes, handed to out one value at a time: the settings,
  // the parent's rectangle and the placement fields of the group and its children.
  template <class Sink>
  void VisitState(Sink& out) const;
  static constexpr size_t kFixedStateSize = 10;  // the values before the children's
  void CaptureState(State& out) const;
  // Settings of a kind of group beyond the common ones; returns how many it wrote.
  static constexpr int kMaxOwnSettings = 8;
  virtual int OwnSettings(uint64_t (&out)[kMaxOwnSettings]) const { return 0; }
  std::vector<Widget*> LaidOutChildren() const;
  static void Place(Widget& child, float left, float top, Vec2 size);
  static float AlignOffset(Alignments a, float free);
  void LayoutLine(bool horizontal);

 private:
  void LayoutIfChanged();
  // The children with their widgets (nullptr: none), as of a Node::StructureVersion.
  const std::vector<std::pair<const Node*, Widget*>>& Kids() const;
  State laidOut;  // VisitState right after the last Layout
  HiddenSubtree hidden;
  mutable std::vector<std::pair<const Node*, Widget*>> kids;
  mutable uint64_t kidsVersion = ~uint64_t{0};
};

class RowLayout : public LayoutGroup {
 public:
  void Layout() override;
};

class ColumnLayout : public LayoutGroup {
 public:
  void Layout() override;
};

class GridLayout : public LayoutGroup {
 public:
  Vec2 cellSize{200, 200};
  Vec2 cellSpacing{0, 0};
  int columns = 0;  // 0: as many as fit the width
  void Layout() override;
  // Fields: "cellSize", "cellSpacing", "columns", and the LayoutGroup fields.
  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;

 protected:
  int OwnSettings(uint64_t (&out)[kMaxOwnSettings]) const override;
};

}  // namespace ev
