/*
 * Keeps the tournament in step with its service and swaps the player's normal run for a separate
 * one while they take part. After a login, title data gives the dates, definition and leaderboard;
 * CheckEventData and ParseServerData turn these into EventStatus through StatusFromWindow.
 * JoinEvent stores the normal run in the preference store, wave changes send the highest wave, and
 * each accepted score leads to a leaderboard read that sets place and percentile. LeaveEvent
 * brings the normal run back and, when claiming, pays the band reached. Service callbacks run
 * inside Update's DeliverAnswers; the live members reach the record only in Save.
 */
#include "liveops/tournament/tournament_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "combat/entity_manager.h"
#include "core/statistic_manager.h"
#include "economy/resource_manager.h"
#include "economy/resource_type.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/preference_store.h"
#include "engine/scene.h"
#include "liveops/tournament/tournament_service.h"
#include "liveops/ui_task_manager.h"
#include "production/time_keeper.h"
#include "production/ui_offline_gains.h"
#include "research/skill_manager.h"
#include "research/skill_type.h"
#include "run/area_info.h"
#include "run/area_manager.h"
#include "run/game_manager.h"
#include "run/hero_manager.h"
#include "run/run_links.h"
#include "run/ui_area_panel.h"
#include "run/wave_manager.h"

namespace ev {

EV_REGISTER_COMPONENT(TournamentManager, "TournamentManager");

using Status = TournamentManager::EventStatusTypes;
using Stats = StatisticManager::StatisticTypes;

namespace {

// Swap keys of the runs (preference store, int).
constexpr const char* kPreWaveCurrent = "pre_tournament_WaveCurrent";
constexpr const char* kPreWaveHighest = "pre_tournament_WaveHighest";
constexpr const char* kPreWaveHighestCompletedPerPrestige = "pre_tournament_WaveHighestCompletedPerPrestige";
constexpr const char* kPreWaveHighestPerPrestige = "pre_tournament_WaveHighestPerPrestige";
constexpr const char* kPreZone = "pre_tournament_zone";
// The swap has two halves. JoinEvent writes the "pre_" keys and LeaveEvent restores the normal run
// from them; LeaveEvent without rewards writes these ones, and JoinEvent reads them when the
// player returns to a tournament they have not claimed.
constexpr const char* kTourWaveCurrent = "tournament_WaveCurrent";
constexpr const char* kTourWaveHighest = "tournament_WaveHighest";
constexpr const char* kTourWaveHighestPerPrestige = "tournament_WaveHighestPerPrestige";
constexpr const char* kTourWaveHighestCompletedPerPrestige = "tournament_WaveHighestCompletedPerPrestige";
constexpr const char* kTourPercentile = "tournament_CurrentPercentile";
constexpr const char* kTourPlace = "tournament_CurrentPlace";

constexpr double kCheckSeconds = 10;
// In seconds: ParseServerData caps both the announced update interval and the delay of the next
// scheduled check with it.
constexpr int kMaxInterval = 60;
// The login retry waits 5, 10, 15 seconds and so on, and stays at 60 from the twelfth wait
// onwards.
constexpr double kRetryStart = 5, kRetryStep = 5, kRetryMax = 60;

// The menus a tournament leaves open.
const char* const kOpenDuringTournament[] = {"events", "heroes", "premium", "chests", "event_upgrades"};

std::string DateText(UtcTime t) { return FormatUtc(t); }
// An empty text means the date was never stored and falls back silently; only a text that is
// present but unreadable is worth a warning.
UtcTime ParseDate(const std::string& text, UtcTime fallback) {
  if (text.empty()) return fallback;
  if (auto t = ParseUtc(text)) return *t;
  Log::Warning("Tournament record: the date \"" + text + "\" cannot be read; keeping the default");
  return fallback;
}

}  // namespace

// ---- record

void to_json(nlohmann::json& j, const TournamentManager::SaveWrapper& w) {
  // The keys match one for one the names that LoadRecord lists and reads. A field added here needs
  // adding there too, or it is written but never restored.
  j = {{"DateStartTime", w.DateStartTime},
       {"DateEndTime", w.DateEndTime},
       {"DateLastServerCheck", w.DateLastServerCheck},
       {"DateCurrentEventStartTime", w.DateCurrentEventStartTime},
       {"IsEventRunning", w.IsEventRunning},
       {"IsParticipating", w.IsParticipating},
       {"JoinedEvent", w.JoinedEvent},
       {"EventLength", w.EventLength},
       {"BackgroundID", w.BackgroundID},
       {"CurrentPlace", w.CurrentPlace},
       {"CurrentPercentile", w.CurrentPercentile},
       {"MaxPlaces", w.MaxPlaces},
       {"ClaimedRewards", w.ClaimedRewards},
       {"FinishedEvent", w.FinishedEvent},
       {"LeaderboardID", w.LeaderboardID},
       {"HighestWaveSubmitted", w.HighestWaveSubmitted},
       {"ClientUpdateInterval", w.ClientUpdateInterval},
       {"MoreFrequentChecks", w.MoreFrequentChecks},
       {"EventID", w.EventID}};
}

// ---- events

Event<>& TournamentManager::OnEventUpdated() {
  // A function-local static is built on first use, so a subscriber may attach before any manager
  // exists and whatever the order of static initialisation. The other event accessors work the
  // same way.
  static Event<> e;
  return e;
}
Event<>& TournamentManager::OnEventStarted() {
  static Event<> e;
  return e;
}
Event<>& TournamentManager::OnEventLeft() {
  static Event<> e;
  return e;
}
Event<>& TournamentManager::OnRewardScreenRequested() {
  static Event<> e;
  return e;
}
Event<>& TournamentManager::OnClientOutdated() {
  static Event<> e;
  return e;
}
Event<bool>& TournamentManager::OnLockdownChanged() {
  static Event<bool> e;
  return e;
}

const char* TournamentManager::StatusName(EventStatusTypes s) {
  switch (s) {
    case Status::EVENT_ON_COOLDOWN: return "EVENT_ON_COOLDOWN";
    case Status::EVENT_READY: return "EVENT_READY";
    case Status::EVENT_IN_PROCESS: return "EVENT_IN_PROCESS";
    case Status::EVENT_ENDED: return "EVENT_ENDED";
    case Status::EVENT_LIMBO: return "EVENT_LIMBO";
  }
  return "?";
}

// ---- content

void TournamentManager::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  TournamentAreaID = JsonGet(f, "TournamentAreaID", TournamentAreaID);
  Events.clear();
  if (auto it = f.find("Events"); it != f.end() && it->is_array()) {
    for (const auto& e : *it) {
      if (!e.is_object()) continue;
      EventData data;
      data.EventName = JsonGet<std::string>(e, "EventName", "");
      if (auto r = e.find("Ranks"); r != e.end() && r->is_array())
        for (const auto& rank : *r) {
          if (!rank.is_object()) continue;
          Rank k;
          // A rank without a percentile reads as 100, which makes it a closing band.
          k.Percentile = JsonGet(rank, "Percentile", 100);
          k.Prizes = ResourceData::ListFromJson(rank, "Prizes", db, "TournamentManager");
          data.Ranks.push_back(std::move(k));
        }
      // Every place must fall into a band: a list that stops short of 100 gets a closing band.
      if (data.Ranks.empty() || data.Ranks.back().Percentile < 100) {
        // Only the last entry is looked at, so the authored order matters: a list ending at 50
        // gets an extra band without prizes, while one ending at 100 is left as it is.
        Log::Warning("Tournament " + data.EventName + ": the last rank does not reach 100%; adding an empty one");
        data.Ranks.push_back(Rank{});
      }
      Events.push_back(std::move(data));
    }
  }
  EventSkillType = db.Ref<SkillType>(f, "EventSkillType", "TournamentManager");
  // An absent list becomes empty here, whereas the key names and lengths below keep their present
  // value when the field is absent.
  EventRefineries = JsonGet<std::vector<std::string>>(f, "EventRefineries", {});
  EventResources = db.RefList<ResourceType>(f, "EventResources", "TournamentManager");
  KeyLeaderboardName = JsonGet(f, "KeyLeaderboardName", KeyLeaderboardName);
  KeyMaxPlayersActive = JsonGet(f, "KeyMaxPlayersActive", KeyMaxPlayersActive);
  KeyClientUpdateInterval = JsonGet(f, "KeyClientUpdateInterval", KeyClientUpdateInterval);
  KeyClientMinVersion = JsonGet(f, "KeyClientMinVersion", KeyClientMinVersion);
  KeyMoreFrequentChecks = JsonGet(f, "KeyMoreFrequentChecks", KeyMoreFrequentChecks);
  KeyIsRunning = JsonGet(f, "KeyIsRunning", KeyIsRunning);
  KeyStartDate = JsonGet(f, "KeyStartDate", KeyStartDate);
  KeyEndDate = JsonGet(f, "KeyEndDate", KeyEndDate);
  KeyEventLength = JsonGet(f, "KeyEventLength", KeyEventLength);
  KeyEventCooldown = JsonGet(f, "KeyEventCooldown", KeyEventCooldown);
  KeyEventBackgroundID = JsonGet(f, "KeyEventBackgroundID", KeyEventBackgroundID);
  KeyEventID = JsonGet(f, "KeyEventID", KeyEventID);
  eventLengthInMinutes = JsonGet(f, "EventLengthInMinutes", eventLengthInMinutes);
  eventCooldownInMinutes = JsonGet(f, "EventCooldownInMinutes", eventCooldownInMinutes);
  UnlockWave = JsonGet(f, "UnlockWave", UnlockWave);
}

