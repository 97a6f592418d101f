/*
 * Turns the requested amount into a number of runs the TimeKeeper's queue really holds, has
 * FinishEntry complete them and returns that number, or 0 without a keeper or a queue.
 */
#include "production/boost/rush_item.h"

#include <algorithm>

#include "engine/log.h"
#include "production/time_keeper.h"

namespace ev {

int RushItem::Rush(const std::string& typeID, int itemAmount) {
  TimeKeeper* keeper = TimeKeeper::Ins();
  if (!keeper) {
    Log::Warning("Rush of " + typeID + ": no timer keeper in this game");
    return 0;
  }
  const TimeKeeper::Queue* queue = keeper->GetDataByType(typeID);
  if (!queue || queue->empty()) return 0;
  const int queued = static_cast<int>(queue->size());
  // With 3 runs queued, 5 and -1 both give 3, while -2 gives 0.
  const int n = itemAmount == -1 ? queued : std::clamp(itemAmount, 0, queued);
  if (n > 0) keeper->FinishEntry(typeID, n, true);
  return n;
}

}  // namespace ev
