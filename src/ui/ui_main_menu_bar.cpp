// The main menu bar of the game scene, along the bottom edge: one menu button per screen that
// exists, each showing its screen or, pressed again, the game HUD. Built after the screens so
// it draws over them; pop-ups built later draw over it.
//
// Node paths: Canvas/MainMenu/<id> with the ids fight, research, heroes, zones, settings.
#include "ui/ui_scene_parts.h"
#include "engine/asset_database.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "ui/common/ui_build.h"
#include "ui/panel_manager.h"
#include "ui/ui_main_menu.h"
#include "ui/ui_menu_button.h"
#include "ui/audio/button_audio.h"

namespace ev {

namespace {

// A bar entry: asset kind "MainMenuEntry" (ButtonID, Label, Icon, Panel, RelatedPanels, ButtonIndex).
class MainMenuEntry : public Asset {
 public:
  std::string ButtonID, Label, Icon, PanelName;
  std::vector<std::string> RelatedPanels;
  int ButtonIndex = 0;
  void Load(const json& f, AssetDatabase&) override {
    ButtonID = JsonGet<std::string>(f, "ButtonID", name);
    Label = JsonGet<std::string>(f, "Label", ButtonID);
    Icon = JsonGet<std::string>(f, "Icon", "");
    PanelName = JsonGet<std::string>(f, "Panel", "");
    RelatedPanels = JsonGet<std::vector<std::string>>(f, "RelatedPanels", {});
    ButtonIndex = JsonGet<int>(f, "ButtonIndex", 0);
  }
};
EV_REGISTER_ASSET(MainMenuEntry, "MainMenuEntry");

Panel* Exact(PanelManager& pm, const std::string& name) {
  for (Panel* p : pm.PanelList())
    if (p->GetNode().name == name || p->GetNode().name == PanelManager::kPrefix + name) return p;
  return nullptr;
}

void BuildBar(Scene& scene, AssetDatabase& db);
}  // namespace

void BuildMainMenuBar(Scene& scene, AssetDatabase& db) { BuildBar(scene, db); }

namespace {
void BuildBar(Scene& scene, AssetDatabase& db) {
  PanelManager* pm = PanelManager::Ins();
  if (!pm) return;
  pm->CollectPanels();
  auto entries = db.All<MainMenuEntry>();
  std::stable_sort(entries.begin(), entries.end(),
                   [](const MainMenuEntry* a, const MainMenuEntry* b) { return a->ButtonIndex < b->ButtonIndex; });
  Image* barBg = ui::Block(&pm->GetNode(), "MainMenu", ui::Palette::Surface);
  barBg->raycastTarget = true;
  Widget* bar = barBg->GetComponent<Widget>();
  bar->anchorMin = {0, 0};
  bar->anchorMax = {1, 0};
  bar->pivot = {0.5f, 0};
  bar->sizeDelta = {0, ui::kMenuBarHeight};
  auto* row = bar->GetNode().AddComponent<RowLayout>();
  row->mainAlignment = LayoutGroup::Alignments::CENTER;
  row->crossAlignment = LayoutGroup::Alignments::CENTER;
  row->spacing = 8;
  auto* menu = bar->GetNode().AddComponent<UIMainMenu>();
  menu->ButtonGroup = row;
  Panel* hud = Exact(*pm, "Game HUD");

  const float width = entries.empty() ? 200.0f : std::min(240.0f, (1080.0f - 8.0f * (entries.size() + 1)) / entries.size());
  int slot = 0;
  for (const MainMenuEntry* e : entries) {
    Panel* target = Exact(*pm, e->PanelName);
    if (!target) {
      Log::Info("Main menu: no panel \"" + e->PanelName + "\" in this build; no " + e->ButtonID + " button");
      continue;
    }
    Widget* w = ui::Group(&bar->GetNode(), e->ButtonID);
    w->SetSize({width, ui::kMenuBarHeight - 24});
    auto* img = w->GetNode().AddComponent<Image>();
    w->GetNode().AddComponent<Button>();
    w->GetNode().AddComponent<ButtonAudio>();
    if (!e->Icon.empty()) {
      Image* icon = ui::Block(&w->GetNode(), "Icon", Color::White(), e->Icon);
      icon->preserveAspect = true;
      ui::At(&icon->GetNode(), {0.5f, 1}, {0, -12}, {100, 100});
    }
    // Narrower buttons (a fuller bar) get a smaller caption so every label fits.
    Text* label = ui::Label(&w->GetNode(), "Label", e->Label, std::min(ui::Fonts::Small, width / 5.0f), ui::Palette::Text);
    label->bold = true;
    ui::At(&label->GetNode(), {0.5f, 0}, {0, 6}, {width, 50});
    auto* mb = w->GetNode().AddComponent<UIMenuButton>();
    mb->PanelToShow = target;
    mb->DefaultPanel = hud;
    for (const std::string& related : e->RelatedPanels)
      if (Panel* r = Exact(*pm, related)) mb->RelatedPanels.emplace_back(r);
    img->color = mb->ColorInactive;
    menu->AddButton(e->ButtonID, &w->GetNode(), slot++);
  }
}

}  // namespace

}  // namespace ev
