#include "production/boost/rush_item.h"

#include <algorithm>

#include "engine/log.h"
#include "production/boost/timer_queues.h"

namespace ev {

namespace {
ITimerQueues* current = nullptr;
OfflineGainsCheck::Check offlineCheck = nullptr;
}  // namespace

ITimerQueues* TimerQueues::Current() { return current; }
void TimerQueues::Set(ITimerQueues* q) { current = q; }

void OfflineGainsCheck::Run(bool forceTime) {
  if (offlineCheck) offlineCheck(forceTime);
}
void OfflineGainsCheck::Set(Check check) { offlineCheck = check; }
bool OfflineGainsCheck::IsSet() { return offlineCheck != nullptr; }

int RushItem::Rush(const std::string& typeID, int itemAmount) {
  ITimerQueues* q = TimerQueues::Current();
  if (!q) {
    Log::Warning("Rush of " + typeID + ": no timed queues in this game");
    return 0;
  }
  const int queued = q->QueueLength(typeID);
  if (queued <= 0) return 0;
  const int n = itemAmount == -1 ? queued : std::min(std::max(itemAmount, 0), queued);
  if (n > 0) q->FinishEntry(typeID, n, true);
  return n;
}

}  // namespace ev
