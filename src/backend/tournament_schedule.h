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
};

std::map<std::string, std::optional<std::string>> TitleDataFor(const TournamentSchedule& s);
void ScheduleTournament(BackendStore& store, const TournamentSchedule& s);

}  // namespace ev::backend
