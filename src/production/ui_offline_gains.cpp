/*
 * Pays the player for time spent away. The UTC moment of leaving sits in the preference store;
 * shortly after start-up or resume, CheckTimer measures the stretch since then and, if it is long
 * enough, has Show fill the panel with amounts worked out from per-minute rates. Double raises
 * those amounts, Claim pays them and starts a new stretch. The accepted flag in the store ties
 * this together: while it is 0, ordinary saves, pauses and quits leave the stored moment alone, so
 * an unclaimed stretch keeps growing up to the cap, even across a restart.
 */
#include "production/ui_offline_gains.h"

#include <algorithm>
#include <cmath>

#include "core/helper.h"
#include "core/save_manager.h"
#include "economy/player_stat_source.h"
#include "economy/resource_manager.h"
#include "economy/stat_type.h"
#include "engine/log.h"
#include "engine/preference_store.h"
#include "engine/prefab.h"
#include "engine/time.h"
#include "research/skill_type.h"
#include "run/area_info.h"
#include "run/area_manager.h"
#include "run/wave_manager.h"

namespace ev {

EV_REGISTER_COMPONENT(UIOfflineGains, "UIOfflineGains");

namespace {
UtcTime Now() { return WallClock::Current().UtcNow(); }
constexpr Color kYellow{1.0f, 0.85f, 0.25f, 1.0f};
}  // namespace

// The gain list is rebuilt from empty, so reading twice does not pile up entries. An entry that is
// no object, or whose type does not resolve, is left out, and its resource then counts as having
// no rate.
void UIOfflineGains::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  DefaultResources = ResourceData::ListFromJson(f, "DefaultResources", db, "UIOfflineGains");
  OfflineGainValues.clear();
  if (auto it = f.find("OfflineGainValues"); it != f.end() && it->is_array())
    for (const auto& e : *it) {
      if (!e.is_object()) continue;
      GainMultiplier g;
      g.Type = db.Ref<ResourceType>(e, "Type", "UIOfflineGains");
      g.Value1 = JsonGet<double>(e, "Value1", 0);
      g.Value2 = JsonGet<double>(e, "Value2", 0);
      g.Value3 = JsonGet<double>(e, "Value3", 0);
      g.Value4 = JsonGet<double>(e, "Value4", 0);
      if (g.Type) OfflineGainValues.push_back(g);
    }
  GoldMultiplier = JsonGet<float>(f, "GoldMultiplier", GoldMultiplier);
  SecondsBeforeValid = JsonGet<int32_t>(f, "SecondsBeforeValid", SecondsBeforeValid);
  MaxSeconds = JsonGet<int32_t>(f, "MaxSeconds", MaxSeconds);
  SKT_Mining = db.Ref<SkillType>(f, "SKT_Mining", "UIOfflineGains");
  ST_OfflineTime = db.Ref<StatType>(f, "ST_OfflineTime", "UIOfflineGains");
  DisplayCount = JsonGet<int32_t>(f, "DisplayCount", DisplayCount);
}

void UIOfflineGains::Awake() {
  SetIns(this);
  if (DefaultResources.size() < 4)
    Log::Warning("UIOfflineGains has " + std::to_string(DefaultResources.size()) +
                 " resource slots; the panel needs at least four");
  // CapSeconds multiplies by this value, so a negative one would make the cap negative.
  if (MaxSeconds < 0) MaxSeconds = 0;
  if (SecondsBeforeValid < 0) SecondsBeforeValid = 0;
}

void UIOfflineGains::Start() { pendingCheck = StartRoutine(CheckAfterRealSeconds(0.1)); }

void UIOfflineGains::OnEnable() {
  // Every save pass after the start-up check marks the player as present, so a session that
  // ends without a clean quit is not paid again as time away.
  saveWatch = Subscription(SaveManager::OnPreSaving(), [this] {
    // Until the first check has run, the stored moment is still the one the player left at;
    // writing now over it would wipe out the stretch about to be paid.
    if (checkedOnce) SetOfflineTimer(false);
  });
}

