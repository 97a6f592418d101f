/*
 * Turns one 64-bit seed into a repeatable stream: Seed fills the four state words, NextU64 steps
 * them, and the ranged draws scale its results. The Random functions share one generator, so a
 * draw by one caller shifts what the next caller gets.
 */
#include "engine/random.h"

#include <cmath>

namespace ev {

namespace {
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Rng::Seed(uint64_t seed) {
  uint64_t x = seed;
  // SplitMix moves x on at each call, so the words differ. Even seed 0 avoids the all-zero state,
  // which the generator could never leave.
  for (auto& v : s) v = SplitMix(x);
}

uint64_t Rng::NextU64() {
  const uint64_t result = Rotl(s[1] * 5, 7) * 9;
  const uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 45);
  return result;
}

// The top 53 bits fit a double exactly, and dividing by 2^53 keeps the largest result just below
// 1.
double Rng::NextDouble() { return static_cast<double>(NextU64() >> 11) * (1.0 / 9007199254740992.0); }

int Rng::Next(int minInclusive, int maxExclusive) {
  // An empty range takes no draw and leaves the stream where it was.
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened before subtracting, because the span from INT_MIN to INT_MAX overflows an int.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Multiply-shift keeps the draw unbiased enough for game rolls and is platform independent.
  const uint64_t r = static_cast<uint64_t>((static_cast<unsigned __int128>(NextU64()) * span) >> 64);
  // For Next(1, 7) the span is 6, r is 0 to 5 and the result 1 to 6.
  return static_cast<int>(minInclusive + static_cast<int64_t>(r));
}

float Rng::Range(float min, float max) {
  // 24 random bits over [0, 2^24] inclusive so both ends can come up.
  const double u = static_cast<double>(NextU64() % 16777217ull) / 16777216.0;
  return static_cast<float>(min + (static_cast<double>(max) - min) * u);
}

namespace Random {
Rng& Generator() {
  static Rng rng(0x5eed);
  return rng;
}
void InitState(uint64_t seed) { Generator().Seed(seed); }
int Range(int minInclusive, int maxExclusive) { return Generator().Next(minInclusive, maxExclusive); }
float Range(float minInclusive, float maxInclusive) { return Generator().Range(minInclusive, maxInclusive); }
float Value() { return Generator().Range(0.0f, 1.0f); }
}  // namespace Random

}  // namespace ev
