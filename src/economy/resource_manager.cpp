/*
 * Keeps the ledger: one amount per resource, loaded in Awake and written back by Save. Checks and
 * changes both find their entry through Find, and changes store through SetAmount, which keeps
 * amounts finite. Gains run through AddResource, which multiplies, rounds, announces, stores,
 * counts and then raises the update. Entries live in a vector, so a pointer to one must not be
 * kept across a call that may add a resource.
 */
#include "economy/resource_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/helper.h"
#include "core/statistic_manager.h"
#include "economy/player_stat_source.h"
#include "economy/resource_scroller.h"
#include "economy/stat_type.h"
#include "engine/log.h"
#include "engine/random.h"

namespace ev {

EV_REGISTER_ASSET(ResourceManagerSettings, "ResourceManagerSettings");

namespace {
// One pointer for the whole process, not owned; while it is null, gains are simply not announced.
IResourceScroller* scroller = nullptr;

using Stats = StatisticManager::StatisticTypes;

// Converting NaN or an out-of-range double to an integer is undefined, so those cases are settled
// first: 2.9 gives 2, -2.9 gives -2 and 3e9 gives 2147483647.
int32_t TruncateToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);  // toward zero
}
}  // namespace

void ResourceManagerSettings::Load(const json& f, AssetDatabase& db) {
  RT_HardCurrency = db.Ref<ResourceType>(f, "RT_HardCurrency", name);
  RT_SoftCurrency = db.Ref<ResourceType>(f, "RT_SoftCurrency", name);
  StartingResources = ResourceData::ListFromJson(f, "StartingResources", db, name);
  MultiplierCombos.clear();
  if (auto it = f.find("MultiplierCombos"); it != f.end() && it->is_array()) {
    for (auto& c : *it) {
      if (!c.is_object()) continue;
      MultiplierCombo combo;
      combo.Resource = db.Ref<ResourceType>(c, "Resource", name);
      if (!combo.Resource) {
        Log::Warning("Skipping a multiplier combo in " + name + ": its resource is missing");
        continue;
      }
      combo.Stats = db.RefList<StatType>(c, "Stats", name);
      MultiplierCombos.push_back(std::move(combo));
    }
  }
}

Event<ResourceType*, double>& ResourceManager::OnGainedResource() {
  // Created on first use and separate from any ledger instance, so subscribers stay attached when
  // a ledger is destroyed and another is made.
  static Event<ResourceType*, double> e;
  return e;
}

// Copies the settings, so changes to the ledger never reach the asset. StartingResources matters
// only when Load finds no readable record.
ResourceManager::ResourceManager(const ResourceManagerSettings* s) {
  if (!s) return;
  RT_HardCurrency = s->RT_HardCurrency;
  RT_SoftCurrency = s->RT_SoftCurrency;
  MultiplierCombos = s->MultiplierCombos;
  StartingResources = s->StartingResources;
}

// The asset database must be current by now: without it, Load finds no types and sets all stored
// entries aside as unknown.
void ResourceManager::Awake() {
  SetIns(this);
  RegisterSaveable();
  Load();
}

void ResourceManager::OnDestroy() {
  // Taken off the save list first, so that the list does not keep a pointer to a destroyed ledger.
  SaveManager::UnregisterSaveable(this);
  if (Ins() == this) SetIns(nullptr);
}

void ResourceManager::RegisterSaveable() { SaveManager::RegisterSaveable(this, kSaveableId); }

