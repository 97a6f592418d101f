/*
 * Checks the Helper functions for numbers, text, random picks, experience, flags and geometry,
 * mostly by running tables of inputs against exact results. Most calls stand alone, but the number
 * notation, the scramble key and the named stopwatches persist between calls, so tests that change
 * the notation or the key put it back. Where a random result must be exact, a second generator
 * with the same seed repeats the draw and predicts the answer. Frequencies are checked within a
 * tolerance instead, and the log is captured where a message is the only result.
 */
#include "core/helper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <regex>

#include "engine/log.h"

namespace ev {
namespace {

// ---------------------------------------------------------------- rounding

TEST(HelperRounding, HalvesGoToEvenOrAwayFromZero) {
  struct Case {
    double in, even, away;
  };
  // Halves are exact in binary, so these are true ties. The two rules differ only when the even
  // neighbour lies nearer zero, as with 0.5 or 2.5; 1.5 gives 2 under both, and 2.4999 is no tie
  // at all.
  const Case cases[] = {{0.5, 0, 1},   {1.5, 2, 2},    {2.5, 2, 3},     {-0.5, 0, -1}, {-1.5, -2, -2},
                        {-2.5, -2, -3}, {2.4999, 2, 2}, {2.5001, 3, 3}, {7, 7, 7},     {-7, -7, -7}};
  for (const auto& c : cases) {
    EXPECT_EQ(Helper::RoundHalfEven(c.in), c.even) << c.in;
    EXPECT_EQ(Helper::RoundHalfAwayFromZero(c.in), c.away) << c.in;
  }
  // Ties go to the even side: 3.5 and 4.5 both give 4.
  EXPECT_EQ(Helper::RoundToInt(3.5), 4);
  EXPECT_EQ(Helper::RoundToInt(4.5), 4);
  // Values outside the int range stop at its ends and NaN gives 0. A bare cast of such values
  // would be undefined behaviour.
  EXPECT_EQ(Helper::RoundToInt(1e20), INT_MAX);
  EXPECT_EQ(Helper::RoundToInt(-1e20), INT_MIN);
  EXPECT_EQ(Helper::RoundToInt(std::nan("")), 0);
}

// ---------------------------------------------------------------- number text

TEST(HelperNumberString, Table) {
  struct Case {
    double val;
    bool roundBelowThousand, shorten;
    const char* expected;
  };
  // From 1000 on, the value is divided by its step and cut to two decimals. With shorten, decimals
  // go when the number has more than five characters: 12.34 stays, 123.45 becomes 123. The step is
  // chosen before rounding, so 999.5 gives 1000 and not 1K. The last suffix is q, so 1e18 counts
  // on as 1,000q, with commas only when shortened. Negatives never get a suffix. Rounding to whole
  // numbers sends ties to even: 998.5 gives 998.
  const Case cases[] = {
      {1234, false, false, "1.23K"},
      {1234, true, true, "1.23K"},
      {12345, true, true, "12.34K"},
      {123456, true, true, "123K"},
      {123456, true, false, "123.45K"},
      {1000000, true, true, "1M"},
      {1000, false, true, "1K"},
      {10000, true, true, "10K"},  // "10.00" is not longer than 5 characters
      {999999, true, true, "999K"},
      {999999, true, false, "999.99K"},
      {99999, true, true, "99.99K"},  // cut, not rounded
      {100000, true, true, "100K"},
      {1150, true, true, "1.15K"},  // 1.15 * 100 is 114.99999999999999 in binary
      {8200, true, true, "8.2K"},
      {2.5e9, true, true, "2.5B"},
      {7.0e12, true, true, "7t"},
      {1e15, true, true, "1q"},
      {1e18, true, true, "1,000q"},
      {1e18, true, false, "1000q"},
      {1.234567e21, true, true, "1,234,567q"},
      // below the first threshold
      {999.5, true, true, "1000"},
      {998.5, true, true, "998"},
      {2.5, true, true, "2"},
      {3.5, true, true, "4"},
      {999.999, false, true, "1000"},
      {12.345, false, true, "12.35"},  // printing rounds halves away from zero
      {0.125, false, true, "0.13"},
      {1.5, false, true, "1.5"},
      {1.10, false, true, "1.1"},
      {0, false, true, "0"},
      {0.004, false, true, "0"},
      {-0.4, true, true, "0"},
      {-2.5, true, true, "-2"},
      {-1234.5, false, true, "-1234.5"},
      {-5e6, true, true, "-5000000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Helper::NumberString(c.val, c.roundBelowThousand, c.shorten), c.expected)
        << c.val << " round=" << c.roundBelowThousand << " shorten=" << c.shorten;
}

TEST(HelperNumberString, NonFiniteValuesGiveText) {
  // These are caught ahead of all scaling and rounding, so the two flags have no influence.
  EXPECT_EQ(Helper::NumberString(std::nan(""), true, true), "NaN");
  EXPECT_EQ(Helper::NumberString(-std::numeric_limits<double>::infinity(), false, true), "-Infinity");
}

TEST(HelperNumberString, NotationsFromAThousandOn) {
  struct Case {
    double val;
    bool shorten;
    const char* scientific;
    const char* engineering;
  };
  // Scientific form keeps one whole digit; engineering form keeps the exponent a multiple of
  // three, so 12345 is 1.23e4 in one and 12.34e3 in the other. Both cut to two decimals and drop
  // trailing zeros.
  const Case cases[] = {
      {1000, true, "1e3", "1e3"},
      {1234, true, "1.23e3", "1.23e3"},
      {1150, true, "1.15e3", "1.15e3"},
      {12345, true, "1.23e4", "12.34e3"},
      {123456, true, "1.23e5", "123e3"},  // three whole digits: the decimals go, as in 123K
      {123456, false, "1.23e5", "123.45e3"},
      {1234567, true, "1.23e6", "1.23e6"},
      {99999, true, "9.99e4", "99.99e3"},  // cut, not rounded
      {2.5e9, true, "2.5e9", "2.5e9"},
      {1e18, true, "1e18", "1e18"},
      {1.234567e21, true, "1.23e21", "1.23e21"},
      {6.02e300, true, "6.02e300", "6.02e300"},
      // below a thousand and negatives as in the short forms
      {999.5, true, "1000", "1000"},
      {12.345, false, "12.35", "12.35"},
      {-5e6, true, "-5000000", "-5000000"},
  };
  // The notation is shared by the whole program. The destructor puts it back however the test is
  // left; otherwise later number tests would read exponents.
  struct Restore {
    ~Restore() { Helper::SetNotation(NumberNotation::SHORT); }
  } restore;
  for (const auto& c : cases) {
    // Rounding matters only below a thousand: 999.5 needs it to become 1000, while 12.345 must
    // keep its decimals to give 12.35.
    const bool round = c.val >= 999 || c.val < 0;
    Helper::SetNotation(NumberNotation::SCIENTIFIC);
    EXPECT_EQ(Helper::NumberString(c.val, round, c.shorten), c.scientific) << c.val;
    Helper::SetNotation(NumberNotation::ENGINEERING);
    EXPECT_EQ(Helper::NumberString(c.val, round, c.shorten), c.engineering) << c.val;
  }
  // Full amounts stay full in the short forms and follow the notation otherwise.
  Helper::SetNotation(NumberNotation::SHORT);
  // The second argument allows decimals, without padding: 2.5 with two allowed stays 2.5.
  EXPECT_EQ(Helper::AmountString(1234567), "1234567");
  EXPECT_EQ(Helper::AmountString(2.5, 2), "2.5");
  Helper::SetNotation(NumberNotation::SCIENTIFIC);
  EXPECT_EQ(Helper::AmountString(1234567), "1.23e6");
  // Below a thousand the amount is written plainly in this notation too.
  EXPECT_EQ(Helper::AmountString(999), "999");
  EXPECT_EQ(Helper::AmountString(std::numeric_limits<double>::infinity()), "Infinity");
}

TEST(HelperFormatFixed, PatternsAndCarries) {
  // The two counts are the least and the most decimals. 1.0 is padded to the least, and a carry
  // may add a whole digit, as 99.999 does.
  EXPECT_EQ(Helper::FormatFixed(1.0, 2, 2), "1.00");
  EXPECT_EQ(Helper::FormatFixed(99.999, 2, 2), "100.00");
  EXPECT_EQ(Helper::FormatFixed(0.006, 0, 2), "0.01");
  // The double nearest 2.675 lies slightly below it, so rounding the raw binary value would give
  // 2.67. The expected 2.68 needs rounding by the decimal digits.
  EXPECT_EQ(Helper::FormatFixed(2.675, 0, 2), "2.68");
  EXPECT_EQ(Helper::FormatFixed(1234567.5, 0, 0, true), "1,234,568");
  EXPECT_EQ(Helper::FormatFixed(123.0, 0, 0, true), "123");
  // Ties go away from zero here, unlike in RoundToInt.
  EXPECT_EQ(Helper::FormatFixed(-0.5, 0, 0), "-1");
}

// ---------------------------------------------------------------- durations

TEST(HelperFormatTime, Table) {
  struct Case {
    float time;
    bool forceSeconds, shortVersion;
    const char* expected;
  };
  // Time is rounded up to whole seconds first, so 59.2 becomes 60 and carries into the minute, and
  // 3661.5 reads 01:01:02. Negative times count as zero. Hours are never turned into days: 90061 s
  // is 25h 01m 01s. At 3600 s a true forceSeconds leaves the seconds out, while at 5 s they
  // remain.
  const Case cases[] = {
      {59.2f, false, false, "01m 00s"},       {3600, false, false, "01h 00m 00s"},
      {3600, true, false, "01h 00m"},         {0, false, false, "00m 00s"},
      {0.01f, false, false, "00m 01s"},       {5, true, false, "00m 05s"},
      {3599.5f, false, false, "01h 00m 00s"}, {3661.5f, false, true, "01:01:02"},
      {59, false, true, "00:00:59"},          {90061, false, false, "25h 01m 01s"},
      {360000, false, false, "100h 00m 00s"}, {-5, false, false, "00m 00s"},
      {-5, false, true, "00:00:00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Helper::FormatTime(c.time, c.forceSeconds, c.shortVersion), c.expected)
        << c.time << " force=" << c.forceSeconds << " short=" << c.shortVersion;
  // NaN is treated like zero time.
  EXPECT_EQ(Helper::FormatTime(std::nanf(""), false, false), "00m 00s");
  // The exact text for such a huge time is left open; the call just has to return something.
  EXPECT_FALSE(Helper::FormatTime(std::numeric_limits<float>::max(), false, false).empty());
}

// ---------------------------------------------------------------- ordinals and roman numerals

TEST(HelperOrdinal, Table) {
  // The last two digits decide first: 11, 12 and 13 take th, also in 111 and 112, while 1003 ends
  // in 03 and takes rd. Negative numbers take th whatever their last digit.
  const std::pair<int, const char*> cases[] = {
      {0, "0th"},     {1, "1st"},     {2, "2nd"},     {3, "3rd"},     {4, "4th"},   {11, "11th"},
      {12, "12th"},   {13, "13th"},   {21, "21st"},   {22, "22nd"},   {23, "23rd"}, {101, "101st"},
      {111, "111th"}, {112, "112th"}, {1003, "1003rd"}, {-1, "-1th"}, {-22, "-22th"}};
  for (const auto& [n, expected] : cases) EXPECT_EQ(Helper::Ordinal(n), expected) << n;
}

TEST(HelperRoman, Table) {
  // Zero gives an empty string instead of an error. 1994 splits into M, CM, XC and IV.
  const std::pair<int, const char*> cases[] = {{0, ""},        {1, "I"},      {4, "IV"},       {9, "IX"},
                                               {14, "XIV"},    {40, "XL"},    {90, "XC"},      {400, "CD"},
                                               {1994, "MCMXCIV"}, {2024, "MMXXIV"}, {3999, "MMMCMXCIX"}};
  for (const auto& [n, expected] : cases) EXPECT_EQ(Helper::ToRoman(n), expected) << n;
}

TEST(HelperRoman, OutOfRangeIsRejectedWithItsMessage) {
  // The two values just outside the range, and the extremes of int. Zero is missing on purpose of
  // the rule above: it is accepted.
  for (int n : {4000, -1, INT_MIN, INT_MAX}) {
    try {
      Helper::ToRoman(n);
      // Without this a call that returns normally would pass unnoticed.
      ADD_FAILURE() << n << " was accepted";
    } catch (const std::out_of_range& e) {
      // The text is compared letter for letter, so rewording the message breaks this check.
      EXPECT_STREQ(e.what(), "insert value betwheen 1 and 3999");
    }
  }
}

// ---------------------------------------------------------------- scrambling

// Length in UTF-16 units, counted independently of the code under test.
size_t Utf16Length(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) {
    // Continuation bytes belong to a character already counted at its lead byte.
    if ((c & 0xC0) == 0x80) continue;
    // A lead byte from 0xF0 on begins a four-byte character, which needs a surrogate pair. A lone
    // surrogate written as three bytes counts as one unit, which the scrambled texts rely on.
    n += (c >= 0xF0) ? 2 : 1;
  }
  return n;
}

// The key is static and shared. Each test gets a new fixture object, so the key is saved before
// the test body can change it and restored afterwards.
class HelperScramble : public ::testing::Test {
 protected:
  void TearDown() override { Helper::key = savedKey; }
  int savedKey = Helper::key;
};

TEST_F(HelperScramble, XorsEachUnitWithTheKey) {
  Helper::key = 93;
  // 0x41 XOR 0x5D is 0x1C.
  EXPECT_EQ(Helper::EncryptDecrypt("A"), "\x1C");
  // The character equal to the key turns into a NUL, so the expected string is built with an
  // explicit length.
  EXPECT_EQ(Helper::EncryptDecrypt("]"), std::string(1, '\0'));
  EXPECT_EQ(Helper::EncryptDecrypt("\xC3\xA9"), "\xC2\xB4");  // U+00E9 -> U+00B4
  Helper::key = 0;
  // XOR with zero leaves the text as it was.
  EXPECT_EQ(Helper::EncryptDecrypt("{\"a\":1}"), "{\"a\":1}");
  Helper::key = 0x1105D;  // only the low 16 bits (0x105D) take part
  EXPECT_EQ(Helper::EncryptDecrypt("A"), "\xE1\x80\x9C");  // U+101C
}

TEST_F(HelperScramble, RoundTripIsExactAndKeepsTheLength) {
  // The NUL text passes its length of 10, as a plain literal would end at the NUL. The empty
  // string checks that nothing is made up.
  const std::string texts[] = {
      R"({"resources":[{"ID":"RT_Gold","Amount":1.5e12}],"name":"Zo\u00eb"})",
      "Zo\xC3\xAB \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80 end",  // Latin, CJK, a surrogate pair
      "\xED\x95\x9C\xEA\xB8\x80",                                  // Hangul: U+D55C turns into a surrogate with 0x0800
      std::string("nul\0inside", 10),
      "",
  };
  // 0x0400 swaps the two kinds of surrogate: the pair D83D DE00 becomes DC3D DA00, no longer a
  // valid pair. The scrambled string must carry such lone units unchanged, or the second pass
  // could not restore the text.
  for (int k : {93, 0, 1, 127, 128, 255, 0x0400, 0x0800, 0x2000, 0xFFFF}) {
    Helper::key = k;
    for (const std::string& t : texts) {
      const std::string scrambled = Helper::EncryptDecrypt(t);
      EXPECT_EQ(Helper::EncryptDecrypt(scrambled), t) << "key " << k;
      EXPECT_EQ(Utf16Length(scrambled), Utf16Length(t)) << "key " << k;
      // A zero key or an empty text has nothing to change, so a difference is expected only
      // elsewhere.
      if (k != 0 && !t.empty()) {
        EXPECT_NE(scrambled, t) << "key " << k;
      }
    }
  }
}

TEST_F(HelperScramble, BrokenBytesBecomeReplacementCharacters) {
  Helper::key = 93;
  const std::string broken = "a\xFF\xC3";
  // The stray 0xFF and the cut-off 0xC3 each become U+FFFD on the first pass. The second pass
  // brings back those replacements, not the original bytes, so the round trip is exact only for
  // valid text.
  EXPECT_EQ(Helper::EncryptDecrypt(Helper::EncryptDecrypt(broken)), "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

// ---------------------------------------------------------------- weighted picks

struct Item : IWeightedItem {
  explicit Item(int w) : weight(w) {}
  int GetWeight() const override { return weight; }
  int weight;
};

TEST(HelperWeighted, MinusOneIsAlwaysIncludedAndZeroNeverDrawn) {
  Item never(-1), zero(0), five(5);
  const std::vector<Item*> items{&never, &zero, &five};
  Rng rng(11);
  for (int i = 0; i < 50; ++i) {
    // A single pick leaves -1 entries out altogether, so the item with weight 5 is the sole
    // candidate, with or without a generator passed in.
    EXPECT_EQ(Helper::GetWeightedItem(items, &rng), &five);
    EXPECT_EQ(Helper::GetWeightedItem(items), &five);
  }
  // The -1 entry uses one of the three places, and the two left are drawn with repeats allowed.
  EXPECT_EQ(Helper::GetWeightedItems(items, 3), (std::vector<Item*>{&never, &five, &five}));
  // The -1 entries come first even when they use up every roll.
  Item never2(-1);
  const std::vector<Item*> two{&five, &never, &never2};
  // The result can be longer than the count asked for: two -1 entries appear even for 1 or 0, and
  // the weighted item then gets no roll.
  EXPECT_EQ(Helper::GetWeightedItems(two, 1), (std::vector<Item*>{&never, &never2}));
  EXPECT_EQ(Helper::GetWeightedItems(two, 0), (std::vector<Item*>{&never, &never2}));
}

TEST(HelperWeighted, NothingToDrawGivesNothing) {
  Item never(-1), zero(0), broken(-7);
  Rng rng(3);
  EXPECT_EQ(Helper::GetWeightedItem(std::vector<Item*>{}, &rng), nullptr);
  // Zero, -1, other negative weights and null pointers are all passed over, leaving a sum of zero
  // and so no pick.
  EXPECT_EQ(Helper::GetWeightedItem(std::vector<Item*>{&zero, &never, &broken, nullptr}, &rng), nullptr);
  // Asking for four must not insist on four when there is nothing to draw.
  EXPECT_TRUE(Helper::GetWeightedItems(std::vector<Item*>{&zero, nullptr}, 4).empty());
  EXPECT_EQ(Helper::GetWeightedItems(std::vector<Item*>{&zero, &never}, 4), (std::vector<Item*>{&never}));
}

TEST(HelperWeighted, WalksTheListWithOneRollBelowTheSum) {
  // Weights 2, -1, 3, 0, (broken -4), 5: sum 10; rolls 0-1 -> a, 2-4 -> c, 5-9 -> e.
  Item a(2), b(-1), c(3), d(0), bad(-4), e(5);
  const std::vector<Item*> items{&a, &b, &c, &d, &bad, nullptr, &e};
  // Equal seeds keep both generators in step as long as a pick uses exactly one roll. An extra
  // roll, even for a skipped entry, would separate them.
  Rng picker(2024), mirror(2024);
  for (int i = 0; i < 300; ++i) {
    const int r = mirror.Next(0, 10);
    Item* expected = r < 2 ? &a : (r < 5 ? &c : &e);
    // Stops at the first mismatch, which names the roll that went wrong.
    ASSERT_EQ(Helper::GetWeightedItem(items, &picker), expected) << "roll " << r;
  }
}

TEST(HelperWeighted, FrequenciesFollowTheWeights) {
  Item a(1), b(3), c(6);
  const std::vector<Item*> items{&a, &b, &c};
  Rng rng(42);
  std::map<Item*, int> counts;
  const int n = 20000;
  for (int i = 0; i < n; ++i) ++counts[Helper::GetWeightedItem(items, &rng)];
  // The weights sum to 10, so the shares are 0.1, 0.3 and 0.6. With 20000 picks the widest spread
  // is about 0.0035, so 0.015 is over four deviations, and the fixed seed makes the result
  // repeatable.
  EXPECT_NEAR(counts[&a] / double(n), 0.1, 0.015);
  EXPECT_NEAR(counts[&b] / double(n), 0.3, 0.015);
  EXPECT_NEAR(counts[&c] / double(n), 0.6, 0.015);
}

TEST(HelperWeighted, PlainRecordsWithAWeightFunction) {
  struct Entry {
    const char* name;
    int chance;
  };
  const std::vector<Entry> entries{{"always", -1}, {"never", 0}, {"often", 4}};
  Rng rng(5);
  const auto weight = [](const Entry& e) { return e.chance; };
  // A position is returned instead of a pointer. The -1 entry is left out of a single pick, so
  // only index 2 remains.
  EXPECT_EQ(Helper::GetWeightedIndex(entries, weight, &rng), 2);
  // Index 0 fills one of the two places and the draw fills the other.
  EXPECT_EQ(Helper::GetWeightedIndices(entries, weight, 2, &rng), (std::vector<int>{0, 2}));
  // With no pointer to return, -1 stands for no pick.
  EXPECT_EQ(Helper::GetWeightedIndex(std::vector<Entry>{}, weight, &rng), -1);
}

// ---------------------------------------------------------------- shuffle and floats

TEST(HelperShuffle, EveryOrderIsReachedEvenly) {
  Rng rng(9);
  std::map<std::vector<int>, int> seen;
  const int n = 6000;
  for (int i = 0; i < n; ++i) {
    // Starts from the same order in each round, so every count measures one shuffle and not a
    // chain of them.
    std::vector<int> v{1, 2, 3};
    Helper::Shuffle(v, rng);
    ++seen[v];
  }
  // The map holds only orders that occurred, so a missing one would escape the loop below without
  // this check.
  ASSERT_EQ(seen.size(), 6u);
  // Each order is expected 1000 times; 150 is about five standard deviations.
  for (const auto& [order, count] : seen) EXPECT_NEAR(count, n / 6, 150);
}

TEST(HelperShuffle, ClockSeededShuffleKeepsTheElements) {
  std::vector<int> v(50);
  for (int i = 0; i < 50; ++i) v[i] = i;
  std::vector<int> shuffled = v;
  Helper::Shuffle(shuffled);
  // The order can't be predicted from a clock seed, so the check is that no element is lost or
  // doubled.
  EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), v.begin()));
  std::vector<int> empty;
  Helper::Shuffle(empty);
  EXPECT_TRUE(empty.empty());
}

TEST(HelperNextFloat, ScalesOneUniformDraw) {
  Rng rng(77), mirror(77);
  for (int i = 0; i < 100; ++i) {
    // The range is 4 - (-2) = 6 wide, so a draw of 0.5 gives 1.0. The sum is made in double and
    // narrowed at the end, which the expected value must repeat.
    const float expected = static_cast<float>(-2.0 + mirror.NextDouble() * 6.0);
    const float v = Helper::NextFloat(rng, -2.0f, 4.0f);
    EXPECT_FLOAT_EQ(v, expected);
    EXPECT_GE(v, -2.0f);
    // The upper bound is allowed because narrowing to float can round up to it.
    EXPECT_LE(v, 4.0f);
  }
}

// ---------------------------------------------------------------- experience curve

TEST(HelperExperience, CurveValues) {
  EXPECT_EQ(Helper::GetMaxEXPForLevel(1), 75.0);
  // Each level shown costs 1.175 times the one before: 75 * 1.175 is 88.125, and another step
  // gives about 103.55.
  EXPECT_EQ(Helper::GetMaxEXPForLevel(2), 88.125);
  EXPECT_NEAR(Helper::GetMaxEXPForLevel(3), 103.55, 0.01);
  // Single precision: the result is a float widened to double.
  const double l10 = Helper::GetMaxEXPForLevel(10);
  EXPECT_EQ(l10, static_cast<double>(static_cast<float>(l10)));
  // Levels of zero and below have cost nothing.
  EXPECT_EQ(Helper::GetAccumulatedEXPForLevel(0), 0.0);
  EXPECT_EQ(Helper::GetAccumulatedEXPForLevel(-3), 0.0);
  EXPECT_EQ(Helper::GetAccumulatedEXPForLevel(1), 75.0);
  // The sum of the first two levels, 75 + 88.125.
  EXPECT_EQ(Helper::GetAccumulatedEXPForLevel(2), 163.125);
}

TEST(HelperExperience, LevelBoundaries) {
  EXPECT_EQ(Helper::GetLevel(0), 0);
  EXPECT_EQ(Helper::GetLevel(-50), 0);
  // A level is reached only by going past its sum: exactly 75 is still level 0 and 75.01 is level
  // 1.
  EXPECT_EQ(Helper::GetLevel(75), 0);
  EXPECT_EQ(Helper::GetLevel(75.01), 1);
  EXPECT_EQ(Helper::GetLevel(163.125), 1);
  EXPECT_EQ(Helper::GetLevel(163.2), 2);
  for (int L = 1; L <= 40; ++L) {
    // Ties the two functions together: just above the accumulated sum GetLevel gives that level,
    // just below it the previous one.
    const double a = Helper::GetAccumulatedEXPForLevel(L);
    EXPECT_EQ(Helper::GetLevel(a + 0.01), L) << L;
    EXPECT_EQ(Helper::GetLevel(a - 0.01), L - 1) << L;
  }
}

TEST(HelperExperience, ExtremeAmountsTerminate) {
  EXPECT_EQ(Helper::GetLevel(std::nan("")), 0);
  const int huge = Helper::GetLevel(1e300);
  EXPECT_GT(huge, 400);
  // One level's cost is a float, so the sum can pass 1e300 only when a cost overflows to infinity.
  // That happens at the same level for both amounts, which is where the search has to stop.
  EXPECT_EQ(Helper::GetLevel(std::numeric_limits<double>::infinity()), huge);
  EXPECT_TRUE(std::isinf(Helper::GetAccumulatedEXPForLevel(INT_MAX)));
}

// ---------------------------------------------------------------- flags, enums, copies

enum class Status : unsigned { NONE = 0, STUNNED = 1, SLOWED = 2, ROOTED = 4 };

TEST(HelperFlags, SetTestAndClear) {
  Status s = Status::NONE;
  Helper::SetFlag(s, Status::STUNNED);
  Helper::SetFlag(s, Status::ROOTED);
  EXPECT_TRUE(Helper::IsFlagSet(s, Status::STUNNED));
  EXPECT_FALSE(Helper::IsFlagSet(s, Status::SLOWED));
  EXPECT_TRUE(Helper::IsFlagSet(s, Status::ROOTED));
  Helper::UnsetFlag(s, Status::STUNNED);
  EXPECT_EQ(s, Status::ROOTED);
  // A flag with no bits is never set. A test written as (s & flag) == flag would say yes here.
  EXPECT_FALSE(Helper::IsFlagSet(s, Status::NONE));

  // The functions take plain integers as well: 8 and 1 make 9, and clearing 8 leaves 1.
  int bits = 0;
  Helper::SetFlag(bits, 8);
  Helper::SetFlag(bits, 1);
  Helper::UnsetFlag(bits, 8);
  EXPECT_EQ(bits, 1);
}

TEST(HelperEnum, ParsesExactNamesOnly) {
  const std::vector<std::pair<std::string, Status>> names{
      {"NONE", Status::NONE}, {"STUNNED", Status::STUNNED}, {"SLOWED", Status::SLOWED}};
  // The names come from the caller's table. Case counts, and an unknown or empty name throws
  // instead of falling back to a default.
  EXPECT_EQ(Helper::ConvertEnum<Status>("SLOWED", names), Status::SLOWED);
  EXPECT_THROW(Helper::ConvertEnum<Status>("slowed", names), std::invalid_argument);
  EXPECT_THROW(Helper::ConvertEnum<Status>("", names), std::invalid_argument);
}

struct Inner {
  std::string id;
  std::vector<double> values;
};
// Generates the JSON conversions for the listed members, so a new member must be added here to
// take part. The conversion of Outer uses this one for its parts.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Inner, id, values)
struct Outer {
  int level = 0;
  std::vector<Inner> parts;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Outer, level, parts)

TEST(HelperDeepCopy, CopyIsIndependent) {
  Outer original{3, {{"a", {1.5, 2.0}}, {"b", {}}}};
  Outer copy = Helper::DeepCopy(original);
  ASSERT_EQ(copy.parts.size(), 2u);
  EXPECT_EQ(copy.parts[0].values, (std::vector<double>{1.5, 2.0}));
  // Changes a nested vector and a nested string, so storage shared at either depth would show in
  // the original.
  copy.parts[0].values.push_back(9);
  copy.parts[1].id = "changed";
  EXPECT_EQ(original.parts[0].values.size(), 2u);
  EXPECT_EQ(original.parts[1].id, "b");
}

// ---------------------------------------------------------------- stopwatches

TEST(HelperStopwatch, WarnsOnMisuseAndReportsTheTime) {
  LogCapture log;
  Helper::StartWatch("load");
  // The second start only warns. The single line in the log also shows that the first start says
  // nothing.
  Helper::StartWatch("load");
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, "warning");
  EXPECT_EQ(log.Lines()[0].text, "Stopwatch with id load already running");

  log.Clear();
  Helper::StopWatch("load");
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, "info");
  // The elapsed time varies, so only the shape is matched. Hours may have more than two digits.
  EXPECT_TRUE(std::regex_match(log.Lines()[0].text, std::regex(R"(StopWatch load took \d{2,}h \d{2}m \d{2}s \d{2}ms)")))
      << log.Lines()[0].text;

  // Emptied between stages so that each line count covers one call only.
  log.Clear();
  // Stopping removed the id, so a second stop finds no watch.
  Helper::StopWatch("load");
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, "warning");
  EXPECT_EQ(log.Lines()[0].text, "Stopwatch with id load does not exist");

