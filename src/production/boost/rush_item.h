// Finishes queued runs of one processor at once (the rush button): ItemAmount runs from the
// head of its queue, or the whole queue with -1, through the timer keeper. Finished
// automatic runs pay out at once, manual ones become ready to collect.
#pragma once
#include <string>

namespace ev {

struct RushItem {
  // Returns how many runs were finished.
  static int Rush(const std::string& typeID, int itemAmount = 1);
};

}  // namespace ev
