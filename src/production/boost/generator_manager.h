// The generator: powered up through its levels, it adds running time, produces power every
// minute of that time and switches on one more level buff per level. Its end is a wall-clock
// date, so it keeps running while the app is closed and pays those minutes on return.
//
// Settings asset "GeneratorSettings" (named "GeneratorManager"): Buffs [TempBuffData, one per
// level], RT_GeneratorPower, ST_GeneratorProductionRate, powerLevels [ints], buffLength
// [hours], MaxBuffLength [seconds]. The number of levels is the shortest of the three lists.
#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/save_manager.h"
#include "engine/asset_database.h"
#include "engine/event.h"
#include "engine/singleton.h"
#include "engine/wall_clock.h"

namespace ev {

class TempBuffData;
class ResourceType;
class StatType;

class GeneratorSettings : public Asset {
 public:
  std::vector<TempBuffData*> Buffs;
  ResourceType* RT_GeneratorPower = nullptr;
  StatType* ST_GeneratorProductionRate = nullptr;
  std::vector<int32_t> powerLevels{1, 2, 3};
  std::vector<int32_t> buffLength{1, 1, 2};
  int32_t MaxBuffLength = 14400;
  void Load(const json& fields, AssetDatabase& db) override;
};

struct GeneratorSave {
  int32_t BuffCount = 0;
  std::string EndDate;
  std::string LastSaved;
};
void to_json(nlohmann::json& j, const GeneratorSave& s);

class GeneratorManager : public Singleton<GeneratorManager>, public ISaveable {
 public:
  static constexpr const char* kSaveKey = "generator";
  static constexpr const char* kSaveableId = "generator";

  std::vector<TempBuffData*> Buffs;
  ResourceType* RT_GeneratorPower = nullptr;
  StatType* ST_GeneratorProductionRate = nullptr;
  std::vector<int32_t> powerLevels{1, 2, 3};
  std::vector<int32_t> buffLength{1, 1, 2};
  int32_t MaxBuffLength = 14400;

  int32_t BuffCount = 0;
  float NextPowerIncrease = 0;
  float CurrentPowerRate = 0;
  int32_t TimeRemaining = 0;

  Event<> OnGeneratorStarted;
  Event<> OnGeneratorFinished;

  GeneratorManager() = default;
  explicit GeneratorManager(const GeneratorSettings* settings);

  void Awake() override;
  // Reads the record (paying the minutes run while closed) and resumes a running generator.
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // Time in the background counts like time closed: the minutes run meanwhile are paid on
  // return, from the whole minute the game left.
  void OnApplicationPause(bool paused) override;

  int MaxLevel() const;
  // Raises the level, or at the top level refills the running time. False when refused.
  bool IncreasePower();
  void SkipTime(double seconds);
  UtcTime EndDate() const { return endDate; }
  const TempBuffData* FindBuff(const std::string& id) const;

  void Save() override;
  void RegisterSaveable() override;

 private:
  Routine Production();
  void RestartProduction();
  void Load();
  // Pays the minutes run since `since` (up to the end) and resumes or stops the generator.
  void CatchUp(UtcTime since, bool restoreBuffs);
  void RecomputeRate();
  void Pay(double minutes);
  int32_t WholeSecondsLeft() const;
  static UtcTime Now() { return WallClock::Current().UtcNow(); }

  UtcTime endDate{};
  RoutineHandle production;
  Subscription skillWatch;
  bool loaded = false;
  std::optional<UtcTime> pausedAt;
};

}  // namespace ev