void UIOfflineGains::OnDisable() { saveWatch.Reset(); }

void UIOfflineGains::OnApplicationPause(bool paused) {
  if (paused) {
    SetOfflineTimer(false);
    return;
  }
  // Drops a check that is still waiting, so start-up and resume do not both run one.
  StopRoutine(pendingCheck);
  // Game time passes at timeScale, so the factor keeps the wait near 0.1 real seconds: at scale 2
  // it is 0.2 game seconds.
  pendingCheck = StartRoutine(CheckAfterGameSeconds(0.1 * Time::timeScale));
}

void UIOfflineGains::OnApplicationQuit() { SetOfflineTimer(false); }

Routine UIOfflineGains::CheckAfterRealSeconds(double seconds) {
  co_await WaitForSecondsRealtime(seconds);
  CheckTimer();
}

Routine UIOfflineGains::CheckAfterGameSeconds(double seconds) {
  co_await WaitForSeconds(seconds);
  CheckTimer();
}

// Empty both for a missing key and for text that does not parse; CheckTimer tells the two apart
// with HasKey.
std::optional<UtcTime> UIOfflineGains::StoredMoment(const char* key) const {
  PreferenceStore& prefs = PreferenceStore::Current();
  if (!prefs.HasKey(key)) return std::nullopt;
  return ParseUtc(prefs.GetString(key));
}

void UIOfflineGains::StoreNow(const char* key) { PreferenceStore::Current().SetString(key, FormatUtc(Now())); }

// The stat counts whole units of MaxSeconds: with 7200 and a stat of 2.9 the cap is 14400. A stat
// below 1 gives a cap of 0, and the 1e6 limit keeps the product well inside 64 bits.
int64_t UIOfflineGains::CapSeconds() const {
  float units = ST_OfflineTime ? PlayerStatSource::Get(ST_OfflineTime) : 1.0f;
  if (!std::isfinite(units) || units < 0) units = 0;
  return static_cast<int64_t>(MaxSeconds) * static_cast<int64_t>(std::floor(std::min(units, 1e6f)));
}

// Counts from the later of leaving and the last claim. If a claim was made at 12:00 and the clock
// then went back to 10:00, nothing accrues until 12:00 has passed again.
double UIOfflineGains::SecondsAway() const {
  std::optional<UtcTime> last = StoredMoment(kLastTimePlayedKey);
  if (!last) return 0;
  if (std::optional<UtcTime> counted = StoredMoment(kCountedUntilKey)) last = std::max(*last, *counted);
  return std::max(0.0, SecondsBetween(*last, Now()));
}

// With nothing unclaimed the count starts now and the whole cap is left. A last claim that lies
// 600 s in the future adds to that: a cap of 7200 gives 7800.
double UIOfflineGains::SecondsUntilCapFull() const {
  const int64_t cap = CapSeconds();
  if (cap <= 0) return 0;
  const bool unclaimed = PreferenceStore::Current().GetInt(kAcceptedKey, 1) != 1;
  const UtcTime now = Now();
  std::optional<UtcTime> from = unclaimed ? StoredMoment(kLastTimePlayedKey) : std::nullopt;
  if (!from) from = now;
  // A stretch already paid for (the clock was set back) is not counted again.
  if (std::optional<UtcTime> counted = StoredMoment(kCountedUntilKey)) from = std::max(*from, *counted);
  return std::max(0.0, static_cast<double>(cap) - SecondsBetween(*from, now));
}

Event<>& UIOfflineGains::OnEarningsShown() {
  static Event<> e;
  return e;
}

