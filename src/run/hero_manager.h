// The hero roster and its saved state: which heroes are unlocked and equipped, and the
// tier each has reached. Tokens are never spent on tiers: the tier follows the tokens a
// hero owns beyond its unlock cost along one shared table of thresholds, and each tier
// grants (and removes) research nodes.
//
// Prefab component "HeroManager", fields: AvailableHeroes [HeroInfo names, roster order],
// MaxHeroes, DefaultHeroes [hero ids], TokenEXPList [ints].
#pragma once
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/save_manager.h"
#include "economy/resource_data.h"
#include "engine/event.h"
#include "engine/singleton.h"

namespace ev {

class HeroInfo;
class Prefab;
class ResourceType;

struct HeroMetaData {
  std::string ID;
  int32_t Tier = 0;
};

struct HeroManagerSaveWrapper {
  std::vector<std::string> UnlockedHeroes;
  std::vector<std::string> EquippedHeroes;
  std::vector<HeroMetaData> MetaData;
};

void to_json(nlohmann::json& j, const HeroMetaData& m);
void from_json(const nlohmann::json& j, HeroMetaData& m);
void to_json(nlohmann::json& j, const HeroManagerSaveWrapper& w);
void from_json(const nlohmann::json& j, HeroManagerSaveWrapper& w);

class HeroManager : public Singleton<HeroManager>, public ISaveable {
 public:
  static constexpr const char* kSaveKey = "heroes";
  static constexpr const char* kSaveableId = "heromanager";

  std::vector<HeroInfo*> AvailableHeroes;
  int32_t MaxHeroes = 8;
  std::vector<std::string> DefaultHeroes;
  std::vector<int32_t> TokenEXPList;
  HeroManagerSaveWrapper SaveWrapper;

  static Event<std::string>& OnHeroEquipped();
  static Event<std::string>& OnHeroUnequipped();
  static Event<std::string>& OnHeroUpgraded();
  static Event<std::string>& OnHeroUnlocked();

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  // Registers with the save store and loads "heroes" (or starts a new roster).
  void Awake() override;
  // The first-equip pass, once every manager has loaded.
  void Start() override;
  void OnDestroy() override;

  // Roster entries, in roster order, that have an ID.
  std::vector<HeroInfo*> Roster() const;
  HeroInfo* GetInfo(const std::string& id) const;

  std::vector<const Prefab*> GetEquippedHeroes() const;
  std::vector<std::string> GetEquippedHeroIDs() const;
  const Prefab* GetHeroByID(const std::string& id) const;
  bool IsHeroEquipped(const std::string& id) const;
  bool IsHeroUnlocked(const std::string& id) const;
  int GetHeroTier(const std::string& id) const;
  int GetMaxTokensForTier(int tier) const;
  int GetTierForTokens(int tokens) const;
  int TierCount() const { return static_cast<int>(TokenEXPList.size()); }
  int TokensOwned(const std::string& id) const;

  void CalculateHeroTier(const std::string& id);
  void CalculateAllHeroTiers();
  void UnlockHero(const std::string& id);
  bool EquipHero(const std::string& id);
  bool UnequipHero(const std::string& id);
  void UnlockPermaSkills(const std::string& id, int tier);
  ResourceData GetHeroCost(const std::string& id) const;
  std::string GetHeroIDByResource(const ResourceType* type) const;
  std::string GetHeroIcon(const std::string& id) const;
  std::string GetHeroLogo(const std::string& id) const;
  // tier -1: the hero's current tier.
  std::string GetHeroModel(const std::string& id, int tier = -1) const;

  void Save() override;
  void RegisterSaveable() override;

  bool FirstEquipPending() const { return firstEquip; }
  // Ids in the saved record that the content no longer knows (kept and written back).
  const std::vector<std::string>& UnknownUnlocked() const { return unknownUnlocked; }
  const std::vector<std::string>& UnknownEquipped() const { return unknownEquipped; }

 private:
  void Load();
  void BuildIndex();
  HeroMetaData* FindMeta(const std::string& id);
  const HeroMetaData* FindMeta(const std::string& id) const;
  int ClampTier(const HeroInfo& info, int tier) const;

  std::map<std::string, const Prefab*> heroIndex;
  std::vector<std::string> unknownUnlocked, unknownEquipped;
  std::vector<HeroMetaData> unknownMeta;
  bool firstEquip = false;
};

}  // namespace ev
