#include "core/statistic_manager.h"

#include "core/save_manager.h"

namespace ev {

namespace {
struct State {
  StatisticManager::StatisticWrapper wrapper;
  bool loaded = false;
  Event<StatisticManager::StatisticTypes> changed;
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
Stat* FindEntry(StatisticManager::StatisticTypes type, const std::string& id) {
  for (auto& s : S().wrapper.statistics)
    if (s.Type == type && s.ID == id) return &s;
  return nullptr;
}
}  // namespace

const char* StatisticManager::TypeName(StatisticTypes t) {
  int i = static_cast<int>(t);
  return i >= 0 && i < 17 ? kNames[i] : "?";
}
bool StatisticManager::TypeFromName(const std::string& name, StatisticTypes& out) {
  for (int i = 0; i < 17; ++i)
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
  if (S().wrapper.AllowStatistics) s->Value += value;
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
  if (S().wrapper.AllowStatistics) s->Value = value;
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
  auto w = SaveManager::LoadOrDefault<StatisticWrapper>("statistics");
  S().wrapper = w ? *w : StatisticWrapper{};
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
}

void to_json(nlohmann::json& j, const StatisticManager::Statistic& s) {
  j = {{"Type", static_cast<int>(s.Type)}, {"ID", s.ID}, {"Value", s.Value}};
}
void from_json(const nlohmann::json& j, StatisticManager::Statistic& s) {
  int t = j.value("Type", 0);
  s.Type = static_cast<StatisticManager::StatisticTypes>(t < 0 || t > 16 ? 15 : t);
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
