/*
 * Keeps the game screen's way into the tournament research in step with the event. Create puts the
 * component on a holder that fills the parent, with the button as its child; event updates then
 * drive Refresh, which sets shown and the button's visibility, and Press relies on that flag.
 */
#include "ui/tournament/ui_tournament_upgrade_button.h"

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/widget.h"
#include "liveops/tournament/tournament_manager.h"
#include "ui/common/ui_build.h"
#include "ui/panel_manager.h"

namespace ev {

UITournamentUpgradeButton* UITournamentUpgradeButton::Create(Node* parent) {
  Widget* holder = ui::Group(parent, "TournamentUpgradeHolder");
  ui::Fill(&holder->GetNode());
  auto* self = holder->GetNode().AddComponent<UITournamentUpgradeButton>();
  Button* b = ui::MakeButton(&holder->GetNode(), "TournamentUpgradeButton", "Upgrades", ui::Palette::AccentDark,
                             ui::Fonts::Small);
  // The task bar's row (which the tournament hides), so the gains column under it stays clear.
  ui::At(&b->GetNode(), {1, 1}, {-30, -300}, {220, 170});
  if (Node* l = b->GetNode().Find("Label")) ui::At(l, {0.5f, 0}, {0, 4}, {220, 52});
  Image* icon = ui::Block(&b->GetNode(), "Icon", Color::White(), "track_arena");
  icon->preserveAspect = true;
  ui::At(&icon->GetNode(), {0.5f, 1}, {0, -8}, {104, 104});
  // Refresh switches this child and not the holder, so hiding the button leaves the component
  // active to hear the next event update.
  self->ButtonNode = &b->GetNode();
  b->onClick.Subscribe([self] { self->Press(); });
  return self;
}

void UITournamentUpgradeButton::OnEnable() {
  eventWatch = Subscription(TournamentManager::OnEventUpdated(), [this] { Refresh(); });
  Refresh();
}

void UITournamentUpgradeButton::OnDisable() { eventWatch.Reset(); }

void UITournamentUpgradeButton::Refresh() {
  const TournamentManager* tm = TournamentManager::Ins();
  shown = tm && tm->EventStatus == TournamentManager::EventStatusTypes::EVENT_IN_PROCESS;
  if (Node* n = ButtonNode.Get()) n->SetActive(shown);
}

bool UITournamentUpgradeButton::Press() {
  PanelManager* pm = PanelManager::Ins();
  if (!shown || !pm) return false;
  Panel* research = pm->FindPanel(kResearchPanel);
  // A research panel that is not found counts as not open, so the request by name still goes out.
  if (research && research->IsOpen()) return false;
  pm->ShowPanel(kResearchPanel);
  return true;
}

}  // namespace ev
