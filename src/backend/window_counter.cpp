#include "backend/window_counter.h"

namespace ev::backend {

int64_t WindowCounter::Hit(const std::string& key, int64_t windowStartMs) {
  std::lock_guard<std::mutex> lock(mutex);
  // Counts of windows gone by are dropped once a new window begins, so idle players cost nothing.
  if (windowStartMs != lastSweepMs) {
    for (auto it = counts.begin(); it != counts.end();)
      it = it->second.windowStartMs < windowStartMs ? counts.erase(it) : std::next(it);
    lastSweepMs = windowStartMs;
  }
  Count& c = counts[key];
  if (c.windowStartMs != windowStartMs) c = Count{windowStartMs, 0};
  return ++c.hits;
}

}  // namespace ev::backend
