/*
 * Keeps the wave counters as resources in ResourceManager, so this component holds only the types
 * to look up and the rounds per wave. Wave changes go through AdvanceWave or SetWave, which write
 * the current wave, raise the highest marks, bring the round in line and only then tell the
 * listeners. The round is derived from the wave by FollowWave and is not counted separately. Reads
 * give 0 when the manager or a counter type is absent.
 */
#include "run/wave_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "combat/combat_context.h"
#include "core/statistic_manager.h"
#include "economy/resource_manager.h"
#include "engine/asset_database.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "run/run_text.h"

namespace ev {

EV_REGISTER_COMPONENT(WaveManager, "WaveManager");

namespace {
using Stats = StatisticManager::StatisticTypes;

// Amounts are doubles, and casting one outside the int range is undefined, so it is clamped first.
// 3.9 becomes 3 and NaN becomes 0.
int TruncateToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int>(v);
}

// Pairs a name with a member pointer. The same name serves as the prefab field and as the asset to
// fall back on, so a new counter needs just one more table row.
struct CounterRef {
  const char* name;
  ResourceType* WaveManager::*field;
};
const CounterRef kCounters[] = {
    {"RT_WaveCurrent", &WaveManager::RT_WaveCurrent},
    {"RT_WaveRound", &WaveManager::RT_WaveRound},
    {"RT_WaveHighest", &WaveManager::RT_WaveHighest},
    {"RT_WaveHighestCompleted", &WaveManager::RT_WaveHighestCompleted},
    {"RT_WaveHighestPerPrestige", &WaveManager::RT_WaveHighestPerPrestige},
    {"RT_WaveHighestCompletedPerPrestigeWon", &WaveManager::RT_WaveHighestCompletedPerPrestigeWon},
};
}  // namespace

Event<>& WaveManager::OnWaveChanged() {
  static Event<> e;
  return e;
}
Event<>& WaveManager::OnRoundChanged() {
  static Event<> e;
  return e;
}

void WaveManager::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  for (const auto& c : kCounters)
    if (f.contains(c.name)) this->*c.field = db.Ref<ResourceType>(f, c.name, "WaveManager");
  RoundsPerWave = JsonGet<int32_t>(f, "RoundsPerWave", RoundsPerWave);
  if (RoundsPerWave < 1) {
    Log::Warning("WaveManager RoundsPerWave is " + std::to_string(RoundsPerWave) + "; a wave has 1 round");
    RoundsPerWave = 1;
  }
}

void WaveManager::ResolveDefaults() {
  AssetDatabase* db = AssetDatabase::Current();
  for (const auto& c : kCounters) {
    // A type given by the prefab wins; the database is asked only for those still empty.
    if (this->*c.field) continue;
    if (db) this->*c.field = db->Get<ResourceType>(c.name);
    if (!(this->*c.field)) Log::Warning(std::string("WaveManager has no counter resource ") + c.name + "; it reads as 0");
  }
}

void WaveManager::Awake() {
  SetIns(this);
  ResolveDefaults();
  // The fight reads the wave through the combat context (kill drops, per-wave enemy stats).
  CombatContext::SetWaveProvider([] {
    // Looks up the current manager on each call instead of capturing this, and answers wave 1 when
    // there is none.
    WaveManager* wm = WaveManager::Ins();
    return wm ? wm->GetWaveCurrent() : 1;
  });
}

// A save made while the round stood apart from the wave reads right from the first frame.
void WaveManager::Start() { FollowWave(); }

void WaveManager::OnDestroy() {
  // Only the registered instance clears the provider, so a late destruction of a replaced one
  // leaves its successor working.
  if (Ins() == this) {
    SetIns(nullptr);
    CombatContext::SetWaveProvider(nullptr);
  }
}

int WaveManager::Read(const ResourceType* type) const {
  const ResourceManager* rm = ResourceManager::Ins();
  if (!rm || !type) return 0;
  return TruncateToInt(rm->GetAmount(type));
}

void WaveManager::Write(ResourceType* type, int value) {
  ResourceManager* rm = ResourceManager::Ins();
  if (!rm || !type) return;
  rm->SetResource(type, value, true, true);
}

int WaveManager::GetWaveCurrent() const { return Read(RT_WaveCurrent); }
int WaveManager::GetWaveRound() const { return Read(RT_WaveRound); }
int WaveManager::GetWaveHighest() const { return Read(RT_WaveHighest); }
int WaveManager::GetWaveHighestPerPrestige() const { return Read(RT_WaveHighestPerPrestige); }

int WaveManager::GetWaveHighestCompleted() {
  const ResourceManager* rm = ResourceManager::Ins();
  // A save without this counter is seeded from the highest wave reached. HasResource tells a
  // missing counter from a stored 0, which is why this getter can write and is not const.
  if (rm && RT_WaveHighestCompleted && !rm->HasResource(RT_WaveHighestCompleted))
    Write(RT_WaveHighestCompleted, GetWaveHighest());
  return Read(RT_WaveHighestCompleted);
}

