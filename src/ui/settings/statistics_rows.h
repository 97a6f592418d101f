// What the statistics screen lists, as rows of text: play time, the highest wave of every zone,
// prestiges per research track, chests opened, then every statistic counter the game keeps with
// its value. Amounts are in the player's number notation. Built afresh each time it is shown.
#pragma once
#include <string>
#include <vector>

#include "core/statistic_manager.h"

namespace ev {

struct StatisticsRow {
  std::string label;
  std::string value;
  bool heading = false;
};

struct StatisticsRows {
  // The player's name for a statistic type ("Enemies killed").
  static const char* TypeLabel(StatisticManager::StatisticTypes type);
  static std::vector<StatisticsRow> Build();
};

}  // namespace ev