int32_t TournamentManager::ClampedEventID(int64_t id) const {
  // With three definitions the valid ids are 0 to 2, so 7 becomes 2 and -1 becomes 0. Without
  // definitions the result is 0, which is no valid index; GetCurrentEventData therefore tests for
  // an empty list before it uses the id.
  if (Events.empty()) return 0;
  return static_cast<int32_t>(std::clamp<int64_t>(id, 0, static_cast<int64_t>(Events.size()) - 1));
}

const TournamentManager::EventData* TournamentManager::GetCurrentEventData() const {
  if (Events.empty()) return nullptr;
  return &Events[static_cast<size_t>(ClampedEventID(CurrentEventID))];
}

int TournamentManager::TotalPlaces() const {
  return tournament::TotalPlaces(wrapper ? wrapper->MaxPlaces : 0, CurrentPlace);
}

// Uses the same percentile and the same band lookup as CurrentBandText, so the band shown is the
// band paid. Returns null when there is no definition or no band fits, and PayPrizes then pays
// nothing.
const TournamentManager::Rank* TournamentManager::RankToPay() const {
  const EventData* e = GetCurrentEventData();
  if (!e) return nullptr;
  const int i = tournament::RankIndexFor(CurrentPercentile, e->Ranks);
  return i < 0 ? nullptr : &e->Ranks[static_cast<size_t>(i)];
}

std::string TournamentManager::CurrentBandText() const {
  const EventData* e = GetCurrentEventData();
  return e ? tournament::BandText(e->Ranks, tournament::RankIndexFor(CurrentPercentile, e->Ranks)) : "";
}

// ---- lifecycle

TournamentManager::TournamentManager() = default;
// Defined in this file, where TournamentService is a complete type, because destroying the manager
// also destroys the service it owns.
TournamentManager::~TournamentManager() = default;

void TournamentManager::Awake() {
  SetIns(this);
  RegisterSaveable();
  // The provider captures nothing and looks the manager up at each call, so it answers false
  // rather than touching a destroyed object if the instance is gone.
  RunLinks::SetTournamentProvider([] {
    TournamentManager* tm = TournamentManager::Ins();
    return tm && tm->JoinedEvent();
  });
  RunLinks::SetTournamentZone(TournamentAreaID);
}

void TournamentManager::OnEnable() {
  waveWatch = Subscription(WaveManager::OnWaveChanged(), [this] { SubmitWaveScore(); });
}
void TournamentManager::OnDisable() { waveWatch.Reset(); }

void TournamentManager::OnDestroy() {
  SaveManager::UnregisterSaveable(this);
  service.reset();  // drops the callbacks of anything still outstanding
  // Only the registered instance withdraws the links; destroying another one must not cut off the
  // manager that is still in use.
  if (Ins() == this) {
    SetIns(nullptr);
    RunLinks::SetTournamentProvider(nullptr);
    RunLinks::SetTournamentZone(-1);
  }
}

void TournamentManager::OnApplicationQuit() { Save(); }

