/*
 * Computes a job's progress, looks up its tags and writes jobs as JSON for storage.
 */
#include "production/time_data.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/asset_database.h"

namespace ev {

double TimeData::CompletionPercentage() const {
  // Without a positive duration there is nothing to divide by, so the job counts as untouched
  // while time remains and as done otherwise.
  if (!(ScaledDuration > 0)) return TimeRemaining > 0 ? 1.0 : 0.0;
  // Milliseconds over seconds: 15000 left of 60 s gives 0.25.
  const double f = TimeRemaining / (static_cast<double>(ScaledDuration) * 1000.0);
  return std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 0.0;
}

// The first of duplicate keys wins, and the pointer is good only while Metadata stays unchanged.
const std::string* TimeData::Meta(const std::string& key) const {
  for (const MetaData& m : Metadata)
    if (m.Key == key) return &m.Value;
  return nullptr;
}

// Sets both forms together, since the text is what gets stored.
void TimeData::SetDateStart(UtcTime t) {
  DateStart = t;
  DateStartString = FormatUtc(t);
}

void to_json(nlohmann::json& j, const TimeData::MetaData& m) { j = {{"Key", m.Key}, {"Value", m.Value}}; }

void to_json(nlohmann::json& j, const TimeData& t) {
  j = nlohmann::json{{"Duration", t.Duration},         {"ScaledDuration", t.ScaledDuration},
                     {"BonusTime", t.BonusTime},       {"TimeRemaining", t.TimeRemaining},
                     {"AutoComplete", t.AutoComplete}, {"HasFinished", t.HasFinished},
                     {"IsActive", t.IsActive},         {"Metadata", t.Metadata},
                     {"DateStartString", t.DateStartString}, {"DateEndString", t.DateEndString}};
}

void to_json(nlohmann::json& j, const TimeDataList& l) { j = {{"ID", l.ID}, {"Data", l.Data}}; }

}  // namespace ev
