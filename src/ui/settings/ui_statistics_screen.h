// The statistics screen, opened from settings: the rows of StatisticsRows in a scrolling list,
// filled afresh each time it is shown. Its back button returns to settings.
//
// Node paths under "[Panel] Statistics": List/Content/Row<n>/{Label, Value}, Header/BackButton.
#pragma once
#include <vector>

#include "engine/node.h"
#include "engine/singleton.h"
#include "ui/panel.h"
#include "ui/settings/statistics_rows.h"

namespace ev {

class Text;
class Widget;

class UIStatisticsScreen : public Singleton<UIStatisticsScreen>, public IPanelView {
 public:
  static constexpr const char* kPanelName = "[Panel] Statistics";

  static UIStatisticsScreen* Create(Scene& scene, Node* parent);

  // Fills the list from the current statistics.
  void Refresh();
  const std::vector<StatisticsRow>& Shown() const { return shown; }

  void Awake() override { SetIns(this); }
  void OnDestroy() override;
  void ShowPanel() override { Refresh(); }

 private:
  struct RowWidgets {
    Ref<Node> node;
    Ref<Text> label, value;
  };
  RowWidgets& RowAt(size_t i);

  Ref<Widget> content;
  std::vector<RowWidgets> rows;
  std::vector<StatisticsRow> shown;
};

}  // namespace ev