void TournamentManager::RegisterSaveable() { SaveManager::RegisterSaveable(this, kSaveableId); }

// The record is loaded before the login, because the login's answer checks the window and
// resubmits scores against that record. From here on SetBackendUrl logs in by itself; an address
// set earlier waits for this call. Event skills are removed unless a joined tournament still needs
// them.
void TournamentManager::Start() {
  started = true;
  LoadRecord();
  Login();
  if (wrapper && !wrapper->JoinedEvent)
    if (SkillManager* sm = SkillManager::Ins(); sm && EventSkillType) sm->RemoveSkillOfType(EventSkillType);
}

void TournamentManager::Update() {
  if (service) service->DeliverAnswers();
}

void TournamentManager::LateUpdate() {
  // The fight stays stopped while the prizes wait; the game flow's routines, which run
  // before this, would let it go on.
  if (rewardScreenOffered && wrapper && !wrapper->ClaimedRewards)
    if (EntityManager* em = EntityManager::Ins(); em && em->EntitiesCanAct()) em->SetEntityCanAct(false);
}

void TournamentManager::LoadRecord() {
  // Field by field (see core/record_reader.h); a date that cannot be read keeps its default.
  SaveWrapper read;
  const RecordLoad found = SaveManager::LoadRecord(kSaveKey, [&read](RecordReader& r) {
    RecordFields root = r.Root({"DateStartTime", "DateEndTime", "DateLastServerCheck", "DateCurrentEventStartTime",
                                "IsEventRunning", "IsParticipating", "JoinedEvent", "EventLength", "BackgroundID",
                                "CurrentPlace", "CurrentPercentile", "MaxPlaces", "ClaimedRewards", "FinishedEvent",
                                "LeaderboardID", "HighestWaveSubmitted", "ClientUpdateInterval", "MoreFrequentChecks",
                                "EventID"});
    constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
    for (auto [field, text] : {std::pair{"DateStartTime", &read.DateStartTime}, {"DateEndTime", &read.DateEndTime},
                               {"DateLastServerCheck", &read.DateLastServerCheck},
                               {"DateCurrentEventStartTime", &read.DateCurrentEventStartTime}}) {
      // A date that cannot be parsed is reported once and cleared, so that ParseDate below sees an
      // empty text and takes the default without a second warning.
      if (root.Read(field, *text) && !text->empty() && !ParseUtc(*text)) {
        root.Problem(field, "\"" + *text + "\" is not a date");
        text->clear();
      }
    }
    root.Read("IsEventRunning", read.IsEventRunning);
    root.Read("IsParticipating", read.IsParticipating);
    root.Read("JoinedEvent", read.JoinedEvent);
    root.Read("EventLength", read.EventLength);
    root.Read("BackgroundID", read.BackgroundID);
    // -1 is allowed because it stands for a place not known yet; it is replaced by the last place
    // once the record has been read.
    root.Read("CurrentPlace", read.CurrentPlace, -1, kMost);
    root.Read("CurrentPercentile", read.CurrentPercentile, 0, 100, RecordFields::Bounds::CLAMP);
    root.Read("MaxPlaces", read.MaxPlaces, 0, kMost);
    root.Read("ClaimedRewards", read.ClaimedRewards);
    root.Read("FinishedEvent", read.FinishedEvent);
    root.Read("LeaderboardID", read.LeaderboardID);
    root.Read("HighestWaveSubmitted", read.HighestWaveSubmitted, 0, kMost);
    root.Read("ClientUpdateInterval", read.ClientUpdateInterval, 0, kMost);
    root.Read("MoreFrequentChecks", read.MoreFrequentChecks);
    // Records written before definitions were chosen have none: the first one is meant.
    root.Read("EventID", read.EventID, 0, kMost, RecordFields::Bounds::REJECT, RecordFields::Presence::OPTIONAL);
  });
  // Assigned even when nothing could be read, so after Start there is a record with default values
  // and the code below the early return deals only with a stored one.
  wrapper = read;
  if (found != RecordLoad::READ) {
    OnEventUpdated().Raise();
    return;
  }
  SaveWrapper& w = *wrapper;
  eventStartTime = ParseDate(w.DateStartTime, eventStartTime);
  eventEndTime = ParseDate(w.DateEndTime, eventEndTime);
  lastServerCheck = ParseDate(w.DateLastServerCheck, lastServerCheck);
  currentEventStartTime = ParseDate(w.DateCurrentEventStartTime, currentEventStartTime);
  CurrentPercentile = w.CurrentPercentile;
  CurrentPlace = w.CurrentPlace;
  if (CurrentPlace == -1) CurrentPlace = TotalPlaces();
  CurrentEventID = ClampedEventID(w.EventID);
  StatusFromWindow(WindowRule::PARSE);
  // The start the player joined is compared with the last known start. If they differ, or the end
  // has passed, the recorded tournament is over: an unclaimed one goes to its rewards even if the
  // player was still taking part when the game closed.
  const bool replaced = w.DateCurrentEventStartTime != w.DateStartTime;
  if (replaced || Now() >= eventEndTime) {
    if (w.JoinedEvent && !w.ClaimedRewards) {
      EventStatus = Status::EVENT_ENDED;
      StopEntitiesAndOfferRewards();
    } else {
      StatusFromWindow(WindowRule::PARSE);
    }
  } else if (w.IsParticipating) {
    EventStatus = Status::EVENT_IN_PROCESS;
  }
  // The lockdown itself is not stored, so a player who was inside the tournament gets it again
  // here. Passing false leaves the offline timer alone, which joining would reset.
  if (w.IsParticipating) LockDown(false);
  OnEventUpdated().Raise();
}

void TournamentManager::EnsureRecord() {
  if (!wrapper) wrapper = SaveWrapper{};
}

void TournamentManager::Save() {
  // Before Start has loaded the record there is nothing to write, and returning here keeps the
  // stored one from being replaced by defaults. The members copied below are those that live
  // outside the record; the remaining fields are changed directly in it. DateCurrentEventStartTime
  // is deliberately not derived from eventStartTime, since the two differ once a joined tournament
  // has been replaced.
  if (!wrapper) return;
  SaveWrapper& w = *wrapper;
  w.DateStartTime = DateText(eventStartTime);
  w.DateEndTime = DateText(eventEndTime);
  w.DateLastServerCheck = DateText(lastServerCheck);
  w.IsEventRunning = isEventRunning;
  w.CurrentPercentile = CurrentPercentile;
  w.CurrentPlace = CurrentPlace;
  w.EventID = CurrentEventID;
  SaveManager::Save(kSaveKey, w);
}

