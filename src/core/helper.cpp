#include "core/helper.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>

#include "engine/log.h"

namespace ev {

namespace {

// Printed numbers carry 15 significant digits, so binary noise such as
// 114.99999999999999 for 1.15 * 100 reads as the decimal the player expects.
constexpr int kSignificantDigits = 15;

// Splits |value| (finite, non-zero) into its 15 significant digits and the position of the
// decimal point: |value| ~ 0.digits * 10^pointPos.
// "d.dddddddddddddde+XX", correctly rounded (what printf's %.14e gives, without its cost).
size_t ScientificText(double value, char (&buf)[64]) {
  const auto r = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::scientific, kSignificantDigits - 1);
  *r.ptr = '\0';
  return static_cast<size_t>(r.ptr - buf);
}

void SignificantDigits(double value, std::string& digits, int& pointPos) {
  char buf[64];
  ScientificText(std::fabs(value), buf);
  digits.clear();
  for (const char* p = buf; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits.push_back(*p);
  const char* e = std::strchr(buf, 'e');
  pointPos = (e ? std::atoi(e + 1) : 0) + 1;
}

double ToSignificantDigits(double value) {
  if (!std::isfinite(value) || value == 0) return value;
  char buf[64];
  const size_t n = ScientificText(value, buf);
  double back = value;
  // Past the range (a value rounded up beyond the largest double, or down below the smallest)
  // it becomes infinity or zero, as strtod would make it.
  if (std::from_chars(buf, buf + n, back).ec == std::errc::result_out_of_range)
    return std::copysign(std::fabs(value) > 1 ? std::numeric_limits<double>::infinity() : 0.0, value);
  return back;
}

std::string GroupThousands(const std::string& integerDigits) {
  std::string out;
  const size_t n = integerDigits.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
    out.push_back(integerDigits[i]);
  }
  return out;
}

struct Suffix {
  double threshold;
  const char* text;
};
// Searched in this order: the first threshold not above the value wins.
constexpr Suffix kNumberDictionary[] = {{1e15, "q"}, {1e12, "t"}, {1e9, "B"}, {1e6, "M"}, {1e3, "K"}};

std::map<std::string, std::chrono::steady_clock::time_point>& Stopwatches() {
  static std::map<std::string, std::chrono::steady_clock::time_point> watches;
  return watches;
}

// ---- UTF-8 <-> UTF-16 for scrambling.
// Lone surrogates are written in the 3-byte form and read back as single units, so any
// sequence of 16-bit units survives the trip through text exactly.
std::u16string DecodeUtf8(const std::string& text) {
  std::u16string units;
  units.reserve(text.size());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      units.push_back(c);
      ++i;
      continue;
    }
    int len = 0;
    uint32_t cp = 0, minimum = 0;
    if ((c & 0xE0) == 0xC0) {
      len = 2, cp = c & 0x1F, minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, cp = c & 0x0F, minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, cp = c & 0x07, minimum = 0x10000;
    }
    bool valid = len > 0 && i + static_cast<size_t>(len) <= n;
    for (int k = 1; valid && k < len; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((cc & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!valid || cp < minimum || cp > 0x10FFFF) {
      // Broken bytes cannot be carried as 16-bit units; they become U+FFFD.
      units.push_back(0xFFFD);
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(cp));
    }
    i += static_cast<size_t>(len);
  }
  return units;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string EncodeUtf8(const std::u16string& units) {
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const uint32_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00u));
      ++i;
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------- rounding

double Helper::RoundHalfEven(double value) {
  const double lower = std::floor(value);
  const double diff = value - lower;
  if (diff < 0.5) return lower;
  if (diff > 0.5) return lower + 1.0;
  return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

double Helper::RoundHalfAwayFromZero(double value) { return std::round(value); }

int Helper::RoundToInt(double value) {
  if (std::isnan(value)) return 0;
  const double r = RoundHalfEven(value);
  if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(r);
}

// ---------------------------------------------------------------- text

std::string Helper::FormatFixed(double value, int minDecimals, int maxDecimals, bool groupDigits) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  maxDecimals = std::clamp(maxDecimals, 0, 30);
  minDecimals = std::clamp(minDecimals, 0, maxDecimals);

  std::string digits;
  int pointPos = 0;
  if (value != 0) SignificantDigits(value, digits, pointPos);

  // Round at the last shown decimal, halves away from zero.
  const int keep = pointPos + maxDecimals;
  if (keep < 0) {
    digits.clear();
  } else if (static_cast<size_t>(keep) < digits.size()) {
    const bool up = digits[static_cast<size_t>(keep)] >= '5';
    digits.resize(static_cast<size_t>(keep));
    if (up) {
      int i = keep - 1;
      while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
      if (i >= 0) {
        ++digits[static_cast<size_t>(i)];
      } else {
        digits.insert(digits.begin(), '1');
        ++pointPos;
      }
    }
  }
  const bool isZero = digits.find_first_not_of('0') == std::string::npos;

  auto digitAt = [&](int index) {
    return index >= 0 && static_cast<size_t>(index) < digits.size() ? digits[static_cast<size_t>(index)] : '0';
  };
  std::string integerPart;
  for (int i = 0; i < pointPos; ++i) integerPart.push_back(digitAt(i));
  if (integerPart.empty() || isZero) integerPart = "0";
  std::string fraction;
  for (int k = 0; k < maxDecimals; ++k) fraction.push_back(isZero ? '0' : digitAt(pointPos + k));
  while (fraction.size() > static_cast<size_t>(minDecimals) && fraction.back() == '0') fraction.pop_back();

  std::string out;
  // A value that prints as zero carries no sign.
  if (value < 0 && !isZero) out.push_back('-');
  out += groupDigits ? GroupThousands(integerPart) : integerPart;
  if (!fraction.empty()) out += "." + fraction;
  return out;
}

