/*
 * Keeps the saved roster usable and moves heroes through unlocking, equipping and tiers. Load
 * repairs the stored record against the present content and builds the template index; Start then
 * does the work that needs the other managers, such as first grants. CalculateHeroTier is the
 * central step: from the tokens owned it either unlocks a hero or sets its tier, then updates the
 * index, the research nodes and the listeners. Save merges the set-aside ids back in, so a hero
 * missing from the content is not lost from the record.
 */
#include "run/hero_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/statistic_manager.h"
#include "economy/resource_manager.h"
#include "economy/resource_type.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "research/skill_manager.h"
#include "research/skill_object.h"
#include "run/hero_info.h"
#include "run/run_save.h"

namespace ev {

EV_REGISTER_COMPONENT(HeroManager, "HeroManager");

namespace {
using Stats = StatisticManager::StatisticTypes;

bool Contains(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}
void AddUnique(std::vector<std::string>& list, const std::string& id) {
  if (!Contains(list, id)) list.push_back(id);
}
// A missing field or one that is not an array gives an empty list, and elements that are not
// strings are skipped.
std::vector<std::string> ReadIds(const nlohmann::json& j, const char* field) {
  std::vector<std::string> out;
  auto it = j.find(field);
  if (it == j.end() || !it->is_array()) return out;
  for (const auto& v : *it)
    if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}
}  // namespace

void to_json(nlohmann::json& j, const HeroMetaData& m) { j = {{"ID", m.ID}, {"Tier", m.Tier}}; }
void from_json(const nlohmann::json& j, HeroMetaData& m) {
  // An entry without a usable ID ends up empty here, and the wrapper's reader then drops it.
  m.ID = j.is_object() ? j.value("ID", std::string()) : std::string();
  // Compared as a double first: an out-of-range float-to-int cast is undefined.
  const double t = j.is_object() && j.contains("Tier") && j["Tier"].is_number() ? j["Tier"].get<double>() : 0.0;
  // NaN fails both comparisons and so becomes 0, as do negative and too large numbers; 2.9 is cut
  // to 2.
  m.Tier = t >= 0 && t <= static_cast<double>(std::numeric_limits<int32_t>::max()) ? static_cast<int32_t>(t) : 0;
}
void to_json(nlohmann::json& j, const HeroManagerSaveWrapper& w) {
  j = {{"UnlockedHeroes", w.UnlockedHeroes}, {"EquippedHeroes", w.EquippedHeroes}, {"MetaData", w.MetaData}};
}
void from_json(const nlohmann::json& j, HeroManagerSaveWrapper& w) {
  if (!j.is_object()) throw std::runtime_error("hero record is not an object");
  w.UnlockedHeroes = ReadIds(j, "UnlockedHeroes");
  w.EquippedHeroes = ReadIds(j, "EquippedHeroes");
  w.MetaData.clear();
  if (auto it = j.find("MetaData"); it != j.end() && it->is_array())
    for (const auto& m : *it) {
      HeroMetaData meta = m.get<HeroMetaData>();
      if (!meta.ID.empty()) w.MetaData.push_back(meta);
    }
}

Event<std::string>& HeroManager::OnHeroEquipped() {
  // A local static is built on first use, so a subscriber does not depend on the order in which
  // globals are initialized.
  static Event<std::string> e;
  return e;
}
Event<std::string>& HeroManager::OnHeroUnequipped() {
  static Event<std::string> e;
  return e;
}
Event<std::string>& HeroManager::OnHeroUpgraded() {
  static Event<std::string> e;
  return e;
}
Event<std::string>& HeroManager::OnHeroUnlocked() {
  static Event<std::string> e;
  return e;
}

void HeroManager::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  AvailableHeroes = db.RefList<HeroInfo>(f, "AvailableHeroes", "HeroManager");
  // The current value is the fallback, so a prefab without the field keeps the default of 8.
  MaxHeroes = JsonGet<int32_t>(f, "MaxHeroes", MaxHeroes);
  if (f.contains("DefaultHeroes")) DefaultHeroes = ReadIds(f, "DefaultHeroes");
  if (auto it = f.find("TokenEXPList"); it != f.end() && it->is_array()) {
    TokenEXPList.clear();
    for (const auto& v : *it)
      if (v.is_number()) TokenEXPList.push_back(v.get<int32_t>());
  }
}

