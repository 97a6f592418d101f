/*
 * Drives one event at a time through WAITING, ACTIVE and COMPLETED, with all progress held in meta
 * and the cooldown deadline beside it. CheckCurrentEvent is the hub: after loading and after each
 * claim it picks the event, builds a fresh state if needed and starts the routine that fits.
 * JoinEvent opens a run, resource gains feed CheckScore, and the timer routine calls Complete,
 * which ranks the score and caches the result in tempResult. ClaimReward pays from that cache and
 * steps to the next event. Deadlines are absolute UTC times, so cooldowns and runs go on while the
 * game is closed.
 */
#include "liveops/event_manager.h"

#include <cmath>
#include <limits>

#include "economy/resource_manager.h"
#include "economy/resource_type.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/preference_store.h"
#include "production/ui_offline_gains.h"
#include "research/skill_manager.h"
#include "research/skill_object.h"
#include "run/run_links.h"

namespace ev {

EV_REGISTER_COMPONENT(EventManager, "EventManager");

using Status = EventManager::EventStatusTypes;

namespace {
constexpr const char* kNoState = "We dont have an event or metadata, this shouldn't happen!";
constexpr const char* kNoData = "We dont have more event data, this shouldn't happen!";
constexpr const char* kNotCompleted = "Event isn't completed yet, can't claim reward!";

// Entries that are not objects are dropped, so prize indexes count only the entries kept.
std::vector<EventData::RankData> RankList(const nlohmann::json& f, const char* field, AssetDatabase& db) {
  std::vector<EventData::RankData> out;
  if (auto it = f.find(field); it != f.end() && it->is_array())
    for (const auto& r : *it)
      if (r.is_object()) out.push_back(EventData::ReadRank(r, db, "EventManager"));
  return out;
}
}  // namespace

// The event lives in a function-local static, built on first use, so subscribers can attach before
// any manager exists and stay attached when one is replaced.
Event<>& EventManager::OnJoinedEvent() {
  static Event<> e;
  return e;
}
Event<>& EventManager::OnEventUpdated() {
  static Event<> e;
  return e;
}
Event<int, const EventData::RankData&, float>& EventManager::OnShowResult() {
  static Event<int, const EventData::RankData&, float> e;
  return e;
}

// Asks for the current clock on each call, so a simulated clock installed later takes effect at
// once.
UtcTime EventManager::Now() { return WallClock::Current().UtcNow(); }

// Starting the deadline at the present means no cooldown is pending unless a stored one or a fresh
// event sets it.
EventManager::EventManager() : cooldownEndDate(Now()) {}

void EventManager::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  AvailableEvents = db.RefList<EventData>(f, "AvailableEvents", "EventManager");
  FirstPrizePool.clear();
  if (auto it = f.find("FirstPrizePool"); it != f.end() && it->is_array())
    for (const auto& p : *it) {
      if (!p.is_object()) continue;
      FirstPrizeReward r;
      r.PrizePoolID = JsonGet<std::string>(p, "PrizePoolID", "");
      r.OneTimeRewards = RankList(p, "OneTimeRewards", db);
      r.RepeatableRewards = RankList(p, "RepeatableRewards", db);
      r.TotalWins = JsonGet<int32_t>(p, "TotalWins", 0);
      r.RepeatableLootIndex = JsonGet<int32_t>(p, "RepeatableLootIndex", 0);
      FirstPrizePool.push_back(std::move(r));
    }
  // The member's present value is the fallback, so a missing field keeps the default from the
  // class.
  EventCooldownInSeconds = JsonGet<int32_t>(f, "EventCooldownInSeconds", EventCooldownInSeconds);
  GemCostForIncomeDoubler = JsonGet<int32_t>(f, "GemCostForIncomeDoubler", GemCostForIncomeDoubler);
  RT_EventToken = db.Ref<ResourceType>(f, "RT_EventToken", "EventManager");
  RT_EventParticipations = db.Ref<ResourceType>(f, "RT_EventParticipations", "EventManager");
  RT_EventWins = db.Ref<ResourceType>(f, "RT_EventWins", "EventManager");
}

