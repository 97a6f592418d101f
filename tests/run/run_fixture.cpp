/*
 * Builds fight-loop scenes out of small JSON assets, one manager at a time. Each manager accessor
 * looks in the scene first and creates its component only when none is there, so repeated calls
 * yield the same object. Accessors that depend on others call those first: Zones() makes the wave
 * counters and through them the ledger, Heroes() makes the ledger and the skill manager. SetUp
 * loads only the base assets, so a test adds WorldAssets() before it first asks for a manager that
 * comes from a prefab.
 */
#include "run/run_fixture.h"

#include "core/helper.h"
#include "core/save_manager.h"
#include "engine/prefab.h"
#include "engine/presentation/camera2d.h"
#include "research/skill_manager.h"
#include "research/skill_object.h"
#include "run/area_manager.h"
#include "run/camera_controller.h"
#include "run/game_manager.h"
#include "run/hero_manager.h"
#include "run/run_links.h"
#include "run/spawn_manager.h"
#include "run/ui_win_screen.h"
#include "run/wave_manager.h"
#include "run/wave_reward_manager.h"

namespace ev::test {

namespace {
template <class T>
T* FindOrNull(Scene& s) {
  return s.FindObjectOfType<T>(true);
}
}  // namespace

void RunFixture::SetUp() {
  SceneFixture::SetUp();
  // The run links are static state outside the scene, so they are cleared here as well as in
  // TearDown, and a test starts without links left by one that used another fixture.
  RunLinks::Reset();
  AddAssets(BaseAssets());
}

// The base teardown runs first and the links are cleared after it, so links still touched during
// that teardown do not reach the next test.
void RunFixture::TearDown() {
  SceneFixture::TearDown();
  RunLinks::Reset();
}

// WorldAssets() refers to the stat and resource names given here, so this set has to be loaded
// first, which SetUp sees to. StartingResources gives RT_WaveCurrent an amount of 1.
const char* RunFixture::BaseAssets() {
  return R"([
    {"kind": "StatType", "name": "ST_Health"}, {"kind": "StatType", "name": "ST_Acceleration"},
    {"kind": "StatType", "name": "ST_AttackRange"}, {"kind": "StatType", "name": "ST_MovementSpeed"},
    {"kind": "StatType", "name": "ST_AttackSpeed"}, {"kind": "StatType", "name": "ST_Weight"},
    {"kind": "StatType", "name": "ST_AttackDamage"}, {"kind": "StatType", "name": "ST_HealPower"},
    {"kind": "StatType", "name": "ST_HeroHealthRegen"}, {"kind": "StatType", "name": "ST_HeroHealthRegenSpeed"},
    {"kind": "StatType", "name": "ST_CritChance"}, {"kind": "StatType", "name": "ST_CritDamage"},
    {"kind": "StatType", "name": "ST_SuperCritChance"}, {"kind": "StatType", "name": "ST_GoldGain"},
    {"kind": "ResourceType", "name": "RT_WaveCurrent", "Name": "Wave"},
    {"kind": "ResourceType", "name": "RT_WaveRound", "Name": "Round"},
    {"kind": "ResourceType", "name": "RT_WaveHighest", "Name": "Highest"},
    {"kind": "ResourceType", "name": "RT_WaveHighestPerPrestige", "Name": "Highest this prestige"},
    {"kind": "ResourceType", "name": "RT_WaveHighestCompleted", "Name": "Completed"},
    {"kind": "ResourceType", "name": "RT_WaveHighestCompletedPerPrestigeWon", "Name": "Completed this prestige"},
    {"kind": "ResourceType", "name": "RT_Gold", "Name": "Gold"},
    {"kind": "ResourceType", "name": "RT_Silver", "Name": "Silver"},
    {"kind": "ResourceType", "name": "RT_Gems", "Name": "Gems"},
    {"kind": "ResourceType", "name": "RT_Scrap", "Name": "Scrap"},
    {"kind": "ResourceType", "name": "RT_OreA", "Name": "Ore A"},
    {"kind": "ResourceType", "name": "RT_OreB", "Name": "Ore B"},
    {"kind": "ResourceType", "name": "RT_OreC", "Name": "Ore C"},
    {"kind": "ResourceTypeHeroToken", "name": "RT_Token_Exemplar", "Name": "Exemplar Tokens", "HeroID": "exemplar"},
    {"kind": "ResourceTypeHeroToken", "name": "RT_Token_Two", "Name": "Two Tokens", "HeroID": "H_TWO"},
    {"kind": "ResourceManagerSettings", "name": "ResourceManager", "RT_SoftCurrency": "RT_Gold",
     "RT_HardCurrency": "RT_Gems", "StartingResources": [{"Type": "RT_WaveCurrent", "Amount": 1}]},
    {"kind": "SkillManagerSettings", "name": "SkillManager"}
  ])";
}

