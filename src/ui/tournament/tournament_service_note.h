// What the player is told about the tournament service where its answers would show: the
// tournament screen's note, the settings row's status and the tournament button's short word.
#pragma once
#include <string>

#include "engine/math.h"

namespace ev {

class TournamentManager;

struct TournamentServiceNote {
  std::string text;
  Color color;
  std::string buttonText;  // the tournament button's text while not logged in
  bool problem = false;    // the service is set but not working
};

// besideTheField: the note stands under the address field in the settings, so it points up to
// the field rather than to the settings.
TournamentServiceNote ServiceNoteFor(const TournamentManager& tm, bool besideTheField = false);

}  // namespace ev
