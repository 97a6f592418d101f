/*
 * Answers the fight loop through one shared set of replaceable callbacks, falling back to false or
 * a bare record where none is set.
 */
#include "run/run_links.h"

namespace ev {

namespace {
struct State {
  std::function<bool()> tutorial, tournament;
  std::function<void(const std::string&)> panel;
  std::string lastPanel;
  int tournamentZone = -1;
};
// Built on first call, so providers can be set even during static initialisation.
State& S() {
  static State s;
  return s;
}
}  // namespace

// Tested first because calling an empty std::function throws.
bool RunLinks::TutorialActive() { return S().tutorial && S().tutorial(); }
bool RunLinks::InTournament() { return S().tournament && S().tournament(); }
void RunLinks::SetTutorialProvider(std::function<bool()> p) { S().tutorial = std::move(p); }
void RunLinks::SetTournamentProvider(std::function<bool()> p) { S().tournament = std::move(p); }

int RunLinks::TournamentZone() { return S().tournamentZone; }
void RunLinks::SetTournamentZone(int zone) { S().tournamentZone = zone; }

// The name is stored before the opener runs, so LastPanelRequested is already current inside it.
void RunLinks::ShowPanel(const std::string& name) {
  S().lastPanel = name;
  if (S().panel) S().panel(name);
}
void RunLinks::SetPanelOpener(std::function<void(const std::string&)> o) { S().panel = std::move(o); }
const std::string& RunLinks::LastPanelRequested() { return S().lastPanel; }

// Drops the providers too; they must be set again afterwards.
void RunLinks::Reset() { S() = State{}; }

}  // namespace ev