// There are two zones, and Z1 asks for RT_WaveHighest 50. A movement speed of 0 keeps units where
// they are put, and UnitsPerRound [1, 1.5] stays below 2, so a group releases a single unit.
// EndYLevel 80 puts the quarter checkpoints at 20, 40 and 60. The second PermaSkillsOnUnlock entry
// of H_TWO brings HP_Two_1 and takes HP_Two_0 away. The spawn tests rely on these numbers, so a
// change here shifts their expected values.
const char* RunFixture::WorldAssets() {
  return R"([
    {"kind": "Prefab", "name": "E_Weak", "components": [
      {"type": "Zombie", "ID": "E_Weak", "Stats": [{"Type": "ST_Health", "Value": 10}, {"Type": "ST_MovementSpeed", "Value": 0}]},
      {"type": "Collider2D", "shape": "Circle", "radius": 0.3}]},
    {"kind": "Prefab", "name": "E_Strong", "components": [
      {"type": "Zombie", "ID": "E_Strong", "Stats": [{"Type": "ST_Health", "Value": 50}, {"Type": "ST_MovementSpeed", "Value": 0}]},
      {"type": "Collider2D", "shape": "Circle", "radius": 0.3}]},
    {"kind": "EntityGroup", "name": "EG_Test", "Entities": [{"Entity": "E_Weak"}, {"Entity": "E_Strong"}]},
    {"kind": "EntityGroupData", "name": "EGD_One", "EntityListReference": "EG_Test", "Shape": "FILLED_CIRCLE",
     "SpawnShapeMaxSize": [0, 0], "UnitsPerRound": [1, 1.5], "MaxUnitsPerRound": [1, 1.5], "SpawnRangeY": 0.2,
     "MinSpread": 1, "MaxSpread": 1},
    {"kind": "SpawnGroup", "name": "SG_Normal", "Groups": ["EGD_One"]},
    {"kind": "SpawnGroup", "name": "SG_Tough", "Groups": ["EGD_One"]},
    {"kind": "SpawnGroup", "name": "SG_Boss", "Groups": ["EGD_One"]},
    {"kind": "SpawnGroup", "name": "SG_Super", "Groups": ["EGD_One"]},
    {"kind": "HeroesAreaInfo", "name": "Z0", "Name": "Zero", "SoftCurrency": "RT_Gold",
     "NormalEnemiesSpawnList": ["SG_Normal"], "ToughEnemiesSpawnList": ["SG_Tough"],
     "BossSpawnList": ["SG_Boss"], "SuperBossSpawnList": ["SG_Super"]},
    {"kind": "HeroesAreaInfo", "name": "Z1", "Name": "One", "SoftCurrency": "RT_Silver",
     "Requirements": [{"Type": "RT_OreC", "Amount": 0}, {"Type": "RT_WaveHighest", "Amount": 50}],
     "NormalEnemiesSpawnList": ["SG_Normal"], "ToughEnemiesSpawnList": ["SG_Tough"],
     "BossSpawnList": ["SG_Boss"], "SuperBossSpawnList": ["SG_Super"]},
    {"kind": "Prefab", "name": "P_AreaManager", "components": [{"type": "AreaManager", "Areas": ["Z0", "Z1"],
      "AreaResources": [{"ResourcesInArea": ["RT_OreA", "RT_OreB"]}, {"ResourcesInArea": ["RT_OreB", "RT_OreC"]}]}]},
    {"kind": "SkillObject", "name": "HP_Ex_0", "ID": "HP_Ex_0", "MaxLevel": 1,
     "Stats": [{"Type": "ST_AttackDamage", "Value": 1}]},
    {"kind": "SkillObject", "name": "HP_Two_0", "ID": "HP_Two_0", "MaxLevel": 1,
     "Stats": [{"Type": "ST_AttackDamage", "Value": 2}]},
    {"kind": "SkillObject", "name": "HP_Two_1", "ID": "HP_Two_1", "MaxLevel": 1,
     "Stats": [{"Type": "ST_AttackDamage", "Value": 3}]},
    {"kind": "Prefab", "name": "HT_Ex", "components": [
      {"type": "Hero", "ID": "exemplar", "Name": "Exemplar", "MaxTier": -1, "TierStatScaling": 0.2,
       "Stats": [{"Type": "ST_Health", "Value": 100}, {"Type": "ST_MovementSpeed", "Value": 0}]},
      {"type": "Collider2D", "shape": "Circle", "radius": 0.3}, {"type": "CameraZoomTarget"}]},
    {"kind": "Prefab", "name": "HT_Two", "components": [
      {"type": "Hero", "ID": "H_TWO", "Name": "Two", "MaxTier": 2, "TierStatScaling": 0.2,
       "Stats": [{"Type": "ST_Health", "Value": 80}, {"Type": "ST_MovementSpeed", "Value": 0}]},
      {"type": "Collider2D", "shape": "Circle", "radius": 0.3}, {"type": "CameraZoomTarget"}]},
    {"kind": "Prefab", "name": "HT_Two_Big", "components": [
      {"type": "Hero", "ID": "H_TWO", "Name": "Two", "MaxTier": 2, "TierStatScaling": 0.2,
       "Stats": [{"Type": "ST_Health", "Value": 90}, {"Type": "ST_MovementSpeed", "Value": 0}]},
      {"type": "Collider2D", "shape": "Circle", "radius": 0.3}, {"type": "CameraZoomTarget"}]},
    {"kind": "HeroInfo", "name": "HI_Ex", "HeroModelCombos": [{"Template": "HT_Ex", "Model": "m_ex"}],
     "RT_HeroToken": "RT_Token_Exemplar", "UnlockCost": 5,
     "PermaSkillsOnUnlock": [{"SkillsToUnlock": ["HP_Ex_0"]}]},
    {"kind": "HeroInfo", "name": "HI_Two",
     "HeroModelCombos": [{"Template": "HT_Two", "Model": "m_two0"}, {"Template": "HT_Two_Big", "Model": "m_two1"}],
     "RT_HeroToken": "RT_Token_Two", "UnlockCost": 5,
     "PermaSkillsOnUnlock": [{"SkillsToUnlock": ["HP_Two_0"]}, {"SkillsToUnlock": ["HP_Two_1"], "SkillsToRemove": ["HP_Two_0"]}]},
    {"kind": "Prefab", "name": "P_HeroManager", "components": [{"type": "HeroManager",
      "AvailableHeroes": ["HI_Ex", "HI_Two"], "MaxHeroes": 2, "DefaultHeroes": ["exemplar"], "TokenEXPList": [10, 20, 40]}]},
    {"kind": "Prefab", "name": "P_SpawnManager", "components": [{"type": "SpawnManager", "EndYLevel": 80,
      "SpawnDelay": 1000, "SpawnNextIfEnemyDies": false}]},
    {"kind": "Prefab", "name": "P_UIWinScreen", "components": [{"type": "UIWinScreen",
      "ResourcesOnWin": [{"Type": "RT_Gold", "Amount": 0}, {"Type": "RT_Scrap", "Amount": 0}, {"Type": "RT_OreA", "Amount": 0},
                         {"Type": "RT_OreB", "Amount": 0}, {"Type": "RT_Gems", "Amount": 0}],
      "ResourcesOnLoss": [{"Type": "RT_Gold", "Amount": 0}], "RT_Scrap": "RT_Scrap",
      "scrapZoneMultiplier": [1.5]}]}
  ])";
}