// ---- the service

void TournamentManager::SetBackendUrl(const std::string& url) {
  // Nothing to do when the address is unchanged and a service exists exactly when the address is
  // not empty. A rejected address was cleared from backendUrl, so setting it again goes through
  // the check again.
  if (url == backendUrl && (service != nullptr) == !url.empty()) return;
  backendUrl = url;
  service.reset();
  IsLoggedIn = false;
  StopRoutine(checkRoutine);
  StopRoutine(retryRoutine);
  StopRoutine(scheduledRoutine);
  // These flags have to be cleared by hand. A stopped routine never reaches the line that lowers
  // its own flag, and the dropped callbacks never lower loginInFlight or submissionInFlight. A
  // leftover true would block the next login, retry or scheduled check for good.
  retryingLogin = isSchedulingUpdate = loginInFlight = loginRefused = false;
  submissionInFlight = 0;
  OnEventUpdated().Raise();
  if (url.empty()) return;
  if (!BackendClient::IsUsableUrl(url)) {
    Log::Warning("Tournament service address \"" + url + "\" is not http(s)://host[:port]; tournaments stay offline");
    backendUrl.clear();
    return;
  }
  service = std::make_unique<TournamentService>(url);
  if (started) Login();
}

TournamentManager::ServiceStates TournamentManager::ServiceState() const {
  if (!service) return ServiceStates::NOT_SET;
  // Tested before IsLoggedIn, so a service that stops answering after a successful login is
  // reported as unreachable and not as connected.
  if (service->LastReach() == TournamentService::Reach::UNREACHED) return ServiceStates::UNREACHABLE;
  if (IsLoggedIn) return ServiceStates::CONNECTED;
  return loginRefused ? ServiceStates::LOGIN_REFUSED : ServiceStates::CONNECTING;
}

void TournamentManager::SettleTraffic(double seconds) {
  // Answers can queue further requests (a login asks for title data, a score for the
  // leaderboard): settle until a round brings nothing new.
  for (int round = 0; round < 8 && service; ++round) {
    // The time limit applies to each round, not to the whole call: with 2 seconds, eight rounds
    // can take about 16. The loop also tests service each time because a delivered callback may
    // have dropped it.
    service->WaitUntilIdle(seconds);
    if (service->DeliverAnswers() == 0 && service->Outstanding() == 0) break;
  }
}

std::string TournamentManager::DeviceId() {
  PreferenceStore& prefs = PreferenceStore::Current();
  std::string id = prefs.GetString(kDeviceIdKey, "");
  // A stored id shorter than 16 characters counts as missing and is replaced. A generated one has
  // 36 ("dev-" and 32 hex digits of 4 bits each), so it is kept from then on; a new id means a
  // different account on the service.
  if (id.size() >= 16) return id;
  // 128 random bits: the device's account on the service.
  std::random_device rd;
  static const char* hex = "0123456789abcdef";
  id = "dev-";
  for (int i = 0; i < 32; ++i) id += hex[rd() & 15];
  prefs.SetString(kDeviceIdKey, id);
  return id;
}

void TournamentManager::HandleServiceError(const char* what, const std::string& report, bool unauthorized) {
  Log::Error(std::string("Tournament ") + what + " failed: " + report);
  // Several requests can fail on the same expired ticket. The first one clears IsLoggedIn and the
  // others stop here, so a single logout and a single retry routine follow. Errors other than an
  // unauthorized answer are only logged and leave the login as it is.
  if (!unauthorized || !IsLoggedIn) return;
  // The ticket expired or was refused: log in again through the retry routine.
  IsLoggedIn = false;
  StopRoutine(checkRoutine);
  if (!retryingLogin) retryRoutine = StartRoutine(RetryLoginRoutine());
  OnEventUpdated().Raise();
}

void TournamentManager::Login() {
  if (IsLoggedIn || !service || loginInFlight) return;
  loginInFlight = true;
  service->Login(DeviceId(), [this](const std::optional<std::string>& id, const TournamentService::Error& e) {
    loginInFlight = false;
    if (!id) {
      Log::Error("Tournament login failed: " + e.report);
      // An answer that says no is told apart from no answer at all; ServiceState uses this to show
      // a refused login. Both cases are retried.
      loginRefused = !e.unreachable;
      if (!retryingLogin) retryRoutine = StartRoutine(RetryLoginRoutine());
      OnEventUpdated().Raise();
      return;
    }
    loginRefused = false;
    playerID = *id;
    IsLoggedIn = true;
    // The forced check fetches fresh title data whatever the age of the last check, and the
    // resubmission sends a wave reached while the service was away.
    CheckEventData(true);
    ResubmitScore();
    // A login can follow an earlier one, so the old loop is stopped first; otherwise two check
    // loops would run side by side.
    StopRoutine(checkRoutine);
    checkRoutine = StartRoutine(CheckRoutine());
  });
}

// Login only sends the request, so its answer arrives during one of the following waits and the
// loop ends after that wait. retryingLogin stays true throughout, which keeps a failed login's
// callback from starting a second routine, and loginInFlight keeps a slow request from being sent
// twice.
Routine TournamentManager::RetryLoginRoutine() {
  retryingLogin = true;
  double wait = kRetryStart;
  while (!IsLoggedIn) {
    co_await WaitForSecondsRealtime(wait);
    wait = std::min(kRetryMax, wait + kRetryStep);
    if (!IsLoggedIn && service) Login();
  }
  retryingLogin = false;
}

Routine TournamentManager::CheckRoutine() {
  while (true) {
    co_await WaitForSecondsRealtime(kCheckSeconds);
      ResubmitScore();
    // A scheduled check already has its time, so this loop leaves the title data to it. The score
    // above is retried on every pass regardless.
    if (isSchedulingUpdate) continue;
    CheckEventData(false);
  }
}

void TournamentManager::ScheduleCheck(int seconds) {
  if (isSchedulingUpdate) return;
  scheduledRoutine = StartRoutine(ScheduledCheck(seconds));
}