void ResourceManager::Load() {
  SaveWrapper.AvailableResources.clear();
  unknownEntries.clear();
  AssetDatabase* db = AssetDatabase::Current();
  // Handles one stored entry: settle its name, check the amount, resolve the asset, refuse a
  // repeat, then add it to the ledger. An entry failing a step never reaches the live list.
  auto readEntry = [this, db](RecordFields& entry) {
    entry.OnlyKnown({"Type", "Amount", "TempID"});
    std::string tempId;
    if (!entry.Read("TempID", tempId) || tempId.empty()) {
      // The stored Type names the same asset: better than losing the amount.
      std::string type;
      if (!entry.Read("Type", type, RecordFields::Presence::OPTIONAL) || type.empty()) {
        entry.Problem("TempID", "names no resource; the entry is left out");
        return;
      }
      entry.Problem("Type", "names " + type + "; used in place of the TempID");
      tempId = type;
    }
    RecordFields e = entry.Named(tempId);
    // Amounts are never negative and always finite: anything else is damage.
    double amount = 0;
    if (!e.Read("Amount", amount, 0.0, std::numeric_limits<double>::max())) return;  // left out, kept aside
    ResourceType* type = db ? db->Get<ResourceType>(tempId) : nullptr;
    if (!type) {
      // Content that is gone, not damage: the entry goes back into the record unchanged.
      Log::Warning("Couldn't find resource with ID: " + tempId);
      // Save appends these again, so the amount returns to the ledger once the content has the
      // resource again.
      unknownEntries.push_back(json{{"Type", tempId}, {"Amount", amount}, {"TempID", tempId}});
      return;
    }
    // Find also matches by name, so this catches a second asset object with the same name as well
    // as a plain repeat.
    if (Find(type)) return e.Problem("TempID", "repeats an earlier entry; the first one is used");
    ResourceData r;
    r.Type = type;
    r.TempID = tempId;
    r.Amount = amount;
    SaveWrapper.AvailableResources.push_back(r);
  };
  const RecordLoad found = SaveManager::LoadRecord(kSaveKey, [&](RecordReader& r) {
    const json& j = r.Json();
    // A list holding just one object with "AvailableResources" is a wrapped record, not an entry
    // list, and is left to Root below.
    if (j.is_array() && !(j.size() == 1 && j[0].is_object() && j[0].contains("AvailableResources"))) {
      // A bare list of entries: read as the entry list.
      r.Problem("", "is a list, not an object; read as its list of entries");
      // Named rather than passed as a temporary, because RecordFields is given its address and it
      // must live until ForEach is done.
      const json wrapped{{"AvailableResources", j}};
      RecordFields(r, &wrapped, "").ForEach("AvailableResources", readEntry);
      return;
    }
    r.Root({"AvailableResources"}).ForEach("AvailableResources", readEntry);
  });
  if (found == RecordLoad::READ) return;
  // The callback may have added some entries before the record was given up, and these must not
  // mix with the starting amounts.
  SaveWrapper.AvailableResources.clear();
  unknownEntries.clear();
  // First start (or nothing readable): the authored starting amounts, unchanged.
  if (StartingResources.empty()) Log::Warning("ResourceManager has no StartingResources; a new player starts with nothing");
  for (const ResourceData& r : StartingResources) {
    if (!r.Type) continue;
    if (Find(r.Type)) {
      Log::Warning("Starting resource " + r.Type->name + " is listed twice; the first amount is used");
      continue;
    }
    // A copy, so play does not alter the authored amount. The TempID is set from the asset, as
    // that is the name a later load looks up.
    ResourceData e = r;
    e.TempID = r.Type->name;
    SaveWrapper.AvailableResources.push_back(e);
  }
}

void ResourceManager::Save() {
  StatisticManager::SaveStatistics();
  json list = json::array();
  // Callers may write an entry's Amount directly: a non-finite one would be stored as null.
  for (ResourceData& r : SaveWrapper.AvailableResources)
    if (!std::isfinite(r.Amount)) SetAmount(r, r.Amount);
  for (const ResourceData& r : SaveWrapper.AvailableResources) list.push_back(r);
  // Unknown entries go back after the live ones, so a load and save round trip loses none of them.
  for (const json& e : unknownEntries) list.push_back(e);
  SaveManager::Save(kSaveKey, json{{"AvailableResources", list}});
}

