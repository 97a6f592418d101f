/*
 * Compares the engine's Fmod with std::fmod bit for bit, through one helper that the three tests
 * share. The first test crosses a table of special values with itself, the second walks the floats
 * around whole multiples of a divisor, and the third draws random pairs from a fixed seed, so a
 * failure repeats.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "engine/math.h"

namespace ev {
namespace {

// Same bits as std::fmod, or both NaN.
::testing::AssertionResult SameAsLibrary(float x, float y) {
  const float want = std::fmod(x, y), got = Fmod(x, y);
  // Comparing bits tells -0.0 from 0.0, which == would call equal. For a NaN the sign and payload
  // are not compared.
  if (std::isnan(want) ? std::isnan(got) : std::bit_cast<uint32_t>(want) == std::bit_cast<uint32_t>(got))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "Fmod(" << x << ", " << y << ") = " << got << ", std::fmod gives " << want
                                       << " (x bits " << std::bit_cast<uint32_t>(x) << ", y bits "
                                       << std::bit_cast<uint32_t>(y) << ")";
}

TEST(FmodTest, EdgeCasesGiveTheLibrarysBits) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const float tiny = std::numeric_limits<float>::denorm_min(), big = std::numeric_limits<float>::max();
  const std::vector<float> values{0.0f, -0.0f, 1, -1, 30, -30, 0.1f, -0.1f, 29.999998f, 30.000002f, 90, -90,
                                  1e-30f, tiny, -tiny, big, -big, 1e9f, -1e9f, 16777216, inf, -inf, nan};
  for (float x : values)
    for (float y : values) EXPECT_TRUE(SameAsLibrary(x, y));
}

// Whole multiples of y and the floats either side of them, where the quotient rounds to the
// neighbouring whole number, for short and long quotients and both signs.
TEST(FmodTest, NeighboursOfWholeMultiplesGiveTheLibrarysBits) {
  for (float y : {30.0f, 0.7f, 1.3f, 2.5f, -30.0f, 0.016666668f, 7.0e-5f})
    for (double n : {1.0, 2.0, 3.0, 7.0, 1000.0, 65537.0, 1e6, 8388607.0, 5e8, 536870911.0, 536870912.0, 4e9}) {
      const float m = static_cast<float>(n * y), up = std::numeric_limits<float>::max();
      for (float base : {m, -m}) {
        float x = base;
        for (int i = 0; i < 4; ++i) x = std::nextafter(x, 0.0f);
        // x starts four floats nearer zero than base, so the nine checks cover base and four
        // neighbours on each side.
        for (int i = 0; i < 9; ++i, x = std::nextafter(x, base > 0 ? up : -up)) EXPECT_TRUE(SameAsLibrary(x, y));
      }
    }
}

TEST(FmodTest, RandomPairsGiveTheLibrarysBits) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
  std::uniform_int_distribution<int> exponent(-40, 40);
  int failures = 0;
  for (int i = 0; i < 200000 && failures < 10; ++i) {
    const float x = std::ldexp(mantissa(rng), exponent(rng));
    // Halving the exponent keeps y's scale within 2^-20 to 2^20 while x's spans 2^-40 to 2^40,
    // which mixes tiny and very long quotients.
    const float y = std::ldexp(mantissa(rng), exponent(rng) / 2);
    if (!SameAsLibrary(x, y)) {
      // The comparison runs again only to get its message; ten failures end the loop.
      ADD_FAILURE() << SameAsLibrary(x, y).message();
      ++failures;
    }
  }
}

}  // namespace
}  // namespace ev