void EventManager::Awake() {
  SetIns(this);
  RegisterSaveable();
}
void EventManager::RegisterSaveable() { SaveManager::RegisterSaveable(this, kSaveableId); }

void EventManager::OnDestroy() {
  SaveManager::UnregisterSaveable(this);
  // Clears the singleton only if it still points here; a newer manager that has taken the slot
  // must stay registered.
  if (Ins() == this) SetIns(nullptr);
}

void EventManager::OnEnable() {
  // Both callbacks capture this, so OnDisable has to drop them before the manager goes away. While
  // disabled, gains score nothing.
  gainSub = Subscription(ResourceManager::OnGainedResource(), [this](ResourceType* t, double a) { CheckScore(t, a); });
  // Coming back to earnings while away: a run already at first place ends now.
  earningsSub = Subscription(UIOfflineGains::OnEarningsShown(), [this] { CheckEventStatus(); });
}
void EventManager::OnDisable() {
  gainSub.Reset();
  earningsSub.Reset();
}

namespace {
// The stored event state, field by field (see core/record_reader.h).
std::optional<EventManager::EventSaveWrapper> LoadEventRecord() {
  using B = RecordFields::Bounds;
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  EventManager::EventSaveWrapper w;
  const RecordLoad found = SaveManager::LoadRecord(EventManager::kSaveKey, [&w](RecordReader& r) {
    RecordFields root = r.Root({"CountdownTime", "EventIndex", "CurrentEventMetaData"});
    root.Read("CountdownTime", w.CountdownTime);
    // A bad index or status is rejected because clamping it would pick a different event or state;
    // a win count or score out of range can be clamped and still mean much the same.
    root.Read("EventIndex", w.EventIndex, 0, kMax, B::REJECT);
    if (const auto* raw = root.Raw("CurrentEventMetaData"); raw && raw->is_null()) return;  // no event state yet
    auto meta = root.Object("CurrentEventMetaData");
    if (!meta) return;
    meta->OnlyKnown({"ID", "TotalWins", "CurrentValue", "EndDateStr", "UnlockedDoubleIncome", "Status"});
    // Fields are gathered in a local and stored in the wrapper last, so leaving early leaves the
    // wrapper without an event state.
    EventManager::EventMetaData m;
    meta->Read("ID", m.ID);
    meta->Read("TotalWins", m.TotalWins, 0, kMax, B::CLAMP);
    meta->Read("CurrentValue", m.CurrentValue, 0, kMax, B::CLAMP);
    meta->Read("EndDateStr", m.EndDateStr);
    meta->Read("UnlockedDoubleIncome", m.UnlockedDoubleIncome);
    meta->Read("Status", m.Status, 0, 2, B::REJECT);
    w.CurrentEventMetaData = m;
  });
  // Any outcome other than a successful read gives no record, and Start then goes on with the
  // constructed defaults.
  if (found != RecordLoad::READ) return std::nullopt;
  return w;
}
}  // namespace

// Restores the saved state before CheckCurrentEvent acts on it. Dates are stored as text, so
// EndDate has to be rebuilt here before anything asks for the time remaining.
void EventManager::Start() {
  if (const auto record = LoadEventRecord()) {
    eventIndex = record->EventIndex;
    // If the text cannot be parsed, cooldownEndDate keeps the time of construction, which has
    // already passed.
    if (auto t = ParseUtc(record->CountdownTime)) cooldownEndDate = *t;
    else if (!record->CountdownTime.empty()) Log::Warning("Stored event cooldown \"" + record->CountdownTime + "\" is not a date; it is over");
    meta = record->CurrentEventMetaData;
    if (meta) {
      if (auto t = ParseUtc(meta->EndDateStr)) {
        meta->EndDate = *t;
      } else {
        if (meta->GetStatus() == Status::ACTIVE)
          Log::Warning("Stored event end \"" + meta->EndDateStr + "\" is not a date; the run ends now");
        meta->EndDate = Now();
      }
      // GetStatus casts the integer without a check, so a value outside 0 to 2 would match none of
      // the states and the event could neither start nor be claimed.
      if (meta->Status < 0 || meta->Status > 2) {
        Log::Warning("Stored event status " + std::to_string(meta->Status) + " is unknown; the event waits to start");
        meta->Status = static_cast<int32_t>(Status::WAITING);
      }
    }
  }
  CheckCurrentEvent();
}