void HeroManager::Awake() {
  SetIns(this);
  if (TokenEXPList.empty()) Log::Warning("HeroManager has an empty TokenEXPList; every hero stays at tier 0");
  for (int32_t t : TokenEXPList)
    if (t <= 0) {
      Log::Warning("HeroManager TokenEXPList holds a step of 0 or less; tiers past it come with no extra tokens");
      break;
    }
  for (const std::string& id : DefaultHeroes)
    if (!GetInfo(id)) Log::Warning("Default hero " + id + " is not in the roster");
  RegisterSaveable();
  Load();
}

void HeroManager::Start() {
  // Default heroes enter the unlocked list directly in Load and never pass through UnlockHero, so
  // their tier 0 grant has to be made here. It waits for Start because UnlockPermaSkills gives up
  // when there is no SkillManager.
  if (firstEquip) {
    firstEquip = false;
    CalculateAllHeroTiers();
    // A new player owns every default hero, so each brings its first-tier bonus.
    for (const std::string& id : DefaultHeroes) UnlockPermaSkills(id, 0);
  }
  // Nobody equipped (a record without any known equipped hero): the fight needs one.
  if (GetEquippedHeroIDs().empty()) {
    // One hero is enough to fight with, so the loop stops after the first one the roster knows.
    for (const std::string& id : SaveWrapper.UnlockedHeroes) {
      if (!GetInfo(id)) continue;
      Log::Warning("No equipped hero in the roster; equipping " + id);
      EquipHero(id);
      break;
    }
  }
}

void HeroManager::OnDestroy() {
  SaveManager::UnregisterSaveable(this);
  // Clears the instance only if it is still this object, so a manager that has taken over stays
  // registered.
  if (Ins() == this) SetIns(nullptr);
}

void HeroManager::RegisterSaveable() { SaveManager::RegisterSaveable(this, kSaveableId); }

