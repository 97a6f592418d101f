// Loot tables: weighted entries that yield a resource amount, a research node or a pick
// from another pool, and the chest roll over them. Weight -1 marks a guaranteed entry: it
// is always part of a multi-roll (using up one roll) and never drawn by a single pick.
#pragma once
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "core/helper.h"
#include "economy/resource_data.h"

namespace ev {

class SkillObject;
class LootPool;

// Something an entry grants that is not an amount in the ledger (a buff, a time skip); the
// layer that owns such a thing implements this on its asset.
class ILootGrant {
 public:
  virtual ~ILootGrant() = default;
  virtual std::string GrantName() const = 0;
  virtual std::string GrantIcon() const = 0;
  virtual void Grant(int count) = 0;
};

struct LootGrant {
  ILootGrant* Item = nullptr;
  int32_t Count = 0;
};

// What an entry yields: nothing, an amount of a resource, a research node or a grant.
using LootResult = std::variant<std::monostate, ResourceData, SkillObject*, LootGrant>;

class LootEntry : public Asset, public IWeightedItem {
 public:
  enum class RarityTypes : int32_t { COMMON = 0, UNCOMMON = 1, RARE = 2, EPIC = 3, LEGENDARY = 4 };

  int32_t Weight = 1;
  RarityTypes Rarity = RarityTypes::COMMON;

  // A shallow copy that can be held without touching the asset.
  virtual std::unique_ptr<LootEntry> Clone() const = 0;
  int GetWeight() const override { return Weight; }
  virtual bool CanRoll() const { return true; }
  virtual LootResult GetLoot() const = 0;
  // Its references resolved; a broken entry is left out of its pool.
  virtual bool IsValid() const = 0;

  void Load(const json& fields, AssetDatabase& db) override;
  static RarityTypes ReadRarity(const json& fields, const std::string& owner);
};

class LootEntryResource : public LootEntry {
 public:
  ResourceType* Type = nullptr;
  int32_t Min = 0, Max = 0;
  std::unique_ptr<LootEntry> Clone() const override { return std::make_unique<LootEntryResource>(*this); }
  // Amount uniform in Min..Max, both included.
  LootResult GetLoot() const override;
  bool IsValid() const override { return Type != nullptr; }
  void Load(const json& fields, AssetDatabase& db) override;
};

// Grants an asset that implements ILootGrant ("Item"), Count times.
class LootEntryGrant : public LootEntry {
 public:
  ILootGrant* Item = nullptr;
  int32_t Count = 1;
  std::unique_ptr<LootEntry> Clone() const override { return std::make_unique<LootEntryGrant>(*this); }
  LootResult GetLoot() const override { return LootGrant{Item, Count}; }
  bool IsValid() const override { return Item != nullptr && Count > 0; }
  void Load(const json& fields, AssetDatabase& db) override;
};

// One single weighted pick in the nested pool (its rolls and guaranteed entries unused),
// then that entry's own loot, to any depth.
class LootEntryLootPool : public LootEntry {
 public:
  LootPool* LootPoolPtr = nullptr;
  std::unique_ptr<LootEntry> Clone() const override { return std::make_unique<LootEntryLootPool>(*this); }
  LootResult GetLoot() const override;
  bool IsValid() const override { return LootPoolPtr != nullptr; }
  void Load(const json& fields, AssetDatabase& db) override;
};

class LootPool : public Asset, public IWeightedItem {
 public:
  std::string Name;
  std::string Icon;
  std::pair<float, float> Rolls{1.0f, 1.0f};
  std::vector<LootEntry*> Entries;
  int32_t weight = 1;
  LootEntry::RarityTypes Rarity = LootEntry::RarityTypes::COMMON;

  int GetWeight() const override { return weight; }
  // count rolls over the entries that CanRoll (Rolls is not consulted).
  std::vector<LootEntry*> RollEntries(int count) const;

  // "Entries" holds inline entries ({"kind": "LootEntryResource", ...}) or names of
  // LootEntry assets.
  void Load(const json& fields, AssetDatabase& db) override;
  // Leaves out entries whose references are missing, with a warning.
  void AfterLoad(AssetDatabase& db) override;
  // Whether a pick from this pool can come back to it through nested pools.
  bool ContainsItself() const;

 private:
  std::vector<std::unique_ptr<LootEntry>> inlineEntries;
};

// One reward of an opening or an offer: the entry rolled and what it yielded, amounts of one
// resource type (or counts of one grant) summed.
struct RolledLootInfo {
  const LootEntry* Entry = nullptr;
  ResourceData Result;  // a resource reward (Result.Type set)
  LootGrant Grant;      // or a grant (Grant.Item set)
  bool IsGrant() const { return Grant.Item != nullptr; }
  std::string Name() const;
  std::string Icon() const;
  double Amount() const { return IsGrant() ? Grant.Count : Result.Amount; }
  int32_t Weight() const { return Entry ? Entry->Weight : 0; }
  LootEntry::RarityTypes Rarity() const { return Entry ? Entry->Rarity : LootEntry::RarityTypes::COMMON; }
};
using RolledLoot = std::vector<RolledLootInfo>;

struct LootManager {
  // Adds what the entry yielded to the list: onto the reward of the same resource type (or
  // grant) when there is one, else appended with its entry. Nothing and research nodes add
  // nothing.
  static void MergeLoot(RolledLoot& list, const LootEntry* entry, const LootResult& result);
  // Pays every reward: resources to the ledger (event raised), grants granted.
  static void PayLoot(const RolledLoot& list, bool allowDoubling);

  // The chest roll: round(uniform in Rolls) rolls over Entries. Nothing for a missing pool
  // or one without entries.
  static std::optional<std::vector<LootEntry*>> RollLoot(const LootPool* lootPool);
};

}  // namespace ev