Routine TournamentManager::ScheduledCheck(int seconds) {
  isSchedulingUpdate = true;
  co_await WaitForSecondsRealtime(std::max(0, seconds));
  // Lowered before the check, because CheckEventData may schedule the next one and ScheduleCheck
  // returns at once while the flag is up. In the opposite order the chain of scheduled checks
  // would break off here.
  isSchedulingUpdate = false;
  CheckEventData(false);
}

// ---- checking and parsing

void TournamentManager::CorrectDates() {
  // Kept to detect a start that the correction moves forward. This function only ever raises
  // guessedWindow; ParseServerData lowers it when the title data supplies a start or an end.
  const UtcTime announcedStart = eventStartTime;
  tournament::CorrectDates(eventStartTime, eventEndTime, Now(), eventLengthInMinutes, eventCooldownInMinutes);
  // A start moved past the end is our guess at the next tournament, not an announcement.
  if (eventStartTime > announcedStart) guessedWindow = true;
}

bool TournamentManager::WindowOpenNow() const {
  // A guessed window shows a countdown, but only an announced one can be joined: until the
  // title data names the next tournament, the last one is over and no next one is known.
  return !guessedWindow && tournament::WindowOpen(eventStartTime, eventEndTime, Now());
}

// While the window is open both rules behave alike: the status becomes ready, unless the player is
// inside, which must not be downgraded. Once it is closed, CHECK offers an unclaimed reward and
// leaves EventStatus untouched, whereas PARSE also sets the status, to cooldown before the start
// and to ended after it.
void TournamentManager::StatusFromWindow(WindowRule rule) {
  const UtcTime now = Now();
  if (WindowOpenNow()) {
    isEventRunning = true;
    if (EventStatus != Status::EVENT_IN_PROCESS) EventStatus = Status::EVENT_READY;
    return;
  }
  isEventRunning = false;
  const bool unclaimed = wrapper && wrapper->JoinedEvent && !wrapper->ClaimedRewards;
  if (rule == WindowRule::CHECK) {
    if (unclaimed) return StopEntitiesAndOfferRewards();
    EventStatus = now < eventStartTime ? Status::EVENT_ON_COOLDOWN : Status::EVENT_LIMBO;
    return;
  }
  if (now < eventStartTime) {
    EventStatus = Status::EVENT_ON_COOLDOWN;
    if (unclaimed) StopEntitiesAndOfferRewards();
  } else if (unclaimed) {
    // Over, joined and not claimed: ended (as at start-up), not limbo, so its prizes wait.
    EventStatus = Status::EVENT_ENDED;
    StopEntitiesAndOfferRewards();
  } else {
    EventStatus = Status::EVENT_LIMBO;
  }
}

void TournamentManager::StopEntitiesAndOfferRewards() {
  if (EntityManager* em = EntityManager::Ins()) em->SetEntityCanAct(false);
  CheckRewardScreen();
}

void TournamentManager::CheckRewardScreen() {
  if (!wrapper || wrapper->ClaimedRewards) return;
  // Every later check may come through here while the prizes wait, so the screen is requested
  // again each time but the leaderboard is read only once. Joining and claiming reset
  // rewardScreenOffered for the next tournament.
  const bool first = !rewardScreenOffered;
  rewardScreenOffered = true;
  if (first) GetLeaderboard();  // the last word on the place before it is paid
  OnRewardScreenRequested().Raise();
}

void TournamentManager::CheckEventData(bool forceOnlineCheck) {
  if (!IsLoggedIn || !service) return;
  // The local clock decides first, so the window can open or close between two reads of the title
  // data and without any traffic.
  CorrectDates();
  StatusFromWindow(WindowRule::CHECK);
  OnEventUpdated().Raise();
  const int interval = wrapper ? wrapper->ClientUpdateInterval : 0;
  const double since = SecondsBetween(lastServerCheck, Now());
  if (!forceOnlineCheck && since < interval) {
    // Rounded up so that the scheduled check does not come too early: with an interval of 60
    // seconds and a last read 45.2 seconds ago, 14.8 are left and the check runs after 15.
    ScheduleCheck(static_cast<int>(std::ceil(interval - since)));
    OnEventUpdated().Raise();
    return;
  }
  const std::vector<std::string> keys = {KeyIsRunning,         KeyStartDate,        KeyEndDate,        KeyEventLength,
                                         KeyEventBackgroundID, KeyMaxPlayersActive, KeyLeaderboardName, KeyClientMinVersion,
                                         KeyClientUpdateInterval, KeyMoreFrequentChecks, KeyEventCooldown,
                                         KeyEventID};
  std::vector<std::string> asked;
  for (const auto& k : keys)
    if (!k.empty()) asked.push_back(k);
  service->ReadTitleData(asked, [this](const auto& data, const TournamentService::Error& e) {
    if (!data) return HandleServiceError("title data read", e.report, e.unauthorized);
    // Values are merged over earlier ones, so a key absent from this answer keeps what a previous
    // answer gave.
    for (const auto& [k, v] : *data) serverData[k] = v;
    lastServerCheck = Now();
    ParseServerData();
  });
}