void HeroManager::Load() {
  unknownUnlocked.clear();
  unknownEquipped.clear();
  unknownMeta.clear();
  HeroManagerSaveWrapper stored;
  // These flags tell a list that was read and is empty from one that could not be read; the two
  // cases are handled differently below.
  bool unlockedRead = false, equippedRead = false;
  const RecordLoad found = SaveManager::LoadRecord(kSaveKey, [&](RecordReader& r) {
    RecordFields root = r.Root({"UnlockedHeroes", "EquippedHeroes", "MetaData"});
    unlockedRead = root.Read("UnlockedHeroes", stored.UnlockedHeroes);
    equippedRead = root.Read("EquippedHeroes", stored.EquippedHeroes);
    root.ForEach("MetaData", [&](RecordFields& m) {
      m.OnlyKnown({"ID", "Tier"});
      HeroMetaData meta;
      // Returning skips only this entry; the other tiers are still read.
      if (!m.Read("ID", meta.ID)) return;  // no hero to hold the tier
      if (meta.ID.empty()) return m.Problem("ID", "is empty; the entry is left out");
      m.Read("Tier", meta.Tier, 0, std::numeric_limits<int32_t>::max());  // unreadable: tier 0 until recalculated
      stored.MetaData.push_back(meta);
    });
  });
  // Without this repair an unreadable unlocked list would look empty and the whole record would be
  // replaced by a new roster below.
  if (found == RecordLoad::READ && !unlockedRead) {
    // Every hero with an equip place or a tier was unlocked, and so were the default heroes.
    for (const std::string& id : stored.EquippedHeroes) AddUnique(stored.UnlockedHeroes, id);
    for (const HeroMetaData& m : stored.MetaData) AddUnique(stored.UnlockedHeroes, m.ID);
    for (const std::string& id : DefaultHeroes) AddUnique(stored.UnlockedHeroes, id);
    Log::Warning("The unlocked heroes are rebuilt from the equipped heroes, the hero tiers and the default heroes");
  }
  // A record that was read but lists no unlocked hero counts as a new roster too.
  if (found == RecordLoad::READ && !stored.UnlockedHeroes.empty()) {
    SaveWrapper = stored;
    // An unreadable equip list is no first start: Start equips a hero without granting again.
    firstEquip = SaveWrapper.EquippedHeroes.empty() && equippedRead;
  } else {
    SaveWrapper = HeroManagerSaveWrapper{};
    SaveWrapper.UnlockedHeroes = DefaultHeroes;
    SaveWrapper.EquippedHeroes = DefaultHeroes;
    firstEquip = true;
  }
  // Ids the content no longer has are set aside (and written back), never offered to the game.
  auto sift = [this](std::vector<std::string>& list, std::vector<std::string>& kept, const char* what) {
    // Duplicates go as well: a saved list a, x, a, b with x unknown leaves a, b in the list and x
    // in the kept ids.
    std::vector<std::string> known;
    for (const std::string& id : list) {
      if (GetInfo(id)) {
        AddUnique(known, id);
      } else if (!Contains(kept, id)) {
        Log::Warning("Hero " + id + " in the saved " + what + " heroes is not in the roster; kept in the record, not used");
        kept.push_back(id);
      }
    }
    list = known;
  };
  sift(SaveWrapper.UnlockedHeroes, unknownUnlocked, "unlocked");
  sift(SaveWrapper.EquippedHeroes, unknownEquipped, "equipped");
  std::vector<HeroMetaData> meta;
  // Tiers of unknown heroes are split off in the same way, so they survive the next save.
  for (const HeroMetaData& m : SaveWrapper.MetaData) (GetInfo(m.ID) ? meta : unknownMeta).push_back(m);
  SaveWrapper.MetaData = meta;
  // An equipped hero is an unlocked one; extra places beyond MaxHeroes are dropped.
  for (const std::string& id : SaveWrapper.EquippedHeroes) AddUnique(SaveWrapper.UnlockedHeroes, id);
  // At least one place is kept even if MaxHeroes is 0 or negative. The list is cut from the back:
  // with 10 equipped and a limit of 8, the first 8 stay. This must follow the sifting, or unknown
  // ids would take up places.
  if (static_cast<int>(SaveWrapper.EquippedHeroes.size()) > std::max(1, MaxHeroes)) {
    Log::Warning("More heroes equipped than MaxHeroes; the last ones are unequipped");
    SaveWrapper.EquippedHeroes.resize(static_cast<size_t>(std::max(1, MaxHeroes)));
  }
  // Reached when the unlocked and equipped lists held only ids that the roster does not know.
  if (SaveWrapper.UnlockedHeroes.empty()) {
    Log::Warning("The saved roster has no known hero; starting from the default heroes");
    for (const std::string& id : DefaultHeroes)
      if (GetInfo(id)) {
        AddUnique(SaveWrapper.UnlockedHeroes, id);
        AddUnique(SaveWrapper.EquippedHeroes, id);
      }
  }
  // A fight needs a hero: with no usable default hero the first of the roster is given.
  if (SaveWrapper.UnlockedHeroes.empty() && !Roster().empty()) {
    const std::string& first = Roster().front()->ID;
    Log::Warning("No default hero is in the roster; unlocking and equipping the first hero, " + first);
    SaveWrapper.UnlockedHeroes.push_back(first);
    SaveWrapper.EquippedHeroes.push_back(first);
  }
  // Has to come last, since the index picks templates by tier and so needs the cleaned tier list.
  BuildIndex();
}

void HeroManager::BuildIndex() {
  heroIndex.clear();
  for (HeroInfo* h : Roster()) {
    // With a repeated ID the first entry wins, which matches the search order of GetInfo.
    if (heroIndex.count(h->ID)) continue;
    heroIndex[h->ID] = h->TemplateForTier(GetHeroTier(h->ID));
  }
}

