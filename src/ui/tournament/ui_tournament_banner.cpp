/*
 * Shows the player's standing on the game screen while a tournament is in process. Tournament
 * updates and wave changes both lead to Refresh, which takes the values from the managers, keeps
 * them as strings and copies them to the labels.
 */
#include "ui/tournament/ui_tournament_banner.h"

#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "liveops/tournament/tournament_manager.h"
#include "run/wave_manager.h"
#include "ui/common/ui_build.h"

namespace ev {

UITournamentBanner* UITournamentBanner::Create(Node* parent) {
  Widget* holder = ui::Group(parent, "TournamentBannerHolder");
  ui::Fill(&holder->GetNode());
  // The component sits on the holder, not on the box that Refresh hides. Were it on the box,
  // hiding could disable it and drop the very subscriptions that bring it back.
  auto* self = holder->GetNode().AddComponent<UITournamentBanner>();
  Image* box = ui::Block(&holder->GetNode(), "TournamentBanner", ui::Palette::Shade);
  ui::At(&box->GetNode(), {0.5f, 1}, {0, -300}, {560, 170});  // the task bar's row
  self->Box = &box->GetNode();
  auto line = [&](const char* name, float y, float size, Color color) {
    Text* t = ui::Label(&box->GetNode(), name, "", size, color);
    t->bold = true;
    ui::At(&t->GetNode(), {0.5f, 1}, {0, y}, {540, 52});
    return t;
  };
  // Lines are 52 high and 52 apart, so the last ends at 112 + 52 = 164, inside the box's 170.
  self->Place = line("Place", -8, ui::Fonts::Body, ui::Palette::Text);
  self->Rank = line("Rank", -60, ui::Fonts::Body, ui::Palette::Accent);
  self->Wave = line("Wave", -112, ui::Fonts::Small, ui::Palette::TextDim);
  return self;
}

void UITournamentBanner::OnEnable() {
  eventWatch = Subscription(TournamentManager::OnEventUpdated(), [this] { Refresh(); });
  waveWatch = Subscription(WaveManager::OnWaveChanged(), [this] { Refresh(); });
  // Catches up with changes missed while disabled.
  Refresh();
}

void UITournamentBanner::OnDisable() {
  eventWatch.Reset();
  waveWatch.Reset();
}

void UITournamentBanner::Refresh() {
  TournamentManager* tm = TournamentManager::Ins();
  shown = tm && tm->EventStatus == TournamentManager::EventStatusTypes::EVENT_IN_PROCESS;
  // Outside a tournament the strings keep their last values, unseen in the hidden box.
  if (shown) {
    placeText = "Current Place: " + std::to_string(tm->CurrentPlace) + "/" + std::to_string(tm->TotalPlaces());
    rankText = "Current Rank: " + tm->CurrentBandText();
    const WaveManager* wm = WaveManager::Ins();
    waveText = "Highest Wave: " + std::to_string(wm ? wm->GetWaveHighest() : 0);
  }
  if (Node* b = Box.Get()) b->SetActive(shown);
  if (Text* t = Place.Get()) t->text = placeText;
  if (Text* t = Rank.Get()) t->text = rankText;
  if (Text* t = Wave.Get()) t->text = waveText;
}

}  // namespace ev