void TournamentManager::ParseServerData() {
  // Returns null both for a key name left empty in the content and for a key the service has not
  // supplied, so callers need a single test.
  auto text = [this](const std::string& key) -> const std::string* {
    auto it = serverData.find(key);
    return key.empty() || it == serverData.end() ? nullptr : &it->second;
  };
  std::optional<UtcTime> start, end;
  if (const std::string* s = text(KeyStartDate)) {
    start = tournament::ParseUnixMillis(*s);
    if (!start) Log::Warning("Tournament title data: the start \"" + *s + "\" is not a time in milliseconds; ignored");
  }
  if (const std::string* s = text(KeyEndDate)) {
    end = tournament::ParseUnixMillis(*s);
    if (!end) Log::Warning("Tournament title data: the end \"" + *s + "\" is not a time in milliseconds; ignored");
  }
  // A length must be above zero, while a cooldown of zero is accepted. A number that cannot be
  // read leaves the known value in place.
  if (const std::string* s = text(KeyEventLength))
    if (auto m = tournament::ParseInt(*s); m && *m > 0) eventLengthInMinutes = *m;
  if (const std::string* s = text(KeyEventCooldown))
    if (auto m = tournament::ParseInt(*s); m && *m >= 0) eventCooldownInMinutes = *m;

  EnsureRecord();
  SaveWrapper& w = *wrapper;
  // A joined tournament that is not claimed yet stays the one shown until it is: a new one
  // announced meanwhile (another start) means the joined one is over.
  const bool unclaimed = w.JoinedEvent && !w.ClaimedRewards;
  // The dates are compared in their stored text form. Returning here leaves both the known window
  // and the joined start unchanged, so each later check comes to the same result until the reward
  // is claimed; only then does the new tournament take over.
  if (unclaimed && start && !w.DateCurrentEventStartTime.empty() && DateText(*start) != w.DateCurrentEventStartTime) {
    Log::Info("Tournament: a new tournament is announced; the joined one is over and waits for its claim");
    EventStatus = Status::EVENT_ENDED;
    isEventRunning = false;
    StopEntitiesAndOfferRewards();
    OnEventUpdated().Raise();
    return;
  }
  if (start) eventStartTime = *start;
  if (end) eventEndTime = *end;
  if (start || end) guessedWindow = false;
  // Remembered before CorrectDates can move the start. The record must hold the announced start,
  // since the comparison above sets it against the next announcement and a guessed date would look
  // like a new tournament.
  const UtcTime announcedStart = eventStartTime;
  // Announced dates that need it are corrected before they decide anything (an end before
  // the start would otherwise close the window until the next check).
  CorrectDates();
  StatusFromWindow(WindowRule::PARSE);
  if (!unclaimed) w.DateCurrentEventStartTime = DateText(announcedStart);

  auto integer = [&](const std::string& key) -> std::optional<int> {
    const std::string* s = text(key);
    return s ? tournament::ParseInt(*s) : std::nullopt;
  };
  const auto background = integer(KeyEventBackgroundID), maxPlayers = integer(KeyMaxPlayersActive),
             interval = integer(KeyClientUpdateInterval), minVersion = integer(KeyClientMinVersion);
  const std::string* board = text(KeyLeaderboardName);
  // The required settings are taken together or not at all, and the log names every one that is
  // absent or unreadable. The dates and the status set above stay in force even when this fails.
  std::string missing;
  if (!background) missing += " " + KeyEventBackgroundID;
  if (!maxPlayers) missing += " " + KeyMaxPlayersActive;
  if (!board || board->empty()) missing += " " + KeyLeaderboardName;
  if (!interval) missing += " " + KeyClientUpdateInterval;
  if (!minVersion) missing += " " + KeyClientMinVersion;
  if (!missing.empty()) {
    Log::Error("Tournament title data is missing or cannot read:" + missing + "; keeping what was known");
    OnEventUpdated().Raise();
    return;
  }
  w.BackgroundID = *background;
  w.MaxPlaces = *maxPlayers;
  w.LeaderboardID = *board;
  // An announced 300 becomes 60 and -5 becomes 0. With 0, CheckEventData never finds the last read
  // recent enough to skip the service.
  w.ClientUpdateInterval = std::min(kMaxInterval, std::max(0, *interval));
  if (const std::string* s = text(KeyMoreFrequentChecks))
    if (auto b = tournament::ParseBool(*s)) w.MoreFrequentChecks = *b;
  clientMinVersion = *minVersion;
  // The definition (name, bands, prizes) of a joined tournament stays until it is claimed.
  if (!unclaimed) TakeEventDefinition(text(KeyEventID));

  // The next look is due after the interval while running, else at the start; never later
  // than the capped interval, so a schedule that changes meanwhile is seen.
  const int untilStart = static_cast<int>(std::ceil(std::max(0.0, SecondsBetween(Now(), eventStartTime))));
  // While no tournament runs, a start in 600 seconds gives a check after 60, and a start in 20
  // seconds gives one after 20.
  ScheduleCheck(std::min(isEventRunning ? w.ClientUpdateInterval : untilStart, kMaxInterval));
  OnEventUpdated().Raise();
}

void TournamentManager::TakeEventDefinition(const std::string* value) {
  if (!value) {
    CurrentEventID = 0;  // title data that names none: the first
  } else if (auto id = tournament::ParseInt(*value); !id) {
    Log::Warning("Tournament title data: the definition \"" + *value + "\" is not a number; keeping " +
                 std::to_string(CurrentEventID));
  } else {
    CurrentEventID = ClampedEventID(*id);
    if (CurrentEventID != *id)
      Log::Warning("Tournament title data: there is no definition " + std::to_string(*id) + " (0 to " +
                   std::to_string(static_cast<int>(Events.size()) - 1) + "); using " + std::to_string(CurrentEventID));
  }
  if (wrapper) wrapper->EventID = CurrentEventID;
}

// More than a getter: correcting the dates first can roll an expired window on to a guessed one,
// so the countdown has something to count towards. The result is negative once the start has
// passed.
float TournamentManager::TimeLeftTillStart() {
  CorrectDates();
  return static_cast<float>(SecondsBetween(Now(), eventStartTime));
}
float TournamentManager::TimeLeftTillEnd() {
  CorrectDates();
  return static_cast<float>(SecondsBetween(Now(), eventEndTime));
}

// ---- scores and places

void TournamentManager::SubmitWaveScore() {
  if (!JoinedEvent()) return;
  WaveManager* wm = WaveManager::Ins();
  if (!wm) return;
  const int score = wm->GetWaveHighest();
  // With this setting each wave change reads the title data at once, ignoring the update interval.
  if (wrapper->MoreFrequentChecks) CheckEventData(true);
  if (score > wrapper->HighestWaveSubmitted) SubmitWaveScore(score);
}

void TournamentManager::ResubmitScore() {
  // A score that could not be sent (the service was away, the ticket ran out) goes again:
  // none is lost.
  WaveManager* wm = WaveManager::Ins();
  if (JoinedEvent() && wm && wm->GetWaveHighest() > wrapper->HighestWaveSubmitted) SubmitWaveScore(wm->GetWaveHighest());
}