std::vector<HeroInfo*> HeroManager::Roster() const {
  // Entries without an ID or without a template are left out, so code that walks the roster can
  // rely on both.
  std::vector<HeroInfo*> out;
  for (HeroInfo* h : AvailableHeroes)
    if (h && !h->ID.empty() && !h->HeroModelCombos.empty()) out.push_back(h);
  return out;
}

HeroInfo* HeroManager::GetInfo(const std::string& id) const {
  if (id.empty()) return nullptr;
  for (HeroInfo* h : AvailableHeroes)
    if (h && h->ID == id && !h->HeroModelCombos.empty()) return h;
  return nullptr;
}

std::vector<std::string> HeroManager::GetEquippedHeroIDs() const {
  // The result follows roster order, not the order of equipping: equipped b, a with a roster of a,
  // b gives a, b. Unknown ids cannot appear.
  std::vector<std::string> out;
  for (HeroInfo* h : Roster())
    if (IsHeroEquipped(h->ID) && !Contains(out, h->ID)) out.push_back(h->ID);
  return out;
}

std::vector<const Prefab*> HeroManager::GetEquippedHeroes() const {
  std::vector<const Prefab*> out;
  // Templates come from the index, so they match the tier last set there.
  for (const std::string& id : GetEquippedHeroIDs())
    if (const Prefab* p = GetHeroByID(id)) out.push_back(p);
  return out;
}

const Prefab* HeroManager::GetHeroByID(const std::string& id) const {
  // Uses find because the subscript operator would insert a null entry for an unknown id, and is
  // not available on a const map.
  auto it = heroIndex.find(id);
  return it == heroIndex.end() ? nullptr : it->second;
}

bool HeroManager::IsHeroEquipped(const std::string& id) const { return Contains(SaveWrapper.EquippedHeroes, id); }
bool HeroManager::IsHeroUnlocked(const std::string& id) const { return Contains(SaveWrapper.UnlockedHeroes, id); }

HeroMetaData* HeroManager::FindMeta(const std::string& id) {
  for (HeroMetaData& m : SaveWrapper.MetaData)
    if (m.ID == id) return &m;
  return nullptr;
}
const HeroMetaData* HeroManager::FindMeta(const std::string& id) const {
  for (const HeroMetaData& m : SaveWrapper.MetaData)
    if (m.ID == id) return &m;
  return nullptr;
}

int HeroManager::ClampTier(const HeroInfo& info, int tier) const {
  // A MaxTier of -1 means no upper limit. With MaxTier 3, tier 5 becomes 3; a limit below -1 holds
  // the hero at tier 0.
  tier = std::max(0, tier);
  return info.MaxTier == -1 ? tier : std::min(tier, std::max(0, info.MaxTier));
}

int HeroManager::GetHeroTier(const std::string& id) const {
  const HeroMetaData* m = FindMeta(id);
  // A hero without a tier record is at tier 0; the record is first added when CalculateHeroTier
  // finds another tier.
  const int tier = m ? m->Tier : 0;
  const HeroInfo* info = GetInfo(id);
  // The stored tier is clamped on reading too, so a lower MaxTier in the content takes effect
  // before the next recalculation.
  return info ? ClampTier(*info, tier) : std::max(0, tier);
}

