#include "ui/overlays/ui_keep_clear.h"
#include "ui/tournament/tournament_screens.h"

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "liveops/tournament/tournament_manager.h"
#include "ui/common/ui_build.h"
#include "ui/hud/game_hud.h"
#include "ui/offers/ui_ad_panel.h"
#include "ui/panel_manager.h"
#include "ui/tournament/ui_tournament_banner.h"
#include "ui/tournament/ui_tournament_button.h"
#include "ui/tournament/ui_tournament_panel.h"
#include "ui/tournament/ui_tournament_reward_panel.h"
#include "ui/tournament/ui_tournament_upgrade_button.h"
#include "ui/ui_main_menu.h"

namespace ev {

namespace {

// Applies the tournament's lock of the menu bar whenever it changes, and once at the start.
class TournamentMenuLock : public Component {
 public:
  void OnEnable() override {
    watch = Subscription(TournamentManager::OnLockdownChanged(), [](bool locked) {
      Apply(locked);
      // Joining and leaving close the reward offer (its next one is scheduled afresh).
      if (UIAdPanel* offer = UIAdPanel::Ins()) offer->ClosePanel();
    });
  }
  void OnDisable() override { watch.Reset(); }
  // The event only reports changes, so a lockdown already in force when the scene starts has to be
  // read here. Without a tournament manager the menu counts as unlocked. Unlike the event handler,
  // this leaves the reward offer alone.
  void Start() override {
    const TournamentManager* tm = TournamentManager::Ins();
    Apply(tm && tm->LockedDown());
  }
  // Both branches first put all buttons into one state and then make the exceptions, so the result
  // does not depend on what was set before. The order matters: disabling everything last would
  // also take away the buttons a locked menu has to keep.
  static void Apply(bool locked) {
    UIMainMenu* menu = UIMainMenu::Ins();
    if (!menu) return;
    // Only the buttons this build has (a screen that is not there has no button).
    auto has = [menu](const std::string& id) {
      for (const auto& b : menu->MenuButtons)
        if (b.ButtonID == id) return true;
      return false;
    };
    if (locked) {
      menu->DisableAllButtons();
      for (const char* id : {"events", "heroes", "premium", "chests", "event_upgrades"})
        if (has(id)) menu->EnableButton(id);
    } else {
      menu->EnableAllButtons();
      if (has("event_upgrades")) menu->DisableButton("event_upgrades");
    }
  }

 private:
  Subscription watch;
};

// A small notice that this build is too old for the running tournament.
Panel* OutdatedPrompt(Scene& scene, Node* parent) {
  Panel* panel = Panel::Create(scene, parent, "[Panel] Tournament Outdated");
  ui::Fill(&panel->GetNode());
  Image* shade = ui::Block(&panel->GetNode(), "Shade", ui::Palette::Shade);
  // The shade covers the whole panel and takes the taps, so the screen beneath cannot be pressed
  // while the prompt is open.
  shade->raycastTarget = true;
  ui::Fill(&shade->GetNode());
  Image* card = ui::Block(&panel->GetNode(), "Card", ui::Palette::Surface);
  ui::At(&card->GetNode(), {0.5f, 0.5f}, {0, 0}, {860, 460});
  Text* t = ui::Label(&card->GetNode(), "Text", "This tournament needs a newer build of the game.\nUpdate to join.",
                      ui::Fonts::Body);
  ui::At(&t->GetNode(), {0.5f, 1}, {0, -40}, {780, 220});
  Button* ok = ui::MakeButton(&card->GetNode(), "OkButton", "OK", ui::Palette::Accent, ui::Fonts::Heading);
  ui::At(&ok->GetNode(), {0.5f, 0}, {0, 40}, {320, 130});
  ok->onClick.Subscribe([panel] {
    if (PanelManager* pm = PanelManager::Ins()) pm->HidePanel(panel);
  });
  return panel;
}

class OutdatedPromptOpener : public Component {
 public:
  Ref<Panel> Prompt;
  void OnEnable() override {
    watch = Subscription(TournamentManager::OnClientOutdated(), [this] {
      // The prompt is looked up when the event fires, because BuildTournamentScreens assigns it
      // only after adding this component. Until then the event does nothing.
      if (PanelManager* pm = PanelManager::Ins(); pm && Prompt.Get()) pm->ShowPanelKeepOthers(Prompt.Get());
    });
  }
  void OnDisable() override { watch.Reset(); }

 private:
  Subscription watch;
};

}  // namespace

void BuildTournamentScreens(Scene& scene, AssetDatabase&) {
  PanelManager* pm = PanelManager::Ins();
  if (!pm) return Log::Warning("No panel manager; the tournament screens are not built");
  if (GameHud* hud = GameHud::Ins()) {
    Node* panel = &hud->GetNode();
    UITournamentButton* button = UITournamentButton::Create(panel);
    // In the left column under the free gems button, above the retreat button: clear of the
    // task bar, which the normal run shows across the top.
    ui::At(&button->GetNode(), {0, 1}, {8, -1010}, {220, 190});
    button->GetNode().AddComponent<UIKeepClear>();
    UITournamentBanner::Create(panel);
    UITournamentUpgradeButton::Create(panel);
  } else {
    Log::Warning("No game screen; the tournament button and banner are not built");
  }
  UITournamentPanel::Create(scene, &pm->GetNode());
  UITournamentRewardPanel::Create(scene, &pm->GetNode());
  Panel* outdated = OutdatedPrompt(scene, &pm->GetNode());
  auto* opener = pm->GetNode().AddComponent<OutdatedPromptOpener>();
  opener->Prompt = outdated;
  pm->GetNode().AddComponent<TournamentMenuLock>();
}

}  // namespace ev