void UIOfflineGains::CheckTimer(bool forceTime) {
  checkedOnce = true;
  if (!ResourceManager::Ins()) return;
  PreferenceStore& prefs = PreferenceStore::Current();
  if (!prefs.HasKey(kLastTimePlayedKey)) StoreNow(kLastTimePlayedKey);
  if (!StoredMoment(kLastTimePlayedKey)) {
    // Unreadable: counting starts again now, so nothing unbounded is paid for it.
    Log::Warning("The stored moment of leaving \"" + prefs.GetString(kLastTimePlayedKey) +
                 "\" cannot be read; earnings while away count from now");
    StoreNow(kLastTimePlayedKey);
    return;
  }
  const double elapsed = SecondsAway();
  if (elapsed < SecondsBeforeValid) return;
  const int64_t cap = CapSeconds();
  const double counted = forceTime ? elapsed : std::min<double>(elapsed, static_cast<double>(cap));
  TimerText = Helper::FormatTime(static_cast<float>(std::floor(counted)));  // whole seconds away
  CapReached = static_cast<int64_t>(std::floor(elapsed)) >= cap;
  // Show gets the uncapped minutes and limits them itself. For 10000 s away and a cap of 7200 s,
  // the text covers 7200 s and Show cuts 166 minutes to 120. The 1e9 bound keeps the cast within
  // int.
  Show(static_cast<int>(std::min(elapsed / 60.0, 1e9)), 1, forceTime);
  OnEarningsShown().Raise();
}

// Also runs for a stretch shown before but not claimed; doubled is still set if Double was used in
// this session, so the new amounts are worked out doubled.
void UIOfflineGains::Show(int minutes, float multiplier, bool forceTime) {
  Caption = doubled ? "Doubled Earnings..." : "You earned...";
  CaptionColor = doubled ? kYellow : Color::White();
  DoubleOffered = !doubled;
  ClaimOffered = doubled;
  if (!forceTime) minutes = static_cast<int>(std::clamp<int64_t>(minutes, 1, std::max<int64_t>(1, CapSeconds() / 60)));
  // From here until Claim, SetOfflineTimer leaves the stored moment alone unless forced.
  PreferenceStore::Current().SetInt(kAcceptedKey, 0);
  Shown = DefaultResources;
  AreaManager* am = AreaManager::Ins();
  const HeroesAreaInfo* zone = am ? am->GetCurrentInfo() : nullptr;
  if (!Shown.empty() && zone && zone->SoftCurrency) Shown[0] = ResourceData(zone->SoftCurrency, Shown[0].Amount);
  CalculateResources(Shown, minutes, multiplier, doubled);
  IsOpen = true;
  OnChanged.Raise();
}

// Matches by name, not by pointer; the first of several entries for one resource wins.
const UIOfflineGains::GainMultiplier* UIOfflineGains::FindGain(const ResourceType* authored) const {
  for (const GainMultiplier& g : OfflineGainValues)
    if (g.Type && authored && g.Type->name == authored->name) return &g;
  return nullptr;
}