void TournamentManager::SubmitWaveScore(int score) {
  if (!IsLoggedIn || !service || EventStatus != Status::EVENT_IN_PROCESS || !JoinedEvent()) return;
  // While 40 is on its way, 38 and another 40 are dropped but 41 is sent and becomes the new mark.
  // The answer to 40 then leaves the mark alone, because the callback clears it only for its own
  // score.
  if (submissionInFlight >= score) return;  // that score (or a better one) is on its way
  submissionInFlight = score;
  service->UpdateStatistic(wrapper->LeaderboardID, score, [this, score](const auto& best, const auto& e) {
    if (submissionInFlight == score) submissionInFlight = 0;
    if (!best) return HandleServiceError("score submission", e.report, e.unauthorized);
    // Answers for different scores can each arrive here, so the larger value is kept.
    // HighestWaveSubmitted moves only on success; after a failure it stays behind the highest
    // wave, which makes ResubmitScore try again.
    if (wrapper) wrapper->HighestWaveSubmitted = std::max(wrapper->HighestWaveSubmitted, score);
    GetLeaderboard();
  });
}

void TournamentManager::GetLeaderboard() {
  if (!IsLoggedIn || !service || !wrapper) return;
  // Outside a running tournament the place still matters until the claim, so only a claimed one is
  // skipped.
  if (EventStatus != Status::EVENT_IN_PROCESS && wrapper->ClaimedRewards) return;
  if (wrapper->LeaderboardID.empty()) return;
  service->LeaderboardAround(wrapper->LeaderboardID, [this](const auto& board, const auto& e) {
    if (!board) return HandleServiceError("leaderboard read", e.report, e.unauthorized);
    // Positions count from 0, so position 0 is place 1. If the player is not among the entries,
    // the place known so far stays.
    for (const auto& entry : board->entries)
      if (entry.playerId == playerID) CurrentPlace = entry.position + 1;
    // The announced player count is a floor: more players on the board count as they are.
    if (wrapper) wrapper->MaxPlaces = std::max(wrapper->MaxPlaces, board->playerCount);
    // The worst percentile stands when there is no definition whose bands could refine it.
    CurrentPercentile = 100;
    if (const EventData* ev = GetCurrentEventData())
      CurrentPercentile = tournament::PercentileFor(CurrentPlace, TotalPlaces(), ev->Ranks);
    OnEventUpdated().Raise();
  });
  OnEventUpdated().Raise();
}

// ---- joining and leaving

void TournamentManager::SetCounter(ResourceType* type, double value) {
  if (ResourceManager* rm = ResourceManager::Ins(); rm && type) rm->SetResource(type, value, true, true, false);
}

void TournamentManager::ZeroZoneCurrency() {
  AreaManager* am = AreaManager::Ins();
  ResourceManager* rm = ResourceManager::Ins();
  const HeroesAreaInfo* zone = am ? am->GetInfo(TournamentAreaID) : nullptr;
  // A zone that uses the game's general soft currency is left out, because zeroing it would wipe
  // the player's normal balance.
  if (zone && rm && zone->SoftCurrency && zone->SoftCurrency != rm->RT_SoftCurrency) SetCounter(zone->SoftCurrency, 0);
}

// Release undoes this step by step: task bar, statistics and zone buttons. With statistics off,
// waves and kills of the tournament do not move the counters that the normal game's goals are
// measured on.
void TournamentManager::LockDown(bool resetOfflineTimer) {
  if (UITaskManager* tasks = UITaskManager::Ins()) tasks->SetTaskBarVisibility(false);
  StatisticManager::SetAllowStatistics(false);
  if (resetOfflineTimer)
    if (UIOfflineGains* away = UIOfflineGains::Ins()) away->SetOfflineTimer(true);
  if (Scene* s = Scene::Current())
    if (UIAreaPanel* zones = s->FindObjectOfType<UIAreaPanel>(true)) zones->DisableAllButtons();
  lockedDown = true;
  OnLockdownChanged().Raise(true);
}

void TournamentManager::Release() {
  if (UITaskManager* tasks = UITaskManager::Ins()) tasks->SetTaskBarVisibility(true);
  if (UIOfflineGains* away = UIOfflineGains::Ins()) away->SetOfflineTimer(true);
  StatisticManager::SetAllowStatistics(true);
  if (Scene* s = Scene::Current())
    if (UIAreaPanel* zones = s->FindObjectOfType<UIAreaPanel>(true)) zones->EnableAllButtons();
  lockedDown = false;
  OnLockdownChanged().Raise(false);
}

bool TournamentManager::JoinEvent() {
  // The checks here and the build check below come before any change, so a refused join leaves the
  // normal run, the record and the stored swap values as they were.
  if (!IsLoggedIn || JoinedEvent() || !WindowOpenNow()) return false;
  GameManager* gm = GameManager::Ins();
  if (gm && gm->VersionNumber < clientMinVersion) {
    Log::Info("Tournament: build " + std::to_string(gm->VersionNumber) + " is below the lowest allowed (" +
              std::to_string(clientMinVersion) + ")");
    OnClientOutdated().Raise();
    return false;
  }
  EnsureRecord();
  SaveWrapper& w = *wrapper;
  CurrentPercentile = 100;
  EventStatus = Status::EVENT_IN_PROCESS;
  w.ClaimedRewards = false;
  w.HighestWaveSubmitted = 0;
  submissionInFlight = 0;
  CurrentPlace = TotalPlaces();
  w.DateCurrentEventStartTime = DateText(eventStartTime);
  rewardScreenOffered = false;

  LockDown(true);

  PreferenceStore& prefs = PreferenceStore::Current();
  WaveManager* wm = WaveManager::Ins();
  if (wm) {
    // The live values have to be stored before LoadArea and SetWave replace them; LeaveEvent has
    // no other source for the normal run.
    prefs.SetInt(kPreWaveCurrent, wm->GetWaveCurrent());
    prefs.SetInt(kPreWaveHighest, wm->GetWaveHighest());
    prefs.SetInt(kPreWaveHighestCompletedPerPrestige, wm->GetWaveHighestCompletedPerPrestige());
    prefs.SetInt(kPreWaveHighestPerPrestige, wm->GetWaveHighestPerPrestige());
  }
  prefs.SetInt(kPreZone, AreaManager::CurrentAreaIndex);

  if (AreaManager* am = AreaManager::Ins()) {
    // Read before the zone is loaded, so that whatever loading does to it can be written over.
    // Statistics are allowed just for that write and then switched off again, as LockDown left
    // them.
    const double reachedMax = StatisticManager::GetStatistic(Stats::REACHED_ZONE, "max");
    am->LoadArea(TournamentAreaID);
    // Entering the tournament zone is no progress through the zones.
    StatisticManager::SetAllowStatistics(true);
    StatisticManager::SetStatistic(Stats::REACHED_ZONE, "max", reachedMax);
    StatisticManager::SetAllowStatistics(false);
  }

  // LeaveEvent without rewards keeps this flag, so here it means a return: waves, percentile and
  // place continue from the stored values. A first entry starts at wave 1 with no event skills and
  // no zone currency.
  if (w.JoinedEvent) {
    if (wm) {
      wm->SetWave(prefs.GetInt(kTourWaveCurrent, 1), -1);
      SetCounter(wm->RT_WaveHighest, prefs.GetInt(kTourWaveHighest, 1));
      SetCounter(wm->RT_WaveHighestPerPrestige, prefs.GetInt(kTourWaveHighestPerPrestige, 1));
    }
    CurrentPercentile = prefs.GetInt(kTourPercentile, 1);
    CurrentPlace = prefs.GetInt(kTourPlace, 1);
  } else {
    if (wm) wm->SetWave(1, -1);
    if (SkillManager* sm = SkillManager::Ins(); sm && EventSkillType) sm->RemoveSkillOfType(EventSkillType);
    ZeroZoneCurrency();
    if (wm) {
      SetCounter(wm->RT_WaveHighest, 1);
      SetCounter(wm->RT_WaveHighestPerPrestige, 1);
    }
  }

  // Set only after the branch above, which reads JoinedEvent to tell a return from a first entry,
  // and before SubmitWaveScore, which does nothing unless the tournament is joined.
  w.IsParticipating = true;
  w.JoinedEvent = true;
  OnEventStarted().Raise();
  OnEventUpdated().Raise();
  SubmitWaveScore();
  RunLinks::ShowPanel("[Panel] Research - Tournaments");
  // The swap is saved at once, so a crash right after never loses the normal run.
  SaveManager::RequestSave();
  return true;
}

