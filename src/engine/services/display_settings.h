// What the game asks of the display: the frame-rate target and whether the screen may go
// to sleep. The window runner reads these; headless runs keep their fixed frame.
#pragma once

namespace ev {

struct DisplaySettings {
  static inline int targetFrameRate = -1;  // -1: the platform's default
  static inline bool neverSleep = false;
  static void Reset() {
    targetFrameRate = -1;
    neverSleep = false;
  }
};

}  // namespace ev
