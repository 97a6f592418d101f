// Research: every node, the player-wide stat set they feed (starter stats plus one record
// per bought stat), buying and removing levels, and the saved list of bought nodes
// ("skills_player"). Levels and stat records are rebuilt from that list at every start.
#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/save_manager.h"
#include "economy/player_stat_source.h"
#include "economy/stat.h"
#include "engine/event.h"
#include "engine/singleton.h"

namespace ev {

class SkillObject;
class SkillType;
class ResourceType;

struct SkillSaveWrapper {
  std::string ID;
  std::string State = "UNLOCKED";
  int32_t Level = 0;
};

struct SkillSaveContainer {
  std::vector<SkillSaveWrapper> Wrapper;
};

// Authored settings (asset kind "SkillManagerSettings").
class SkillManagerSettings : public Asset {
 public:
  BaseStats StarterStats;
  SkillType* SKT_Strength = nullptr;
  SkillType* SKT_Mining = nullptr;
  SkillType* SKT_Crafting = nullptr;
  std::string SFX_UpgradeBought;
  ResourceType* RT_WaveHighestPerPrestige = nullptr;  // cleared by a Strength prestige
  ResourceType* RT_EventParticipations = nullptr;     // read by MET_EVENT_PARTICIPATION nodes
  void Load(const json& fields, AssetDatabase& db) override;
};

class SkillManager : public Singleton<SkillManager>, public ISaveable, public IPlayerStatSource {
 public:
  static constexpr const char* kSaveKey = "skills_player";
  static constexpr const char* kSaveableId = "skillManager";

  BaseStats StarterStats;
  SkillType* SKT_Strength = nullptr;
  SkillType* SKT_Mining = nullptr;
  SkillType* SKT_Crafting = nullptr;
  std::string SFX_UpgradeBought;
  ResourceType* RT_WaveHighestPerPrestige = nullptr;
  ResourceType* RT_EventParticipations = nullptr;

  // A node's level changed (or, with null, temporary buffs changed).
  static Event<SkillObject*>& OnSkillChanged();
  static Event<>& OnResearchedSkill();
  static Event<SkillType*>& OnPrestiged();

  SkillManager() = default;
  // nodes: every research node in content order (the order inside a track defines the
  // previous and the next node). Null entries and repeated IDs are dropped with a warning.
  SkillManager(const SkillManagerSettings* settings, std::vector<SkillObject*> nodes);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  const std::vector<SkillObject*>& AllSkillObjects() const { return allSkillObjects; }
  SkillObject* FindSkill(const std::string& id) const;
  std::vector<SkillObject*> SkillsOfType(const SkillType* type) const;
  SkillObject* PreviousSkillObject(const SkillObject* node) const;
  SkillObject* NextSkillObject(const SkillObject* node) const;

  // One level more. Refused (false) for a missing node or one at its maximum. Neither the
  // requirements nor the price are checked here: the caller pays first.
  bool ResearchSkill(const std::string& id);
  bool ResearchSkill(SkillObject* node);
  // Back to level 0, its records and its saved entry gone.
  void RemoveSkill(SkillObject* node);
  void RemoveSkillOfType(const SkillType* type);
  // The research side of a prestige (see prestige.h for the whole of it).
  void PrestigeSkills(SkillType* type);

  // The player stat records (starter stats and research). Passing the whole list as a
  // bonus list is the same as passing the records of one type: the rule filters by type.
  const StatList& GetStats();
  StatList GetStats(const StatType* type);
  const BaseStats& PlayerStats();
  // Player-wide total: research records plus the temporary-buff records.
  float GetStat(const StatType* type) override;
  float GetStat(const StatType* type, const StatList* extraStats);

  bool IsEXPType(const ResourceType* type) const;
  void TriggerOnSkillChanged();

  // The saved list of bought nodes (entries with unknown ids stay in it, ignored).
  const std::vector<SkillSaveWrapper>& BoughtList() const { return temporaryResearch.Wrapper; }
  int SavedLevel(const std::string& id) const;

  // Rebuilds levels, maxima and the player stat set from the bought list (done once at
  // start; anything that reads research before the first frame gets it built first).
  void RebuildPlayerStats();

  void Save() override;
  void RegisterSaveable() override;

  // The temporary-buff records (owned by the buff system, which sets and clears this).
  using TemporaryBuffSource = std::function<const StatList*()>;
  static void SetTemporaryBuffSource(TemporaryBuffSource source);
  // Every active buff's bonus record (null without buffs); the stat rule filters by type.
  static const StatList* TemporaryBuffStats();

 private:
  void EnsureBuilt();
  void SetSkillObjects(std::vector<SkillObject*> nodes);
  SkillSaveWrapper* FindEntry(const std::string& id);
  void Load();

  std::vector<SkillObject*> allSkillObjects;
  SkillSaveContainer temporaryResearch;
  BaseStats playerStats;
  std::vector<Subscription> maxLevelWatch;
  bool built = false;
};

void to_json(nlohmann::json& j, const SkillSaveWrapper& w);

}  // namespace ev
