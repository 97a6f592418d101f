// Holds the window's frame rate. Deadlines step by whole frame periods from where the schedule
// started, so a sleep that wakes late delays one frame and not every frame after it; a frame
// that ends past its deadline lets the next one start at once, and one more than a whole
// period behind starts a new schedule from its end (no burst of catch-up frames).
// When the display's vertical sync already holds the frame at the target rate the pacer adds
// no wait of its own, but it keeps checking: a display that claims to wait and presents faster
// than the target (virtual and offscreen displays) is paced like one without sync.
// Times are seconds on any steady clock; the window runner hands it the real one.
#pragma once
#include <array>
#include <cstddef>

namespace ev {

class FramePacer {
 public:
  // hz <= 0: the default of 60.
  explicit FramePacer(int hz = 60) { SetRate(hz); }
  // A new target starts a new schedule at the next frame.
  void SetRate(int hz);
  int Rate() const { return rate; }
  double Period() const { return 1.0 / rate; }
  // displayHz: the display's refresh (0: unknown). Only a sync at the target rate can hold it.
  void SetVsync(bool presentWaits, int displayHz);
  // True while the pacer leaves the waiting to the display's sync.
  bool TrustsVsync() const { return vsyncHolds; }

  // A frame was presented at `now`: the time to wait until before the next frame begins
  // (`now` itself when there is nothing to wait for).
  double NextFrameAt(double now);

 private:
  static constexpr size_t kWindow = 30;  // presents measured before judging the display's sync
  int rate = 60;
  bool SyncAtRate() const;

  int displayHz = 0;
  bool vsync = false, vsyncHolds = false;
  bool started = false;
  double deadline = 0;
  std::array<double, kWindow> presents{};
  size_t presented = 0;
};

}  // namespace ev
