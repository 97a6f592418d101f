// Scenes for the live-operations tests: the ledger and research from small fixture assets,
// and the task, event, tutorial, notification and review managers built from prefabs the
// test adds, with a restart that keeps only what was saved.
#pragma once
#include <string>

#include "core/helper.h"
#include "core/save_manager.h"
#include "core/statistic_manager.h"
#include "economy/resource_manager.h"
#include "engine/prefab.h"
#include "engine/services/notification_service.h"
#include "research/skill_manager.h"
#include "research/skill_object.h"
#include "support/scene_fixture.h"

namespace ev::test {

class LiveOpsFixture : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    AddAssets(R"([
      {"kind": "ResourceType", "name": "RT_Gold", "Name": "Gold", "Icon": "icon_gold"},
      {"kind": "ResourceType", "name": "RT_Gems", "Name": "Gems", "Icon": "icon_gems"},
      {"kind": "ResourceType", "name": "RT_Tokens", "Name": "Nuggets"},
      {"kind": "ResourceType", "name": "RT_Joined", "Name": "Joined"},
      {"kind": "ResourceType", "name": "RT_Won", "Name": "Won"},
      {"kind": "ResourceManagerSettings", "name": "ResourceManager", "RT_SoftCurrency": "RT_Gold",
       "RT_HardCurrency": "RT_Gems"},
      {"kind": "SkillManagerSettings", "name": "SkillManager"}
    ])");
    auto recorder = std::make_unique<RecordingNotificationService>();
    notes = recorder.get();
    NotificationService::Install(std::move(recorder));
  }
  void TearDown() override {
    SceneFixture::TearDown();
    NotificationService::Install(nullptr);
  }

  ResourceManager& Ledger() {
    if (!ledger)
      ledger = CreateNode("ResourceManager")->AddComponent<ResourceManager>(Assets().Get<ResourceManagerSettings>("ResourceManager"));
    return *ledger;
  }
  SkillManager& Research() {
    if (!research)
      research = CreateNode("SkillManager")
                     ->AddComponent<SkillManager>(Assets().Get<SkillManagerSettings>("SkillManager"),
                                                  Assets().All<SkillObject>());
    return *research;
  }
  // The prefab's node (its components read their authored fields).
  template <class T>
  T& Make(const std::string& prefab) {
    const Prefab* p = Assets().Get<Prefab>(prefab);
    EXPECT_NE(p, nullptr) << prefab;
    Node* n = GetScene().Instantiate(*p);
    return *n->GetComponent<T>();
  }
  // Saves, ends the scene and everything in memory, as quitting the game would.
  void EndSession() {
    SaveManager::RequestSave();
    DestroyScene();
    SaveManager::ResetState();
    StatisticManager::Unload();
    ledger = nullptr;
    research = nullptr;
  }

  ResourceType* RT(const std::string& name) { return Assets().Get<ResourceType>(name); }
  double Amount(const std::string& name) { return Ledger().GetAmount(RT(name)); }
  static double Stat(StatisticManager::StatisticTypes t, const std::string& id) {
    return StatisticManager::GetStatistic(t, id);
  }

  RecordingNotificationService* notes = nullptr;
  ResourceManager* ledger = nullptr;
  SkillManager* research = nullptr;
};

}  // namespace ev::test
