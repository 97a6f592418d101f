// Tournaments: an online contest on a leaderboard of our tournament service. Title data says
// when the next one runs, which leaderboard it uses and how often to check back. Joining puts
// the normal run aside ("pre_tournament_" keys) and starts the tournament zone at wave 1 with
// most menus locked and statistics off; every new highest wave is submitted; the place gives
// a percentile band; after the end the band's prizes are claimed, which wipes the tournament
// research, resources and refinery queues and brings the normal run back. Leaving early keeps
// the tournament run under the "tournament_" keys for a rejoin.
//
// Without a service address (or while it does not answer) nothing is sent: the statuses come
// from the stored window and the game plays as before. Answers arrive on the service
// client's worker and are delivered here, on the main thread, once a frame.
//
// Prefab component "TournamentManager" (P_TournamentManager), fields: TournamentAreaID,
// Events [{EventName, Ranks [{Percentile, Prizes [{Type, Amount}]}]}], EventSkillType,
// EventRefineries [timer group ids], EventResources [resource names], the title-data key
// names (KeyLeaderboardName, KeyMaxPlayersActive, KeyClientUpdateInterval, KeyClientMinVersion,
// KeyMoreFrequentChecks, KeyIsRunning, KeyStartDate, KeyEndDate, KeyEventLength,
// KeyEventCooldown, KeyEventBackgroundID, KeyEventID), EventLengthInMinutes, EventCooldownInMinutes,
// UnlockWave (the button's lock).
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/save_manager.h"
#include "engine/event.h"
#include "engine/singleton.h"
#include "engine/wall_clock.h"
#include "liveops/tournament/tournament_rules.h"

namespace ev {

class ResourceType;
class SkillType;
class TournamentService;

class TournamentManager : public Singleton<TournamentManager>, public ISaveable {
 public:
  static constexpr const char* kSaveKey = "tournaments";
  static constexpr const char* kSaveableId = "tournamentManager";
  static constexpr const char* kBackendUrlKey = "backendUrl";
  static constexpr const char* kDeviceIdKey = "deviceId";

  // How the game stands with the service, for what the player is told.
  enum class ServiceStates { NOT_SET, CONNECTING, UNREACHABLE, LOGIN_REFUSED, CONNECTED };
  enum class EventStatusTypes { EVENT_ON_COOLDOWN = 0, EVENT_READY = 1, EVENT_IN_PROCESS = 2, EVENT_ENDED = 3, EVENT_LIMBO = 4 };
  using Rank = tournament::Rank;
  struct EventData {
    std::string EventName;
    std::vector<Rank> Ranks;
  };

  struct SaveWrapper {
    std::string DateStartTime, DateEndTime, DateLastServerCheck, DateCurrentEventStartTime;
    bool IsEventRunning = false;
    bool IsParticipating = false;
    bool JoinedEvent = false;
    int32_t EventLength = 0;  // not used
    int32_t BackgroundID = 0;
    int32_t CurrentPlace = -1, CurrentPercentile = 100;
    int32_t MaxPlaces = 0;
    bool ClaimedRewards = false;
    bool FinishedEvent = false;  // not used
    std::string LeaderboardID;
    int32_t HighestWaveSubmitted = 0;
    int32_t ClientUpdateInterval = 0;
    bool MoreFrequentChecks = false;
    int32_t EventID = 0;  // the definition (index into Events) of the tournament last taken
  };

  // ---- authored
  int32_t TournamentAreaID = 0;
  std::vector<EventData> Events;
  SkillType* EventSkillType = nullptr;
  std::vector<std::string> EventRefineries;  // timer groups of the tournament's stations
  std::vector<ResourceType*> EventResources;
  std::string KeyLeaderboardName = "leaderboard_id";
  std::string KeyMaxPlayersActive = "max_players_active";
  std::string KeyClientUpdateInterval = "client_update_interval";
  std::string KeyClientMinVersion = "client_min_version";
  std::string KeyMoreFrequentChecks = "more_frequent_checks";
  // Which of Events the announced tournament is (a 0-based index; absent: the first).
  std::string KeyEventID = "tournament_definition";
  std::string KeyIsRunning, KeyStartDate, KeyEndDate, KeyEventLength, KeyEventCooldown, KeyEventBackgroundID;
  int32_t eventLengthInMinutes = 60;
  int32_t eventCooldownInMinutes = 60;
  int32_t UnlockWave = 15;  // the button unlocks above this highest wave

  // ---- state
  bool IsLoggedIn = false;
  int32_t CurrentPlace = -1;
  int32_t CurrentPercentile = 100;
  int32_t CurrentEventID = 0;
  EventStatusTypes EventStatus = EventStatusTypes::EVENT_ON_COOLDOWN;

