// The screens opened from settings (statistics, save transfer), their report sections and the
// script command that fills the headless clipboard.
#include <nlohmann/json.hpp>

#include "core/save_transfer.h"
#include "engine/game_module.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/services/clipboard.h"
#include "ui/panel_manager.h"
#include "ui/settings/statistics_rows.h"
#include "ui/settings/ui_save_transfer_screen.h"
#include "ui/settings/ui_statistics_screen.h"
#include "ui/ui_scene_parts.h"

namespace ev {

// Without a panel manager neither screen is made; its node is the parent of both.
void BuildSettingsScreens(Scene& scene) {
  PanelManager* pm = PanelManager::Ins();
  if (!pm) return;
  UIStatisticsScreen::Create(scene, &pm->GetNode());
  UISaveTransferScreen::Create(scene, &pm->GetNode());
}

void RegisterSettingsHooks(RunnerHooks& hooks) {
  // {"clipboard": "text"}: what the player would paste (headless: the stand-in clipboard).
  hooks.AddScriptCommand("clipboard", [](const nlohmann::json& c, ScriptContext&) {
    // A value that is not a string is only logged, and the clipboard keeps what it held.
    if (!c["clipboard"].is_string()) return Log::Warning("Script: clipboard needs a text");
    Clipboard::SetText(c["clipboard"].get<std::string>());
  });
  hooks.AddReportSection("statistics", [](Scene&) {
    nlohmann::json rows = nlohmann::json::array();
    // Each row becomes a two-element array such as ["Zone 1", "-"]. The heading flag is not
    // carried over, so a heading looks like any other pair, usually with an empty value.
    for (const StatisticsRow& r : StatisticsRows::Build()) rows.push_back({r.label, r.value});
    return nlohmann::json{{"rows", rows}};
  });
  hooks.AddReportSection("save_transfer", [](Scene&) {
    nlohmann::json out = {{"kept_in_memory", SaveTransfer::KeptInMemory().size()}};
    const auto text = Clipboard::GetText();
    // An unreadable clipboard reports 0, the same as an empty one.
    out["clipboard_chars"] = text ? text->size() : 0;
    // The three keys below exist only when the screen does, so a reader must allow for their
    // absence. With no save on offer, "offered" is an empty text.
    if (const UISaveTransferScreen* s = UISaveTransferScreen::Ins()) {
      out["message"] = s->Message();
      out["refused"] = s->MessageIsError();
      out["offered"] = s->Offered() ? s->Offered()->Summary() : "";
    }
    return out;
  });
}

}  // namespace ev
