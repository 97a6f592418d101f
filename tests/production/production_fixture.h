// Scenes for the production tests: a timer keeper with hand-set player stats, the event
// log of its queues, and a restart that keeps only what was stored (a new process).
#pragma once
#include <map>
#include <string>
#include <vector>

#include "economy/player_stat_source.h"
#include "economy/stat_type.h"
#include "production/time_keeper.h"
#include "support/scene_fixture.h"

namespace ev::test {

class HandSetStats : public IPlayerStatSource {
 public:
  std::map<const StatType*, float> values;
  float GetStat(const StatType* type) override {
    auto it = values.find(type);
    return it == values.end() ? 0.0f : it->second;
  }
};

// "finished:<group>:<Duration>" / "collected:..." / "removed:..." in the order raised.
class TimerEventLog {
 public:
  TimerEventLog();
  std::vector<std::string> lines;
  int Count(const std::string& prefix) const;

 private:
  std::vector<Subscription> subs;
};

class ProductionFixture : public SceneFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  static const char* StatAssets();
  StatType* ST(const std::string& name) { return Assets().Get<StatType>(name); }
  void SetStat(const std::string& name, float v) { stats.values[ST(name)] = v; }

  TimeKeeper& Keeper();
  // A save pass, then everything in memory forgotten (scene, queues, loaded ids), as a
  // closed and reopened game; the next Keeper() is a fresh one.
  void Restart();

  HandSetStats stats;

 private:
  TimeKeeper* keeper = nullptr;
};

}  // namespace ev::test