// Wins used for scaling, capped by MaxWins unless that is -1: 7 wins with a cap of 5 count as 5.
// The prize lookup uses the uncapped TotalWins instead.
int32_t EventManager::CountedWins() const {
  if (!meta) return 0;
  const int32_t w = meta->TotalWins;
  if (currentEvent && currentEvent->MaxWins != -1) return std::min(w, currentEvent->MaxWins);
  return w;
}

// Goes negative once the deadline has passed, so callers test for greater than 0.
float EventManager::Countdown() const { return static_cast<float>(SecondsBetween(Now(), cooldownEndDate)); }

double EventManager::TimeRemaining() const { return meta ? SecondsBetween(Now(), meta->EndDate) : 0.0; }

void EventManager::StopRunRoutines() {
  StopRoutine(cooldownRoutine);
  StopRoutine(timerRoutine);
}

// Can be called again at any time: a state that matches the event is kept and only its routines
// are restarted.
void EventManager::CheckCurrentEvent() {
  if (AvailableEvents.empty()) return;
  // A saved index may point past the end of a list that has since become shorter; it falls back to
  // the first event.
  if (eventIndex < 0 || eventIndex >= static_cast<int32_t>(AvailableEvents.size())) eventIndex = 0;
  currentEvent = AvailableEvents[static_cast<size_t>(eventIndex)];
  // "DELETE" is the mark left by TriggerNextEvent. It forces a fresh state even when the list has
  // one event and the id would otherwise match, and it suppresses the warning.
  if (!meta || meta->ID != currentEvent->id) {
    if (meta && meta->ID != "DELETE")
      Log::Warning("Stored event state belongs to \"" + meta->ID + "\", not to the current event \"" +
                   currentEvent->id + "\"; the current event starts afresh");
    EventMetaData fresh;
    fresh.Status = static_cast<int32_t>(Status::WAITING);
    fresh.ID = currentEvent->id;
    // The fresh state starts with score 0, but the wins come from the preference store, so they
    // carry over each time the event comes round again.
    fresh.TotalWins = PreferenceStore::Current().GetInt(kWinsPrefix + currentEvent->id, 0);
    fresh.EndDate = Now();
    meta = fresh;
    if (EventCooldownInSeconds > 0) cooldownEndDate = AddSeconds(Now(), EventCooldownInSeconds);
  }
  // Old routines are stopped first, so two timers never run side by side and complete the same run
  // twice.
  StopRunRoutines();
  if (Countdown() > 0) {
    cooldownRoutine = StartRoutine(CooldownRoutine());
  } else if (meta->GetStatus() != Status::WAITING) {
    // An active run with time left resumes its timer. One that ran out while the game was closed
    // completes now, and a completed but unclaimed one shows its result again.
    if (meta->GetStatus() == Status::ACTIVE && TimeRemaining() > 0) timerRoutine = StartRoutine(RunTimerRoutine());
    else Complete();
  }
  OnEventUpdated().Raise();
}

// The status must change before ShowResult, which refuses a run that is not COMPLETED. Raising
// OnEventUpdated is left to the callers.
void EventManager::Complete() {
  meta->Status = static_cast<int32_t>(Status::COMPLETED);
  RunLinks::ShowPanel(kPanelName);
  ShowResult(1);
}