int HeroManager::GetMaxTokensForTier(int tier) const {
  if (tier < 0) return 0;
  // The table holds steps, and the threshold is their running sum: with steps 10, 20, 30, tier 1
  // gives 30 and tier 2 or beyond gives 60. The sum is 64-bit because large steps could overflow
  // an int before the clamp.
  int64_t sum = 0;
  for (int i = 0; i <= tier && i < TierCount(); ++i) sum += TokenEXPList[static_cast<size_t>(i)];
  return static_cast<int>(std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// With steps 10, 20, 30 the thresholds are 10, 30 and 60, so 35 tokens pass two of them and give
// tier 2. Meeting a threshold exactly counts as passing it.
int HeroManager::GetTierForTokens(int tokens) const {
  // Bounded by the table's length, so an empty table gives tier 0 rather than a walk with no end.
  int tier = 0;
  while (tier < TierCount() && tokens >= GetMaxTokensForTier(tier)) ++tier;
  return tier;
}

int HeroManager::TokensOwned(const std::string& id) const {
  const HeroInfo* info = GetInfo(id);
  const ResourceManager* rm = ResourceManager::Ins();
  if (!info || !info->RT_HeroToken || !rm) return 0;
  const double n = rm->GetAmount(info->RT_HeroToken);
  if (std::isnan(n) || n <= 0) return 0;
  // Converting a double beyond the int range is undefined, so large amounts stop at the int
  // maximum; fractions are cut off.
  return n >= static_cast<double>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                   : static_cast<int>(n);
}

void HeroManager::CalculateHeroTier(const std::string& id) {
  HeroInfo* h = GetInfo(id);
  if (!h) {
    Log::Warning("Hero " + id + " is not in the roster; no tier to calculate");
    return;
  }
  const int n = TokensOwned(id);
  // A locked hero is at most unlocked in this call. Its tier is worked out on the next
  // calculation, even if it already owns enough tokens for a higher one.
  if (!IsHeroUnlocked(id)) {
    if (h->RT_HeroToken && n >= h->UnlockCost) UnlockHero(id);
    return;
  }
  // The tier the tokens give, held to the template's maximum. A capped hero with more
  // tokens is unchanged (no repeated tier-up), and fewer tokens lower the tier again.
  const int d = GetTierForTokens(n - h->UnlockCost);
  const int stored = ClampTier(*h, d);
  // Grants, the event and the save request below happen only when the tier changes, so this method
  // can be called again at no cost to the state.
  if (stored == GetHeroTier(id)) return;
  // The record and the index are updated before the event is raised, because a listener such as
  // Hero::RefreshTier reads the tier straight back.
  if (HeroMetaData* m = FindMeta(id)) m->Tier = stored;
  else SaveWrapper.MetaData.push_back({id, stored});
  heroIndex[id] = h->TemplateForTier(stored);
  UnlockPermaSkills(id, stored);
  StatisticManager::AddStatistic(Stats::TIERED_UP_CHARACTER, "all", 1);
  Log::Info("Hero " + id + " is now at tier " + std::to_string(stored));
  OnHeroUpgraded().Raise(id);
  RunSave::Request();
}

void HeroManager::CalculateAllHeroTiers() {
  for (HeroInfo* h : Roster()) CalculateHeroTier(h->ID);
}

void HeroManager::UnlockHero(const std::string& id) {
  if (!GetInfo(id)) {
    Log::Warning("Hero " + id + " is not in the roster; it cannot be unlocked");
    return;
  }
  // A repeated unlock ends here, so the statistics and the event count each hero once.
  if (IsHeroUnlocked(id)) return;
  // Must come before EquipHero below, which refuses a hero that is not in this list.
  SaveWrapper.UnlockedHeroes.push_back(id);
  StatisticManager::AddStatistic(Stats::UNLOCKED_CHARACTER, "all", 1);
  StatisticManager::AddStatistic(Stats::UNLOCKED_CHARACTER, id, 1);
  UnlockPermaSkills(id, 0);
  Log::Info("Hero " + id + " unlocked");
  OnHeroUnlocked().Raise(id);
  // A new hero takes a free place by itself; with no free place it is unlocked but stays
  // unequipped.
  if (static_cast<int>(SaveWrapper.EquippedHeroes.size()) < MaxHeroes) EquipHero(id);
  RunSave::Request();
}

bool HeroManager::EquipHero(const std::string& id) {
  if (!GetInfo(id)) {
    Log::Warning("Hero " + id + " is not in the roster; it cannot be equipped");
    return false;
  }
  if (!IsHeroUnlocked(id)) {
    Log::Info("Hero " + id + " is locked; it cannot be equipped");
    return false;
  }
  // False covers an already equipped hero as well as a full team, and neither raises the event.
  if (IsHeroEquipped(id) || static_cast<int>(SaveWrapper.EquippedHeroes.size()) >= MaxHeroes) return false;
  SaveWrapper.EquippedHeroes.push_back(id);
  OnHeroEquipped().Raise(id);
  return true;
}

bool HeroManager::UnequipHero(const std::string& id) {
  // This check comes before the search, so with one hero equipped any id is turned down, including
  // one that is not equipped.
  if (SaveWrapper.EquippedHeroes.size() == 1) {
    Log::Info("can't unequip last hero");
    return false;
  }
  auto it = std::find(SaveWrapper.EquippedHeroes.begin(), SaveWrapper.EquippedHeroes.end(), id);
  if (it == SaveWrapper.EquippedHeroes.end()) {
    Log::Info("Hero " + id + " not equipped!");
    return false;
  }
  // The id is removed before the event, so listeners already see the new team.
  SaveWrapper.EquippedHeroes.erase(it);
  OnHeroUnequipped().Raise(id);
  return true;
}

void HeroManager::UnlockPermaSkills(const std::string& id, int tier) {
  const HeroInfo* h = GetInfo(id);
  // A tier beyond the list simply has no bonus; this is no error.
  if (!h || tier < 0 || tier >= static_cast<int>(h->PermaSkillsOnUnlock.size())) return;
  SkillManager* sm = SkillManager::Ins();
  if (!sm) {
    Log::Warning("No research manager; the tier bonus of hero " + id + " is not granted");
    return;
  }
  const HeroSkillUnlock& entry = h->PermaSkillsOnUnlock[static_cast<size_t>(tier)];
  // Granting is holding the node: a grant repeated (a roster started again) adds no level.
  for (SkillObject* node : entry.SkillsToUnlock)
    if (node && sm->SavedLevel(node->ID) < 1) sm->ResearchSkill(node);
  // Removal follows the grants, so a node named in both lists is granted first and then removed.
  for (SkillObject* node : entry.SkillsToRemove)
    if (node) sm->RemoveSkill(node);
}

ResourceData HeroManager::GetHeroCost(const std::string& id) const {
  const HeroInfo* h = GetInfo(id);
  if (!h) return {};
  return ResourceData(h->RT_HeroToken, h->UnlockCost);
}

std::string HeroManager::GetHeroIDByResource(const ResourceType* type) const {
  if (!type) return "";
  // If two heroes share a token resource, the first in roster order is returned.
  for (HeroInfo* h : Roster())
    if (h->RT_HeroToken == type) return h->ID;
  return "";
}

std::string HeroManager::GetHeroIcon(const std::string& id) const {
  const HeroInfo* h = GetInfo(id);
  return h ? h->Icon : "";
}
std::string HeroManager::GetHeroLogo(const std::string& id) const {
  const HeroInfo* h = GetInfo(id);
  return h ? h->Logo : "";
}
std::string HeroManager::GetHeroModel(const std::string& id, int tier) const {
  const HeroInfo* h = GetInfo(id);
  if (!h) return "";
  // A negative tier stands for the current one; ModelForTier clamps a tier that is too high.
  return h->ModelForTier(tier < 0 ? GetHeroTier(id) : tier);
}

void HeroManager::Save() {
  // The merge works on a copy, so the unknown ids reach the record without entering the live
  // lists, where they would count against MaxHeroes.
  HeroManagerSaveWrapper out = SaveWrapper;
  for (const std::string& id : unknownUnlocked) AddUnique(out.UnlockedHeroes, id);
  for (const std::string& id : unknownEquipped) AddUnique(out.EquippedHeroes, id);
  for (const HeroMetaData& m : unknownMeta) out.MetaData.push_back(m);
  SaveManager::Save(kSaveKey, out);
}

}  // namespace ev