// The key prefix and the encoding have to match what the save store reads back, or the record
// would not be found or parsed. Write it before its reader loads it.
void RunFixture::StoreRecord(const std::string& id, const nlohmann::json& record) {
  Prefs().SetString("save_" + id, Helper::EncryptDecrypt(record.dump()));
}

// Both helpers go through Ledger(), so even a read creates the ledger when the scene has none.
double RunFixture::Amount(const std::string& name) { return Ledger().GetAmount(RT(name)); }
void RunFixture::SetAmount(const std::string& name, double amount) { Ledger().SetResource(RT(name), amount); }

ResourceManager& RunFixture::Ledger() {
  if (auto* rm = FindOrNull<ResourceManager>(GetScene())) return *rm;
  return *CreateNode("ResourceManager")
              ->AddComponent<ResourceManager>(Assets().Get<ResourceManagerSettings>("ResourceManager"));
}

WaveManager& RunFixture::Waves() {
  // The wave counters are resources in the ledger, so the ledger has to exist before a WaveManager
  // does.
  Ledger();
  if (auto* wm = FindOrNull<WaveManager>(GetScene())) return *wm;
  return *CreateNode("WaveManager")->AddComponent<WaveManager>();
}

// The manager is handed the skill objects loaded at the time of the first call. Add WorldAssets()
// before that, or HP_Ex_0 and the other hero skills may be missing from it.
SkillManager& RunFixture::Research() {
  if (auto* sm = FindOrNull<SkillManager>(GetScene())) return *sm;
  return *CreateNode("SkillManager")
              ->AddComponent<SkillManager>(Assets().Get<SkillManagerSettings>("SkillManager"),
                                           Assets().All<SkillObject>());
}

