// The UTC wall clock behind timers, buffs, offline gains and cooldowns.
// The window uses the real clock; headless runs and tests use a simulated one.
#pragma once
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace ev {

using UtcTime = std::chrono::sys_time<std::chrono::milliseconds>;

// Dates are stored as text: "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::string FormatUtc(UtcTime t);
// Accepts the stored form (fraction and trailing Z optional, a space instead of T allowed).
std::optional<UtcTime> ParseUtc(const std::string& text);
inline double SecondsBetween(UtcTime from, UtcTime to) {
  return std::chrono::duration<double>(to - from).count();
}
// The clock moves by at most this much at once, either way (about 300 years): far past any
// real jump, and safely inside what the millisecond time type can count.
inline constexpr double kMaxClockJumpSeconds = 1e10;
inline UtcTime AddSeconds(UtcTime t, double s) {
  if (!(s == s)) return t;  // NaN: no move
  s = s < -kMaxClockJumpSeconds ? -kMaxClockJumpSeconds : s > kMaxClockJumpSeconds ? kMaxClockJumpSeconds : s;
  return t + std::chrono::milliseconds(std::llround(s * 1000.0));
}

class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual UtcTime UtcNow() const = 0;

  // The clock the game reads. Never null: defaults to the real clock.
  static WallClock& Current();
  static void SetCurrent(WallClock* clock);  // nullptr restores the real clock
};

class RealWallClock : public WallClock {
 public:
  UtcTime UtcNow() const override;
  // The tester tools' time away without waiting: the real clock reads this much later from
  // now on. Kept across a restart of the game in the same process.
  static void Shift(double seconds);
  static double ShiftSeconds();
  static void ResetShift();
};

class SimulatedWallClock : public WallClock {
 public:
  explicit SimulatedWallClock(UtcTime start = DefaultStart()) : now(start) {}
  UtcTime UtcNow() const override { return now; }
  void Set(UtcTime t) {
    now = t;
    carryMs = 0;
  }
  // What one jump may move the clock (ten years), either way.
  static constexpr double kMaxAdvanceSeconds = 10.0 * 365 * 24 * 3600;
  // Keeps the sub-millisecond rest, so many short frames add up to the right wall time.
  // Negative moves are a clock set back (tests of clock faults); a jump beyond
  // kMaxAdvanceSeconds is held to it and one that is not a number is ignored, so the
  // millisecond count never overflows.
  void Advance(double seconds) {
    if (!(seconds == seconds)) return;
    if (seconds > kMaxAdvanceSeconds) seconds = kMaxAdvanceSeconds;
    if (seconds < -kMaxAdvanceSeconds) seconds = -kMaxAdvanceSeconds;
    const double totalMs = seconds * 1000.0 + carryMs;
    const double whole = std::floor(totalMs);
    carryMs = totalMs - whole;
    now += std::chrono::milliseconds(static_cast<int64_t>(whole));
  }
  static UtcTime DefaultStart();  // 2026-01-01T00:00:00Z

 private:
  UtcTime now;
  double carryMs = 0;
};

}  // namespace ev
