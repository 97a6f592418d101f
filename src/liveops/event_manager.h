// The gold-mining event: events come one after another from an authored list; each waits
// out a cooldown, then runs for its duration while every resource gained in a batch scores
// points; the final score is ranked against the event's thresholds and the player claims
// gems, event tokens and suit upgrades. Saved as "eventdata"; the win count of each event
// is kept apart under "eventTotalWins_" + id.
#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/save_manager.h"
#include "engine/event.h"
#include "engine/routine.h"
#include "engine/singleton.h"
#include "engine/wall_clock.h"
#include "liveops/event_data.h"

namespace ev {

class ResourceType;

class EventManager : public Singleton<EventManager>, public ISaveable {
 public:
  static constexpr const char* kSaveKey = "eventdata";
  static constexpr const char* kSaveableId = "eventManager";
  static constexpr const char* kWinsPrefix = "eventTotalWins_";
  static constexpr const char* kPanelName = "[Panel] Mining Event";

  enum class EventStatusTypes : int32_t { WAITING = 0, ACTIVE = 1, COMPLETED = 2 };

  struct FirstPrizeReward {
    std::string PrizePoolID;
    std::vector<EventData::RankData> OneTimeRewards;
    std::vector<EventData::RankData> RepeatableRewards;
    int32_t TotalWins = 0;
    int32_t RepeatableLootIndex = 0;
  };
  struct EventMetaData {
    std::string ID;
    int32_t TotalWins = 0;
    int32_t CurrentValue = 0;
    UtcTime EndDate{};
    std::string EndDateStr;
    bool UnlockedDoubleIncome = false;
    int32_t Status = 0;
    EventStatusTypes GetStatus() const { return static_cast<EventStatusTypes>(Status); }
  };
  struct EventSaveWrapper {
    std::string CountdownTime;
    int32_t EventIndex = 0;
    std::optional<EventMetaData> CurrentEventMetaData;
  };

  std::vector<EventData*> AvailableEvents;
  std::vector<FirstPrizeReward> FirstPrizePool;
  int32_t EventCooldownInSeconds = 1;
  int32_t GemCostForIncomeDoubler = 100;
  ResourceType* RT_EventToken = nullptr;
  ResourceType* RT_EventParticipations = nullptr;
  ResourceType* RT_EventWins = nullptr;

  static Event<>& OnJoinedEvent();
  static Event<>& OnEventUpdated();
  // The result view: shown with the place, the reward and the delay before its claim button.
  static Event<int, const EventData::RankData&, float>& OnShowResult();

  EventManager();
  void Deserialize(const nlohmann::json& fields, AssetDatabase& db) override;
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void CheckCurrentEvent();
  void TriggerNextEvent();
  void JoinEvent();
  void CheckEventStatus();
  void CheckScore(ResourceType* type, double amount);
  int32_t GetCurrentPlace() const;
  // The current first prize; null without an event or a prize table.
  const EventData::RankData* GetFirstPlazePrice() const;
  bool IsRepeatableReward() const;
  int32_t GetPointsRequired(int32_t base) const;
  int32_t GetGemsReward(int32_t base) const;
  int32_t GetTokenReward(int32_t base) const;
  int32_t GetCurrentScore() const { return meta ? meta->CurrentValue : 0; }
  const EventData* GetActiveEvent() const { return currentEvent; }
  const EventMetaData* GetActiveEventMeta() const { return meta ? &*meta : nullptr; }
  // Computes the rank for a completed run; false (with the warning) otherwise.
  bool CalculateEndResult();
  void ShowResult(float buttonDelay);
  // Pays a completed run once and moves to the next event. Returns whether it paid.
  bool ClaimReward();
  bool DoubleIncome();
  void Save() override;
  void RegisterSaveable() override;

  float Countdown() const;
  bool IncomeDoublerActive() const { return meta && meta->UnlockedDoubleIncome; }
  // Seconds left of the running run (negative once past); 0 without a state.
  double TimeRemaining() const;
  int32_t FinalRank() const { return finalRank; }
  const EventData::RankData* TempResult() const { return tempResult ? &*tempResult : nullptr; }
  int32_t EventIndex() const { return eventIndex; }
  UtcTime CooldownEndDate() const { return cooldownEndDate; }
  int32_t CountedWins() const;

 private:
  const FirstPrizeReward* PrizePool(bool warn) const;
  void StopRunRoutines();
  void Complete();
  Routine CooldownRoutine();
  Routine RunTimerRoutine();
  static UtcTime Now();

  EventData* currentEvent = nullptr;
  int32_t eventIndex = 0;
  std::optional<EventMetaData> meta;
  std::optional<EventData::RankData> tempResult;
  int32_t finalRank = 0;
  UtcTime cooldownEndDate;
  RoutineHandle cooldownRoutine, timerRoutine;
  Subscription gainSub, earningsSub;
};

void to_json(nlohmann::json& j, const EventManager::EventMetaData& m);
void from_json(const nlohmann::json& j, EventManager::EventMetaData& m);
void to_json(nlohmann::json& j, const EventManager::EventSaveWrapper& w);
void from_json(const nlohmann::json& j, EventManager::EventSaveWrapper& w);

}  // namespace ev
