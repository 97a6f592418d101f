// One timed job of the timer keeper and the stored list of one timer group.
// DateStart is the job's clock: the moment it started running (queueing time until a
// finished predecessor hands over). Only the text form is stored.
#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/wall_clock.h"

namespace ev {

struct TimeData {
  struct MetaData {
    std::string Key;
    std::string Value;
  };

  UtcTime DateStart{};      // not stored: rebuilt from DateStartString
  float Duration = 0;       // authored seconds; -1 never runs down
  float ScaledDuration = 0; // Duration shortened by the refinement speed, whole seconds
  float BonusTime = 0;      // skipped seconds, counted as already elapsed
  double TimeRemaining = 0; // milliseconds; meaningful for the head of a queue
  bool AutoComplete = true;
  bool HasFinished = false;
  bool IsActive = false;    // stored for old records, never used
  std::vector<MetaData> Metadata;
  std::string DateStartString;
  std::string DateEndString;  // stored for old records, never used

  // Process-unique identity of a queued job (not stored): queues are searched by it, so a
  // copy handed to a listener can be matched to the live entry.
  uint64_t Id = 0;

  // The fraction still to go: 1 at the start, 0 when done. Progress bars show 1 minus it.
  double CompletionPercentage() const;
  // The value of a tag, or nullptr.
  const std::string* Meta(const std::string& key) const;
  void SetDateStart(UtcTime t);
};

// Stored record of one group: {"ID": group id, "Data": [jobs]}. Written with to_json; read
// field by field by the timer keeper.
struct TimeDataList {
  std::string ID;
  std::vector<TimeData> Data;
};

void to_json(nlohmann::json& j, const TimeData::MetaData& m);
void to_json(nlohmann::json& j, const TimeData& t);
void to_json(nlohmann::json& j, const TimeDataList& l);

}  // namespace ev
