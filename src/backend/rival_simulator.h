// Simulated rivals for a leaderboard, so a tournament on one machine has a field to climb
// through: Fill places them with a spread of wave scores, Step lets a few of them climb.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "backend/backend_store.h"

namespace ev::backend {

class RivalSimulator {
 public:
  RivalSimulator(BackendStore& store, std::string board, uint64_t seed);
  // Creates (or finds again, for the same seed) count rivals and submits their scores.
  int Fill(int count, int64_t nowMs);
  // About one rival in fifty climbs one wave. Returns how many climbed.
  int Step(int64_t nowMs);
  size_t Count() const { return ids.size(); }

 private:
  BackendStore& store;
  std::string board;
  uint64_t seed;
  std::mt19937_64 rng;
  int64_t maxValue = 0;
  std::vector<std::string> ids;
  std::vector<int64_t> values;
};

}  // namespace ev::backend