EntityManager& RunFixture::Registry() {
  if (auto* em = FindOrNull<EntityManager>(GetScene())) return *em;
  return *CreateNode("EntityManager")->AddComponent<EntityManager>();
}

namespace {
// Tries three sources in turn: a component already in the scene, the named prefab, which must
// carry a T, and last a bare component with default fields on a node of that name. Flow() takes
// the last path unless a test adds P_GameManager, which neither asset set defines.
template <class T>
T& FromPrefab(SceneFixture& f, Scene& scene, const std::string& prefab) {
  if (auto* t = scene.FindObjectOfType<T>(true)) return *t;
  const Prefab* p = AssetDatabase::Current()->Get<Prefab>(prefab);
  if (p) return *scene.Instantiate(*p)->GetComponent<T>();
  return *scene.CreateNode(prefab)->AddComponent<T>();
}
}  // namespace

AreaManager& RunFixture::Zones() {
  Waves();
  return FromPrefab<AreaManager>(*this, GetScene(), "P_AreaManager");
}
// Heroes are paid for with tokens in the ledger and grant permanent skills through the skill
// manager, so both are made first.
HeroManager& RunFixture::Heroes() {
  Ledger();
  Research();
  return FromPrefab<HeroManager>(*this, GetScene(), "P_HeroManager");
}
// Makes nothing but the spawner. A test that releases groups calls Zones(), Registry() and, where
// positions matter, Camera() itself.
SpawnManager& RunFixture::Spawner() { return FromPrefab<SpawnManager>(*this, GetScene(), "P_SpawnManager"); }

CameraController& RunFixture::Camera() {
  if (auto* cc = FindOrNull<CameraController>(GetScene())) return *cc;
  Node* n = CreateNode("Camera");
  // The Camera2D goes on first, so the controller has a camera on its own node from the moment it
  // is added.
  n->AddComponent<Camera2D>();
  return *n->AddComponent<CameraController>();
}

UIWinScreen& RunFixture::WinScreen() {
  UIWinScreen& ws = FromPrefab<UIWinScreen>(*this, GetScene(), "P_UIWinScreen");
  return ws;
}

GameManager& RunFixture::Flow() { return FromPrefab<GameManager>(*this, GetScene(), "P_GameManager"); }

// Zones() and Heroes() would pull in the ledger, counters and skills anyway; the explicit calls
// fix the order in which the components are added. Flow() is last so that the other managers are
// in the scene when the GameManager arrives.
void RunFixture::BuildRunScene() {
  Ledger();
  Waves();
  Research();
  Zones();
  Heroes();
  Registry();
  Camera();
  Spawner();
  UIWinScreen& ws = WinScreen();
  ws.GetNode().SetActive(false);
  Flow();
}

// Places an enemy without going through the SpawnManager, so neither its release timing nor its
// enemy cap applies. The prefab has to be loaded and carry an Entity, since both results are used
// without a check.
Entity* RunFixture::SpawnEnemy(const std::string& prefab, Vec2 position, bool visible) {
  Node* n = GetScene().Instantiate(*Assets().Get<Prefab>(prefab), Vec3{position, 0});
  Entity* e = n->GetComponent<Entity>();
  // Health is filled by hand before registration, so the enemy counts as living at once, without
  // waiting for a Step.
  e->SetCurHealth(e->GetMaxHealth());
  Registry().RegisterEntity(e);
  e->SetVisibleForTesting(visible);
  return e;
}

// A lookup without a result becomes an empty vector, so callers can loop over it unchecked.
std::vector<Entity*> RunFixture::LivingOf(Entity::FactionTypes faction, bool includeHidden) {
  return Registry().GetAllEntitiesOfType(faction, includeHidden, false).value_or(std::vector<Entity*>{});
}

}  // namespace ev::test
