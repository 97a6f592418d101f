// Small routines the whole game shares: number and time text, ordinals and roman
// numerals, weighted random picks, the research experience curve, flag operations,
// record scrambling, named stopwatches and a few plane-geometry helpers.
// Everything is static; the only state is the shared generator, the stopwatch
// table and the scrambling key.
#pragma once

#include <concepts>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math.h"
#include "engine/random.h"

#ifndef EMBERVAULT_SAVE_KEY
#define EMBERVAULT_SAVE_KEY 93
#endif

namespace ev {

// Anything that can be picked by weight. -1: never drawn by a single pick, always
// included by a multi-roll; 0: never drawn.
class IWeightedItem {
 public:
  virtual ~IWeightedItem() = default;
  virtual int GetWeight() const = 0;
};

template <class T>
concept HasWeight = requires(const T& t) {
  { t.GetWeight() } -> std::convertible_to<int>;
};

template <class F>
concept FlagType = (std::is_integral_v<F> && !std::is_same_v<F, bool>) || std::is_enum_v<F>;

// How large numbers are written: the game's short forms (1.23M), scientific (1.23e6) or
// engineering (exponents in steps of three: 12.34e6).
enum class NumberNotation { SHORT = 0, SCIENTIFIC = 1, ENGINEERING = 2 };

struct Helper {
  Helper() = delete;

  // ---- Experience curve (single precision on purpose: results must match to the last digit)
  static constexpr float BaseEXP = 75.0f;
  static constexpr float EXPScalePerLevel = 1.175f;

  // XOR key for stored records. Keep it below 256 (see EncryptDecrypt).
  static inline int key = EMBERVAULT_SAVE_KEY;

  // ---- Rounding: the one place that decides how halves go.
  static double RoundHalfEven(double value);
  static double RoundHalfAwayFromZero(double value);
  // Halves to even, saturated to the int range; NaN gives 0.
  static int RoundToInt(double value);

  // ---- Text
  // 1.23K, 12.34K, 123K / 123.45K, 1M; below 1000 (and negatives) plain or rounded. From 1000
  // on, in the player's notation: 1.23e6 (scientific), 12.34e6 / 123e6 (engineering).
  static std::string NumberString(double val, bool roundBelowThousand = false, bool shortenLargeNumbers = true);
  // A number shown in full where the game shows it so ("Kill 1500 enemies"): up to maxDecimals
  // decimals in the short notation, the player's notation from 1000 on otherwise.
  static std::string AmountString(double val, int maxDecimals = 0);
  // The player's setting (stored under kNumberNotationKey by the settings screen).
  static constexpr const char* kNumberNotationKey = "numberNotation";
  static NumberNotation Notation();
  static void SetNotation(NumberNotation n);
  // "01m 00s", "01h 00m 00s", "01h 00m" (forceSeconds), "01:00:00" (shortVersion).
  static std::string FormatTime(float time, bool forceSeconds = false, bool shortVersion = false);
  // The whole seconds FormatTime shows for a duration: rounded up; zero for a negative or
  // broken one; capped so the arithmetic stays defined. Texts that change once a second can be
  // kept against it.
  static int64_t ShownSeconds(float time);
  // FormatTime for a duration of `total` whole seconds (not negative).
  static std::string FormatSeconds(int64_t total, bool forceSeconds = false, bool shortVersion = false);
  static std::string Ordinal(int num);
  // Throws std::out_of_range for numbers below 0 or above 3999; 0 gives "".
  static std::string ToRoman(int number);
  // Fixed-point text like the custom patterns "0.00" (2, 2), "0.##" (0, 2), "0" (0, 0) and,
  // with digit grouping, "N0": the value is taken to 15 significant digits, then rounded at
  // the last shown decimal with halves away from zero. Invariant culture.
  static std::string FormatFixed(double value, int minDecimals, int maxDecimals, bool groupDigits = false);

  // ---- Record scrambling. Self-inverse; keeps the length in 16-bit units.
  static std::string EncryptDecrypt(const std::string& utf8Text);

  // ---- Random choice
  // The fixed-seed (0) generator behind weighted picks.
  static Rng& SharedRandom();

  // Index of one item drawn by weight, or -1 when nothing can be drawn.
  template <class T, class WeightFn>
    requires std::invocable<WeightFn&, const T&>
  static int GetWeightedIndex(const std::vector<T>& items, WeightFn weightOf, Rng* customRandom = nullptr);

  // Every weight -1 entry first (each uses up one roll), then the remaining rolls drawn
  // from the shared generator. The same entry can come up more than once.
  template <class T, class WeightFn>
    requires std::invocable<WeightFn&, const T&>
  static std::vector<int> GetWeightedIndices(const std::vector<T>& items, WeightFn weightOf, int rollCount,
                                             Rng* customRandom = nullptr);

  // Pointer forms for anything with GetWeight(); null entries are never drawn.
  template <HasWeight T>
  static T* GetWeightedItem(const std::vector<T*>& items, Rng* customRandom = nullptr);
  template <HasWeight T>
  static std::vector<T*> GetWeightedItems(const std::vector<T*>& entries, int rollCount);

  // In-place Fisher-Yates shuffle; without a generator a fresh clock-seeded one is used.
  template <class T>
  static void Shuffle(std::vector<T>& list);
  template <class T>
  static void Shuffle(std::vector<T>& list, Rng& random);

  // min + [0, 1) * (max - min).
  static float NextFloat(Rng& random, float min, float max);

