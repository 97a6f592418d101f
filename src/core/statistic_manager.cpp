#include "core/statistic_manager.h"

#include "core/save_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/log.h"

namespace ev {

namespace {
struct State {
  StatisticManager::StatisticWrapper wrapper;
  bool loaded = false;
  Event<StatisticManager::StatisticTypes> changed;
  std::vector<std::string> warnedOverflow;  // counters already warned about
};
State& S() {
  static State s;
  return s;
}
const char* kNames[] = {"REFINED",      "RESEARCHED",   "KILLED",
                        "DAMAGED",      "MINED",        "EARNED",
                        "PRESTIGED",    "STAT_GAIN",    "REACHED_WAVE",
                        "TAPS",         "REACHED_ZONE", "REPEATABLE_TASKS_COMPLETED",
                        "BOMBS_USED",   "UNLOCKED_CHARACTER", "TIERED_UP_CHARACTER",
                        "RANDOM",       "OPENED_CHEST"};
using Stat = StatisticManager::Statistic;
constexpr int kTypeCount = 17;
const Stat* FindIn(const StatisticManager::StatisticWrapper& w, StatisticManager::StatisticTypes type,
                   const std::string& id) {
  for (auto& s : w.statistics)
    if (s.Type == type && s.ID == id) return &s;
  return nullptr;
}
// A counter never holds infinity or NaN (stored, they would read back as null): an overflow
// stops at the largest finite value, a NaN leaves the counter as it was. Warned once a counter.
double FiniteCounter(const Stat& s, double next) {
  if (std::isfinite(next)) return next;
  auto& warned = S().warnedOverflow;
  const std::string key = std::string(StatisticManager::TypeName(s.Type)) + " " + s.ID;
  if (std::find(warned.begin(), warned.end(), key) == warned.end()) {
    warned.push_back(key);
    Log::Warning("Statistic " + key + (std::isnan(next) ? " was given a value that is not a number; kept as it was"
                                                        : " overflowed; held at the largest finite value"));
  }
  if (std::isnan(next)) return s.Value;
  return next > 0 ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest();
}
Stat* FindEntry(StatisticManager::StatisticTypes type, const std::string& id) {
  for (auto& s : S().wrapper.statistics)
    if (s.Type == type && s.ID == id) return &s;
  return nullptr;
}
}  // namespace

const char* StatisticManager::TypeName(StatisticTypes t) {
  int i = static_cast<int>(t);
  return i >= 0 && i < kTypeCount ? kNames[i] : "?";
}
bool StatisticManager::TypeFromName(const std::string& name, StatisticTypes& out) {
  for (int i = 0; i < kTypeCount; ++i)
    if (name == kNames[i]) {
      out = static_cast<StatisticTypes>(i);
      return true;
    }
  return false;
}

double StatisticManager::AddStatistic(StatisticTypes type, const std::string& id, double value) {
  LoadStatistics();
  Stat* s = FindEntry(type, id);
  if (!s) {
    // A new counter leaves recording as it is: switching it on here would end a tournament's
    // freeze at the first counter the tournament creates (its currency's EARNED, say).
    S().wrapper.statistics.push_back({type, id, 0});
    s = &S().wrapper.statistics.back();
  }
  if (S().wrapper.AllowStatistics) s->Value = FiniteCounter(*s, s->Value + value);
  double result = s->Value;
  S().changed.Raise(type);
  return result;
}

double StatisticManager::SetStatistic(StatisticTypes type, const std::string& id, double value) {
  LoadStatistics();
  Stat* s = FindEntry(type, id);
  if (!s) {
    S().wrapper.statistics.push_back({type, id, 0});
    s = &S().wrapper.statistics.back();
  }
  if (S().wrapper.AllowStatistics) s->Value = FiniteCounter(*s, value);
  double result = s->Value;
  S().changed.Raise(type);
  return result;
}

double StatisticManager::GetStatistic(StatisticTypes type, const std::string& id) {
  LoadStatistics();
  Stat* s = FindEntry(type, id);
  return s ? s->Value : 0.0;
}

double StatisticManager::GetStatistic(StatisticTypes type) {
  LoadStatistics();
  double sum = 0;
  for (auto& s : S().wrapper.statistics)
    if (s.Type == type) sum += s.Value;
  return sum;
}

void StatisticManager::SetAllowStatistics(bool allow) {
  LoadStatistics();
  S().wrapper.AllowStatistics = allow;
}
bool StatisticManager::AllowStatistics() {
  LoadStatistics();
  return S().wrapper.AllowStatistics;
}

void StatisticManager::ResetAll() {
  LoadStatistics();
  S().wrapper.statistics.clear();
}
void StatisticManager::ClearStatistics(std::vector<Statistic>& list) { list.clear(); }

void StatisticManager::LoadStatistics() {
  if (S().loaded) return;
  S().loaded = true;
  StatisticWrapper w;
  const RecordLoad found = SaveManager::LoadRecord("statistics", [&w](RecordReader& r) {
    RecordFields root = r.Root({"statistics", "AllowStatistics"});
    root.Read("AllowStatistics", w.AllowStatistics);
    // One bad entry is left out on its own; the other counters stay.
    root.ForEach("statistics", [&w](RecordFields& e) {
      e.OnlyKnown({"Type", "ID", "Value"});
      Statistic s;
      int32_t type = 0;
      if (!e.Read("Type", type, 0, kTypeCount - 1) || !e.Read("ID", s.ID)) return;
      s.Type = static_cast<StatisticTypes>(type);
      // Counters only grow from zero: a negative or non-finite one is damage. A stat gain is a
      // sum of research effects, and an effect may lower a stat (a shorter delay between taps).
      const double least = s.Type == StatisticTypes::STAT_GAIN ? std::numeric_limits<double>::lowest() : 0.0;
      if (!e.Read("Value", s.Value, least, std::numeric_limits<double>::max())) return;
      if (FindIn(w, s.Type, s.ID)) {
        e.Problem("ID", "repeats the counter " + std::string(TypeName(s.Type)) + " " + s.ID + "; the first one is used");
        return;
      }
      w.statistics.push_back(std::move(s));
    });
  });
  S().wrapper = found == RecordLoad::READ ? std::move(w) : StatisticWrapper{};
}

void StatisticManager::SaveStatistics() {
  // Never read in this run: leave the stored record alone (SaveManager skips unloaded ids).
  if (!S().loaded) return;
  SaveManager::Save("statistics", S().wrapper);
}

const StatisticManager::StatisticWrapper& StatisticManager::Wrapper() {
  LoadStatistics();
  return S().wrapper;
}
Event<StatisticManager::StatisticTypes>& StatisticManager::OnStatisticChanged() { return S().changed; }

void StatisticManager::Unload() {
  S().wrapper = StatisticWrapper{};
  S().loaded = false;
  S().warnedOverflow.clear();
}

void to_json(nlohmann::json& j, const StatisticManager::Statistic& s) {
  j = {{"Type", static_cast<int>(s.Type)}, {"ID", s.ID}, {"Value", s.Value}};
}
void from_json(const nlohmann::json& j, StatisticManager::Statistic& s) {
  const double t = j.contains("Type") && j["Type"].is_number() ? j["Type"].get<double>() : 0.0;
  // Compared as a double: casting an out-of-range number to int is undefined.
  s.Type = static_cast<StatisticManager::StatisticTypes>(t >= 0 && t < kTypeCount ? static_cast<int>(t) : 15);
  s.ID = j.value("ID", std::string());
  s.Value = j.value("Value", 0.0);
}
void to_json(nlohmann::json& j, const StatisticManager::StatisticWrapper& w) {
  j = {{"statistics", w.statistics}, {"AllowStatistics", w.AllowStatistics}};
}
void from_json(const nlohmann::json& j, StatisticManager::StatisticWrapper& w) {
  w.statistics = j.value("statistics", std::vector<StatisticManager::Statistic>{});
  w.AllowStatistics = j.value("AllowStatistics", true);
}

}  // namespace ev
