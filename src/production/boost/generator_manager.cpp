/*
 * Runs the generator, which pays power by the minute until its end date. BuffCount is the level,
 * endDate the moment it runs out, and TimeRemaining the whole seconds between now and then.
 * IncreasePower raises the level and extends the end, the Production routine pays while the game
 * runs, and SkipTime and CatchUp pay for time that passed without it. Level n uses index n - 1 of
 * Buffs, powerLevels and buffLength.
 */
#include "production/boost/generator_manager.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "economy/player_stat_source.h"
#include "economy/resource_manager.h"
#include "engine/log.h"
#include "engine/preference_store.h"
#include "engine/time.h"
#include "production/boost/temp_buff_data.h"
#include "production/boost/temp_buff_manager.h"
#include "research/skill_manager.h"

namespace ev {

EV_REGISTER_ASSET(GeneratorSettings, "GeneratorSettings");

void GeneratorSettings::Load(const json& f, AssetDatabase& db) {
  Buffs = db.RefList<TempBuffData>(f, "Buffs", name);
  RT_GeneratorPower = db.Ref<ResourceType>(f, "RT_GeneratorPower", name);
  ST_GeneratorProductionRate = db.Ref<StatType>(f, "ST_GeneratorProductionRate", name);
  powerLevels = JsonGet<std::vector<int32_t>>(f, "powerLevels", {1, 2, 3});
  // Hours of running time added by each level; the defaults add up to 4 hours at level 3.
  buffLength = JsonGet<std::vector<int32_t>>(f, "buffLength", {1, 1, 2});
  MaxBuffLength = JsonGet<int32_t>(f, "MaxBuffLength", 14400);
}

void to_json(nlohmann::json& j, const GeneratorSave& s) {
  j = nlohmann::json{{"BuffCount", s.BuffCount}, {"EndDate", s.EndDate}, {"LastSaved", s.LastSaved}};
}


GeneratorManager::GeneratorManager(const GeneratorSettings* s) {
  if (!s) return;
  Buffs = s->Buffs;
  RT_GeneratorPower = s->RT_GeneratorPower;
  ST_GeneratorProductionRate = s->ST_GeneratorProductionRate;
  powerLevels = s->powerLevels;
  buffLength = s->buffLength;
  MaxBuffLength = s->MaxBuffLength;
}

void GeneratorManager::Awake() {
  SetIns(this);
  RegisterSaveable();
  // Until a record is loaded, the end is now, so the generator reads as having no time left.
  endDate = Now();
}

void GeneratorManager::OnEnable() {
  // The rate is a product with a player stat that skills can change, so it is worked out again
  // after a skill change.
  skillWatch = Subscription(SkillManager::OnSkillChanged(), [this](SkillObject*) { RecomputeRate(); });
}

void GeneratorManager::OnDisable() { skillWatch.Reset(); }

void GeneratorManager::OnDestroy() {
  skillWatch.Reset();
  SaveManager::UnregisterSaveable(this);
  if (Ins() == this) SetIns(nullptr);
}

void GeneratorManager::RegisterSaveable() { SaveManager::RegisterSaveable(this, kSaveableId); }

// The shortest list sets the limit, so an index below it is valid in all three: 3 buffs, 3 power
// levels and 2 lengths give 2 levels.
int GeneratorManager::MaxLevel() const {
  return static_cast<int>(std::min({Buffs.size(), powerLevels.size(), buffLength.size()}));
}

const TempBuffData* GeneratorManager::FindBuff(const std::string& id) const {
  for (const TempBuffData* b : Buffs)
    if (b && b->ID == id) return b;
  return nullptr;
}

// Past the end the result turns negative, which is why callers compare with <= 0 or clamp.
int32_t GeneratorManager::WholeSecondsLeft() const {
  // Cut toward zero, so a generator a fraction of a second from its end reads 0.
  return static_cast<int32_t>(std::trunc(SecondsBetween(Now(), endDate)));
}

// A production stat of 1.5 at level 2 with the default powerLevels gives 1.5 * 2 = 3 per minute. A
// level outside the list gives 0.
void GeneratorManager::RecomputeRate() {
  if (BuffCount <= 0 || BuffCount > static_cast<int>(powerLevels.size())) {
    CurrentPowerRate = 0;
    return;
  }
  CurrentPowerRate = PlayerStatSource::Get(ST_GeneratorProductionRate) * static_cast<float>(powerLevels[BuffCount - 1]);
}

void GeneratorManager::Pay(double minutes) {
  if (minutes <= 0 || CurrentPowerRate == 0) return;
  ResourceManager* rm = ResourceManager::Ins();
  if (!rm || !RT_GeneratorPower) return;
  rm->AddResource(RT_GeneratorPower, static_cast<double>(CurrentPowerRate) * minutes, true, false, true);
}

bool GeneratorManager::IncreasePower() {
  const int levels = MaxLevel();
  const int L = BuffCount;
  if (levels <= 0) {
    Log::Warning("The generator has no levels in its content; nothing to power up");
    return false;
  }
  if (L >= levels) {
    // Back to just under the full running time, keeping the position within the minute.
    int64_t fullHours = 0;
    for (int i = 0; i < levels; ++i) fullHours += buffLength[static_cast<size_t>(i)];
    const auto left = endDate - Now();
    const auto withinMinute = left.count() > 0 ? left % std::chrono::minutes(1) : std::chrono::milliseconds(0);
    // With the default 4 hours and 2:10:25 left, the 25 s are kept and 3:59:25 is left afterwards.
    // The running Production routine needs no restart, because its place within the minute has not
    // moved.
    endDate = Now() + std::chrono::hours(fullHours) - std::chrono::minutes(1) + withinMinute;
    TimeRemaining = WholeSecondsLeft();
    return true;
  }
  // An end date from an earlier run lies in the past and would swallow part of the added hours.
  if (L == 0) endDate = Now();
  if (TempBuffManager* tb = TempBuffManager::Ins()) tb->ActivateBuff(Buffs[static_cast<size_t>(L)], -1, true, true);
  // Time adds up across levels: 30 minutes left at level 1 become 1:30:00 at level 2 with the
  // default lengths.
  endDate += std::chrono::hours(buffLength[static_cast<size_t>(L)]);
  BuffCount = L + 1;
  RecomputeRate();
  TimeRemaining = WholeSecondsLeft();
  // From a higher level the routine is already running and picks up the new rate at its next
  // payment.
  if (L == 0) RestartProduction();
  OnGeneratorStarted.Raise();
  return true;
}

void GeneratorManager::SkipTime(double seconds) {
  // Written as a negation so that NaN is refused too.
  if (BuffCount <= 0 || !(seconds > 0)) return;
  // The routine's place within the minute is wrong after the jump. It starts afresh below, or
  // stays stopped if the generator ends here, until IncreasePower starts it again.
  StopRoutine(production);
  const int32_t left = std::max(0, WholeSecondsLeft());
  // Pays whole minutes, and no more than are left: 200 s asked with 150 s left pays min(3, 2) = 2
  // minutes, and the end moves by 150 s. This must come before the rate is cleared below.
  const double minutes = std::min(std::floor(seconds / 60.0), static_cast<double>(left / 60));
  Pay(minutes);
  endDate = AddSeconds(endDate, -std::min(seconds, static_cast<double>(left)));
  TimeRemaining = WholeSecondsLeft();
  if (TimeRemaining <= 0) {
    TimeRemaining = 0;
    endDate = Now();
    BuffCount = 0;
    CurrentPowerRate = 0;
    OnGeneratorFinished.Raise();  // the level buffs run out on their own
    return;
  }
  OnGeneratorStarted.Raise();
  RestartProduction();
}

void GeneratorManager::RestartProduction() {
  // Stopping the old routine first keeps two of them from paying for the same minute.
  StopRoutine(production);
  if (GetNode().ActiveInHierarchy()) production = StartRoutine(Production());
}

Routine GeneratorManager::Production() {
  int32_t lastMinute = -1;
  for (;;) {
    if (BuffCount <= 0) {
      co_await NextFrame();
      continue;
    }
    // Seconds already gone in the current minute: with 3590 s left, 3590 % 60 is 50, so it starts
    // at 10.
    NextPowerIncrease = TimeRemaining % 60 == 0 ? 0.0f : 60.0f - static_cast<float>(TimeRemaining % 60);
    lastMinute = TimeRemaining / 60;
    while (NextPowerIncrease < 60 && TimeRemaining > 0) {
      NextPowerIncrease += static_cast<float>(Time::unscaledDeltaTime);
      TimeRemaining = WholeSecondsLeft();
      co_await NextFrame();
    }
    // The frame count above can run ahead of the clock, so payment also waits until the clock has
    // passed the minute. From 3590 s lastMinute is 59: 3540 still waits, 3539 falls in minute 58
    // and pays.
    while (!(TimeRemaining <= 0 || (TimeRemaining % 60 != 0 && TimeRemaining / 60 != lastMinute))) {
      TimeRemaining = WholeSecondsLeft();
      co_await NextFrame();
    }
    NextPowerIncrease = 0;
    // Paid before the end is handled, since that clears the rate and the last minute would be
    // lost.
    Pay(1);
    if (TimeRemaining <= 0) {
      if (TempBuffManager* tb = TempBuffManager::Ins())
        for (const TempBuffData* b : Buffs)
          if (b) tb->CancelBuff(b->ID);
      BuffCount = 0;
      CurrentPowerRate = 0;
      TimeRemaining = 0;
      OnGeneratorFinished.Raise();
    }
    co_await NextFrame();
  }
}

void GeneratorManager::Start() { Load(); }

void GeneratorManager::Load() {
  if (loaded) return;
  // Set before the work, so a second call does not pay for the time away again.
  loaded = true;
  // Stored buffs first: a running generator finds its level buffs as they were saved.
  if (TempBuffManager* tb = TempBuffManager::Ins()) tb->EnsureLoaded();
  // Field by field (see core/record_reader.h). A level without a readable end date is no
  // running generator; without a readable last save, the last time played stands in for it.
  int32_t count = 0;
  std::optional<UtcTime> end, saved;
  const RecordLoad found = SaveManager::LoadRecord(kSaveKey, [&](RecordReader& r) {
    RecordFields root = r.Root({"BuffCount", "EndDate", "LastSaved"});
    // The level is clamped to what the content offers now, as it is used as an index into the
    // level lists.
    root.Read("BuffCount", count, 0, MaxLevel(), RecordFields::Bounds::CLAMP);
    std::string text;
    if (root.Read("EndDate", text) && !(end = ParseUtc(text))) root.Problem("EndDate", "is not a date");
    text.clear();
    if (root.Read("LastSaved", text) && !(saved = ParseUtc(text))) root.Problem("LastSaved", "is not a date");
  });
  if (found != RecordLoad::READ) return;
  if (!saved) saved = ParseUtc(PreferenceStore::Current().GetString("lastTimePlayed"));
  BuffCount = end ? count : 0;
  endDate = end.value_or(Now());
  // With neither date readable the end date stands in, and CatchUp then finds no minutes to pay.
  const UtcTime lastSaved = saved.value_or(endDate);
  CatchUp(lastSaved, true);
}

// Pays for the time from since until now or the end, whichever came first, then ends or resumes
// the generator. restoreBuffs is true after loading and false on return from the background.
void GeneratorManager::CatchUp(UtcTime since, bool restoreBuffs) {
  RecomputeRate();
  const UtcTime now = Now();
  const bool stopped = now >= endDate;
  // Away from 10:00 to 12:00 with an end at 10:30 pays 30 minutes. The reference must be taken
  // before endDate is moved to now.
  const UtcTime reference = stopped ? endDate : now;
  if (stopped) endDate = now;
  const double minutes = std::floor(SecondsBetween(since, reference) / 60.0);
  if (minutes > 0) Pay(minutes);
  if (stopped) {
    const bool wasRunning = BuffCount > 0;
    BuffCount = 0;
    CurrentPowerRate = 0;
    TimeRemaining = 0;
    // Back from the background: it ended as it would have on screen, its level buffs with it.
    // (Found ended at a start, the restored buffs run out on their own.)
    if (wasRunning && !restoreBuffs) {
      if (TempBuffManager* tb = TempBuffManager::Ins())
        for (const TempBuffData* b : Buffs)
          if (b) tb->CancelBuff(b->ID);
      OnGeneratorFinished.Raise();
    }
    return;
  }
  if (BuffCount <= 0) return;
  // A level buff still held from the buff record keeps the time it was saved with; granting
  // it again here would add a whole duration at every restart.
  if (TempBuffManager* tb = TempBuffManager::Ins(); tb && restoreBuffs)
    for (int i = 0; i < BuffCount; ++i)
      if (const TempBuffData* b = Buffs[static_cast<size_t>(i)]; b && !tb->FindActive(b->ID))
        tb->ActivateBuff(b, -1, true, true);
  // The buffs just restored may change the production stat, so the rate from the top of the method
  // may be out of date.
  RecomputeRate();
  TimeRemaining = WholeSecondsLeft();
  NextPowerIncrease = 60.0f - static_cast<float>(TimeRemaining % 60);
  OnGeneratorStarted.Raise();
  RestartProduction();
}

void GeneratorManager::OnApplicationPause(bool paused) {
  if (paused) {
    if (BuffCount <= 0) return;
    // CatchUp pays for the time away, so the routine must not; CatchUp starts it again if time is
    // left.
    StopRoutine(production);
    // Rounded down to the clock minute: a pause at 10:00:40 ended at 10:05:10 counts from 10:00:00
    // and pays 5 minutes.
    pausedAt = std::chrono::floor<std::chrono::minutes>(Now());
    return;
  }
  // No start of a pause is held if the generator was not running, so there is nothing to catch up
  // on.
  if (!pausedAt) return;
  const UtcTime since = *pausedAt;
  pausedAt.reset();
  CatchUp(since, false);
}

void GeneratorManager::Save() {
  GeneratorSave s;
  s.BuffCount = BuffCount;
  s.EndDate = FormatUtc(endDate);
  const UtcTime now = Now();
  // Rounded down as in OnApplicationPause, so Load counts the minutes away in the same manner.
  s.LastSaved = FormatUtc(std::chrono::floor<std::chrono::minutes>(now));
  SaveManager::Save(kSaveKey, s);
}

}  // namespace ev