int WaveManager::GetWaveHighestCompletedPerPrestige() {
  const ResourceManager* rm = ResourceManager::Ins();
  // Seeded in the same way, from the highest wave of the current prestige.
  if (rm && RT_WaveHighestCompletedPerPrestigeWon && !rm->HasResource(RT_WaveHighestCompletedPerPrestigeWon))
    Write(RT_WaveHighestCompletedPerPrestigeWon, GetWaveHighestPerPrestige());
  return Read(RT_WaveHighestCompletedPerPrestigeWon);
}

void WaveManager::SetWaveHighest(int wave) {
  if (GetWaveHighest() < wave) Write(RT_WaveHighest, wave);
}

void WaveManager::SetWaveHighestCompleted(int wave) {
  const int highest = GetWaveHighest();
  Write(RT_WaveHighestCompleted, wave > highest ? wave : highest);
}

void WaveManager::SetWaveHighestCompletedPerPrestige(int wave) {
  if (wave > GetWaveHighestCompletedPerPrestige()) Write(RT_WaveHighestCompletedPerPrestigeWon, wave);
}

void WaveManager::IncreaseWave(bool /*resetRound*/) { AdvanceWave(1); }

void WaveManager::AdvanceWave(int waves) {
  // Advances by at least one wave: 0 or a negative count is treated as 1.
  waves = std::max(1, waves);
  if (ResourceManager* rm = ResourceManager::Ins(); rm && RT_WaveCurrent) rm->AddResource(RT_WaveCurrent, waves, true);
  StatisticManager::AddStatistic(Stats::REACHED_WAVE, "all", waves);
  // Read back after the addition, so the marks below compare with the wave as actually stored.
  const int c = GetWaveCurrent();
  if (GetWaveHighest() < c) {
    Write(RT_WaveHighest, c);
    StatisticManager::SetStatistic(Stats::REACHED_WAVE, "highest", c);
  }
  if (GetWaveHighestPerPrestige() < c) Write(RT_WaveHighestPerPrestige, c);
  // The round is settled before the events go out, so listeners read wave, marks and round that
  // agree.
  FollowWave();
  OnWaveChanged().Raise();
  CombatContext::RaiseWaveChanged(c);
}

// Unlike AdvanceWave this can also move the wave down, and it adds no statistics. The highest
// marks only ever rise here.
void WaveManager::SetWave(int wave, int /*round*/) {
  Write(RT_WaveCurrent, wave);
  if (GetWaveHighest() < wave) Write(RT_WaveHighest, wave);
  if (GetWaveHighestPerPrestige() < wave) Write(RT_WaveHighestPerPrestige, wave);
  FollowWave();
  OnWaveChanged().Raise();
  CombatContext::RaiseWaveChanged(wave);
}

void WaveManager::ResetWave() { FollowWave(); }

int WaveManager::RoundOfWave(int wave) const {
  const int per = RoundsPerWave > 0 ? RoundsPerWave : 1;
  // Waves count from 1 and rounds from 0. With 5 rounds, wave 1 gives 0, wave 5 gives 4 and wave 6
  // gives 0 again; a wave of 0 or less gives 0.
  return wave > 0 ? (wave - 1) % per : 0;
}

// A round written apart from the wave (0 after every loss and zone change, as first designed)
// made the label's countdown restart at random and never reach a super-boss wave: the round
// is the wave's place in its run instead, whoever moves the wave.
void WaveManager::FollowWave() {
  const int round = RoundOfWave(GetWaveCurrent());
  const ResourceManager* rm = ResourceManager::Ins();
  // An unchanged round raises no event. The HasResource test makes sure a counter never stored is
  // written once, although it already reads as 0.
  if (rm && RT_WaveRound && rm->HasResource(RT_WaveRound) && GetWaveRound() == round) return;
  Write(RT_WaveRound, round);
  OnRoundChanged().Raise();
}

// Grows by 5 per wave from a base of 5: highest wave 10 gives 55.
int WaveManager::CurrentGoldRate() const { return 5 * GetWaveHighest() + 5; }
int WaveManager::CurrentGoldRatePerPrestige() const { return 5 * GetWaveHighestPerPrestige() + 5; }

std::string WaveManager::FormatWaveDisplay(const std::string& format) const {
  const int rounds = RoundsPerWave > 0 ? RoundsPerWave : 1;
  const int round = GetWaveRound();
  // Rounds left, counting the current one: of 5, round 0 gives 5 and round 4 gives 1. The double
  // modulo keeps a negative stored round in range, so -1 counts as 4.
  const int left = rounds - ((round % rounds) + rounds) % rounds;
  return RunText::Format(format, {std::to_string(GetWaveCurrent()), std::to_string(left)});
}

}  // namespace ev