// Stores finite values as they are. Positive infinity, such as the largest double added to itself,
// becomes the largest double, and negative infinity the lowest. NaN leaves a finite amount
// untouched.
void ResourceManager::SetAmount(ResourceData& entry, double value) {
  if (std::isfinite(value)) {
    entry.Amount = value;
    return;
  }
  const std::string& name = entry.Type ? entry.Type->name : entry.TempID;
  // Warns once per resource name, since a full entry could otherwise log on each further gain.
  if (std::find(warnedOverflow.begin(), warnedOverflow.end(), name) == warnedOverflow.end()) {
    warnedOverflow.push_back(name);
    Log::Warning("Resource " + name + " went past the largest amount the ledger holds; held at the largest finite value");
  }
  if (std::isnan(value)) {
    // Save reaches this when the stored amount is itself NaN: there is no earlier value to fall
    // back on, so it becomes 0.
    if (!std::isfinite(entry.Amount)) entry.Amount = 0;  // nothing finite to keep
    return;
  }
  entry.Amount = value > 0 ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest();
}

// ------------------------------------------------------------------ look-up

ResourceData* ResourceManager::Find(const ResourceType* type) {
  return const_cast<ResourceData*>(static_cast<const ResourceManager*>(this)->Find(type));
}

const ResourceData* ResourceManager::Find(const ResourceType* type) const {
  if (!type) return nullptr;
  // Identity first; the name decides when two assets carry the same name.
  for (const ResourceData& r : SaveWrapper.AvailableResources)
    if (r.Type == type) return &r;
  // A separate second pass, so an exact match later in the list wins over an earlier entry that
  // only shares the name.
  for (const ResourceData& r : SaveWrapper.AvailableResources)
    if (r.TempID == type->name) return &r;
  return nullptr;
}

// Unlike PeekResource, this adds a missing resource to the ledger. The append can move all the
// entries, which makes pointers from earlier calls invalid.
ResourceData* ResourceManager::GetResource(const ResourceType* type, double defaultValue) {
  if (!type) return nullptr;
  if (ResourceData* r = Find(type)) return r;
  ResourceData r;
  r.Type = const_cast<ResourceType*>(type);
  r.TempID = type->name;
  SetAmount(r, defaultValue);
  SaveWrapper.AvailableResources.push_back(r);
  return &SaveWrapper.AvailableResources.back();
}

const ResourceData* ResourceManager::PeekResource(const ResourceType* type) const { return Find(type); }

// A resource without an entry reads as 0, the same as one that was spent completely.
double ResourceManager::GetAmount(const ResourceType* type) const {
  const ResourceData* r = Find(type);
  return r ? r->Amount : 0.0;
}

// ------------------------------------------------------------------ checks

bool ResourceManager::HasResource(const ResourceType* type) const { return Find(type) != nullptr; }

bool ResourceManager::HasResource(const ResourceData& data, bool rounded) const {
  return HasResource(data.Type, data.Amount, rounded);
}

bool ResourceManager::HasResource(const ResourceType* type, double amount, bool rounded) const {
  if (!type) return false;
  const ResourceData* r = Find(type);
  // A resource that was never entered fails even for an amount of 0.
  if (!r) return false;
  // Only the price is rounded, not what is held: a price of 2.4 is met by 2, while 1.9 held does
  // not meet a price of 2.
  const double need = rounded ? Helper::RoundHalfEven(amount) : amount;
  return r->Amount >= need;
}

bool ResourceManager::HasResources(const std::vector<ResourceData>& list, bool rounded) const {
  // A resource listed more than once must cover the sum of its entries: checking each entry
  // alone would let a consume take the amount below zero. Lists are short, so the earlier
  // entries are simply rescanned.
  for (size_t i = 0; i < list.size(); ++i) {
    const ResourceData& e = list[i];
    if (!e.Type) return false;
    const ResourceData* r = Find(e.Type);
    if (!r) return false;
    double need = 0;
    // Sums the price up to and including this entry. With 100 held and entries of 60 and 50, the
    // first needs 60 and passes, the second needs 110 and fails. Comparing ledger entries instead
    // of types also joins two assets that share a name.
    for (size_t j = 0; j <= i; ++j)
      if (list[j].Type && Find(list[j].Type) == r) need += rounded ? Helper::RoundHalfEven(list[j].Amount) : list[j].Amount;
    if (r->Amount < need) return false;
  }
  return true;
}

