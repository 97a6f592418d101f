// The window's frame pacing over a simulated clock: frames counted over ten simulated seconds
// for each kind of display, sleeps that wake late, frames that overrun, and stalls.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/frame_pacer.h"

namespace ev {
namespace {

struct Display {
  bool claimsVsync = false;
  bool presentWaits = false;  // the present really blocks until the next refresh
  int hz = 60;
};

struct Frames {
  std::vector<double> starts;  // when each frame began
  int FramesBetween(double from, double to) const {
    int n = 0;
    for (double t : starts) n += t >= from && t < to;
    return n;
  }
};

// Plays frames of `work` seconds (plus `stallAt`: one frame of `stall` seconds) for `seconds`,
// presenting on `display`; every sleep wakes `oversleep` late.
Frames Play(FramePacer& pacer, const Display& display, double seconds, double work, double oversleep,
         double stallAt = -1, double stall = 0) {
  pacer.SetVsync(display.claimsVsync, display.hz);
  Frames run;
  double t = 0;
  bool stalled = false;
  while (t < seconds) {
    // As the window does: the target is asked for again every frame.
    pacer.SetRate(pacer.Rate());
    run.starts.push_back(t);
    t += work;
    if (!stalled && stallAt >= 0 && t >= stallAt) {
      t += stall;
      stalled = true;
    }
    if (display.presentWaits) t = (std::floor(t * display.hz) + 1) / display.hz;
    const double wake = pacer.NextFrameAt(t);
    EXPECT_GE(wake, t) << "the pacer never asks to wait until the past";
    if (wake > t) t = wake + oversleep;
  }
  return run;
}

TEST(FramePacerTest, HoldsTheTargetRateOnEveryKindOfDisplay) {
  struct Case {
    const char* what;
    int rate;
    Display display;
    double work, oversleep;
    int frames;  // in 10 s
  };
  const Case cases[] = {
      {"no sync, 60", 60, {false, false, 60}, 0.004, 0.0, 600},
      {"no sync, sleeps wake 2 ms late", 60, {false, false, 60}, 0.004, 0.002, 600},
      {"no sync, 30", 30, {false, false, 60}, 0.004, 0.001, 300},
      {"sync at 60 that waits", 60, {true, true, 60}, 0.004, 0.0, 600},
      {"sync claimed, present does not wait", 60, {true, false, 60}, 0.001, 0.0005, 600},
      {"sync at 144", 60, {true, true, 144}, 0.004, 0.0005, 600},
      {"sync at 60, 30 asked", 30, {true, true, 60}, 0.004, 0.0005, 300},
      {"refresh unknown, present does not wait", 60, {true, false, 0}, 0.001, 0.0, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FramePacer pacer(c.rate);
    const Frames run = Play(pacer, c.display, 10.0, c.work, c.oversleep);
    // Judging a display's sync takes its first frames; after that the rate holds.
    const int frames = static_cast<int>(run.starts.size());
    EXPECT_GE(frames, c.frames - 1);
    EXPECT_LE(frames, c.frames + (c.display.claimsVsync && !c.display.presentWaits ? 30 : 1));
    EXPECT_NEAR(run.FramesBetween(5, 10), c.frames / 2, 1) << "the second half holds the rate";
  }
}

TEST(FramePacerTest, SyncThatHoldsTheRateIsTrustedAndOneThatDoesNotIsPaced) {
  FramePacer waits(60);
  Play(waits, {true, true, 60}, 2.0, 0.004, 0.0);
  EXPECT_TRUE(waits.TrustsVsync());
  FramePacer fake(60);
  Play(fake, {true, false, 60}, 2.0, 0.001, 0.0);
  EXPECT_FALSE(fake.TrustsVsync());
  FramePacer fast(60);
  Play(fast, {true, true, 144}, 2.0, 0.001, 0.0);
  EXPECT_FALSE(fast.TrustsVsync()) << "a 144 Hz sync cannot hold 60";
}

TEST(FramePacerTest, SlowFramesAndStallsDoNotBurstAfterwards) {
  // Frames of 20 ms cannot hold 60: they run back to back, none waits.
  FramePacer slow(60);
  const Frames busy = Play(slow, {}, 10.0, 0.020, 0.001);
  EXPECT_NEAR(static_cast<double>(busy.starts.size()), 500, 1);
  // One frame of half a second: afterwards the rate is the target's, without catch-up frames.
  FramePacer pacer(60);
  const Frames run = Play(pacer, {}, 10.0, 0.004, 0.001, 3.0, 0.5);
  for (double from = 3.5; from + 1 <= 10; from += 0.25) {
    SCOPED_TRACE("second from " + std::to_string(from));
    EXPECT_LE(run.FramesBetween(from, from + 1), 61);
    EXPECT_GE(run.FramesBetween(from, from + 1), 59);
  }
}

TEST(FramePacerTest, ANewRateTakesHoldAtOnce) {
  FramePacer pacer(60);
  Play(pacer, {}, 1.0, 0.004, 0.0);
  pacer.SetRate(30);
  EXPECT_EQ(pacer.Rate(), 30);
  const Frames run = Play(pacer, {}, 4.0, 0.004, 0.0);
  EXPECT_NEAR(static_cast<double>(run.starts.size()), 120, 1);
  FramePacer byDefault(0);
  EXPECT_EQ(byDefault.Rate(), 60);
}

}  // namespace
}  // namespace ev