void TournamentManager::PayPrizes() {
  const Rank* rank = RankToPay();
  ResourceManager* rm = ResourceManager::Ins();
  if (!rank || !rm) return;
  for (const ResourceData& prize : rank->Prizes) {
    rm->AddResource(prize, true, true);
    // Hero tokens decide a hero's tier, so it is worked out again right after they are added.
    if (auto* token = dynamic_cast<ResourceTypeHeroToken*>(prize.Type))
      if (HeroManager* hm = HeroManager::Ins()) hm->CalculateHeroTier(token->HeroID);
  }
}

// Leaving without rewards parks the tournament run so it can be resumed and claimed later. Leaving
// with rewards ends it: event skills, refinery entries, resources and zone currency are cleared,
// and the band reached is paid. Without a joined tournament the call does nothing, so a second
// claim cannot pay again.
void TournamentManager::LeaveEvent(bool giveRewards) {
  if (!wrapper || !wrapper->JoinedEvent) return;
  SaveWrapper& w = *wrapper;
  WaveManager* wm = WaveManager::Ins();
  PreferenceStore& prefs = PreferenceStore::Current();

  if (giveRewards) {
    if (SkillManager* sm = SkillManager::Ins(); sm && EventSkillType) sm->RemoveSkillOfType(EventSkillType);
    if (TimeKeeper* tk = TimeKeeper::Ins())
      for (const std::string& group : EventRefineries) tk->ClearEntries(group, false);
    for (ResourceType* r : EventResources) SetCounter(r, 0);
    ZeroZoneCurrency();
    w.JoinedEvent = false;
    w.ClaimedRewards = true;
    rewardScreenOffered = false;
  }

  GameManager* gm = GameManager::Ins();
  if (gm && gm->IsRunning())
    if (EntityManager* em = EntityManager::Ins()) em->SetEntityCanAct(true);
  // Remembered before the flag is cleared. A player who left early and claims later is already in
  // the normal run; storing or restoring then would overwrite it with old values.
  const bool wasParticipating = w.IsParticipating;
  w.IsParticipating = false;
  w.HighestWaveSubmitted = 0;
  submissionInFlight = 0;
  Release();

  if (!giveRewards && wm && wasParticipating) {
    // The tournament's numbers are read while they are still live, before the block below puts the
    // normal run's waves back.
    prefs.SetInt(kTourWaveCurrent, wm->GetWaveCurrent());
    prefs.SetInt(kTourWaveHighest, wm->GetWaveHighest());
    prefs.SetInt(kTourWaveHighestPerPrestige, wm->GetWaveHighestPerPrestige());
    prefs.SetInt(kTourWaveHighestCompletedPerPrestige, wm->GetWaveHighestCompletedPerPrestige());
    prefs.SetInt(kTourPercentile, CurrentPercentile);
    prefs.SetInt(kTourPlace, CurrentPlace);
  }

  // The normal run comes back (only from a tournament run: after leaving early it already has).
  if (wasParticipating) {
    if (wm) {
      // A missing or zero value becomes wave 1, the lowest wave to restart from.
      wm->SetWave(std::max(1, prefs.GetInt(kPreWaveCurrent, 0)), -1);
      SetCounter(wm->RT_WaveHighest, prefs.GetInt(kPreWaveHighest, 1));
      wm->SetWaveHighestCompletedPerPrestige(prefs.GetInt(kPreWaveHighestCompletedPerPrestige, 1));
      SetCounter(wm->RT_WaveHighestPerPrestige, prefs.GetInt(kPreWaveHighestPerPrestige, 1));
    }
    int zone = prefs.GetInt(kPreZone, 0);
    // Going back to the tournament zone would leave the player in it after the lockdown is lifted,
    // so such a stored zone becomes the first one.
    if (zone == TournamentAreaID) zone = 0;
    if (AreaManager* am = AreaManager::Ins()) am->LoadArea(zone);
  }

  // Paid after Release and the swap back, so the prizes are added to the normal run with
  // statistics allowed again. CurrentPercentile still holds the tournament's result, since nothing
  // above changes it.
  if (giveRewards) PayPrizes();
  // No longer in process: the window decides the status again (ready while it is open).
  if (EventStatus == Status::EVENT_IN_PROCESS || EventStatus == Status::EVENT_ENDED) EventStatus = Status::EVENT_ON_COOLDOWN;
  CorrectDates();
  StatusFromWindow(WindowRule::CHECK);
  OnEventLeft().Raise();
  OnEventUpdated().Raise();
  CheckEventData(true);
  SaveManager::RequestSave();
}

}  // namespace ev
