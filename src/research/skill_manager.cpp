/*
 * Turns the saved list of bought nodes into node levels and one player-wide stat set, and keeps
 * the three in step as levels are bought or removed. Awake only reads the list; EnsureBuilt
 * replays it once, when Start or an earlier stat read, purchase or removal needs the result. From
 * then on ResearchSkill and RemoveSkill change the node, its entry and its records in place and
 * raise OnSkillChanged once all three agree. Stat totals add temporary buffs from a source
 * registered from outside. A prestige strips a track's research and, for Strength, also resets
 * currency, zone and wave.
 */
#include "research/skill_manager.h"

#include <algorithm>
#include <limits>
#include <set>

#include "core/helper.h"
#include "core/statistic_manager.h"
#include "economy/resource_manager.h"
#include "engine/log.h"
#include "research/progress_reset.h"
#include "research/skill_object.h"
#include "research/skill_type.h"

namespace ev {

EV_REGISTER_ASSET(SkillManagerSettings, "SkillManagerSettings");

namespace {
SkillManager::TemporaryBuffSource& BuffSource() {
  static SkillManager::TemporaryBuffSource s;
  return s;
}
// Not owned. AreaManager registers its target in Awake and takes it back in OnDestroy, so this is
// null whenever no area manager is alive.
IProgressReset* progressReset = nullptr;
using Stats = StatisticManager::StatisticTypes;
}  // namespace

IProgressReset* ProgressReset::Current() { return progressReset; }
void ProgressReset::Set(IProgressReset* target) { progressReset = target; }

void SkillManagerSettings::Load(const json& f, AssetDatabase& db) {
  StarterStats = BaseStats{};
  if (auto it = f.find("StarterStats"); it != f.end()) {
    // Parsed into a temporary first, so that records without a stat type can be filtered out;
    // later code dereferences s.Type without a check.
    BaseStats authored = BaseStats::FromJson(*it, &db, name);
    for (const Stat& s : authored.Stats) {
      if (!s.Type) {
        Log::Warning("Skipping a starter stat of " + name + ": its stat type is missing");
        continue;
      }
      StarterStats.Stats.push_back(s);
    }
  }
  SKT_Strength = db.Ref<SkillType>(f, "SKT_Strength", name);
  SKT_Mining = db.Ref<SkillType>(f, "SKT_Mining", name);
  SKT_Crafting = db.Ref<SkillType>(f, "SKT_Crafting", name);
  SFX_UpgradeBought = JsonGet<std::string>(f, "SFX_UpgradeBought", "");
  RT_WaveHighestPerPrestige = db.Ref<ResourceType>(f, "RT_WaveHighestPerPrestige", name);
  RT_EventParticipations = db.Ref<ResourceType>(f, "RT_EventParticipations", name);
}

// The event lives in a function-local static, so it is constructed on first use and is shared by
// every manager instance; subscribers need no manager to exist yet.
Event<SkillObject*>& SkillManager::OnSkillChanged() {
  static Event<SkillObject*> e;
  return e;
}
Event<>& SkillManager::OnResearchedSkill() {
  static Event<> e;
  return e;
}
Event<SkillType*>& SkillManager::OnPrestiged() {
  static Event<SkillType*> e;
  return e;
}

void SkillManager::SetTemporaryBuffSource(TemporaryBuffSource source) { BuffSource() = std::move(source); }

// The source is called again on each read, so the list is as current as its owner keeps it.
// Without a registered source the result is null.
const StatList* SkillManager::TemporaryBuffStats() { return BuffSource() ? BuffSource()() : nullptr; }

SkillManager::SkillManager(const SkillManagerSettings* s, std::vector<SkillObject*> nodes) {
  if (s) {
    StarterStats = s->StarterStats;
    SKT_Strength = s->SKT_Strength;
    SKT_Mining = s->SKT_Mining;
    SKT_Crafting = s->SKT_Crafting;
    SFX_UpgradeBought = s->SFX_UpgradeBought;
    RT_WaveHighestPerPrestige = s->RT_WaveHighestPerPrestige;
    RT_EventParticipations = s->RT_EventParticipations;
  }
  SetSkillObjects(std::move(nodes));
}

// Keeps the given order, which PreviousSkillObject and NextSkillObject rely on. Of the IDs a, b, a
// the third node is dropped, since the saved list identifies a node by its ID alone and could not
// tell the two apart.
void SkillManager::SetSkillObjects(std::vector<SkillObject*> nodes) {
  allSkillObjects.clear();
  std::set<std::string> ids;
  for (SkillObject* n : nodes) {
    if (!n) continue;
    if (!ids.insert(n->ID).second) {
      Log::Warning("Duplicate research node id " + n->ID + " in " + n->name + "; the first one is used");
      continue;
    }
    allSkillObjects.push_back(n);
  }
}

// ------------------------------------------------------------------ lifecycle

void SkillManager::Awake() {
  SetIns(this);
  RegisterSaveable();
  PlayerStatSource::Set(this);
  // Only a starting value: built is still false, so the list read by Load takes effect at the
  // first EnsureBuilt, which starts again from StarterStats.
  playerStats = StarterStats;
  Load();
}

void SkillManager::Start() { EnsureBuilt(); }

void SkillManager::OnDestroy() {
  // The watchers hold plain node pointers, so they are dropped along with the manager.
  maxLevelWatch.clear();
  SaveManager::UnregisterSaveable(this);
  // Both globals are cleared only if they still point here. If a newer manager has already run its
  // Awake, it stays registered when the older one is destroyed.
  if (PlayerStatSource::Current() == this) PlayerStatSource::Set(nullptr);
  if (Ins() == this) SetIns(nullptr);
}

void SkillManager::RegisterSaveable() { SaveManager::RegisterSaveable(this, kSaveableId); }

void SkillManager::Load() {
  temporaryResearch.Wrapper.clear();
  const RecordLoad found = SaveManager::LoadRecord(kSaveKey, [this](RecordReader& r) {
    r.Root({"Wrapper"}).ForEach("Wrapper", [this](RecordFields& entry) {
      entry.OnlyKnown({"ID", "State", "Level"});
      SkillSaveWrapper w;
      if (!entry.Read("ID", w.ID)) return;  // cannot be placed: left out, kept aside
      RecordFields e = entry.Named(w.ID);
      e.Read("State", w.State);
      // A negative level is raised to 0, and RebuildPlayerStats then skips the entry.
      e.Read("Level", w.Level, 0, std::numeric_limits<int32_t>::max(), RecordFields::Bounds::CLAMP);
      temporaryResearch.Wrapper.push_back(w);
    });
  });
  // Entries may already have been collected before the read turned out not to succeed; they are
  // discarded, so a partial list is never used.
  if (found != RecordLoad::READ) temporaryResearch.Wrapper.clear();
}

// Found by the json library through argument-dependent lookup when Save pushes a wrapper into the
// array. The keys have to match the ones Load reads.
void to_json(nlohmann::json& j, const SkillSaveWrapper& w) {
  j = {{"ID", w.ID}, {"State", w.State}, {"Level", w.Level}};
}

// Writes the list, not the node levels, so a save made before the first build stores what was
// loaded.
void SkillManager::Save() {
  json list = json::array();
  for (const SkillSaveWrapper& w : temporaryResearch.Wrapper) list.push_back(w);
  SaveManager::Save(kSaveKey, json{{"Wrapper", list}});
}

void SkillManager::EnsureBuilt() {
  if (!built) RebuildPlayerStats();
}

void SkillManager::RebuildPlayerStats() {
  built = true;  // set first: stat listeners raised below may read stats again
  // Without this, a second rebuild would leave two watchers per resource on every growing node.
  maxLevelWatch.clear();
  playerStats = StarterStats;
  for (SkillObject* node : allSkillObjects) {
    // Every level returns to 0 before the replay, so a node missing from the list ends at 0, and a
    // level above 0 in the loop below means the node was already handled.
    node->Level = 0;
    node->ScaledMaxLevel = node->ComputeScaledMaxLevel();
    SkillType* track = node->Type;
    if (node->GrowsMaxLevel() && track && track->RT_Level && track->RT_PrestigeLevel) {
      // A level already paid for is never taken away by a lower maximum (a track level reset
      // by a prestige that keeps the track's research).
      auto recompute = [node](ResourceType*) {
        // With 12 levels held and a computed maximum of 10, the maximum stays at 12; the node
        // counts as full until the computed value passes 12.
        node->ScaledMaxLevel = std::max(node->ComputeScaledMaxLevel(), node->Level);
      };
      maxLevelWatch.emplace_back(track->RT_Level->OnResourceUpdated, recompute);
      maxLevelWatch.emplace_back(track->RT_PrestigeLevel->OnResourceUpdated, recompute);
    }
  }
  // Records are added in the order the nodes were first bought (the order of the saved
  // list), which is the order buying created them in: the float sums of the player's
  // totals then come out to the same last bit after a restart.
  for (const SkillSaveWrapper& saved : temporaryResearch.Wrapper) {
    SkillObject* node = FindSkill(saved.ID);
    // The last test skips a second entry with the same ID, which would otherwise add the node's
    // stat records twice.
    if (!node || saved.Level <= 0 || node->Level > 0) continue;  // unknown ids stay ignored
    // A node whose maximum follows the track level may hold more than today's maximum (a
    // prestige reset the level it was bought at): it keeps what it holds. Any other node's
    // maximum never falls, so a level above it did not come from play and is clamped.
    if (node->ExtraMaxLevelPerSkillLevel > 0) {
      node->Level = std::max(0, saved.Level);
      // Example: a node with MaxLevel 10 and 1 extra per track level, bought up to 30 at track
      // level 20. With the track back at 0 the computed maximum is 10, but level and maximum both
      // stay 30.
      node->ScaledMaxLevel = std::max(node->ScaledMaxLevel, node->Level);
    } else {
      node->Level = std::clamp(saved.Level, 0, std::max(0, node->ScaledMaxLevel));
    }
    for (const Stat& s : node->Stats) {
      playerStats.AddStat(s.Type, s.ValueType, s.Value, node->name, node->Level, s.LevelMod);
      // The type is used unchecked because SkillObject::Load leaves out stats without one.
      s.Type->TriggerUpdate();
    }
  }
}

// ------------------------------------------------------------------ nodes

SkillObject* SkillManager::FindSkill(const std::string& id) const {
  for (SkillObject* n : allSkillObjects)
    if (n->ID == id) return n;
  return nullptr;
}

std::vector<SkillObject*> SkillManager::SkillsOfType(const SkillType* type) const {
  std::vector<SkillObject*> out;
  for (SkillObject* n : allSkillObjects)
    if (n->Type == type) out.push_back(n);
  return out;
}

// One pass that remembers the last node of the same track. In the order S1, M1, S2, with M1 on
// another track, S2 yields S1 and S1 yields null. A node that is not in the list also yields null.
SkillObject* SkillManager::PreviousSkillObject(const SkillObject* node) const {
  if (!node || !node->Type) return nullptr;
  SkillObject* prev = nullptr;
  for (SkillObject* n : allSkillObjects) {
    if (n == node) return prev;
    if (n->Type == node->Type) prev = n;
  }
  return nullptr;
}

SkillObject* SkillManager::NextSkillObject(const SkillObject* node) const {
  if (!node || !node->Type) return nullptr;
  bool seen = false;
  for (SkillObject* n : allSkillObjects) {
    // Tested before seen is set, so the node cannot be returned as its own successor.
    if (seen && n->Type == node->Type) return n;
    if (n == node) seen = true;
  }
  return nullptr;
}

// The pointer goes into the vector and is invalid after the next push_back or erase; use it at
// once and do not keep it.
SkillSaveWrapper* SkillManager::FindEntry(const std::string& id) {
  for (SkillSaveWrapper& w : temporaryResearch.Wrapper)
    if (w.ID == id) return &w;
  return nullptr;
}

// Reads the list directly, so it also answers before the levels have been built.
int SkillManager::SavedLevel(const std::string& id) const {
  for (const SkillSaveWrapper& w : temporaryResearch.Wrapper)
    if (w.ID == id) return w.Level;
  return 0;
}

bool SkillManager::ResearchSkill(const std::string& id) { return ResearchSkill(FindSkill(id)); }

bool SkillManager::ResearchSkill(SkillObject* node) {
  EnsureBuilt();
  if (!node || node->Level >= node->ScaledMaxLevel) return false;
  node->Level += 1;
  // An existing entry is updated where it stands, because RebuildPlayerStats depends on the order
  // of first purchase.
  if (SkillSaveWrapper* e = FindEntry(node->ID)) {
    e->Level = node->Level;
    e->State = "UNLOCKED";
  } else {
    temporaryResearch.Wrapper.push_back({node->ID, "UNLOCKED", node->Level});
  }
  for (const Stat& s : node->Stats) {
    playerStats.AddStat(s.Type, s.ValueType, s.Value, node->name, -1, s.LevelMod);
    s.Type->TriggerUpdate();
    StatisticManager::AddStatistic(Stats::STAT_GAIN, s.Type->name, s.Value);
  }
  StatisticManager::AddStatistic(Stats::RESEARCHED, node->ID, 1);
  // Raised after the node, list and records are updated, so listeners see the new level and
  // totals.
  OnSkillChanged().Raise(node);
  OnResearchedSkill().Raise();
  try {
    SaveManager::RequestSave();
  } catch (const std::exception& e) {
    // A failed save request does not undo the purchase. The level is already granted, and
    // returning false would tell a caller who has paid that nothing was bought.
    Log::Error(std::string("Saving after research failed: ") + e.what());
  }
  return true;
}

void SkillManager::RemoveSkill(SkillObject* node) {
  EnsureBuilt();
  if (!node) return;
  SkillSaveWrapper* e = FindEntry(node->ID);
  if (!e || e->Level <= 0) return;
  // Records are found by node name, the same source name that AddStat was given, so the two must
  // stay identical.
  playerStats.RemoveStat(node->name);
  for (const Stat& s : node->Stats) s.Type->TriggerUpdate();
  node->Level = 0;
  auto& list = temporaryResearch.Wrapper;
  // Removing the entry also gives up its place: a node bought again is appended at the end of the
  // list.
  list.erase(std::remove_if(list.begin(), list.end(), [&](const SkillSaveWrapper& w) { return w.ID == node->ID; }),
             list.end());
  OnSkillChanged().Raise(node);
}

void SkillManager::RemoveSkillOfType(const SkillType* type) {
  for (SkillObject* n : SkillsOfType(type)) RemoveSkill(n);
}

void SkillManager::PrestigeSkills(SkillType* type) {
  if (!type) return;
  // Crafting keeps its research and only has the prestige counted.
  if (type != SKT_Crafting) RemoveSkillOfType(type);
  StatisticManager::AddStatistic(Stats::PRESTIGED, type->name, 1);
  // Other tracks end here, so the resets below and OnPrestiged belong to Strength alone.
  if (type != SKT_Strength) return;
  if (ResourceManager* rm = ResourceManager::Ins()) {
    rm->SetResource(rm->RT_SoftCurrency, 0, false, true);
    rm->SetResource(RT_WaveHighestPerPrestige, 0, true, true);
  }
  if (IProgressReset* reset = ProgressReset::Current()) {
    reset->LoadArea(0);
    reset->SetWave(1, -1);
  } else {
    Log::Warning("Strength prestige: no zone and wave reset is registered; the run keeps its zone and wave");
  }
  OnPrestiged().Raise(type);
}

// ------------------------------------------------------------------ stats

const StatList& SkillManager::GetStats() {
  EnsureBuilt();
  return playerStats.Stats;
}

// A filtered copy, unlike the overload above, whose reference follows later purchases. Neither
// includes temporary buffs.
StatList SkillManager::GetStats(const StatType* type) {
  EnsureBuilt();
  StatList out;
  for (const Stat& s : playerStats.Stats)
    if (s.Type == type) out.push_back(s);
  return out;
}

const BaseStats& SkillManager::PlayerStats() {
  EnsureBuilt();
  return playerStats;
}

float SkillManager::GetStat(const StatType* type) { return GetStat(type, nullptr); }

float SkillManager::GetStat(const StatType* type, const StatList* extraStats) {
  EnsureBuilt();
  // Either extra list may be null: the first when no buffs are active, the second when called
  // through the one-argument overload.
  return playerStats.GetStat(type, {TemporaryBuffStats(), extraStats});
}

bool SkillManager::IsEXPType(const ResourceType* type) const {
  if (!type) return false;
  // A track that the settings left unset is skipped, so it matches no resource.
  for (const SkillType* t : {SKT_Strength, SKT_Mining, SKT_Crafting})
    if (t && t->RT_EXP == type) return true;
  return false;
}

void SkillManager::TriggerOnSkillChanged() { OnSkillChanged().Raise(nullptr); }

}  // namespace ev
