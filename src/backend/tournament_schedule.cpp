/*
 * Computes any tournament of a rotation from the first one by arithmetic alone, with no running
 * state, and turns a schedule into title data text. IndexAt gives the number that Nth expects, and
 * both use the same period of length plus cooldown.
 */
#include "backend/tournament_schedule.h"

#include <algorithm>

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
      {"tournament_definition", std::to_string(s.definition)},
  };
}

TournamentSchedule TournamentRotation::Nth(int64_t n) const {
  TournamentSchedule s = first;
  const int64_t period = (static_cast<int64_t>(first.lengthMinutes) + first.cooldownMinutes) * 60'000;
  // With a length and cooldown of 60 minutes the period is 7,200,000 ms, so Nth(1) starts two
  // hours after the first and its leaderboard ends in "_2".
  s.startMs = first.startMs + n * period;
  s.endMs = s.startMs + static_cast<int64_t>(first.lengthMinutes) * 60'000;
  // At least 1, so the remainder below never divides by zero.
  const int64_t count = std::max(1, definitions);
  s.definition = static_cast<int>((first.definition + n) % count);
  if (n > 0) s.leaderboard = first.leaderboard + "_" + std::to_string(n + 1);
  return s;
}

int64_t TournamentRotation::IndexAt(int64_t nowMs) const {
  const int64_t firstEnd = first.startMs + static_cast<int64_t>(first.lengthMinutes) * 60'000;
  if (nowMs < firstEnd) return 0;
  const int64_t period = std::max<int64_t>(1, (static_cast<int64_t>(first.lengthMinutes) + first.cooldownMinutes) * 60'000);
  // The index moves on at an end, not at a start: with a first start of 0 and 60 minutes each,
  // 3,600,000 gives 0 / 7,200,000 + 1 = 1, an hour before tournament 1 begins.
  return (nowMs - firstEnd) / period + 1;
}

void ScheduleTournament(BackendStore& store, const TournamentSchedule& s) {
  // The leaderboard is defined before the title data names it.
  store.DefineLeaderboard(s.leaderboard, s.maxValue);
  store.WriteTitleData(TitleDataFor(s));
}

}  // namespace ev::backend
