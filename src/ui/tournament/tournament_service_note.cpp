/*
 * Turns the state of the tournament service into the wording, colour, short button word and
 * problem flag that the interface shows, with the flag raised only when a set service cannot be
 * reached or refuses the login.
 */
#include "ui/tournament/tournament_service_note.h"

#include "liveops/tournament/tournament_manager.h"
#include "ui/common/ui_build.h"

namespace ev {

TournamentServiceNote ServiceNoteFor(const TournamentManager& tm, bool besideTheField) {
  using S = TournamentManager::ServiceStates;
  const std::string& url = tm.BackendUrl();
  switch (tm.ServiceState()) {
    case S::NOT_SET:
      return {std::string("Tournaments are offline: no tournament service is set. Enter its address ") +
                  (besideTheField ? "above." : "in Settings."),
              ui::Palette::TextDim, "Offline", false};
    case S::CONNECTING:
      return {"Connecting to the tournament service at " + url + " ...", ui::Palette::Text, "Connecting", false};
    case S::UNREACHABLE:
      // A logged-in player is told that the waves are kept; before login there are none to speak
      // of, so the text only says the game keeps trying.
      if (tm.IsLoggedIn)
        return {"The tournament service at " + url +
                    " does not answer. Your waves are kept and sent once it is back.",
                ui::Palette::Bad, "No\nConnection", true};
      return {"The tournament service at " + url +
                  " cannot be reached. The game keeps trying; everything else plays as usual.",
              ui::Palette::Bad, "No\nConnection", true};
    case S::LOGIN_REFUSED:
      return {"The tournament service at " + url + " refused the login. The game keeps trying.", ui::Palette::Bad,
              "Offline", true};
    case S::CONNECTED:
      return {"Connected to the tournament service at " + url + ".", ui::Palette::Good, "", false};
  }
  // Reached only by a state without a case: the note is then empty and reports no problem.
  return {};
}

}  // namespace ev
