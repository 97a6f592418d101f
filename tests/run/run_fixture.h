// Scenes for the fight loop's tests: the ledger with the wave counters, and on demand the
// zone list, hero roster, camera, spawner, registry, result screen and game flow, all made
// from small fixture assets (one zone, two heroes, two enemy kinds).
#pragma once
#include <string>

#include "combat/entity.h"
#include "combat/entity_manager.h"
#include "economy/resource_manager.h"
#include "support/scene_fixture.h"

namespace ev {
class WaveManager;
class AreaManager;
class HeroManager;
class SpawnManager;
class CameraController;
class GameManager;
class UIWinScreen;
class SkillManager;
}  // namespace ev

namespace ev::test {

class RunFixture : public SceneFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The base assets: stat types, the counters, currencies, tokens, the ledger settings.
  static const char* BaseAssets();
  // One zone ("Z0", soft currency RT_Gold, locals RT_OreA/RT_OreB), enemy kinds E_Weak and
  // E_Strong, a normal, tough, boss and super-boss group, heroes "exemplar" and "H_TWO"
  // (locked, cost 5), token table (10, 20, 40).
  static const char* WorldAssets();

  ResourceType* RT(const std::string& name) { return Assets().Get<ResourceType>(name); }
  double Amount(const std::string& name);
  void SetAmount(const std::string& name, double amount);

  // Writes a record as the save store keeps it, as if an earlier session had saved it.
  void StoreRecord(const std::string& id, const nlohmann::json& record);

  ResourceManager& Ledger();
  WaveManager& Waves();
  SkillManager& Research();
  EntityManager& Registry();
  AreaManager& Zones();
  HeroManager& Heroes();
  CameraController& Camera();
  SpawnManager& Spawner();
  UIWinScreen& WinScreen();
  GameManager& Flow();
  // Every manager above, in the game's order; the first Step runs their Start.
  void BuildRunScene();

  Entity* SpawnEnemy(const std::string& prefab, Vec2 position, bool visible = true);
  std::vector<Entity*> LivingOf(Entity::FactionTypes faction, bool includeHidden = true);
};

}  // namespace ev::test
