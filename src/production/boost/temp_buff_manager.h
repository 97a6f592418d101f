// The active temporary buffs: merged when equal, counted down once per real second while
// the game runs, stored so that the generator's buffs come back after a restart, and handed
// to every stat read of the player, heroes and global-value proxies as one bonus list.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/save_manager.h"
#include "economy/stat.h"
#include "engine/event.h"
#include "engine/singleton.h"

namespace ev {

class TempBuffData;

struct TempBuffSave {
  std::string ID;
  float TimeLeft = 0;
};

struct TempBuffWrapper {
  std::vector<TempBuffSave> BuffList;
};

void to_json(nlohmann::json& j, const TempBuffWrapper& w);

class TempBuffManager : public Singleton<TempBuffManager>, public ISaveable {
 public:
  static constexpr const char* kSaveKey = "tempBuffs";
  static constexpr const char* kSaveableId = "tempBuffManager";

  struct TempBuffInfo {
    const TempBuffData* TempBuff = nullptr;
    float TimeLeft = 0;
  };

  // Raised on activation (when asked) and on every cancellation.
  static Event<const TempBuffData*>& OnTempBuffUpdated();
  // After each one-second count-down step (icons refresh their timers).
  static Event<>& OnTick();

  void Awake() override;
  // Loads the record (once) and starts the count-down.
  void Start() override;
  void OnDestroy() override;

  // timeRemaining -1: the buff's own duration. An equal buff already active (same ID, or a
  // bonus that compares equal) is extended by the new buff's duration instead.
  void ActivateBuff(const TempBuffData* data, float timeRemaining = -1, bool triggerOwnEvent = true,
                    bool triggerSkillEvent = true);
  void CancelBuff(const std::string& id);
  void CancelBuffAt(size_t index);

  const std::vector<TempBuffInfo>& ActiveBuffs() const { return active; }
  const TempBuffInfo* FindActive(const std::string& id) const;
  // The bonus of every active buff of that type, in active order.
  StatList GetStats(const StatType* type) const;
  // Every active bonus (the stat rule filters by type), kept in step with the active list.
  const StatList& AllBonusStats() const { return bonusStats; }

  // One count-down step: a second off every buff, those at 0 or below cancelled.
  void Tick();
  // Reads the stored buffs once; later calls do nothing.
  void EnsureLoaded();

  void Save() override;
  void RegisterSaveable() override;

 private:
  Routine CountDown();
  void Changed(const TempBuffData* data, bool triggerOwnEvent, bool triggerSkillEvent);
  void RebuildBonusStats();
  std::vector<TempBuffInfo> active;
  StatList bonusStats;
  bool loaded = false;
};

}  // namespace ev
