// Lifetime counters of what the player did, keyed by a statistic type and a text key.
// Static and loaded lazily on first use; saved together with the resource record.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/event.h"

namespace ev {

class StatisticManager {
 public:
  enum class StatisticTypes {
    REFINED = 0,
    RESEARCHED = 1,
    KILLED = 2,
    DAMAGED = 3,
    MINED = 4,
    EARNED = 5,
    PRESTIGED = 6,
    STAT_GAIN = 7,
    REACHED_WAVE = 8,
    TAPS = 9,
    REACHED_ZONE = 10,
    REPEATABLE_TASKS_COMPLETED = 11,
    BOMBS_USED = 12,
    UNLOCKED_CHARACTER = 13,
    TIERED_UP_CHARACTER = 14,
    RANDOM = 15,
    OPENED_CHEST = 16,
  };
  static const char* TypeName(StatisticTypes t);
  static bool TypeFromName(const std::string& name, StatisticTypes& out);

  struct Statistic {
    StatisticTypes Type = StatisticTypes::REFINED;
    std::string ID;
    double Value = 0;
  };
  struct StatisticWrapper {
    std::vector<Statistic> statistics;
    bool AllowStatistics = true;
  };

  static double AddStatistic(StatisticTypes type, const std::string& id, double value);
  static double SetStatistic(StatisticTypes type, const std::string& id, double value);
  static double GetStatistic(StatisticTypes type, const std::string& id);
  static double GetStatistic(StatisticTypes type);
  static void SetAllowStatistics(bool allow);
  static bool AllowStatistics();
  static void ResetAll();
  static void ClearStatistics(std::vector<Statistic>& list);
  static void LoadStatistics();
  static void SaveStatistics();
  static const StatisticWrapper& Wrapper();
  static Event<StatisticTypes>& OnStatisticChanged();
  // Forget everything in memory, including whether the record was read (new run in the same process).
  static void Unload();
};

void to_json(nlohmann::json& j, const StatisticManager::Statistic& s);
void from_json(const nlohmann::json& j, StatisticManager::Statistic& s);
void to_json(nlohmann::json& j, const StatisticManager::StatisticWrapper& w);
void from_json(const nlohmann::json& j, StatisticManager::StatisticWrapper& w);

}  // namespace ev
