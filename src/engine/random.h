// Seedable pseudo-random generators with the game's range conventions:
// whole-number ranges include the lower bound and exclude the upper one,
// float ranges include both bounds.
#pragma once
#include <cstdint>

namespace ev {

// A self-contained generator (xoshiro256**), reproducible on every platform.
class Rng {
 public:
  explicit Rng(uint64_t seed = 0) { Seed(seed); }
  void Seed(uint64_t seed);

  uint64_t NextU64();
  // Uniform in [0, 1).
  double NextDouble();
  // Uniform whole number in [minInclusive, maxExclusive); returns min when the range is empty.
  int Next(int minInclusive, int maxExclusive);
  int Next(int maxExclusive) { return Next(0, maxExclusive); }
  // Uniform float in [min, max], both included.
  float Range(float min, float max);

 private:
  uint64_t s[4];
};

// The engine's global generator (what gameplay code rolls with by default).
namespace Random {
void InitState(uint64_t seed);
int Range(int minInclusive, int maxExclusive);
float Range(float minInclusive, float maxInclusive);
// Uniform in [0, 1], both included.
float Value();
Rng& Generator();
}  // namespace Random

}  // namespace ev
