// The game-speed boost behind the speed-up button: a press gives the temporary research node
// one level (which raises the game-speed stat and so the time scale) for MaxBuffSeconds of
// wave play; the seconds only count while a wave runs. A level left over from an earlier run
// of the app is removed on the first frame. The button view shows Caption and Pressable.
// Settings asset "SpeedUpSettings" (named "SpeedUp"): TempGameSpeedBuff (research node id),
// MaxBuffSeconds.
#pragma once
#include <string>

#include "engine/asset_database.h"
#include "engine/singleton.h"

namespace ev {

class SkillObject;

class SpeedUpSettings : public Asset {
 public:
  std::string TempGameSpeedBuff;
  int32_t MaxBuffSeconds = 60;
  void Load(const json& fields, AssetDatabase& db) override;
};

class SpeedUpBoost : public Singleton<SpeedUpBoost> {
 public:
  static constexpr const char* kIdleCaption = "Game Speed x2";

  std::string TempGameSpeedBuff;
  int32_t MaxBuffSeconds = 60;

  SpeedUpBoost() = default;
  explicit SpeedUpBoost(const SpeedUpSettings* settings);

  void Awake() override { SetIns(this); }
  void Start() override;
  void OnDestroy() override;

  // False (nothing happens) while a boost runs or without its research node.
  bool Press();
  bool Running() const { return running; }
  bool Pressable() const { return !running; }
  int TimeRemaining() const { return timeRemaining; }
  // "{0} sec." while running, the idle caption otherwise.
  std::string Caption() const;

 private:
  SkillObject* Node() const;
  Routine DropStoredLevel();
  Routine CountDown();
  int32_t timeRemaining = 0;
  bool running = false;
  RoutineHandle countDown;
};

}  // namespace ev
