// The global time scale follows the player's game-speed stat (research and speed-up
// buffs): read when the scene starts and again whenever that stat reports an update.
#pragma once
#include <vector>

#include "engine/asset_database.h"
#include "engine/event.h"
#include "engine/singleton.h"

namespace ev {

class StatType;

// Authored settings (asset kind "GameSpeedSettings").
class GameSpeedSettings : public Asset {
 public:
  StatType* ST_GameSpeed = nullptr;
  float defaultGameSpeed = 5;
  void Load(const json& fields, AssetDatabase& db) override;
};

class GameSpeedManager : public Singleton<GameSpeedManager> {
 public:
  StatType* ST_GameSpeed = nullptr;
  float defaultGameSpeed = 5;
  std::vector<float> GameSpeedToggles;  // not consulted
  int gameSpeedIndex = 0;               // not consulted

  GameSpeedManager() = default;
  explicit GameSpeedManager(StatType* gameSpeedStat) : ST_GameSpeed(gameSpeedStat) {}
  explicit GameSpeedManager(const GameSpeedSettings* settings);

  void Awake() override { SetIns(this); }
  void Start() override { ApplyGameSpeed(); }
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Reads the stat and sets defaultGameSpeed and Time::timeScale to it. A value of 0 or
  // below (a missing stat, broken content) would stop game time for good, so it warns and
  // runs at 1 instead.
  void ApplyGameSpeed();

 private:
  Subscription statWatch;
};

}  // namespace ev