// ------------------------------------------------------------------ changes

bool ResourceManager::ConsumeResource(const ResourceData& data) {
  // Drops the fraction before charging, so 2.9 takes 2.
  return ConsumeResource(data.Type, TruncateToInt(data.Amount));
}

bool ResourceManager::ConsumeResource(ResourceType* type, int32_t amount) {
  // Success also proves that type and entry exist, which the lines below rely on when they
  // dereference both.
  if (!HasResource(type, amount, true)) return false;
  ResourceData* entry = Find(type);
  SetAmount(*entry, entry->Amount - amount);
  type->TriggerUpdate();
  return true;
}

bool ResourceManager::ConsumeResources(const std::vector<ResourceData>& list, bool rounded) {
  // The whole list is checked before anything is taken, so a purchase is charged in full or not at
  // all. The same rounding flag must serve both steps, or the check would not cover the charge.
  if (!HasResources(list, rounded)) return false;
  for (const ResourceData& e : list) {
    ResourceData* entry = Find(e.Type);
    SetAmount(*entry, entry->Amount - (rounded ? Helper::RoundHalfEven(e.Amount) : e.Amount));
    // Raised after each entry, so a listener may see a payment whose later entries are not yet
    // taken.
    e.Type->TriggerUpdate();
  }
  return true;
}

