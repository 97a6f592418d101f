// Writes the title data that announces a tournament (the keys the game reads, see
// docs/backend.md) and makes sure its leaderboard exists: the operator's shortcut for a
// local tournament.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "backend/backend_store.h"

namespace ev::backend {

struct TournamentSchedule {
  std::string leaderboard = "tournament_waves";
  int64_t maxValue = 10000;
  int64_t startMs = 0;
  int64_t endMs = 0;
  int lengthMinutes = 60;
  int cooldownMinutes = 60;
  int backgroundId = 0;
  int maxPlayers = 100;
  int clientUpdateInterval = 30;
  int clientMinVersion = 1;
  int definition = 0;  // which of the game's tournament definitions (names, bands, prizes)
};

std::map<std::string, std::optional<std::string>> TitleDataFor(const TournamentSchedule& s);
void ScheduleTournament(BackendStore& store, const TournamentSchedule& s);

// Tournaments one after another: each starts a cooldown after the last one's end, takes the
// next definition (wrapping after `definitions`) and a leaderboard of its own (the first one's
// name, then "<name>_2", "<name>_3", ...). The next one is announced as the last one ends, so
// a game sees its start in advance and claims the last one's prizes meanwhile.
struct TournamentRotation {
  TournamentSchedule first;
  int definitions = 1;
  TournamentSchedule Nth(int64_t n) const;
  // Which one is announced at nowMs: 0 until the first ends, then n once tournament n-1 has ended.
  int64_t IndexAt(int64_t nowMs) const;
};

}  // namespace ev::backend
