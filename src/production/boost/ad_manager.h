// The watching flag shared by the offers and the offline earnings. The game is ad-free: no
// video is ever shown, so the flag stays false and earnings always count the time away.
#pragma once

namespace ev {

struct AdManager {
  static inline bool IsWatchingAd = false;
};

}  // namespace ev