  // Stopped watches can be started again.
  log.Clear();
  Helper::StartWatch("load");
  Helper::StopWatch("load");
  EXPECT_EQ(log.WarningsAndErrors(), 0);
}

// ---------------------------------------------------------------- geometry

TEST(HelperGeometry, AnglesDirectionsAndSides) {
  // Angles are in degrees from the first point to the second, counter-clockwise from the x axis.
  // Straight down is -90, not 270.
  EXPECT_NEAR(Helper::GetAngle2D(Vec2{0, 0}, Vec2{1, 1}), 45.0f, 1e-4);
  EXPECT_NEAR(Helper::GetAngle2D(Vec2{0, 0}, Vec2{-1, 0}), 180.0f, 1e-4);
  EXPECT_NEAR(Helper::GetAngle2D(Vec2{1, 1}, Vec2{1, 0}), -90.0f, 1e-4);

  // Points from the second argument to the first and ignores z: (3, 4) has length 5 and gives
  // (0.6, 0.8).
  const Vec2 dir = Helper::NormalizeV2(Vec3{3, 4, 7}, Vec3{0, 0, -2});
  EXPECT_NEAR(dir.x, 0.6f, 1e-6);
  EXPECT_NEAR(dir.y, 0.8f, 1e-6);
  // The points differ only in z, so the flat distance is zero; the result is a zero vector and not
  // a division by zero.
  EXPECT_EQ(Helper::NormalizeV2(Vec3{1, 1, 0}, Vec3{1, 1, 5}), (Vec2{0, 0}));

  // Negative means the second direction lies to the left of the first, positive to the right, and
  // zero that they are parallel.
  EXPECT_LT(Helper::IsLeftOrRight(Vec2{1, 0}, Vec2{0, 1}), 0.0f);
  EXPECT_GT(Helper::IsLeftOrRight(Vec2{1, 0}, Vec2{0, -1}), 0.0f);
  EXPECT_EQ(Helper::IsLeftOrRight(Vec2{1, 0}, Vec2{2, 0}), 0.0f);
}

TEST(HelperGeometry, RectsUseTheCornerForm) {
  const Rect box{1, 2, 5, 6};  // corners (1, 2) and (5, 6)
  // Edges and corners count as inside, on the far side too.
  EXPECT_TRUE(Helper::RectContains(box, {1, 2}, {}));
  EXPECT_TRUE(Helper::RectContains(box, {5, 6}, {}));
  EXPECT_TRUE(Helper::RectContains(box, {3, 4}, {}));
  EXPECT_FALSE(Helper::RectContains(box, {5.01f, 4}, {}));
  EXPECT_FALSE(Helper::RectContains(box, {3, 1.99f}, {}));
  // The last argument shifts the rectangle: moved by (10, 10) it spans (11, 12) to (15, 16), so
  // (11, 16) is a corner and (3, 4) falls outside.
  EXPECT_TRUE(Helper::RectContains(box, {11, 16}, {10, 10}));
  EXPECT_FALSE(Helper::RectContains(box, {3, 4}, {10, 10}));

  // Each side moves outwards by the full amount, so the width grows by 2 and the height by 1.
  const Rect grown = Helper::ExpandRect(box, {1, 0.5f});
  EXPECT_EQ(grown, (Rect{0, 1.5f, 6, 6.5f}));
  EXPECT_TRUE(Helper::RectContains(grown, {0, 6.5f}, {}));
}

}  // namespace
}  // namespace ev
