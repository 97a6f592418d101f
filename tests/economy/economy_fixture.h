// Scene fixture with the ledger and research managers, built from small fixture assets or
// from the game's data, and a restart that keeps only what was saved.
#pragma once
#include <map>
#include <string>

#include "core/helper.h"
#include "core/save_manager.h"
#include "core/statistic_manager.h"
#include "economy/player_stat_source.h"
#include "economy/resource_manager.h"
#include "economy/resource_scroller.h"
#include "research/skill_manager.h"
#include "research/skill_object.h"
#include "research/skill_type.h"
#include "support/scene_fixture.h"

namespace ev::test {

class EconomyFixture : public SceneFixture {
 protected:
  ResourceManager* ledger = nullptr;
  SkillManager* research = nullptr;

  ResourceManager* MakeLedger(const std::string& settingsName = "ResourceManager") {
    ledger = CreateNode("ResourceManager")
                 ->AddComponent<ResourceManager>(Assets().Get<ResourceManagerSettings>(settingsName));
    return ledger;
  }
  SkillManager* MakeResearch(const std::string& settingsName = "SkillManager") {
    research = CreateNode("SkillManager")
                   ->AddComponent<SkillManager>(Assets().Get<SkillManagerSettings>(settingsName),
                                                Assets().All<SkillObject>());
    return research;
  }
  void MakeBoth() {
    MakeLedger();
    MakeResearch();
    Step();  // Start: research rebuilds the player stat set
  }

  // Saves, ends the scene and the run's in-memory state, and builds the managers again
  // from the preference store, as a restart of the game would.
  void Restart(bool withResearch = true) {
    SaveManager::RequestSave();
    DestroyScene();
    SaveManager::ResetState();
    StatisticManager::Unload();
    ledger = nullptr;
    research = nullptr;
    MakeLedger();
    if (withResearch) MakeResearch();
    Step();
  }

  // Puts a record into the store as a previous run would have left it.
  void StoreRecord(const std::string& id, const std::string& jsonText) {
    Prefs().SetString("save_" + id, Helper::EncryptDecrypt(jsonText));
  }

  ResourceType* R(const std::string& name) { return Assets().Get<ResourceType>(name); }
  StatType* ST(const std::string& name) { return Assets().Get<StatType>(name); }
  SkillObject* Skill(const std::string& name) { return Assets().Get<SkillObject>(name); }
  SkillType* Track(const std::string& name) { return Assets().Get<SkillType>(name); }
  double Amount(const std::string& name) { return ledger->GetAmount(R(name)); }
};

// Player stat totals set by hand, for ledger tests without research.
class FakePlayerStats : public IPlayerStatSource {
 public:
  FakePlayerStats() { PlayerStatSource::Set(this); }
  ~FakePlayerStats() override {
    if (PlayerStatSource::Current() == this) PlayerStatSource::Set(nullptr);
  }
  std::map<const StatType*, float> values;
  float GetStat(const StatType* type) override {
    auto it = values.find(type);
    return it == values.end() ? 0.0f : it->second;
  }
};

// Records the ledger's announcements.
class RecordingScroller : public IResourceScroller {
 public:
  RecordingScroller() { ResourceManager::SetScroller(this); }
  ~RecordingScroller() override { ResourceManager::SetScroller(nullptr); }
  std::vector<std::pair<std::string, double>> right;
  std::vector<std::string> screen;
  void AddRightEntry(const ResourceType& type, double amount) override { right.push_back({type.name, amount}); }
  void ShowScreenText(const std::string& text, Color) override { screen.push_back(text); }
};

}  // namespace ev::test
