#include "production/time_data.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/asset_database.h"

namespace ev {

double TimeData::CompletionPercentage() const {
  if (!(ScaledDuration > 0)) return TimeRemaining > 0 ? 1.0 : 0.0;
  const double f = TimeRemaining / (static_cast<double>(ScaledDuration) * 1000.0);
  return std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 0.0;
}

const std::string* TimeData::Meta(const std::string& key) const {
  for (const MetaData& m : Metadata)
    if (m.Key == key) return &m.Value;
  return nullptr;
}

void TimeData::SetDateStart(UtcTime t) {
  DateStart = t;
  DateStartString = FormatUtc(t);
}

void to_json(nlohmann::json& j, const TimeData::MetaData& m) { j = {{"Key", m.Key}, {"Value", m.Value}}; }
void from_json(const nlohmann::json& j, TimeData::MetaData& m) {
  m.Key = JsonGet<std::string>(j, "Key", "");
  m.Value = JsonGet<std::string>(j, "Value", "");
}

void to_json(nlohmann::json& j, const TimeData& t) {
  j = nlohmann::json{{"Duration", t.Duration},         {"ScaledDuration", t.ScaledDuration},
                     {"BonusTime", t.BonusTime},       {"TimeRemaining", t.TimeRemaining},
                     {"AutoComplete", t.AutoComplete}, {"HasFinished", t.HasFinished},
                     {"IsActive", t.IsActive},         {"Metadata", t.Metadata},
                     {"DateStartString", t.DateStartString}, {"DateEndString", t.DateEndString}};
}

void from_json(const nlohmann::json& j, TimeData& t) {
  if (!j.is_object()) return;
  t.Duration = JsonGet<float>(j, "Duration", t.Duration);
  t.ScaledDuration = JsonGet<float>(j, "ScaledDuration", t.ScaledDuration);
  t.BonusTime = JsonGet<float>(j, "BonusTime", t.BonusTime);
  t.TimeRemaining = JsonGet<double>(j, "TimeRemaining", t.TimeRemaining);
  t.AutoComplete = JsonGet<bool>(j, "AutoComplete", t.AutoComplete);
  t.HasFinished = JsonGet<bool>(j, "HasFinished", t.HasFinished);
  t.IsActive = JsonGet<bool>(j, "IsActive", t.IsActive);
  t.Metadata.clear();
  if (auto it = j.find("Metadata"); it != j.end() && it->is_array())
    for (const auto& m : *it) t.Metadata.push_back(m.get<TimeData::MetaData>());
  t.DateStartString = JsonGet<std::string>(j, "DateStartString", "");
  t.DateEndString = JsonGet<std::string>(j, "DateEndString", "");
}

void to_json(nlohmann::json& j, const TimeDataList& l) { j = {{"ID", l.ID}, {"Data", l.Data}}; }
void from_json(const nlohmann::json& j, TimeDataList& l) {
  l.ID = JsonGet<std::string>(j, "ID", "");
  l.Data.clear();
  if (auto it = j.find("Data"); it != j.end() && it->is_array())
    for (const auto& e : *it)
      if (e.is_object()) l.Data.push_back(e.get<TimeData>());  // anything else is not a job
}

}  // namespace ev
