/*
 * Plays a crowd of players against a leaderboard: Fill registers them and submits a first score
 * for each, then Step raises randomly picked ones by one through the same SubmitScore call. ids
 * and values run in parallel by index. Fill comes first, since it also reads the maxValue that
 * Step checks.
 */
#include "backend/rival_simulator.h"

#include <algorithm>
#include <cmath>

#include "backend/ticket.h"

namespace ev::backend {

RivalSimulator::RivalSimulator(BackendStore& s, std::string b, uint64_t sd)
    : store(s), board(std::move(b)), seed(sd), rng(sd) {}

int RivalSimulator::Fill(int count, int64_t nowMs) {
  auto m = store.LeaderboardMaxValue(board);
  if (!m) throw StoreError("no leaderboard named " + board);
  maxValue = *m;
  // Starts just above 0 because the logarithm of 0 is infinite. A draw of 0.5 gives 1 + 9 = 10.
  std::uniform_real_distribution<double> unit(1e-9, 1.0);
  for (int i = 0; i < count; ++i) {
    auto id = store.FindOrCreatePlayer("rival-" + std::to_string(seed) + "-" + std::to_string(i), NewPlayerId(), true);
    if (!id) continue;
    // Most rivals stop in the first few dozen waves; a thin tail goes far further.
    const int64_t v = std::clamp<int64_t>(1 + static_cast<int64_t>(-std::log(unit(rng)) * 14.0), 1, maxValue);
    values.push_back(store.SubmitScore(board, *id, v, nowMs).best);
    ids.push_back(*id);
  }
  return static_cast<int>(ids.size());
}

int RivalSimulator::Step(int64_t nowMs) {
  if (ids.empty()) return 0;
  std::uniform_int_distribution<size_t> pick(0, ids.size() - 1);
  const size_t climbers = std::max<size_t>(1, ids.size() / 50);
  int climbed = 0;
  for (size_t k = 0; k < climbers; ++k) {
    const size_t i = pick(rng);
    if (values[i] >= maxValue) continue;
    values[i] = store.SubmitScore(board, ids[i], values[i] + 1, nowMs).best;
    ++climbed;
  }
  return climbed;
}

}  // namespace ev::backend
