// The settings screen and, above everything else, the terms-of-use pop-up (the settings'
// opt-out button opens it at the opt-out screen).
#include "app/scene_assembly.h"
#include "engine/scene.h"
#include "ui/launch/ui_terms_of_use.h"
#include "ui/panel_manager.h"
#include "ui/settings/ui_settings_panel.h"
#include "ui/ui_go_back.h"

namespace ev {
namespace {
EV_SCENE_STEP(655, "ui: settings screen", [](Scene& scene, AssetDatabase&) {
  UISettingsPanel::ApplyStoredSettings();
  if (PanelManager* pm = PanelManager::Ins()) UISettingsPanel::Create(scene, &pm->GetNode());
});

EV_SCENE_STEP(690, "ui: terms of use", [](Scene& scene, AssetDatabase&) {
  PanelManager* pm = PanelManager::Ins();
  if (!pm) return;
  UITermsOfUse* terms = UITermsOfUse::Create(scene, &pm->GetNode());
  if (UISettingsPanel* s = UISettingsPanel::Ins())
    if (auto* back = s->GetComponent<UIGoBack>()) back->PanelsToCheck.emplace_back(terms->MyPanel());
});
}  // namespace
}  // namespace ev
