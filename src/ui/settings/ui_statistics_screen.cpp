/*
 * Builds one scrolling list when the screen is created and refills it whenever the panel is shown.
 * Refresh takes a new set of rows, asks RowAt for the widgets of each entry and hides those left
 * over from a longer earlier list. Row widgets are kept and reused, so their number grows to the
 * longest list shown so far.
 */
#include "ui/settings/ui_statistics_screen.h"

#include "engine/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "ui/common/screen_frame.h"
#include "ui/common/ui_build.h"
#include "ui/panel_manager.h"

namespace ev {

namespace {
constexpr float kRowHeight = 64, kTop = 16;
}  // namespace

UIStatisticsScreen* UIStatisticsScreen::Create(Scene& scene, Node* parent) {
  const ScreenFrame frame = ScreenFrame::Make(scene, parent, kPanelName, "Statistics");
  Widget* list = ui::Group(frame.root, "List");
  ui::Fill(&list->GetNode(), 0, 10, 0, ScreenFrame::kHeaderHeight + 10);
  auto* scroll = list->GetNode().AddComponent<ScrollView>();
  Widget* content = ui::Group(&list->GetNode(), "Content");
  ui::TopStrip(content, 0, kTop);
  scroll->SetContent(content);

  auto* screen = frame.root->AddComponent<UIStatisticsScreen>();
  screen->content = content;
  return screen;
}

void UIStatisticsScreen::OnDestroy() {
  if (Ins() == this) SetIns(nullptr);
}

// Adds rows until index i exists. A row's place follows from its index alone: row 0 starts 16
// below the content's top, row 3 at 16 + 3 * 64 = 208. The returned reference points into the
// vector, and a later call that adds a row can invalidate it.
UIStatisticsScreen::RowWidgets& UIStatisticsScreen::RowAt(size_t i) {
  while (rows.size() <= i) {
    Node* parent = &content.Get()->GetNode();
    Widget* row = ui::Group(parent, "Row" + std::to_string(rows.size() + 1));
    ui::TopStrip(row, kTop + static_cast<float>(rows.size()) * kRowHeight, kRowHeight, 40);
    Text* label = ui::Label(&row->GetNode(), "Label", "", ui::Fonts::Small, ui::Palette::Text, Text::HorizontalAlignments::LEFT);
    ui::Fill(&label->GetNode(), 0, 0, 300, 0);
    label->wrap = false;
    Text* value = ui::Label(&row->GetNode(), "Value", "", ui::Fonts::Small, ui::Palette::Accent, Text::HorizontalAlignments::RIGHT);
    ui::At(&value->GetNode(), {1, 0.5f}, {0, 0}, {300, kRowHeight});
    value->wrap = false;
    rows.push_back({&row->GetNode(), label, value});
  }
  return rows[i];
}

void UIStatisticsScreen::Refresh() {
  // RowAt uses content without a check, so this test has to come first.
  if (!content) return;
  shown = StatisticsRows::Build();
  for (size_t i = 0; i < shown.size(); ++i) {
    RowWidgets& w = RowAt(i);
    const StatisticsRow& r = shown[i];
    // Brings back a row that an earlier, shorter list had hidden.
    if (Node* n = w.node.Get()) n->SetActive(true);
    if (Text* t = w.label.Get()) {
      t->text = r.label;
      t->bold = r.heading;
      t->color = r.heading ? ui::Palette::Accent : ui::Palette::Text;
      t->fontSize = r.heading ? ui::Fonts::Body : ui::Fonts::Small;
    }
    if (Text* t = w.value.Get()) {
      t->text = r.value;
      t->color = r.heading ? ui::Palette::Gold : ui::Palette::Text;
    }
  }
  for (size_t i = shown.size(); i < rows.size(); ++i)
    if (Node* n = rows[i].node.Get()) n->SetActive(false);
  // The height counts only the rows in use, plus a margin at both ends: 10 rows give 2 * 16 + 10 *
  // 64 = 672. Hidden rows therefore add no empty space to scroll through.
  ui::TopStrip(content.Get(), 0, kTop * 2 + static_cast<float>(shown.size()) * kRowHeight);
}

}  // namespace ev
