/*
 * Builds the scrolling list with one card per station and redraws the cards while the panel is
 * open. The stations are read once in Create, so they must be registered before the screen is
 * built. The two Build functions at the end hang their panels under the panel manager and do
 * nothing without one.
 */
#include "ui/production/ui_production_screen.h"

#include "engine/scene.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/widget.h"
#include "production/processor.h"
#include "ui/common/screen_frame.h"
#include "ui/common/ui_build.h"
#include "ui/panel_manager.h"
#include "ui/production/ui_offline_gains_view.h"
#include "ui/production/ui_production_station.h"

namespace ev {

UIProductionScreen* UIProductionScreen::Create(Scene& scene, Node* parent) {
  const ScreenFrame frame = ScreenFrame::Make(scene, parent, kPanelName, "Production");
  Node* root = frame.root;
  auto* screen = root->AddComponent<UIProductionScreen>();

  Widget* list = ui::Group(root, "List");
  ui::Fill(&list->GetNode(), 0, 10, 0, ScreenFrame::kHeaderHeight + 10);
  auto* scroll = list->GetNode().AddComponent<ScrollView>();
  Widget* content = ui::Group(&list->GetNode(), "Content");
  const auto& stations = Processor::All();
  // Three stations give 3 * 424 + 20 = 1292. The cards start at 20, 444 and 868, so the last one
  // ends at 1268 and a gap of 24 stays below it.
  ui::TopStrip(content, 0, stations.size() * (kCardHeight + kCardGap) + 20);
  scroll->SetContent(content);
  for (size_t i = 0; i < stations.size(); ++i) {
    Widget* w = ui::Group(&content->GetNode(), stations[i]->TypeID);
    ui::TopStrip(w, 20 + i * (kCardHeight + kCardGap), kCardHeight, 30);
    auto* card = w->GetNode().AddComponent<UIProductionStation>();
    card->Build(stations[i]);
    screen->Cards.emplace_back(card);
  }
  return screen;
}

void UIProductionScreen::Refresh() {
  // A card whose node is gone leaves an empty reference, which is skipped.
  for (const Ref<UIProductionStation>& c : Cards)
    if (UIProductionStation* card = c.Get()) card->Refresh();
}

void UIProductionScreen::Update() {
  Panel* p = GetComponent<Panel>();
  if (p && p->IsOpen()) Refresh();
}

void BuildProductionScreen(Scene& scene) {
  if (PanelManager* pm = PanelManager::Ins()) UIProductionScreen::Create(scene, &pm->GetNode());
}

void BuildOfflineGainsPanel(Scene& scene) {
  if (PanelManager* pm = PanelManager::Ins()) UIOfflineGainsView::Create(scene, &pm->GetNode());
}

}  // namespace ev