// Checks the wall clock about once a second. Its end changes no status: the event stays WAITING
// until JoinEvent, and the update only tells listeners that joining is now possible.
Routine EventManager::CooldownRoutine() {
  if (!currentEvent || !meta) {
    Log::Error(kNoData);
    co_return;
  }
  while (Countdown() > 0) co_await WaitForSecondsRealtime(1);
  OnEventUpdated().Raise();
}

// EndDate is read afresh on each pass, so moving it to the present, as JoinEvent and
// CheckEventStatus do, ends the run at the next check.
Routine EventManager::RunTimerRoutine() {
  if (!currentEvent || !meta) {
    Log::Error(kNoData);
    co_return;
  }
  while (TimeRemaining() > 0) co_await WaitForSecondsRealtime(1);
  Complete();
  OnEventUpdated().Raise();
}

void EventManager::TriggerNextEvent() {
  if (AvailableEvents.empty()) return;
  // Wraps at the end of the list: with 3 events, index 2 is followed by 0.
  eventIndex = (eventIndex + 1) % static_cast<int32_t>(AvailableEvents.size());
  if (meta) meta->ID = "DELETE";
  CheckCurrentEvent();
}

// Has two uses: it starts a waiting event, and during a run already at first place it ends that
// run early by pulling EndDate to the present.
void EventManager::JoinEvent() {
  if (!currentEvent || !meta) return Log::Error(kNoState);
  if (meta->GetStatus() == Status::ACTIVE && GetCurrentPlace() == 0) {
    meta->EndDate = Now();
    return;
  }
  // Only a waiting event starts: a running run keeps its end and a finished one its prize.
  if (meta->GetStatus() != Status::WAITING) return Log::Info("Event: a run is already under way or waits to be claimed");
  if (Countdown() > 0) return Log::Info("Event: the next event is not ready yet");
  // EndDate and status are set before the timer starts, because the routine would complete the run
  // at once if it saw the old end date.
  meta->EndDate = AddSeconds(Now(), currentEvent->DurationInSeconds);
  meta->Status = static_cast<int32_t>(Status::ACTIVE);
  StopRunRoutines();
  timerRoutine = StartRoutine(RunTimerRoutine());
  OnJoinedEvent().Raise();
  OnEventUpdated().Raise();
}

void EventManager::CheckEventStatus() {
  if (meta && meta->GetStatus() == Status::ACTIVE && GetCurrentPlace() == 0) meta->EndDate = Now();
}

// The resource type is ignored, so every gain scores. The amount loses its fraction first: 12.9 at
// 2 points each with the doubler gives 2 * 12 * 2 = 48. Prizes paid by ClaimReward score nothing,
// since the run is COMPLETED by then.
void EventManager::CheckScore(ResourceType*, double amount) {
  if (!currentEvent || !meta || meta->GetStatus() != Status::ACTIVE) return;
  // The income doubler, once bought, doubles the points of this run.
  const double points = static_cast<double>(currentEvent->PointsPerResource) * std::trunc(amount) *
                        (meta->UnlockedDoubleIncome ? 2.0 : 1.0);
  // The sum is made in double and clamped before the cast, so a huge gain stops at the int32
  // maximum instead of overflowing.
  const double total = static_cast<double>(meta->CurrentValue) + points;
  meta->CurrentValue = static_cast<int32_t>(
      std::clamp(total, 0.0, static_cast<double>(std::numeric_limits<int32_t>::max())));
  OnEventUpdated().Raise();
}

// Falls back to the first pool when no id matches. Place checks run on many paths and pass false
// for warn to keep the log quiet.
const EventManager::FirstPrizeReward* EventManager::PrizePool(bool warn) const {
  if (!currentEvent || FirstPrizePool.empty()) return nullptr;
  for (const FirstPrizeReward& p : FirstPrizePool)
    if (p.PrizePoolID == currentEvent->FirstPrizePoolID) return &p;
  if (warn) Log::Warning("Event " + currentEvent->id + " did not specify prize pool!");
  return &FirstPrizePool.front();
}

