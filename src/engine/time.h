// Game time for the running scene. deltaTime is scaled by timeScale; unscaled values are not.
#pragma once

namespace ev {

struct Time {
  static inline double deltaTime = 0;          // game seconds this frame
  static inline double unscaledDeltaTime = 0;  // real seconds this frame
  static inline double time = 0;               // game seconds since the scene started
  static inline double unscaledTime = 0;       // real seconds since the scene started
  static inline double realtimeSinceStartup = 0;
  static inline float timeScale = 1.0f;
  static inline long frameCount = 0;

  static void Reset() {
    deltaTime = unscaledDeltaTime = time = unscaledTime = 0;
    timeScale = 1.0f;
    frameCount = 0;
  }
  // Advances the clocks by one frame of dt real seconds.
  static void Advance(double realDt) {
    unscaledDeltaTime = realDt;
    deltaTime = realDt * timeScale;
    time += deltaTime;
    unscaledTime += realDt;
    realtimeSinceStartup += realDt;
    ++frameCount;
  }
};

}  // namespace ev