bool ResourceManager::AddResource(ResourceType* type, double amount, bool triggerEvent, bool triggerImmediately,
                                  bool allowDoubling) {
  if (!type) return false;
  // Done before the amount is looked at, so even a gain of 0 makes the resource known to
  // HasResource.
  ResourceData* entry = GetResource(type, 0);
  // Multiplied before rounding, so the ledger gains whole units: 4 at a multiplier of 1.2 is 4.8
  // and adds 5.
  if (allowDoubling) amount *= GetResourceMultiplier(type);
  if (std::isnan(amount)) {
    Log::Warning("An amount of " + type->name + " that is not a number was not added");
    // True means that the type was valid, not that anything was added.
    return true;
  }
  // The clamp turns an infinite gain into the largest finite one, so the announcement and the
  // statistic also receive a finite number.
  const double rounded =
      std::clamp(Helper::RoundHalfEven(amount), std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
  // A gain of 0.4 rounds to 0 and is not announced, though the update event below is still raised
  // when asked for.
  if (rounded != 0) Announce(*type, rounded);
  SetAmount(*entry, entry->Amount + rounded);
  StatisticManager::AddStatistic(Stats::EARNED, type->name, rounded);
  if (triggerEvent) type->TriggerUpdate();
  return true;
}

bool ResourceManager::AddResource(const ResourceData& data, bool triggerEvent, bool allowDoubling) {
  return AddResource(data.Type, data.Amount, triggerEvent, false, allowDoubling);
}

bool ResourceManager::AddResources(const std::vector<ResourceData>& list, bool triggerEvent, bool triggerImmediately,
                                   bool allowDoubling) {
  for (const ResourceData& e : list) {
    if (!AddResource(e.Type, e.Amount, triggerEvent, triggerImmediately, allowDoubling)) continue;
    // Listeners get the amount as listed, before the multiplier and rounding that the ledger
    // applied.
    OnGainedResource().Raise(e.Type, e.Amount);
  }
  return true;
}

ResourceData* ResourceManager::SetResource(ResourceType* type, double amount, bool replaceStatistic, bool triggerEvent,
                                           bool forceSave) {
  if (!type) return nullptr;
  // Creates a missing entry at 0, so setting such a resource to 0 adds it and then returns below
  // without an event.
  ResourceData* entry = GetResource(type, 0);
  if (std::isnan(amount)) {
    Log::Warning("Resource " + type->name + " was to be set to a value that is not a number; kept as it was");
    return entry;
  }
  // An unchanged amount ends here, with no statistic written and no update raised.
  if (entry->Amount == amount) return entry;
  SetAmount(*entry, amount);
  // Replaces the earned total instead of adding to it, so the statistic then equals the new
  // amount.
  if (replaceStatistic) StatisticManager::SetStatistic(Stats::EARNED, type->name, amount);
  if (triggerEvent) type->TriggerUpdate();
  return entry;
}

// The first combo listed for the resource decides; later ones for it are not read. Its positive
// stats multiply, so 1.5 and 2 give 3, and a resource without a combo gets 1.
float ResourceManager::GetResourceMultiplier(const ResourceType* type) const {
  for (const MultiplierCombo& combo : MultiplierCombos) {
    if (combo.Resource != type) continue;
    float x = 1.0f;
    for (const StatType* stat : combo.Stats) {
      if (!stat) continue;
      // A conditional stat whose requirements are not met is left out, as if it were not listed.
      if (auto* cond = dynamic_cast<const ConditionalStatType*>(stat); cond && !cond->MetRequirements()) continue;
      const float v = PlayerStatSource::Get(stat);
      // A stat of 0 means no bonus, so it is skipped instead of wiping out the product.
      if (v > 0) x *= v;
    }
    return x == 0.0f ? 1.0f : x;
  }
  return 1.0f;
}

// ------------------------------------------------------------------ scaled rewards

std::vector<ResourceData> ResourceManager::ScaleResources(const std::vector<ScaledResourceData>& resources,
                                                          float modifier, bool addResources, bool averageValues) {
  std::vector<ResourceData> out;
  for (const ScaledResourceData& r : resources) {
    const int c = Random::Range(0, 100);
    // The draw is 0 to 99, so a DropChance of 30 passes for 0 to 29, 30 in 100. A chance of 0
    // never drops and 100 always does.
    if (c >= r.DropChance) continue;
    ResourceData scaled = ScaleResource(r, modifier, averageValues);
    out.push_back(scaled);
    // The returned list holds the scaled amount, while the ledger also applies the resource's
    // multiplier to it.
    if (addResources) AddResource(scaled.Type, scaled.Amount, true, false, true);
  }
  return out;
}

ResourceData ResourceManager::ScaleResource(const ScaledResourceData& r, float modifier, bool averageValues) const {
  ResourceData out;
  out.Type = r.Type;
  out.TempID = r.TempID;
  const double a = r.RollAmount();
  const double base = averageValues
                          ? Helper::RoundHalfEven((static_cast<double>(r.AmountRange.first) + r.AmountRange.second) * 0.5)
                          : a;
  // Growth comes on top of the base: base 10, Multiplier 0.5 and modifier 3 give 15 more, 25 in
  // all. A modifier of 0 leaves just the base.
  const float growth = r.Multiplier * modifier * static_cast<float>(base);
  out.Amount = base + Helper::RoundHalfEven(growth);
  return out;
}

// ------------------------------------------------------------------ announcements

void ResourceManager::SetScroller(IResourceScroller* s) { scroller = s; }
IResourceScroller* ResourceManager::Scroller() { return scroller; }

std::string ResourceManager::ScreenText(const ResourceType& type, double amount) {
  // The sign is written separately and the number passed without it, so -5 does not get two minus
  // signs.
  return std::string(amount < 0 ? "-" : "+") + Helper::AmountString(std::fabs(amount)) + " " + type.Name;
}

void ResourceManager::Announce(const ResourceType& type, double amount) const {
  if (!scroller) return;
  switch (type.ScrollerType) {
    case ResourceType::ScrollerTypes::LEFT:
    // LEFT falls through to this case on purpose of the shared label, so both kinds use the
    // right-hand list.
    case ResourceType::ScrollerTypes::RIGHT: scroller->AddRightEntry(type, amount); break;
    case ResourceType::ScrollerTypes::SCREEN: scroller->ShowScreenText(ScreenText(type, amount), Color::White()); break;
    case ResourceType::ScrollerTypes::NONE: break;
  }
}

}  // namespace ev