// The pointer leads into FirstPrizePool and holds only while that table is unchanged;
// CalculateEndResult therefore copies the prize.
const EventData::RankData* EventManager::GetFirstPlazePrice() const {
  const FirstPrizeReward* pool = PrizePool(false);
  if (!pool || !meta) return nullptr;
  const auto oneTime = static_cast<int32_t>(pool->OneTimeRewards.size());
  if (meta->TotalWins < oneTime) return &pool->OneTimeRewards[static_cast<size_t>(std::max(0, meta->TotalWins))];
  // With no repeatable prizes, the last one-time prize is given again and again.
  if (pool->RepeatableRewards.empty()) return oneTime > 0 ? &pool->OneTimeRewards.back() : nullptr;
  const ResourceManager* rm = ResourceManager::Ins();
  const auto W = static_cast<int64_t>(rm && RT_EventWins ? rm->GetAmount(RT_EventWins) : 0);
  const auto n = static_cast<int64_t>(pool->RepeatableRewards.size());
  // Repeatable prizes rotate by the RT_EventWins balance, not by this event's own wins. With 3
  // one-time and 4 repeatable prizes, 8 wins give (8 - 3) % 4 = 1. Adding n and taking the
  // remainder again keeps the index positive: 1 win gives -2, then 2.
  const int64_t i = (((W - oneTime) % n) + n) % n;
  return &pool->RepeatableRewards[static_cast<size_t>(i)];
}

bool EventManager::IsRepeatableReward() const {
  const FirstPrizeReward* pool = PrizePool(true);
  if (!pool || !meta) return false;
  return meta->TotalWins >= static_cast<int32_t>(pool->OneTimeRewards.size());
}

// Thresholds and rewards share CountedWins but use separate factors and modes, so they can grow at
// different rates.
int32_t EventManager::GetPointsRequired(int32_t base) const {
  return currentEvent ? EventData::Scale(base, currentEvent->ScaleFactorScore, currentEvent->ScaleTypeScore, CountedWins()) : 0;
}
int32_t EventManager::GetGemsReward(int32_t base) const {
  return currentEvent ? EventData::Scale(base, currentEvent->ScaleFactorGems, currentEvent->ScaleTypeGems, CountedWins()) : 0;
}
int32_t EventManager::GetTokenReward(int32_t base) const {
  return currentEvent ? EventData::Scale(base, currentEvent->ScaleFactorTokens, currentEvent->ScaleTypeTokens, CountedWins())
                      : 0;
}

// Returns 0 for first place, k + 1 for rank k, one past the last rank when no threshold is met,
// and -1 without a state. With ranks at 1000, 500 and 100 after scaling, a score of 600 short of
// first place gives 2.
int32_t EventManager::GetCurrentPlace() const {
  if (!currentEvent || !meta) return -1;
  const int32_t s = meta->CurrentValue;
  if (const EventData::RankData* first = GetFirstPlazePrice(); first && s >= GetPointsRequired(first->PointRequirement))
    return 0;
  for (size_t k = 0; k < currentEvent->Ranks.size(); ++k)
    if (s >= GetPointsRequired(currentEvent->Ranks[k].PointRequirement)) return static_cast<int32_t>(k) + 1;
  return static_cast<int32_t>(currentEvent->Ranks.size()) + 1;
}