  // ---- Experience curve
  static double GetMaxEXPForLevel(int lvl);
  static double GetAccumulatedEXPForLevel(int lvl);
  // Experience in (A(L), A(L + 1)] gives level L, A being the accumulated amount.
  static int GetLevel(double exp);

  // ---- Flags
  template <FlagType F>
  static bool IsFlagSet(F flags, F flag) {
    return (Bits(flags) & Bits(flag)) != 0;
  }
  template <FlagType F>
  static void SetFlag(F& flags, F flag) {
    flags = static_cast<F>(Bits(flags) | Bits(flag));
  }
  template <FlagType F>
  static void UnsetFlag(F& flags, F flag) {
    flags = static_cast<F>(Bits(flags) & ~Bits(flag));
  }

  // ---- Enumerations and records
  // Parses an enumeration value by its exact name; throws std::invalid_argument otherwise.
  template <class E>
  static E ConvertEnum(const std::string& text, const std::vector<std::pair<std::string, E>>& names) {
    for (const auto& [name, value] : names)
      if (name == text) return value;
    throw std::invalid_argument("Requested value '" + text + "' was not found.");
  }
  // A fully independent copy made by writing the record to JSON and reading it back.
  template <class T>
  static T DeepCopy(const T& value) {
    const nlohmann::json j = value;
    return j.template get<T>();
  }

  // ---- Diagnostics
  static void StartWatch(const std::string& id);
  static void StopWatch(const std::string& id);

  // ---- Plane geometry
  // Degrees of the direction from p1 to p2.
  static float GetAngle2D(Vec3 p1, Vec3 p2);
  // Unit direction from v2 to v1 in the plane (z ignored); zero when they coincide.
  static Vec2 NormalizeV2(Vec3 v1, Vec3 v2);
  // Sign tells on which side of A the point B lies.
  static float IsLeftOrRight(Vec3 A, Vec3 B);
  // Corner form: (x, y) is the minimum corner and (width, height) the maximum corner.
  static bool RectContains(const Rect& rect, Vec2 pos, Vec2 offset = {});
  // Widens a corner-form box by size on every side.
  static Rect ExpandRect(Rect rect, Vec2 size);

 private:
  template <FlagType F>
  static auto Bits(F f) {
    if constexpr (std::is_enum_v<F>)
      return static_cast<std::make_unsigned_t<std::underlying_type_t<F>>>(f);
    else
      return static_cast<std::make_unsigned_t<F>>(f);
  }
  // Uniform in [0, sum); sum may exceed the int range.
  static int64_t RollBelow(Rng& random, int64_t sum);
  static uint64_t ClockSeed();
};

// ---------------------------------------------------------------------------------------

template <class T, class WeightFn>
  requires std::invocable<WeightFn&, const T&>
int Helper::GetWeightedIndex(const std::vector<T>& items, WeightFn weightOf, Rng* customRandom) {
  // Negative weights other than -1 are broken content: they count as 0 instead of
  // shrinking the total (which would make the roll range invalid).
  auto usable = [&](const T& item) -> int64_t {
    const int w = static_cast<int>(weightOf(item));
    return w > 0 ? w : 0;
  };
  int64_t sum = 0;
  for (const T& item : items) sum += usable(item);
  if (sum <= 0) return -1;
  int64_t r = RollBelow(customRandom ? *customRandom : SharedRandom(), sum);
  for (size_t i = 0; i < items.size(); ++i) {
    r -= usable(items[i]);
    if (r < 0) return static_cast<int>(i);
  }
  return -1;
}

template <class T, class WeightFn>
  requires std::invocable<WeightFn&, const T&>
std::vector<int> Helper::GetWeightedIndices(const std::vector<T>& items, WeightFn weightOf, int rollCount,
                                            Rng* customRandom) {
  std::vector<int> result;
  for (size_t i = 0; i < items.size(); ++i) {
    if (static_cast<int>(weightOf(items[i])) == -1) {
      result.push_back(static_cast<int>(i));
      --rollCount;
    }
  }
  for (int n = 0; n < rollCount; ++n) {
    const int picked = GetWeightedIndex(items, weightOf, customRandom);
    if (picked < 0) break;  // nothing drawable: further rolls would draw nothing too
    result.push_back(picked);
  }
  return result;
}

template <HasWeight T>
T* Helper::GetWeightedItem(const std::vector<T*>& items, Rng* customRandom) {
  const int i = GetWeightedIndex(items, [](T* const& item) { return item ? item->GetWeight() : 0; }, customRandom);
  return i < 0 ? nullptr : items[static_cast<size_t>(i)];
}

template <HasWeight T>
std::vector<T*> Helper::GetWeightedItems(const std::vector<T*>& entries, int rollCount) {
  const std::vector<int> picked =
      GetWeightedIndices(entries, [](T* const& item) { return item ? item->GetWeight() : 0; }, rollCount);
  std::vector<T*> result;
  result.reserve(picked.size());
  for (int i : picked) result.push_back(entries[static_cast<size_t>(i)]);
  return result;
}

template <class T>
void Helper::Shuffle(std::vector<T>& list) {
  Rng random(ClockSeed());
  Shuffle(list, random);
}

template <class T>
void Helper::Shuffle(std::vector<T>& list, Rng& random) {
  using std::swap;
  for (size_t i = list.size(); i > 1; --i) {
    const auto j = static_cast<size_t>(random.Next(0, static_cast<int>(i)));
    swap(list[j], list[i - 1]);
  }
}

}  // namespace ev
