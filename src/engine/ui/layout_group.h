// Row, column and grid placement of a widget's active children. The group drives its
// children's anchors (top-left), pivots and positions; sizes stay the children's own unless
// the group stretches them across. fitContent grows the group itself to what it holds (the
// content of a ScrollView). Canvas runs every group once a frame, inner groups first.
#pragma once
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

  virtual void Layout() = 0;
  // Every group under root, children before parents.
  static void LayoutTree(Node& root);

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;

 protected:
  std::vector<Widget*> LaidOutChildren() const;
  static void Place(Widget& child, float left, float top, Vec2 size);
  static float AlignOffset(Alignments a, float free);
  void LayoutLine(bool horizontal);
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
};

}  // namespace ev
