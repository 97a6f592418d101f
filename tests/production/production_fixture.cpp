/*
 * Sets up and clears away the scene the timer tests run in: player stats are set by hand, and the
 * keeper is created at its first use. A restart saves, then drops the scene and the static state,
 * so the next keeper has only stored data to start from. The event log listens to static events,
 * so it needs no keeper and goes on recording across restarts.
 */
#include "production/production_fixture.h"

#include "core/save_manager.h"
#include "core/statistic_manager.h"
#include "engine/node.h"

namespace ev::test {

TimerEventLog::TimerEventLog() {
  auto rec = [this](const char* what) {
    return [this, what](const std::string& g, const TimeData* t) {
      lines.push_back(std::string(what) + ":" + g + ":" + (t ? std::to_string(static_cast<int>(t->Duration)) : "all"));
    };
  };
  subs.emplace_back(TimeKeeper::OnTimerFinished(), rec("finished"));
  subs.emplace_back(TimeKeeper::OnTimerCollected(), rec("collected"));
  subs.emplace_back(TimeKeeper::OnRemovedFromQueue(), rec("removed"));
}

int TimerEventLog::Count(const std::string& prefix) const {
  int n = 0;
  // Only the start of a line can match, so the prefix "collected:G" would also count a group named
  // "Gold".
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) ++n;
  return n;
}

const char* ProductionFixture::StatAssets() {
  return R"([
    {"kind": "StatType", "name": "ST_RefinementSpeed"},
    {"kind": "StatType", "name": "ST_GameSpeed"},
    {"kind": "StatType", "name": "ST_RefineryQueue"},
    {"kind": "StatType", "name": "ST_RefineryOutput"},
    {"kind": "StatType", "name": "ST_OfflineTime"}
  ])";
}

void ProductionFixture::SetUp() {
  SceneFixture::SetUp();
  TimeKeeper::ResetProcessState();
  PlayerStatSource::Set(&stats);
  AddAssets(StatAssets());
  // The stat types must be loaded by now, since SetStat looks them up by name.
  SetStat("ST_RefinementSpeed", 1);
  SetStat("ST_GameSpeed", 1);
}

void ProductionFixture::TearDown() {
  DestroyScene();
  // The component went with the scene; a kept pointer would make Keeper() return a destroyed
  // object.
  keeper = nullptr;
  PlayerStatSource::Set(nullptr);
  TimeKeeper::ResetProcessState();
  SceneFixture::TearDown();
}

TimeKeeper& ProductionFixture::Keeper() {
  if (!keeper) keeper = CreateNode("TimeKeeper")->AddComponent<TimeKeeper>();
  return *keeper;
}

void ProductionFixture::Restart() {
  GetScene().SendApplicationQuit();
  SaveManager::RequestSave();
  DestroyScene();
  keeper = nullptr;
  TimeKeeper::ResetProcessState();
  SaveManager::ResetState();
  StatisticManager::Unload();
}

}  // namespace ev::test
