// What the speed-ups and the time skip need of the timed job queues: how long a queue is,
// finishing its first runs now, and skipping time on all of them. The timer keeper installs
// itself here; without one, rushes find no queued runs and a time skip reaches no queue.
#pragma once
#include <string>

namespace ev {

class ITimerQueues {
 public:
  virtual ~ITimerQueues() = default;
  virtual int QueueLength(const std::string& typeID) = 0;
  virtual void FinishEntry(const std::string& typeID, int count, bool updateImmediately) = 0;
  virtual void ReduceTime(double seconds) = 0;
};

struct TimerQueues {
  static ITimerQueues* Current();
  // The installer clears it before it goes away.
  static void Set(ITimerQueues* queues);
};

// The offline-earnings check a time skip runs without its cap; installed by its owner.
struct OfflineGainsCheck {
  using Check = void (*)(bool forceTime);
  static void Run(bool forceTime);
  static void Set(Check check);
  static bool IsSet();
};

}  // namespace ev
