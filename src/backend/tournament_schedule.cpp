#include "backend/tournament_schedule.h"

namespace ev::backend {

std::map<std::string, std::optional<std::string>> TitleDataFor(const TournamentSchedule& s) {
  return {
      {"tournament_running", std::string("true")},
      {"tournament_start", std::to_string(s.startMs)},
      {"tournament_end", std::to_string(s.endMs)},
      {"tournament_length", std::to_string(s.lengthMinutes)},
      {"tournament_cooldown", std::to_string(s.cooldownMinutes)},
      {"tournament_background", std::to_string(s.backgroundId)},
      {"max_players_active", std::to_string(s.maxPlayers)},
      {"leaderboard_id", s.leaderboard},
      {"client_min_version", std::to_string(s.clientMinVersion)},
      {"client_update_interval", std::to_string(s.clientUpdateInterval)},
      {"more_frequent_checks", std::string("false")},
  };
}

void ScheduleTournament(BackendStore& store, const TournamentSchedule& s) {
  store.DefineLeaderboard(s.leaderboard, s.maxValue);
  store.WriteTitleData(TitleDataFor(s));
}

}  // namespace ev::backend
