// Earnings while away: when the player comes back after at least a minute, the panel shows
// what the base made meanwhile (gold from the highest wave, the zone's other resources from
// the mining level) per minute away, up to a cap the offline-time stat raises. The player
// doubles the earnings (a button: play is ad-free) and claims them. This is the panel's
// logic; ui/production/ui_offline_gains_view draws it.
//
// The moment of leaving is "lastTimePlayed"; "acceptedOfflineGains" is 0 while shown
// earnings are unclaimed, so an unclaimed panel keeps counting from the old moment. A third
// key, "offlineCountedUntil", remembers the latest moment already paid for: a clock set back
// and forward again never pays the same stretch twice.
//
// Prefab component "UIOfflineGains", fields: DefaultResources [{Type, Amount}],
// OfflineGainValues [{Type, Value1..Value4}], GoldMultiplier, SecondsBeforeValid, MaxSeconds,
// SKT_Mining, ST_OfflineTime, DisplayCount (currency displays on the panel, default 4).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "economy/resource_data.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/singleton.h"
#include "engine/wall_clock.h"

namespace ev {

class SkillType;
class StatType;

class UIOfflineGains : public Singleton<UIOfflineGains> {
 public:
  static constexpr const char* kLastTimePlayedKey = "lastTimePlayed";
  static constexpr const char* kAcceptedKey = "acceptedOfflineGains";
  static constexpr const char* kCountedUntilKey = "offlineCountedUntil";

  struct GainMultiplier {
    ResourceType* Type = nullptr;
    double Value1 = 0, Value2 = 0, Value3 = 0, Value4 = 0;
  };

  std::vector<ResourceData> DefaultResources;
  std::vector<GainMultiplier> OfflineGainValues;
  float GoldMultiplier = 0.7f;
  int32_t SecondsBeforeValid = 60;
  int32_t MaxSeconds = 14400;
  SkillType* SKT_Mining = nullptr;
  StatType* ST_OfflineTime = nullptr;
  int32_t DisplayCount = 4;
  bool IsOpen = false;
  bool doubled = false;

  // What the panel shows (the view draws these).
  std::vector<ResourceData> Shown;  // one per slot
  std::string TimerText;
  std::string Caption;
  Color CaptionColor = Color::White();
  bool CapReached = false;
  bool DoubleOffered = false;  // the double button is shown (and pressable)
  bool ClaimOffered = false;   // the claim button is shown
  Event<> OnChanged;
  // Raised after the earnings panel was shown by a check (parts above production listen).
  static Event<>& OnEarningsShown();

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  void CheckTimer() { CheckTimer(false); }
  void CheckTimer(bool forceTime);
  void Show(int minutes, float multiplier, bool forceTime);
  virtual void CalculateResources(std::vector<ResourceData>& tempResources, int tempMinutes, float multiplier,
                                  bool doubledNow);
  void Double();
  void Claim();
  void Hide();
  void SetOfflineTimer(bool force);

  // The cap on counted absence, in seconds: MaxSeconds per whole unit of the offline-time stat.
  int64_t CapSeconds() const;
  // Seconds since the last counted moment (0 before one is stored or when the clock is behind it).
  double SecondsAway() const;
  // Seconds from now until the counted absence reaches the cap if the game left now (an
  // unclaimed panel keeps counting from its old moment); 0 when it is full already or no cap.
  double SecondsUntilCapFull() const;
  // Whether the start-up check has run (the save-pass refresh of "lastTimePlayed" waits for it).
  bool CheckedSinceStart() const { return checkedOnce; }

 private:
  Routine CheckAfterRealSeconds(double seconds);
  Routine CheckAfterGameSeconds(double seconds);
  std::optional<UtcTime> StoredMoment(const char* key) const;
  void StoreNow(const char* key);
  const GainMultiplier* FindGain(const ResourceType* authored) const;

  RoutineHandle pendingCheck;
  Subscription saveWatch;
  bool checkedOnce = false;
};

}  // namespace ev
