/*
 * Keeps one shared generator, created on first use from a fixed seed and reseeded with it by the
 * registered process reset.
 */
#include "engine/presentation/presentation_random.h"

#include "engine/process_reset.h"

namespace ev {

namespace {
constexpr uint64_t kSeed = 0x51ED2701u;
EV_PROCESS_RESET("presentation random", [] { PresentationRandom::Generator().Seed(kSeed); });
}  // namespace

Rng& PresentationRandom::Generator() {
  static Rng rng(kSeed);
  return rng;
}

float PresentationRandom::Range(float min, float max) { return Generator().Range(min, max); }

}  // namespace ev