  static Event<>& OnEventUpdated();
  static Event<>& OnEventStarted();
  static Event<>& OnEventLeft();
  // The reward panel is to be shown (the interface listens).
  static Event<>& OnRewardScreenRequested();
  // The build is too old to join (the interface shows the outdated prompt).
  static Event<>& OnClientOutdated();
  // The menus are locked (true) or free again (false).
  static Event<bool>& OnLockdownChanged();

  TournamentManager();
  ~TournamentManager() override;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

  // The service's address (http://host:port); empty: offline. Takes effect at once.
  void SetBackendUrl(const std::string& url);
  const std::string& BackendUrl() const { return backendUrl; }
  bool IsOnline() const { return service != nullptr; }
  // No address; the login not through yet; the last call got no answer (whether logged in or
  // not); the service answered the login with a refusal; logged in and answering.
  ServiceStates ServiceState() const;
  // Scripted runs: waits (at most the given real seconds) for the service's answers and
  // delivers them. Never called by the frame loop.
  void SettleTraffic(double seconds = 10.0);

  // ---- operations
  void Login();
  void CheckEventData(bool forceOnlineCheck);
  void ParseServerData();
  void CorrectDates();
  void SubmitWaveScore();
  void SubmitWaveScore(int score);
  void GetLeaderboard();
  bool JoinEvent();
  void LeaveEvent(bool giveRewards);
  void CheckRewardScreen();
  float TimeLeftTillStart();
  float TimeLeftTillEnd();
  bool IsEventRunning() const { return isEventRunning; }
  // A record exists and the player is playing the tournament.
  bool JoinedEvent() const { return wrapper && wrapper->IsParticipating; }
  int32_t GetBackgroundID() const { return wrapper ? wrapper->BackgroundID : 0; }
  const EventData* GetCurrentEventData() const;
  void Save() override;
  void RegisterSaveable() override;

  // ---- reading
  int TotalPlaces() const;
  const std::optional<SaveWrapper>& Record() const { return wrapper; }
  bool RewardScreenOffered() const { return rewardScreenOffered; }
  bool LockedDown() const { return lockedDown; }
  const std::string& PlayerID() const { return playerID; }
  UtcTime StartTime() const { return eventStartTime; }
  UtcTime EndTime() const { return eventEndTime; }
  const std::map<std::string, std::string>& ServerData() const { return serverData; }
  static const char* StatusName(EventStatusTypes s);
  // The band text of the rank the current percentile falls into ("" without one).
  std::string CurrentBandText() const;
  // What the reward panel pays: the first rank whose Percentile reaches the current one.
  const Rank* RankToPay() const;

 private:
  enum class WindowRule { CHECK, PARSE };
  bool WindowOpenNow() const;
  void StatusFromWindow(WindowRule rule);
  void StopEntitiesAndOfferRewards();
  void LockDown(bool resetOfflineTimer);
  void Release();
  void SetCounter(ResourceType* type, double value);
  void ZeroZoneCurrency();
  void PayPrizes();
  void LoadRecord();
  int32_t ClampedEventID(int64_t id) const;
  void TakeEventDefinition(const std::string* value);
  UtcTime Now() const { return WallClock::Current().UtcNow(); }
  void EnsureRecord();
  std::string DeviceId();
  void ResubmitScore();
  void HandleServiceError(const char* what, const std::string& report, bool unauthorized);
  Routine CheckRoutine();
  Routine RetryLoginRoutine();
  Routine ScheduledCheck(int seconds);
  void ScheduleCheck(int seconds);

  std::string backendUrl;
  std::unique_ptr<TournamentService> service;
  std::optional<SaveWrapper> wrapper;
  std::map<std::string, std::string> serverData;
  std::string playerID;
  UtcTime eventStartTime{}, eventEndTime{}, lastServerCheck{};
  UtcTime currentEventStartTime{};
  bool isEventRunning = false;
  bool guessedWindow = false;  // the dates are our correction, not the title data's
  int32_t clientMinVersion = 0;
  bool isSchedulingUpdate = false;
  bool retryingLogin = false;
  bool loginInFlight = false;
  bool loginRefused = false;  // the last login was answered, with a refusal
  bool rewardScreenOffered = false;
  bool lockedDown = false;
  bool started = false;
  int submissionInFlight = 0;  // the score being sent, 0 for none
  RoutineHandle checkRoutine, retryRoutine, scheduledRoutine;
  Subscription waveWatch;
};

void to_json(nlohmann::json& j, const TournamentManager::SaveWrapper& w);

}  // namespace ev