namespace {
NumberNotation notation = NumberNotation::SHORT;

// val >= 1000 and finite. Mantissa digits are cut, not rounded, as the short forms cut theirs.
std::string ExponentString(double val, bool engineering, bool shortenLargeNumbers) {
  std::string digits;
  int pointPos = 0;
  SignificantDigits(val, digits, pointPos);
  const int exponent = pointPos - 1;
  const int shown = engineering ? exponent - exponent % 3 : exponent;
  const size_t whole = static_cast<size_t>(exponent - shown + 1);
  std::string out = digits.substr(0, whole);
  std::string fraction = digits.substr(whole, 2);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  // As the short forms do: three whole digits and two decimals are too wide, keep the whole part.
  if (!(shortenLargeNumbers && whole == 3) && !fraction.empty()) out += "." + fraction;
  return out + "e" + std::to_string(shown);
}
}  // namespace

NumberNotation Helper::Notation() { return notation; }
void Helper::SetNotation(NumberNotation n) { notation = n; }

std::string Helper::AmountString(double val, int maxDecimals) {
  if (notation != NumberNotation::SHORT && std::isfinite(val) && val >= 1000) return NumberString(val, true, true);
  return FormatFixed(val, 0, maxDecimals);
}

std::string Helper::NumberString(double val, bool roundBelowThousand, bool shortenLargeNumbers) {
  if (notation != NumberNotation::SHORT && std::isfinite(val) && val >= 1000)
    return ExponentString(val, notation == NumberNotation::ENGINEERING, shortenLargeNumbers);
  for (const Suffix& s : kNumberDictionary) {
    if (!(val >= s.threshold)) continue;
    // Two decimals cut toward zero; the cut is taken on the decimal reading of the
    // quotient so 1150 shows as 1.15K and not 1.14K.
    const double f = std::trunc(ToSignificantDigits(val / s.threshold * 100.0)) / 100.0;
    const std::string twoDecimals = FormatFixed(f, 2, 2);
    if (shortenLargeNumbers && val >= 10000 && twoDecimals.size() > 5)
      return FormatFixed(std::floor(f), 0, 0, true) + s.text;
    return FormatFixed(f, 0, 2) + s.text;
  }
  if (roundBelowThousand) return FormatFixed(RoundHalfEven(val), 0, 0);
  return FormatFixed(val, 0, 2);
}

int64_t Helper::ShownSeconds(float time) {
  // A negative or broken duration (a clock that went backwards) shows as zero, not as
  // negative digits; absurdly large ones are capped so the arithmetic stays defined.
  int64_t total = 0;
  if (time > 0) total = static_cast<int64_t>(std::min(std::ceil(static_cast<double>(time)), 1e15));
  return total;
}

std::string Helper::FormatTime(float time, bool forceSeconds, bool shortVersion) {
  return FormatSeconds(ShownSeconds(time), forceSeconds, shortVersion);
}

std::string Helper::FormatSeconds(int64_t total, bool forceSeconds, bool shortVersion) {
  total = std::max<int64_t>(0, total);
  const int64_t hours = total / 3600;
  const int64_t minutes = total / 60 - 60 * hours;
  const int64_t seconds = total % 60;
  if (shortVersion) return fmt::format("{:02}:{:02}:{:02}", hours, minutes, seconds);
  if (hours == 0) return fmt::format("{:02}m {:02}s", minutes, seconds);
  if (forceSeconds) return fmt::format("{:02}h {:02}m", hours, minutes);
  return fmt::format("{:02}h {:02}m {:02}s", hours, minutes, seconds);
}

std::string Helper::Ordinal(int num) {
  const std::string text = std::to_string(num);
  if (num < 0) return text + "th";
  const int tens = (num / 10) % 10;
  const int last = num % 10;
  if (tens == 1) return text + "th";
  switch (last) {
    case 1: return text + "st";
    case 2: return text + "nd";
    case 3: return text + "rd";
    default: return text + "th";
  }
}

