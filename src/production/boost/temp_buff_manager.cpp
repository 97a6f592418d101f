/*
 * Keeps the running buffs in the active list and their bonuses in bonusStats, a copy that
 * SkillManager reads through a callback. Adding or removing an entry rebuilds that copy before
 * Changed notifies listeners. Start restores the stored buffs and then starts CountDown, whose
 * Tick takes a second off each timer and cancels what has run out. Restoring needs the
 * GeneratorManager to be present, since it looks up the stored IDs.
 */
#include "production/boost/temp_buff_manager.h"

#include <limits>

#include <cmath>

#include "engine/log.h"
#include "production/boost/generator_manager.h"
#include "production/boost/temp_buff_data.h"
#include "research/skill_manager.h"

namespace ev {

void to_json(nlohmann::json& j, const TempBuffWrapper& w) {
  j = nlohmann::json{{"BuffList", nlohmann::json::array()}};
  for (const TempBuffSave& s : w.BuffList) j["BuffList"].push_back({{"ID", s.ID}, {"TimeLeft", s.TimeLeft}});
}

// The static local is created on first use and belongs to no instance, so listeners can subscribe
// before a manager exists.
Event<const TempBuffData*>& TempBuffManager::OnTempBuffUpdated() {
  static Event<const TempBuffData*> e;
  return e;
}

Event<>& TempBuffManager::OnTick() {
  static Event<> e;
  return e;
}

void TempBuffManager::Awake() {
  SetIns(this);
  RegisterSaveable();
  // The callback captures this manager, so OnDestroy has to clear it or stat reads would go
  // through a dead pointer. It returns the member's address, so later rebuilds show up without
  // setting it again.
  SkillManager::SetTemporaryBuffSource([this]() -> const StatList* { return &bonusStats; });
}

void TempBuffManager::Start() {
  EnsureLoaded();
  StartRoutine(CountDown());
}

void TempBuffManager::OnDestroy() {
  SaveManager::UnregisterSaveable(this);
  SkillManager::SetTemporaryBuffSource(nullptr);
  if (Ins() == this) SetIns(nullptr);
}

void TempBuffManager::RegisterSaveable() { SaveManager::RegisterSaveable(this, kSaveableId); }

const TempBuffManager::TempBuffInfo* TempBuffManager::FindActive(const std::string& id) const {
  for (const TempBuffInfo& i : active)
    if (i.TempBuff->ID == id) return &i;
  return nullptr;
}

void TempBuffManager::ActivateBuff(const TempBuffData* data, float timeRemaining, bool triggerOwnEvent,
                                   bool triggerSkillEvent) {
  if (!data) return;
  if (!data->IsValid()) {
    Log::Warning("Buff " + data->ID + " has no bonus stat; not activated");
    return;
  }
  for (TempBuffInfo& i : active) {
    // Merging adds time, not strength: 40 s left plus a 60 s buff gives 100 s with one bonus. The
    // entry keeps the data of the buff that came first, and the events name that one; bonusStats
    // needs no rebuild.
    if (i.TempBuff->ID == data->ID || i.TempBuff->BonusStat.Compare(data->BonusStat)) {
      i.TimeLeft += static_cast<float>(data->DurationInSeconds);
      Changed(i.TempBuff, triggerOwnEvent, triggerSkillEvent);
      return;
    }
  }
  const float t = timeRemaining == -1 ? static_cast<float>(data->DurationInSeconds) : timeRemaining;
  active.push_back({data, t});
  // Must come before Changed, whose listeners may read the bonus list at once and would get the
  // old one.
  RebuildBonusStats();
  Changed(data, triggerOwnEvent, triggerSkillEvent);
}

void TempBuffManager::CancelBuff(const std::string& id) {
  for (size_t i = 0; i < active.size(); ++i)
    if (active[i].TempBuff->ID == id) return CancelBuffAt(i);
}

void TempBuffManager::CancelBuffAt(size_t index) {
  if (index >= active.size()) return;
  // Taken out before the erase, which invalidates the entry but not the buff data it points to.
  const TempBuffData* data = active[index].TempBuff;
  active.erase(active.begin() + static_cast<std::ptrdiff_t>(index));
  RebuildBonusStats();
  Changed(data, true, true);
}

// Uses the bonus type without a null check; this holds because ActivateBuff lets no buff without a
// type into the list.
void TempBuffManager::Changed(const TempBuffData* data, bool triggerOwnEvent, bool triggerSkillEvent) {
  if (triggerOwnEvent) OnTempBuffUpdated().Raise(data);
  if (!triggerSkillEvent) return;
  // Stat users that cache combined values (entities, game speed) listen to the stat type,
  // not to research; without this a hero would keep hitting with the old value.
  data->BonusStat.Type->TriggerUpdate();
  // Without a SkillManager the event is raised directly, so its listeners still refresh.
  if (SkillManager* sm = SkillManager::Ins()) sm->TriggerOnSkillChanged();
  else SkillManager::OnSkillChanged().Raise(nullptr);
}

void TempBuffManager::RebuildBonusStats() {
  bonusStats.clear();
  bonusStats.reserve(active.size());
  for (const TempBuffInfo& i : active) bonusStats.push_back(i.TempBuff->BonusStat);
}

StatList TempBuffManager::GetStats(const StatType* type) const {
  StatList out;
  for (const TempBuffInfo& i : active)
    if (i.TempBuff->BonusStat.Type == type) out.push_back(i.TempBuff->BonusStat);
  return out;
}

void TempBuffManager::Tick() {
  // A buff with 2.5 s left is cancelled on the third step, at -0.5.
  for (TempBuffInfo& i : active) i.TimeLeft -= 1.0f;
  // Cancel from the back so the indices of the ones still to check stay put.
  for (size_t i = active.size(); i-- > 0;)
    if (active[i].TimeLeft <= 0) CancelBuffAt(i);
  // Raised after the cancellations, so listeners no longer find expired buffs in the list.
  OnTick().Raise();
}

Routine TempBuffManager::CountDown() {
  for (;;) {
    // Real time keeps buff durations independent of the game's time scale.
    co_await WaitForSecondsRealtime(1.0);
    Tick();
  }
}

void TempBuffManager::EnsureLoaded() {
  if (loaded) return;
  // Set before reading, so a call made by a listener during the load does not read the record
  // again.
  loaded = true;
  const GeneratorManager* gen = GeneratorManager::Ins();
  // Field by field (see core/record_reader.h): a bad entry is left out alone.
  SaveManager::LoadRecord(kSaveKey, [&](RecordReader& r) {
    r.Root({"BuffList"}).ForEach("BuffList", [&](RecordFields& entry) {
      entry.OnlyKnown({"ID", "TimeLeft"});
      std::string id;
      if (!entry.Read("ID", id) || id.empty()) return;
      RecordFields e = entry.Named(id);
      double left = 0;
      // The upper bound keeps the later cast to float within range.
      if (!e.Read("TimeLeft", left, 0.0, std::numeric_limits<float>::max())) return;
      // Only the generator's buffs outlast the app; a bought buff ends with the session.
      const TempBuffData* data = gen ? gen->FindBuff(id) : nullptr;
      // The skill event is held back for each entry; the stat types and the SkillManager are
      // notified after the whole list is in.
      if (data) ActivateBuff(data, static_cast<float>(left), true, false);
    });
  });
  if (active.empty()) return;
  for (const TempBuffInfo& i : active) i.TempBuff->BonusStat.Type->TriggerUpdate();
  if (SkillManager* sm = SkillManager::Ins()) sm->TriggerOnSkillChanged();
}

void TempBuffManager::Save() {
  TempBuffWrapper w;
  // Bought buffs are written too; it is the lookup in EnsureLoaded that drops them on the next
  // start.
  for (const TempBuffInfo& i : active) w.BuffList.push_back({i.TempBuff->ID, i.TimeLeft});
  SaveManager::Save(kSaveKey, w);
}

}  // namespace ev
