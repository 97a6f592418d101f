#include "engine/frame_pacer.h"

namespace ev {

void FramePacer::SetRate(int hz) {
  const int next = hz > 0 ? hz : 60;
  if (next == rate && started) return;
  rate = next;
  started = false;
  presented = 0;
  vsyncHolds = vsync && vsyncAtRate;
}

void FramePacer::SetVsync(bool presentWaits, int displayHz) {
  vsync = presentWaits;
  // Unknown refresh: take the sync at its word until the measured frames say otherwise.
  vsyncAtRate = displayHz <= 0 || (displayHz >= rate - 1 && displayHz <= rate + 1);
  vsyncHolds = vsync && vsyncAtRate;
  presented = 0;
}

double FramePacer::NextFrameAt(double now) {
  const double period = Period();
  // The last kWindow presents: a sync that really waits spaces them by at least most of a period.
  presents[presented % kWindow] = now;
  ++presented;
  if (vsyncHolds && presented >= kWindow) {
    const double oldest = presents[presented % kWindow];
    const double spacing = (now - oldest) / static_cast<double>(kWindow - 1);
    if (spacing < 0.75 * period) vsyncHolds = false;
  }
  if (TrustsVsync()) {
    started = false;
    return now;
  }
  if (!started) {
    started = true;
    deadline = now;
  }
  deadline += period;
  // More than a whole frame behind (a stall, a dragged window): the schedule starts again here
  // rather than rushing frames out to catch up.
  if (now >= deadline + period) deadline = now;
  return deadline > now ? deadline : now;
}

}  // namespace ev
