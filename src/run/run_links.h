// What the fight loop asks of parts built elsewhere (the tutorial, tournaments, the panel
// manager). Each is a provider those parts set; until then the defaults hold: no tutorial,
// no tournament, and panel requests are only recorded.
#pragma once
#include <functional>
#include <string>

namespace ev {

struct RunLinks {
  static bool TutorialActive();
  static bool InTournament();
  static void SetTutorialProvider(std::function<bool()> provider);
  static void SetTournamentProvider(std::function<bool()> provider);
  // The zone tournaments are fought in (-1: none); it is open only during a tournament.
  static int TournamentZone();
  static void SetTournamentZone(int zone);

  // Opens a panel by name ("[Panel] Game HUD").
  static void ShowPanel(const std::string& panelName);
  static void SetPanelOpener(std::function<void(const std::string&)> opener);
  static const std::string& LastPanelRequested();

  static void Reset();
};

}  // namespace ev