std::string Helper::ToRoman(int number) {
  if (number < 0 || number > 3999) throw std::out_of_range("insert value betwheen 1 and 3999");
  static constexpr std::pair<int, const char*> kNumerals[] = {
      {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
      {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
  std::string out;
  for (const auto& [value, numeral] : kNumerals) {
    while (number >= value) {
      out += numeral;
      number -= value;
    }
  }
  return out;
}

// ---------------------------------------------------------------- scrambling

std::string Helper::EncryptDecrypt(const std::string& utf8Text) {
  // XOR on 16-bit units, as the stored form was defined. With a key below 256 only the
  // low byte changes: a surrogate stays a surrogate of the same half and anything else
  // stays outside the surrogate range, so pairs survive as pairs. Larger keys can split
  // pairs; the 3-byte form of lone surrogates keeps even that round trip exact.
  // ASCII may turn into control characters, including NUL (']' with key 93): store the
  // result with its length, never as a C string.
  const auto mask = static_cast<char16_t>(static_cast<unsigned>(key) & 0xFFFFu);
  std::u16string units = DecodeUtf8(utf8Text);
  for (char16_t& u : units) u = static_cast<char16_t>(u ^ mask);
  return EncodeUtf8(units);
}

// ---------------------------------------------------------------- random

Rng& Helper::SharedRandom() {
  static Rng random(0);
  return random;
}

int64_t Helper::RollBelow(Rng& random, int64_t sum) {
  if (sum <= 1) return 0;
  if (sum <= INT_MAX) return random.Next(0, static_cast<int>(sum));
  return static_cast<int64_t>(random.NextU64() % static_cast<uint64_t>(sum));
}

uint64_t Helper::ClockSeed() {
  const auto wall = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  const auto mono = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return wall ^ (mono * 0x9E3779B97F4A7C15ull);
}

float Helper::NextFloat(Rng& random, float min, float max) {
  return static_cast<float>(min + random.NextDouble() * (static_cast<double>(max) - min));
}

// ---------------------------------------------------------------- experience curve

double Helper::GetMaxEXPForLevel(int lvl) {
  const double power = std::pow(static_cast<double>(EXPScalePerLevel), static_cast<double>(lvl) - 1.0);
  // Past the float range the level costs infinity (a plain cast would be undefined).
  const float scale = power > std::numeric_limits<float>::max() ? std::numeric_limits<float>::infinity()
                                                                 : static_cast<float>(power);
  const float exp = BaseEXP * scale;
  return exp;
}

double Helper::GetAccumulatedEXPForLevel(int lvl) {
  double sum = 0;
  for (int i = 1; i <= lvl; ++i) {
    sum += GetMaxEXPForLevel(i);
    if (std::isinf(sum)) break;  // past the float range every further level is infinite too
  }
  return sum;
}

int Helper::GetLevel(double exp) {
  const double first = GetMaxEXPForLevel(1);
  if (!(exp > first)) return 0;
  double r = exp - first;
  int count = 0;
  // Terminates for any input: once the per-level amount overflows to infinity r drops
  // to -infinity (or NaN).
  while (r > 0) {
    r -= GetMaxEXPForLevel(count + 2);
    ++count;
  }
  return count;
}

// ---------------------------------------------------------------- diagnostics

void Helper::StartWatch(const std::string& id) {
  auto& watches = Stopwatches();
  if (watches.count(id)) {
    Log::Warning("Stopwatch with id " + id + " already running");
    return;
  }
  watches.emplace(id, std::chrono::steady_clock::now());
}

void Helper::StopWatch(const std::string& id) {
  auto& watches = Stopwatches();
  const auto it = watches.find(id);
  if (it == watches.end()) {
    Log::Warning("Stopwatch with id " + id + " does not exist");
    return;
  }
  const auto elapsed = std::chrono::steady_clock::now() - it->second;
  watches.erase(it);
  const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  Log::Info(fmt::format("StopWatch {0} took {1:02}h {2:02}m {3:02}s {4:02}ms", id, ms / 3600000,
                        (ms / 60000) % 60, (ms / 1000) % 60, (ms % 1000) / 10));
}

// ---------------------------------------------------------------- geometry

float Helper::GetAngle2D(Vec3 p1, Vec3 p2) {
  const float dy = p2.y - p1.y, dx = p2.x - p1.x;
  return static_cast<float>(std::atan2(static_cast<double>(dy), static_cast<double>(dx))) * kRad2Deg;
}

Vec2 Helper::NormalizeV2(Vec3 v1, Vec3 v2) { return (v1.xy() - v2.xy()).Normalized(); }

float Helper::IsLeftOrRight(Vec3 A, Vec3 B) { return A.y * B.x - A.x * B.y; }

bool Helper::RectContains(const Rect& rect, Vec2 pos, Vec2 offset) {
  return offset.x + rect.x <= pos.x && pos.x <= offset.x + rect.width && offset.y + rect.y <= pos.y &&
         pos.y <= offset.y + rect.height;
}

Rect Helper::ExpandRect(Rect rect, Vec2 size) {
  rect.x -= size.x;
  rect.width += size.x;
  rect.y -= size.y;
  rect.height += size.y;
  return rect;
}

}  // namespace ev
