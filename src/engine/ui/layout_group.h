// Row, column and grid placement of a widget's active children. The group drives its
// children's anchors (top-left), pivots and positions; sizes stay the children's own unless
// the group stretches them across. fitContent grows the group itself to what it holds (the
// content of a ScrollView). Each canvas lays out its groups once a frame, inner groups first,
// and leaves alone a group whose rectangle and children are as its last layout left them.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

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

  using State = std::vector<uint32_t>;

  virtual void Layout() = 0;
  // The enabled groups whose nearest enabled canvas sits on canvasNode, inner groups first;
  // only those whose inputs changed since their last layout run Layout.
  static void LayoutCanvas(Node& canvasNode);

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Everything Layout reads and writes: the settings, the group's and its parent's
  // rectangles and the placement fields of its children.
  void CaptureState(State& out) const;
  virtual void CaptureOwnSettings(State& out) const {}
  std::vector<Widget*> LaidOutChildren() const;
  static void Place(Widget& child, float left, float top, Vec2 size);
  static float AlignOffset(Alignments a, float free);
  void LayoutLine(bool horizontal);

 private:
  void LayoutIfChanged();
  State laidOut;  // CaptureState right after the last Layout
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
  void CaptureOwnSettings(State& out) const override;
};

}  // namespace ev
