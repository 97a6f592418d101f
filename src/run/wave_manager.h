// The counters of how far the player has come: the wave being fought, its round, the
// highest waves (ever and since the last Strength prestige) and the completed-wave marks.
// Each counter is a resource of the ledger, so it is saved, shown and reset like any amount;
// this manager only reads and writes them.
//
// Prefab component "WaveManager", fields: the six counter resources by name
// (RT_WaveCurrent, RT_WaveRound, RT_WaveHighest, RT_WaveHighestCompleted,
// RT_WaveHighestPerPrestige, RT_WaveHighestCompletedPerPrestigeWon) and RoundsPerWave.
// A missing reference falls back to the resource of the same asset name.
#pragma once
#include <cstdint>
#include <string>

#include "engine/event.h"
#include "engine/singleton.h"

namespace ev {

class ResourceType;

class WaveManager : public Singleton<WaveManager> {
 public:
  ResourceType* RT_WaveCurrent = nullptr;
  ResourceType* RT_WaveRound = nullptr;
  ResourceType* RT_WaveHighest = nullptr;
  ResourceType* RT_WaveHighestCompleted = nullptr;
  ResourceType* RT_WaveHighestPerPrestige = nullptr;
  ResourceType* RT_WaveHighestCompletedPerPrestigeWon = nullptr;
  int32_t RoundsPerWave = 5;

  static Event<>& OnWaveChanged();
  static Event<>& OnRoundChanged();

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  int GetWaveCurrent() const;
  int GetWaveRound() const;
  int GetWaveHighest() const;
  int GetWaveHighestPerPrestige() const;
  // Seeded from the highest wave (per prestige) when a save predates the counter.
  int GetWaveHighestCompleted();
  int GetWaveHighestCompletedPerPrestige();

  void SetWaveHighest(int wave);
  void SetWaveHighestCompleted(int wave);
  void SetWaveHighestCompletedPerPrestige(int wave);

  // The round always follows the wave: (wave - 1) mod RoundsPerWave, so the label counts the
  // waves left to the next super-boss wave (RoundsPerWave matches the spawner's interval).
  // The round arguments are kept for the callers and no longer choose the value.
  void IncreaseWave(bool resetRound);
  // Moves the wave on by waves (at least one), as that many won waves would.
  void AdvanceWave(int waves);
  void SetWave(int wave, int round);
  // A zone was loaded: the round is set from the wave again (and announced).
  void ResetWave();
  int RoundOfWave(int wave) const;

  int CurrentGoldRate() const;
  int CurrentGoldRatePerPrestige() const;

  // The wave label: the authored format with the wave and the rounds left ("{0}", "{1}").
  std::string FormatWaveDisplay(const std::string& format) const;

 private:
  int Read(const ResourceType* type) const;
  void Write(ResourceType* type, int value);
  void ResolveDefaults();
  void FollowWave();
};

}  // namespace ev
