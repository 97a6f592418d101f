/*
 * Assembles the shared screen frame top down, from panel to backdrop, header, title and back
 * button, and returns pointers to the parts so the caller can add its own content under root.
 */
#include "ui/common/screen_frame.h"

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/common/ui_build.h"
#include "ui/panel.h"
#include "ui/panel_manager.h"
#include "ui/ui_go_back.h"

namespace ev {

ScreenFrame ScreenFrame::Make(Scene& scene, Node* parent, const std::string& panelName, const std::string& title,
                              bool history) {
  ScreenFrame f;
  f.panel = Panel::Create(scene, parent, panelName, history);
  f.root = &f.panel->GetNode();
  // Only the bottom inset is set, which leaves the menu bar uncovered.
  ui::Fill(f.root, 0, ui::kMenuBarHeight, 0, 0);
  Image* bg = ui::Block(f.root, "Background", ui::Palette::Backdrop);
  bg->raycastTarget = true;
  ui::Fill(&bg->GetNode());

  Image* header = ui::Block(f.root, "Header", ui::Palette::Surface);
  ui::TopStrip(&header->GetNode(), 0, kHeaderHeight);
  f.title = ui::Label(&header->GetNode(), "Title", title, ui::Fonts::Title, ui::Palette::Accent);
  f.title->bold = true;
  // The back button ends at 24 + 120 = 144, so a 160 inset keeps the title clear of it.
  ui::Fill(&f.title->GetNode(), 160, 0, 160, 0);
  f.back = ui::MakeButton(&header->GetNode(), "BackButton", "<", ui::Palette::SurfaceHigh, ui::Fonts::Title);
  ui::At(&f.back->GetNode(), {0, 0.5f}, {24, 0}, {120, 110});
  // The handler copies this pointer because f is a local that is gone once Make returns.
  Panel* self = f.panel;
  f.back->onClick.Subscribe([self] {
    if (PanelManager* pm = PanelManager::Ins()) pm->GoBack(self, "Game HUD");
  });
  f.goBack = f.root->AddComponent<UIGoBack>();
  f.goBack->CloseButton = f.back;
  f.goBack->MyPanel = f.panel;
  return f;
}

}  // namespace ev
