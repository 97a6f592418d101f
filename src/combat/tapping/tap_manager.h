// Turns touches (or mouse presses) into taps. A press, or a held pointer once the repeat
// timer has run out, makes one tap unless it lands on the interface; every registered
// tappable that accepts it is tapped, then taps pause for DelayBetweenTaps seconds.
// Prefab component "TapManager": DelayBetweenTaps, ST_TapSpeed (stat name), ForceEnable.
#pragma once
#include <vector>

#include "engine/math.h"
#include "engine/singleton.h"

namespace ev {

class ITapable;
class StatType;

class TapManager : public Singleton<TapManager> {
 public:
  float DelayBetweenTaps = 0.25f;
  StatType* ST_TapSpeed = nullptr;
  bool ForceEnable = false;

  void RegisterTapable(ITapable* tapable);
  void UnregisterTapable(ITapable* tapable);
  const std::vector<ITapable*>& Tapables() const { return tapables; }
  float TapTimer() const { return tapTimer; }
  // Taps made since the manager started (reports, tests).
  long TapCount() const { return tapCount; }

  // Whether a tap at this world point reaches the tappable (its collider rule).
  static bool Reaches(ITapable* tapable, Vec2 worldPoint);

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  Routine TapRoutine();
  void DoTap();
  std::vector<ITapable*> tapables;
  float tapTimer = 0;
  long tapCount = 0;
  bool started = false;
};

}  // namespace ev
