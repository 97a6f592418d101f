// Request counts per key in fixed time windows, kept in this process (the SQLite store's
// rate limit; the Redis store counts in Redis so every process sees the same numbers).
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace ev::backend {

class WindowCounter {
 public:
  int64_t Hit(const std::string& key, int64_t windowStartMs);

 private:
  struct Count {
    int64_t windowStartMs = 0;
    int64_t hits = 0;
  };
  std::mutex mutex;
  std::unordered_map<std::string, Count> counts;
  int64_t lastSweepMs = 0;
};

}  // namespace ev::backend
