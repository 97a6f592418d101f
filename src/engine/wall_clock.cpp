/*
 * Supplies the current UTC time through a replaceable clock and converts times to and from text.
 * Callers ask WallClock::Current(), which gives the clock set last or, without one, a shared real
 * clock. The shift is static, so it applies to each RealWallClock, but not to a clock of another
 * type. FormatUtc writes milliseconds and a final Z, a form that ParseUtc reads back for
 * four-digit years.
 */
#include "engine/wall_clock.h"

#include <cstdio>
#include <ctime>

namespace ev {

namespace {
RealWallClock& RealClock() {
  static RealWallClock c;
  return c;
}
WallClock* current = nullptr;
int64_t shiftMs = 0;
}  // namespace

WallClock& WallClock::Current() { return current ? *current : RealClock(); }
// Keeps the bare pointer without owning it: the clock must outlive its use here. nullptr brings
// back the real clock.
void WallClock::SetCurrent(WallClock* clock) { current = clock; }

UtcTime RealWallClock::UtcNow() const {
  return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now()) +
         std::chrono::milliseconds(shiftMs);
}

void RealWallClock::Shift(double seconds) {
  // Shifts add up: 1.5 and then -0.5 leaves 1000 ms. Infinity and NaN are ignored because llround
  // has no defined result for them.
  if (std::isfinite(seconds)) shiftMs += std::llround(seconds * 1000.0);
}
double RealWallClock::ShiftSeconds() { return static_cast<double>(shiftMs) / 1000.0; }
void RealWallClock::ResetShift() { shiftMs = 0; }

UtcTime SimulatedWallClock::DefaultStart() {
  using namespace std::chrono;
  return time_point_cast<milliseconds>(sys_days{year{2026} / January / 1});
}

std::string FormatUtc(UtcTime t) {
  using namespace std::chrono;
  // Rounds down, also before 1970, so the time of day is never negative: 1 ms before the epoch
  // gives 1969-12-31T23:59:59.999Z.
  auto days = floor<std::chrono::days>(t);
  year_month_day ymd{days};
  auto ms = (t - days).count();
  int h = static_cast<int>(ms / 3600000), m = static_cast<int>(ms / 60000 % 60);
  int s = static_cast<int>(ms / 1000 % 60), f = static_cast<int>(ms % 1000);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), h, m, s, f);
  return buf;
}

std::optional<UtcTime> ParseUtc(const std::string& text) {
  using namespace std::chrono;
  int Y, M, D, h = 0, m = 0, s = 0;
  char sep = 'T';
  int consumed = 0;
  // %n is not counted in the result, so 7 means that everything up to the seconds was read. %c
  // accepts any character, hence the check on sep.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &Y, &M, &D, &sep, &h, &m, &s, &consumed) < 7)
    return std::nullopt;
  if (sep != 'T' && sep != ' ') return std::nullopt;
  year_month_day ymd{year{Y}, month{static_cast<unsigned>(M)}, day{static_cast<unsigned>(D)}};
  // Second 60 is accepted for leap seconds and carries over: 23:59:60 becomes 00:00:00 of the next
  // day.
  if (!ymd.ok() || h > 23 || m > 59 || s > 60 || h < 0 || m < 0 || s < 0) return std::nullopt;
  int msPart = 0;
  size_t pos = static_cast<size_t>(consumed);
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    int digits = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      // Digits after the third are read but cut off, not rounded: ".1239" gives 123.
      if (digits < 3) msPart = msPart * 10 + (text[pos] - '0');
      ++digits;
      ++pos;
    }
    if (digits == 0) return std::nullopt;
    // Pads short fractions to milliseconds: ".5" becomes 500.
    for (int d = digits; d < 3; ++d) msPart *= 10;
  }
  if (pos < text.size() && text[pos] == 'Z') ++pos;
  // The Z may be left out, but any other remainder, such as an offset like +02:00, makes the text
  // invalid.
  if (pos != text.size()) return std::nullopt;
  return time_point_cast<milliseconds>(sys_days{ymd}) + hours{h} + minutes{m} + seconds{s} + milliseconds{msPart};
}

}  // namespace ev
