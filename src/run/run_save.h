// Asking for a save pass from the fight loop. A failing pass is reported and play goes on:
// the records stay in memory and the next pass writes them.
#pragma once

namespace ev {

struct RunSave {
  static void Request();
};

}  // namespace ev
