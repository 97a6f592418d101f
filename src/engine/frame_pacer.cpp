#include "engine/frame_pacer.h"

namespace ev {

void FramePacer::SetRate(int hz) {
  const int next = hz > 0 ? hz : 60;
  // The window asks every frame: only a new target starts a new schedule and a new judgement.
  if (next == rate) return;
  rate = next;
  started = false;
  presented = 0;
  vsyncHolds = vsync && SyncAtRate();
}

void FramePacer::SetVsync(bool presentWaits, int hz) {
  vsync = presentWaits;
  displayHz = hz;
  vsyncHolds = vsync && SyncAtRate();
  presented = 0;
}

// Unknown refresh: take the sync at its word until the measured frames say otherwise.
bool FramePacer::SyncAtRate() const { return displayHz <= 0 || (displayHz >= rate - 1 && displayHz <= rate + 1); }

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