// Stores finalRank and tempResult together, so they describe the same run. The reward is kept with
// its base amounts; scaling happens at the claim.
bool EventManager::CalculateEndResult() {
  if (!currentEvent || !meta) {
    Log::Error(kNoState);
    return false;
  }
  if (meta->GetStatus() != Status::COMPLETED) {
    Log::Warning(kNotCompleted);
    return false;
  }
  const int32_t s = meta->CurrentValue;
  const EventData::RankData* first = GetFirstPlazePrice();
  if (first && s >= GetPointsRequired(first->PointRequirement)) {
    finalRank = 0;
    tempResult = *first;
    return true;
  }
  const auto& ranks = currentEvent->Ranks;
  if (ranks.empty()) {
    Log::Warning("Event " + currentEvent->id + " has no places below first; a run short of first place earns nothing");
    finalRank = 1;
    tempResult = EventData::RankData{};
    return true;
  }
  for (size_t k = 0; k < ranks.size(); ++k)
    if (s >= GetPointsRequired(ranks[k].PointRequirement)) {
      finalRank = static_cast<int32_t>(k) + 1;
      tempResult = ranks[k];
      return true;
    }
  // A score below every threshold still gets the last rank and its reward, whereas GetCurrentPlace
  // reports one place lower for the same score.
  finalRank = static_cast<int32_t>(ranks.size());
  tempResult = ranks.back();
  return true;
}

void EventManager::ShowResult(float buttonDelay) {
  if (!meta || meta->GetStatus() != Status::COMPLETED) return Log::Warning(kNotCompleted);
  // A cached result is reused, so reopening the view shows the same prize that the claim will pay.
  if (!tempResult && !CalculateEndResult()) return;
  OnShowResult().Raise(finalRank, *tempResult, buttonDelay);
}

bool EventManager::ClaimReward() {
  if (!currentEvent || !meta) {
    Log::Error(kNoState);
    return false;
  }
  if (meta->GetStatus() != Status::COMPLETED) {
    Log::Warning(kNotCompleted);
    return false;
  }
  if (!tempResult && !CalculateEndResult()) return false;
  // A copy is needed because tempResult is cleared below while the suit skills are still to be
  // researched.
  const EventData::RankData result = *tempResult;
  ResourceManager* rm = ResourceManager::Ins();
  if (rm) {
    // Gems and tokens are scaled by the wins before this one, so they must be paid before
    // TotalWins goes up.
    if (rm->RT_HardCurrency) rm->AddResource(rm->RT_HardCurrency, GetGemsReward(result.GemReward), true, false, true);
    if (RT_EventToken) rm->AddResource(RT_EventToken, GetTokenReward(result.TokenReward), true, false, true);
  }
  if (rm && RT_EventParticipations) rm->AddResource(RT_EventParticipations, 1, true, false, false);
  if (finalRank == 0) {
    if (rm && RT_EventWins) rm->AddResource(RT_EventWins, 1, true, false, false);
    // The stored count stops at MaxWins unless that is -1, while RT_EventWins goes on counting.
    if (meta->TotalWins < currentEvent->MaxWins || currentEvent->MaxWins == -1) {
      ++meta->TotalWins;
      // Written before TriggerNextEvent, which reads this key for its fresh state; with a single
      // event in the list a later write would lose the win.
      PreferenceStore::Current().SetInt(kWinsPrefix + currentEvent->id, meta->TotalWins);
    }
  }
  Log::Info("Event " + currentEvent->id + " claimed: place " + std::to_string(finalRank + 1) + ", score " +
            std::to_string(meta->CurrentValue));
  meta->UnlockedDoubleIncome = false;
  // Without this reset the next run would show and pay this run's prize.
  tempResult.reset();
  RunLinks::ShowPanel("[Panel] Game HUD");
  StopRunRoutines();
  // Replaces the COMPLETED state with a WAITING one, which makes a second claim fail the status
  // check above.
  TriggerNextEvent();
  // Research saves as it goes: the suit comes after the move to the next event, so no save
  // pass can see a paid run that still waits to be claimed.
  if (SkillManager* sm = SkillManager::Ins())
    for (const SkillObject* node : result.Suit.Skills) sm->ResearchSkill(node->ID);
  OnJoinedEvent().Raise();
  // The prize and the next event's state reach the store in one pass, so a restart can
  // neither lose the prize nor pay it again.
  try {
    SaveManager::RequestSave();
  } catch (const std::exception& e) {
    // A failed save is logged and not passed on: the prize has already been paid in memory, so the
    // claim still counts as done.
    Log::Error(std::string("Saving after the event claim failed: ") + e.what());
  }
  return true;
}

