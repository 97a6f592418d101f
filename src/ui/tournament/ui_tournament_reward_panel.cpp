/*
 * Builds the end-of-tournament pop-up and keeps its texts and prize row in step with
 * TournamentManager. Create lays out the widgets once, and Refresh fills them from the manager's
 * current event and percentile and from the wave reached. While enabled, the component listens to
 * three manager events: a request opens the panel, an update refreshes it if open, and leaving the
 * event can close it. Claim leaves the event and hides the panel.
 */
#include "ui/tournament/ui_tournament_reward_panel.h"

#include "engine/preference_store.h"
#include "engine/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "liveops/tournament/tournament_manager.h"
#include "run/wave_manager.h"
#include "ui/common/ui_build.h"
#include "ui/panel_manager.h"

namespace ev {

// The event handlers read MyPanel when an event arrives, not when they subscribe, so setting it
// after AddComponent is enough. The claim lambda holds a bare self pointer; button and component
// live under the same root node.
UITournamentRewardPanel* UITournamentRewardPanel::Create(Scene& scene, Node* parent) {
  Panel* panel = Panel::Create(scene, parent, kPanelName);
  Node* root = &panel->GetNode();
  ui::Fill(root);
  auto* self = root->AddComponent<UITournamentRewardPanel>();
  self->MyPanel = panel;
  Image* shade = ui::Block(root, "Shade", ui::Palette::Shade);
  // Built before the card so it lies beneath it; as a raycast target it catches presses beside the
  // card.
  shade->raycastTarget = true;
  ui::Fill(&shade->GetNode());
  Image* card = ui::Block(root, "Card", ui::Palette::Surface);
  ui::At(&card->GetNode(), {0.5f, 0.5f}, {0, 60}, {980, 860});
  Node* c = &card->GetNode();
  self->Card = c;
  Text* title = ui::Label(c, "Title", "Tournament Over!", ui::Fonts::Title, ui::Palette::Accent);
  title->bold = true;
  ui::At(&title->GetNode(), {0.5f, 1}, {0, -40}, {900, 100});
  Text* rank = ui::Label(c, "Rank", "", ui::Fonts::Heading, ui::Palette::Text);
  rank->bold = true;
  ui::At(&rank->GetNode(), {0.5f, 1}, {0, -170}, {900, 80});
  self->RankText = rank;
  Text* wave = ui::Label(c, "Wave", "", ui::Fonts::Body, ui::Palette::TextDim);
  ui::At(&wave->GetNode(), {0.5f, 1}, {0, -260}, {900, 70});
  self->WaveText = wave;
  Button* claim = ui::MakeButton(c, "ClaimButton", "Claim", ui::Palette::Accent, ui::Fonts::Heading);
  ui::At(&claim->GetNode(), {0.5f, 0}, {0, 60}, {480, 150});
  claim->onClick.Subscribe([self] { self->Claim(); });
  self->ClaimButton = claim;
  return self;
}

void UITournamentRewardPanel::OnEnable() {
  requestWatch = Subscription(TournamentManager::OnRewardScreenRequested(), [this] { Show(); });
  // Claimed elsewhere (a script, a second press): the panel goes with the claim.
  leftWatch = Subscription(TournamentManager::OnEventLeft(), [this] {
    Panel* p = MyPanel.Get();
    TournamentManager* tm = TournamentManager::Ins();
    // A leave that still has a reward on offer keeps the panel open.
    if (p && p->IsOpen() && tm && !tm->RewardScreenOffered())
      if (PanelManager* pm = PanelManager::Ins()) pm->HidePanelKeepCurrent(p);
  });
  eventWatch = Subscription(TournamentManager::OnEventUpdated(), [this] {
    if (Panel* p = MyPanel.Get(); p && p->IsOpen()) Refresh();
  });
}

void UITournamentRewardPanel::OnDisable() {
  requestWatch.Reset();
  leftWatch.Reset();
  eventWatch.Reset();
}

void UITournamentRewardPanel::Show() {
  Panel* p = MyPanel.Get();
  PanelManager* pm = PanelManager::Ins();
  if (!p || !pm) return;
  if (!p->IsOpen()) pm->ShowPanelKeepOthers(p);
  // Also covers a panel that was already open, for which the call above is skipped.
  Refresh();
}

void UITournamentRewardPanel::Refresh() {
  TournamentManager* tm = TournamentManager::Ins();
  if (!tm) return;
  const TournamentManager::EventData* ev = tm->GetCurrentEventData();
  // Without event data the index is -1, so an index of 0 or more guarantees below that ev is not
  // null.
  const int index = ev ? tournament::RankIndexFor(tm->CurrentPercentile, ev->Ranks) : -1;
  rankText = "Final Rank: Top " + std::to_string(tm->CurrentPercentile) + "%";
  const WaveManager* wm = WaveManager::Ins();
  // While joined, the live highest wave counts (0 without a WaveManager); otherwise the stored
  // one, or 1 if none was saved.
  const int wave = tm->JoinedEvent() ? (wm ? wm->GetWaveHighest() : 0)
                                     : PreferenceStore::Current().GetInt("tournament_WaveCurrent", 1);
  waveText = "Highest Wave: " + std::to_string(wave);
  if (Text* t = RankText.Get()) t->text = rankText;
  if (Text* t = WaveText.Get()) t->text = waveText;
  // The row is rebuilt only when the band changes or its node is gone: going from index 2 to 1
  // destroys the old row first, while another refresh at 1 keeps it. Index -1 leaves no row.
  if (index != paidRankIndex || !Row.Root.Get()) {
    if (Node* r = Row.Root.Get()) r->GetScene().Destroy(r);
    Row = TournamentPrizeRow{};
    paidRankIndex = index;
    if (index >= 0 && Card.Get())
      Row = TournamentPrizeRow::Make(Card.Get(), "Row", ev->Ranks, index, {0, -380}, {900, 140});
  }
}

void UITournamentRewardPanel::Claim() {
  TournamentManager* tm = TournamentManager::Ins();
  // Once the reward is no longer offered, another press only hides the panel and does not leave
  // again.
  if (tm && tm->RewardScreenOffered()) tm->LeaveEvent(true);
  if (Panel* p = MyPanel.Get())
    if (PanelManager* pm = PanelManager::Ins()) pm->HidePanelKeepCurrent(p);
}

}  // namespace ev
