/*
 * Adds up each phase's milliseconds in one open frame and moves it into a ring when the next frame
 * begins, so readers get finished frames.
 */
#include "engine/frame_timing.h"

#include <algorithm>

#include "engine/process_reset.h"

namespace ev {

EV_PROCESS_RESET("frame timing", [] { FrameTiming::Reset(); });

void FrameTiming::BeginFrame() {
  if (open) {
    history[next] = current;
    next = (next + 1) % kHistory;
    kept = std::min(kept + 1, kHistory);
  }
  open = true;
  current = {};
  layoutInTick = 0;
}

void FrameTiming::EndTick(double tickMs) {
  // Add has already booked this layout under its own phase: a 5 ms tick holding 2 ms of it adds 3
  // ms of logic.
  current.logicMs += std::max(0.0, tickMs - layoutInTick);
  layoutInTick = 0;
}

void FrameTiming::Add(Phase phase, double ms) {
  ms = std::max(0.0, ms);
  switch (phase) {
    case Phase::LOGIC:
      current.logicMs += ms;
      break;
    case Phase::LAYOUT:
      current.layoutMs += ms;
      layoutInTick += ms;
      break;
    case Phase::DRAW:
      current.drawMs += ms;
      break;
  }
}

FrameTiming::Sample FrameTiming::Last() {
  if (kept == 0) return {};
  // The newest frame sits one slot behind next; adding kHistory first avoids unsigned wrap, so
  // next 0 reads slot 59.
  return history[(next + kHistory - 1) % kHistory];
}

FrameTiming::Sample FrameTiming::Average() {
  Sample sum;
  if (kept == 0) return sum;
  // Until the ring is full the kept frames are its first entries.
  for (size_t i = 0; i < kept; ++i) {
    const Sample& s = history[i];
    sum.logicMs += s.logicMs;
    sum.layoutMs += s.layoutMs;
    sum.drawMs += s.drawMs;
  }
  const double n = static_cast<double>(kept);
  return {sum.logicMs / n, sum.layoutMs / n, sum.drawMs / n};
}

void FrameTiming::Reset() {
  current = {};
  layoutInTick = 0;
  history = {};
  next = kept = 0;
  open = false;
}

}  // namespace ev