void UIOfflineGains::CalculateResources(std::vector<ResourceData>& temp, int minutes, float multiplier,
                                        bool doubledNow) {
  AreaManager* am = AreaManager::Ins();
  const int zone = AreaManager::CurrentAreaIndex;
  // Slots 2 and 3 take the zone's resources 0 and 1. Their rates are still looked up by the
  // authored type in DefaultResources, so one gain entry serves every zone.
  for (size_t slot : {size_t{2}, size_t{3}}) {
    ResourceType* local = am ? am->GetZoneResource(zone, static_cast<int>(slot) - 2) : nullptr;
    if (slot < temp.size() && local) temp[slot] = ResourceData(local, temp[slot].Amount);
  }
  const AreaManager* area = am;
  const HeroesAreaInfo* info = area ? area->GetCurrentInfo() : nullptr;
  const ResourceType* soft = info ? info->SoftCurrency : nullptr;
  const ResourceManager* rm = ResourceManager::Ins();
  const WaveManager* wm = WaveManager::Ins();
  const double miningLevel = rm && SKT_Mining && SKT_Mining->RT_Level ? rm->GetAmount(SKT_Mining->RT_Level) : 0;
  const size_t shown = std::min(temp.size(), static_cast<size_t>(std::max(0, DisplayCount)));
  for (size_t i = 0; i < shown; ++i) {
    double perMinute = 0;
    if (soft && temp[i].Type == soft) {
      // Single precision, as the rate is authored: 0.7 x 5 is 3.5 there and rounds to 4.
      const float rate = static_cast<float>(wm ? wm->CurrentGoldRate() : 5);
      // Rounded per minute, before the minutes are applied: a rate of 4 over 120 minutes gives
      // 480, where 3.5 would give 420.
      perMinute = Helper::RoundHalfEven(static_cast<double>(GoldMultiplier * rate));
    } else if (const GainMultiplier* g = i < DefaultResources.size() ? FindGain(DefaultResources[i].Type) : nullptr) {
      // With values 2, 3, 1, 4 and mining level 5 this is 2 * (3 + 4 + (5 - 1)) = 22 a minute.
      perMinute = g->Value1 * (g->Value2 + g->Value4 + (miningLevel - g->Value3));
    } else {
      Log::Warning("UIOfflineGains has no gain values for " +
                   (i < DefaultResources.size() && DefaultResources[i].Type ? DefaultResources[i].Type->name : "a slot"));
    }
    // A rate below zero (a low mining level against the coefficients) pays nothing, never a debt.
    if (!std::isfinite(perMinute) || perMinute < 0) perMinute = 0;
    const double amount =
        Helper::RoundHalfAwayFromZero((doubledNow ? 2.0 : 1.0) * perMinute * minutes * static_cast<double>(multiplier));
    temp[i].Amount = std::isfinite(amount) && amount > 0 ? amount : 0;
  }
}

// Works once per claim, on the amounts already shown. The flag stays set until Claim clears it.
void UIOfflineGains::Double() {
  if (doubled || !IsOpen) return;
  for (ResourceData& r : Shown) r.Amount = Helper::RoundHalfEven(r.Amount * 2);
  doubled = true;
  Caption = "Doubled Earnings...";
  CaptionColor = kYellow;
  DoubleOffered = false;
  ClaimOffered = true;
  OnChanged.Raise();
}

void UIOfflineGains::Claim() {
  if (!IsOpen) return;  // a second press of a closed panel pays nothing
  PreferenceStore& prefs = PreferenceStore::Current();
  // The stretch is settled and the panel closed before anything is paid, so a save or a second
  // Claim set off by AddResource cannot pay it again.
  prefs.SetInt(kAcceptedKey, 1);
  StoreNow(kLastTimePlayedKey);
  StoreNow(kCountedUntilKey);
  IsOpen = false;
  if (ResourceManager* rm = ResourceManager::Ins())
    for (const ResourceData& r : Shown) {
      const double a = Helper::RoundHalfEven(r.Amount);
      if (r.Type && a > 0) rm->AddResource(r.Type, a, true, false, false);
    }
  doubled = false;
  Hide();
}

// Closes the panel without settling it: the accepted flag and doubled stay as they are, and a
// waiting check is dropped so it cannot reopen the panel.
void UIOfflineGains::Hide() {
  IsOpen = false;
  StopRoutine(pendingCheck);
  DoubleOffered = ClaimOffered = false;
  OnChanged.Raise();
}

// A missing flag counts as accepted, so a new player's moment is stored. A forced call moves the
// moment even over an unclaimed stretch and closes the panel unpaid.
void UIOfflineGains::SetOfflineTimer(bool force) {
  if (PreferenceStore::Current().GetInt(kAcceptedKey, 1) != 1 && !force) return;
  StoreNow(kLastTimePlayedKey);
  if (force) Hide();
}

}  // namespace ev
