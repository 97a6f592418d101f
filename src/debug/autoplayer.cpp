/*
 * Drives the run from Update: it first counts soft currency gained, then takes a pacing row when
 * one is due, then lets the moves act when a decision is due. The fight's stop-moving and wave-won
 * events split the counted gains into wave records. Counting and deciding share the lastAmounts
 * baseline, so the count has to come before the moves spend, and the baseline is reset after them.
 * Rows, waves, events and move counts pile up in memory until Report turns them into JSON.
 */
#include "debug/autoplayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "economy/resource_manager.h"
#include "economy/resource_type.h"
#include "engine/log.h"
#include "engine/time.h"
#include "research/research_rules.h"
#include "research/skill_manager.h"
#include "research/skill_object.h"
#include "research/skill_type.h"
#include "run/area_info.h"
#include "run/area_manager.h"
#include "run/game_manager.h"
#include "run/wave_manager.h"

namespace ev {

namespace {
// Whole game seconds as h:mm:ss with the fraction dropped: 3725.9 gives 1:02:05. Hours are not
// wrapped into days.
std::string Clock(double seconds) {
  const long s = static_cast<long>(std::floor(seconds));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  return buf;
}

// The tracks a pacing row reports. One that is not set is skipped, and without a SkillManager the
// list is empty.
std::vector<SkillType*> Tracks() {
  SkillManager* sm = SkillManager::Ins();
  std::vector<SkillType*> out;
  if (!sm) return out;
  for (SkillType* t : {sm->SKT_Strength, sm->SKT_Mining, sm->SKT_Crafting})
    if (t) out.push_back(t);
  return out;
}
}  // namespace

void Autoplayer::Awake() {
  // A list filled in before Awake is kept, and Strategy then has no say in the moves.
  if (Moves.empty()) Moves = AutoplayMoves(Strategy);
}

void Autoplayer::OnEnable() {
  subscriptions.clear();
  subscriptions.emplace_back(GameManager::OnStopMoving(), [this] { WaveStarted(); });
  subscriptions.emplace_back(GameManager::OnWaveWon(), [this] { WaveEnded(); });
}

void Autoplayer::OnDisable() { subscriptions.clear(); }

// Each currency appears once, in area order, even when several areas share it. The manager's
// default stands in only when no area names one.
std::vector<ResourceType*> Autoplayer::SoftCurrencies() const {
  std::vector<ResourceType*> out;
  if (AreaManager* am = AreaManager::Ins())
    for (HeroesAreaInfo* info : am->Areas)
      if (info && info->SoftCurrency && std::find(out.begin(), out.end(), info->SoftCurrency) == out.end())
        out.push_back(info->SoftCurrency);
  if (out.empty())
    if (ResourceManager* rm = ResourceManager::Ins(); rm && rm->RT_SoftCurrency) out.push_back(rm->RT_SoftCurrency);
  return out;
}

// Gains are the rises of the amounts between two looks; the moves' own spending happens
// between a look and the next baseline, so it is never counted as a loss of earnings.
void Autoplayer::PollEarnings() {
  ResourceManager* rm = ResourceManager::Ins();
  if (!rm) return;
  for (ResourceType* t : SoftCurrencies()) {
    const double now = rm->GetAmount(t);
    auto it = lastAmounts.find(t);
    // A currency seen for the first time only sets its baseline, so a starting balance is not
    // income. After that, 100 to 130 adds 30, while 130 to 90 adds nothing and the next rise is
    // measured from 90.
    if (it != lastAmounts.end() && now > it->second) earned += now - it->second;
    lastAmounts[t] = now;
  }
}

void Autoplayer::WaveStarted() {
  // Gains since the last Update still belong to the wave being closed, so they are counted before
  // earned is read and zeroed.
  PollEarnings();
  if (resultPending) {
    pending.seconds = Time::time - pending.start;
    pending.softCurrency = earned;
    waves.push_back(pending);
    resultPending = false;
  }
  // A reset (prestige, zone change) restarts the wave without a result: its time is dropped.
  earned = 0;
  waveStart = Time::time;
}

// The record is only prepared here. WaveStarted completes it, so a payout that arrives after the
// result still counts, and the last wave stays out of Waves() until another one starts.
void Autoplayer::WaveEnded() {
  GameManager* gm = GameManager::Ins();
  if (!gm) return;
  pending = WaveRecord{};
  pending.wave = gm->LastResult().wave;
  pending.won = gm->LastResult().won;
  pending.start = waveStart;
  resultPending = true;
}

void Autoplayer::Update() {
  PollEarnings();
  // The small tolerance keeps a mark from slipping a frame when summed time steps land just under
  // it. As nextMark begins at 0, the first Update already writes a row.
  if (Time::time + 1e-9 >= nextMark) {
    marks.push_back(TakeMark());
    // Stepping from the planned time rather than the current one keeps rows from drifting: 300,
    // 600, 900. The decision timer below counts from now instead, so a long frame causes one
    // decision, not several.
    nextMark += MarkInterval;
    if (PrintLines) {
      const Mark& m = marks.back();
      std::string line = "autoplay " + Clock(m.gameSeconds) + " wave " + std::to_string(m.wave) + " highest " +
                         std::to_string(m.highestWave) + " zone " + std::to_string(m.zone);
      for (auto& [track, level] : m.levels)
        line += " " + track + " " + std::to_string(level) + "/p" + std::to_string(m.prestiges.at(track));
      for (auto& [name, amount] : m.resources) line += " " + name + " " + std::to_string(static_cast<long long>(amount));
      std::printf("%s\n", line.c_str());
    }
  }
  if (Time::time + 1e-9 < nextDecision) return;
  nextDecision = Time::time + DecisionInterval;
  Decide();
}

void Autoplayer::Decide() {
  for (Move& m : Moves) {
    if (!m.apply) continue;
    // A move repeats until it returns false or reaches the cap, and only its successes are
    // counted.
    for (int i = 0; i < MaxRepeatsPerTick && m.apply(*this); ++i) ++moveCounts[m.name];
  }
  NoteMaxedStrength();
  // The moves' spending is not earnings lost: the next look starts from here.
  if (ResourceManager* rm = ResourceManager::Ins())
    for (ResourceType* t : SoftCurrencies()) lastAmounts[t] = rm->GetAmount(t);
}

void Autoplayer::LogEvent(const std::string& kind, nlohmann::json details) {
  details["kind"] = kind;
  details["game_seconds"] = Time::time;
  if (PrintLines) std::printf("autoplay %s %s %s\n", Clock(Time::time).c_str(), kind.c_str(), details.dump().c_str());
  events.push_back(std::move(details));
}

// Once per prestige: every Strength node the screen lets the player buy is at its maximum, so
// gold has no use until the next prestige opens more.
void Autoplayer::NoteMaxedStrength() {
  SkillManager* sm = SkillManager::Ins();
  SkillType* s = sm ? sm->SKT_Strength : nullptr;
  if (!s) return;
  // Notes are tied to the prestige level they were made at, so a new level allows another one. The
  // starting -1 matches no real level.
  if (s->PrestigeLevel() != maxedNotedAt) strengthMaxedNoted = false;
  if (strengthMaxedNoted) return;
  // Visibility is refreshed first because the loop below relies on CheckVisibility.
  ResearchRules::RefreshVisibility(s);
  int open = 0;
  for (SkillObject* node : sm->SkillsOfType(s)) {
    if (ResearchRules::CheckVisibility(*node).status != NodeVisibility::BUYABLE) continue;
    const PurchaseState state = ResearchRules::GetPurchaseState(*node);
    if (state == PurchaseState::MISSING_PRESTIGE) continue;  // opens only with a prestige
    // One open node short of its maximum ends the check, which runs again at the next decision.
    if (state != PurchaseState::MAXED) return;
    ++open;
  }
  // With no open node at all, nothing was maxed, so nothing is noted.
  if (open == 0) return;
  strengthMaxedNoted = true;
  maxedNotedAt = s->PrestigeLevel();
  LogEvent("strength_maxed", {{"prestige", s->PrestigeLevel()}, {"level", s->Level() + 1}});
}

// Values whose manager is absent keep the defaults of Mark. Levels are stored one above Level(),
// as in the event log.
Autoplayer::Mark Autoplayer::TakeMark() const {
  Mark m;
  m.gameSeconds = Time::time;
  if (WaveManager* wm = WaveManager::Ins()) {
    m.wave = wm->GetWaveCurrent();
    m.highestWave = wm->GetWaveHighest();
  }
  m.zone = AreaManager::CurrentAreaIndex;
  for (SkillType* t : Tracks()) {
    m.levels[t->name] = t->Level() + 1;
    m.prestiges[t->name] = t->PrestigeLevel();
  }
  if (ResourceManager* rm = ResourceManager::Ins()) {
    for (ResourceType* t : SoftCurrencies()) m.resources[t->name] = rm->GetAmount(t);
    if (rm->RT_HardCurrency) m.resources[rm->RT_HardCurrency->name] = rm->GetAmount(rm->RT_HardCurrency);
    // What the zones ask for (the ingots production makes), so the pacing shows when each is held.
    if (const AreaManager* am = AreaManager::Ins())
      for (int i = 0; i < am->AreaCount(); ++i)
        if (const HeroesAreaInfo* zone = am->GetInfo(i))
          for (const ResourceData& r : zone->Requirements)
            if (r.Type) m.resources[r.Type->name] = rm->GetAmount(r.Type);
  }
  return m;
}

// Builds a fresh document from the logs without clearing them, so it can be called during a run.
nlohmann::json Autoplayer::Report() const {
  using json = nlohmann::json;
  json out;
  out["strategy"] = Strategy;
  json rows = json::array();
  for (const Mark& m : marks)
    rows.push_back({{"game_seconds", m.gameSeconds}, {"wave", m.wave}, {"highest_wave", m.highestWave},
                    {"zone", m.zone}, {"levels", m.levels}, {"prestiges", m.prestiges}, {"resources", m.resources}});
  out["marks"] = rows;
  out["events"] = events;
  json list = json::array();
  for (const WaveRecord& w : waves)
    list.push_back({{"wave", w.wave}, {"won", w.won}, {"start", w.start}, {"seconds", w.seconds},
                    {"soft_currency", w.softCurrency}});
  out["waves"] = list;
  out["moves"] = moveCounts;
  return out;
}

}  // namespace ev
