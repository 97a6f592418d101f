/*
 * Loads weighted loot tables, rolls them and pays what they yield. A pool owns its inline entries
 * and merely points to named ones. A chest roll goes from RollLoot through GetLoot on each pick to
 * MergeLoot, and the ledger is not touched until PayLoot. Nested pools resolve inside GetLoot and
 * share one depth counter, so rolls must not run on several threads at once.
 */
#include "economy/loot.h"

#include <algorithm>

#include "economy/resource_manager.h"
#include "engine/log.h"
#include "engine/random.h"

namespace ev {

EV_REGISTER_ASSET(LootEntryResource, "LootEntryResource");
EV_REGISTER_ASSET(LootEntryLootPool, "LootEntryLootPool");
EV_REGISTER_ASSET(LootEntryGrant, "LootEntryGrant");
EV_REGISTER_ASSET(LootPool, "LootPool");

namespace {
// Pools that nest themselves (directly or through others) would recurse forever.
constexpr int kMaxNesting = 16;
// Depth of the nested picks now running, shared by every pool; it is back at 0 once the outermost
// pick returns.
int nesting = 0;
}  // namespace

// Takes a name in capitals or its number, so "RARE" and 2 mean the same. A missing or null field
// is COMMON without a warning; any other value warns.
LootEntry::RarityTypes LootEntry::ReadRarity(const json& f, const std::string& owner) {
  auto it = f.find("Rarity");
  if (it == f.end() || it->is_null()) return RarityTypes::COMMON;
  // The order must match RarityTypes, because the index is cast straight to the enum.
  static const char* names[] = {"COMMON", "UNCOMMON", "RARE", "EPIC", "LEGENDARY"};
  if (it->is_string())
    for (int i = 0; i < 5; ++i)
      if (*it == names[i]) return static_cast<RarityTypes>(i);
  if (it->is_number_integer() && it->get<int>() >= 0 && it->get<int>() <= 4)
    return static_cast<RarityTypes>(it->get<int>());
  Log::Warning("Unknown Rarity in " + owner + "; using COMMON");
  return RarityTypes::COMMON;
}

void LootEntry::Load(const json& f, AssetDatabase&) {
  Weight = JsonGet<int>(f, "Weight", 1);
  Rarity = ReadRarity(f, name);
}

void LootEntryResource::Load(const json& f, AssetDatabase& db) {
  LootEntry::Load(f, db);
  Type = db.Ref<ResourceType>(f, "Type", name);
  Min = JsonGet<int>(f, "Min", 0);
  Max = JsonGet<int>(f, "Max", 0);
}

LootResult LootEntryResource::GetLoot() const {
  ResourceData r;
  r.Type = Type;
  r.TempID = Type ? Type->name : "";
  // The upper bound is exclusive, hence the + 1: Min 2 and Max 4 can give 2, 3 or 4. A Max below
  // Min pays exactly Min, so an entry with Min 5 and no Max pays 5.
  r.Amount = Max < Min ? Min : Random::Range(Min, Max + 1);
  return r;
}

void LootEntryGrant::Load(const json& f, AssetDatabase& db) {
  LootEntry::Load(f, db);
  Count = JsonGet<int>(f, "Count", 1);
  // Cleared so that a reload with a bad reference leaves no old pointer; a null Item makes the
  // entry invalid and AfterLoad drops it.
  Item = nullptr;
  if (Asset* a = db.Ref<Asset>(f, "Item", name)) {
    Item = dynamic_cast<ILootGrant*>(a);
    if (!Item) Log::Warning("Loot entry " + name + ": " + a->name + " cannot be granted as loot");
  }
}

void LootEntryLootPool::Load(const json& f, AssetDatabase& db) {
  LootEntry::Load(f, db);
  LootPoolPtr = db.Ref<LootPool>(f, "LootPoolPtr", name);
}

LootResult LootEntryLootPool::GetLoot() const {
  if (!LootPoolPtr) return std::monostate{};
  // The sixteenth level still picks; one deeper yields nothing, which ends a loop instead of
  // overflowing the stack.
  if (nesting >= kMaxNesting) {
    Log::Warning("Loot pool " + LootPoolPtr->name + " nests too deep (a pool inside itself?); nothing rolled");
    return std::monostate{};
  }
  LootEntry* picked = Helper::GetWeightedItem(LootPoolPtr->Entries);
  if (!picked) return std::monostate{};
  // Raised only around the inner call, so the next pick from the same pool starts from the same
  // depth.
  ++nesting;
  LootResult r = picked->GetLoot();
  --nesting;
  return r;
}

void LootPool::Load(const json& f, AssetDatabase& db) {
  Name = JsonGet<std::string>(f, "Name", name);
  Icon = JsonGet<std::string>(f, "Icon", "");
  weight = JsonGet<int>(f, "weight", 1);
  Rarity = LootEntry::ReadRarity(f, name);
  // Only a pair of numbers replaces Rolls; anything else keeps the current range, which starts as
  // exactly one roll.
  if (auto it = f.find("Rolls"); it != f.end() && it->is_array() && it->size() == 2 && (*it)[0].is_number() &&
                                 (*it)[1].is_number())
    Rolls = {(*it)[0].get<float>(), (*it)[1].get<float>()};
  // Entries points into inlineEntries, so it is emptied before the objects it refers to are
  // destroyed.
  Entries.clear();
  inlineEntries.clear();
  auto it = f.find("Entries");
  if (it == f.end() || !it->is_array()) return;
  int index = 0;
  for (auto& e : *it) {
    // Counts skipped elements too, so the numbers in warnings and in generated names match the
    // authored position, starting at 1.
    ++index;
    if (e.is_string()) {
      if (LootEntry* ref = db.RefByName<LootEntry>(e.get<std::string>(), name)) Entries.push_back(ref);
      else Log::Warning("Skipping loot entry " + std::to_string(index) + " of " + name + ": it names no loot entry");
      continue;
    }
    const std::string kind = e.is_object() ? JsonGet<std::string>(e, "kind", "") : "";
    // Any registered loot-entry kind may be written inline (higher layers add their own kinds).
    std::unique_ptr<LootEntry> entry;
    // A starts-with test: only kinds beginning with "LootEntry" are created, so "LootPool" is
    // refused here.
    std::unique_ptr<Asset> made = kind.rfind("LootEntry", 0) == 0 ? AssetDatabase::CreateKind(kind) : nullptr;
    if (auto* e = dynamic_cast<LootEntry*>(made.get())) {
      // Ownership passes to the typed pointer only after the cast succeeds; otherwise made still
      // owns the asset and destroys it.
      made.release();
      entry.reset(e);
    }
    if (!entry) {
      Log::Warning("Skipping loot entry " + std::to_string(index) + " of " + name + ": unknown kind '" + kind + "'");
      continue;
    }
    entry->kind = kind;
    // The name must be set before Load, which puts it into its warnings.
    entry->name = name + "#" + std::to_string(index);
    entry->Load(e, db);
    // The raw pointer stays valid when inlineEntries grows, since only the owning pointers move,
    // not the entries.
    Entries.push_back(entry.get());
    inlineEntries.push_back(std::move(entry));
  }
}

// Keeps the authored order. A dropped inline entry stays owned by inlineEntries but can no longer
// be rolled.
void LootPool::AfterLoad(AssetDatabase&) {
  std::vector<LootEntry*> kept;
  for (LootEntry* e : Entries) {
    if (e->IsValid()) kept.push_back(e);
    else Log::Warning("Skipping loot entry " + e->name + " of " + name + ": a reference is missing");
  }
  Entries = std::move(kept);
}

namespace {
// Walks the nested pools depth first. The seen list visits each pool once, so the walk ends even
// when pools other than the target form a loop.
bool Reaches(const LootPool* from, const LootPool* target, std::vector<const LootPool*>& seen) {
  for (const LootEntry* e : from->Entries) {
    const auto* nested = dynamic_cast<const LootEntryLootPool*>(e);
    if (!nested || !nested->LootPoolPtr) continue;
    if (nested->LootPoolPtr == target) return true;
    if (std::find(seen.begin(), seen.end(), nested->LootPoolPtr) != seen.end()) continue;
    seen.push_back(nested->LootPoolPtr);
    if (Reaches(nested->LootPoolPtr, target, seen)) return true;
  }
  return false;
}
}  // namespace

bool LootPool::ContainsItself() const {
  // The pool itself is not put in the list; meeting it again is caught by the target test, which
  // comes first.
  std::vector<const LootPool*> seen;
  return Reaches(this, this, seen);
}

std::vector<LootEntry*> LootPool::RollEntries(int count) const {
  std::vector<LootEntry*> rollable;
  for (LootEntry* e : Entries)
    if (e->CanRoll()) rollable.push_back(e);
  return Helper::GetWeightedItems(rollable, count);
}

std::optional<std::vector<LootEntry*>> LootManager::RollLoot(const LootPool* pool) {
  if (!pool || pool->Entries.empty()) return std::nullopt;
  const float draw = Random::Range(pool->Rolls.first, pool->Rolls.second);
  // Rounding makes the end values rarer: with Rolls 1 to 3, draws below 1.5 give one roll, those
  // around 2 give two and those above 2.5 give three, roughly 25, 50 and 25 percent.
  const int rolls = Helper::RoundToInt(draw);
  return Helper::GetWeightedItems(pool->Entries, rolls);
}

std::string RolledLootInfo::Name() const {
  if (IsGrant()) return Grant.Item->GrantName();
  return Result.Type ? Result.Type->Name : Result.TempID;
}

std::string RolledLootInfo::Icon() const {
  if (IsGrant()) return Grant.Item->GrantIcon();
  return Result.Type ? Result.Type->Icon : "";
}

void LootManager::MergeLoot(RolledLoot& list, const LootEntry* entry, const LootResult& result) {
  if (const auto* r = std::get_if<ResourceData>(&result)) {
    if (!r->Type) return;
    for (RolledLootInfo& i : list)
      if (!i.IsGrant() && i.Result.Type == r->Type) {
        i.Result.Amount += r->Amount;
        return;
      }
    // The first entry to yield a resource stays attached, so later merges change the amount but
    // not the reward's weight or rarity.
    list.push_back({entry, *r, {}});
  } else if (const auto* g = std::get_if<LootGrant>(&result)) {
    if (!g->Item || g->Count <= 0) return;
    for (RolledLootInfo& i : list)
      if (i.Grant.Item == g->Item) {
        i.Grant.Count += g->Count;
        return;
      }
    list.push_back({entry, {}, *g});
  }
}

void LootManager::PayLoot(const RolledLoot& list, bool allowDoubling) {
  ResourceManager* rm = ResourceManager::Ins();
  for (const RolledLootInfo& i : list) {
    // Grants do not need the ledger and are given even when there is none.
    if (i.IsGrant()) i.Grant.Item->Grant(i.Grant.Count);
    else if (rm) rm->AddResource(i.Result, true, allowDoubling);
  }
}

}  // namespace ev