// The flag belongs to the current event's state, so it can be bought once per run and is gone with
// the next event. Points scored before the purchase are not doubled.
bool EventManager::DoubleIncome() {
  ResourceManager* rm = ResourceManager::Ins();
  if (!meta || meta->UnlockedDoubleIncome || !rm || !rm->RT_HardCurrency) return false;
  if (!rm->HasResource(rm->RT_HardCurrency, GemCostForIncomeDoubler, true)) return false;
  // Paid through the ledger's consume, so the price never counts as gems earned.
  if (!rm->ConsumeResource(ResourceData(rm->RT_HardCurrency, GemCostForIncomeDoubler))) return false;
  // Set only after the payment went through, so a refused charge leaves the doubler locked.
  meta->UnlockedDoubleIncome = true;
  rm->RT_HardCurrency->TriggerUpdate();
  OnEventUpdated().Raise();
  return true;
}

void EventManager::Save() {
  EventSaveWrapper w;
  w.CountdownTime = FormatUtc(cooldownEndDate);
  w.EventIndex = eventIndex;
  if (meta) {
    // The text form is refreshed here because it is the one that gets written; EndDate itself is
    // not part of the JSON.
    meta->EndDateStr = FormatUtc(meta->EndDate);
    w.CurrentEventMetaData = meta;
  }
  SaveManager::Save(kSaveKey, w);
}

void to_json(nlohmann::json& j, const EventManager::EventMetaData& m) {
  j = {{"ID", m.ID},
       {"TotalWins", m.TotalWins},
       {"CurrentValue", m.CurrentValue},
       {"EndDateStr", m.EndDateStr},
       {"UnlockedDoubleIncome", m.UnlockedDoubleIncome},
       {"Status", m.Status}};
}
// Leaves EndDate at its default; whoever reads the state must parse EndDateStr, as Start does.
// Negative wins and scores become 0.
void from_json(const nlohmann::json& j, EventManager::EventMetaData& m) {
  m.ID = JsonGet<std::string>(j, "ID", "");
  m.TotalWins = std::max(0, JsonGet<int32_t>(j, "TotalWins", 0));
  m.CurrentValue = std::max(0, JsonGet<int32_t>(j, "CurrentValue", 0));
  m.EndDateStr = JsonGet<std::string>(j, "EndDateStr", "");
  m.UnlockedDoubleIncome = JsonGet<bool>(j, "UnlockedDoubleIncome", false);
  m.Status = JsonGet<int32_t>(j, "Status", 0);
}
void to_json(nlohmann::json& j, const EventManager::EventSaveWrapper& w) {
  j = {{"CountdownTime", w.CountdownTime}, {"EventIndex", w.EventIndex}};
  // A missing state is written as an explicit null, which LoadEventRecord accepts as no event yet.
  j["CurrentEventMetaData"] = w.CurrentEventMetaData ? nlohmann::json(*w.CurrentEventMetaData) : nlohmann::json();
}
void from_json(const nlohmann::json& j, EventManager::EventSaveWrapper& w) {
  w.CountdownTime = JsonGet<std::string>(j, "CountdownTime", "");
  w.EventIndex = JsonGet<int32_t>(j, "EventIndex", 0);
  // Reset first, so a reused wrapper does not keep an old state when the JSON has none.
  w.CurrentEventMetaData.reset();
  if (auto it = j.find("CurrentEventMetaData"); it != j.end() && it->is_object())
    w.CurrentEventMetaData = it->get<EventManager::EventMetaData>();
}

}  // namespace ev
