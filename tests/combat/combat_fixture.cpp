/*
 * Prepares the scene that combat tests run in and turns small pieces of JSON into units and
 * skills. SetUp resets shared state, loads the stat types and then adds the managers, so units can
 * refer to stats by name at once. BasicStats builds its list from S, and MakeUnit wraps such
 * fields in a prefab and instantiates it. AddSkill goes through the asset loader instead and
 * returns the stored skill.
 */
#include "combat/combat_fixture.h"

#include "combat/combat_context.h"
#include "combat/popoff_text_manager.h"
#include "engine/object_pool.h"

namespace ev::test {

void CombatFixture::SetUp() {
  SceneFixture::SetUp();
  CombatContext::Reset();
  // These settings are static and outlive a test. One damage test switches the numbers off, so
  // they are set again here.
  PopoffTextManager::ShowDamageNumbers = true;
  EntityManager::MaxEntities = 30;
  nlohmann::json types = nlohmann::json::array();
  for (const char* n : {"ST_Health", "ST_Acceleration", "ST_AttackRange", "ST_MovementSpeed", "ST_AttackSpeed", "ST_Weight",
                        "ST_AttackDamage", "ST_HealPower", "ST_HeroHealthRegen", "ST_HeroHealthRegenSpeed", "ST_CritChance",
                        "ST_CritDamage", "ST_SuperCritChance", "ST_ExtraRangeStat"})
    types.push_back({{"kind", "StatType"}, {"name", n}});
  AddAssets(types.dump());
  Physics2D::Of(GetScene());
  CreateNode("EntityManager")->AddComponent<EntityManager>();
  CreateNode("PopoffTextManager")->AddComponent<PopoffTextManager>();
  CreateNode("ObjectPool")->AddComponent<ObjectPool>();
}

void CombatFixture::TearDown() {
  // The prefabs are freed only after the base teardown, so the units made from them do not lose
  // them earlier.
  SceneFixture::TearDown();
  madePrefabs.clear();
  CombatContext::Reset();
}

nlohmann::json CombatFixture::S(const std::string& type, float value, int valueType) {
  return {{"Type", type}, {"Value", value}, {"ValueType", valueType}};
}

nlohmann::json CombatFixture::BasicStats(float hp, float ad, float attackSpeed, float moveSpeed, float range) {
  return nlohmann::json::array({S("ST_Health", hp), S("ST_AttackDamage", ad), S("ST_AttackSpeed", attackSpeed),
                                S("ST_MovementSpeed", moveSpeed), S("ST_AttackRange", range), S("ST_Weight", 1),
                                S("ST_Acceleration", 10)});
}

Entity* CombatFixture::MakeUnit(nlohmann::json fields, Vec2 pos, float radius, bool withCollider, bool withAnimator) {
  if (!fields.contains("type")) fields["type"] = "Entity";
  nlohmann::json root;
  root["components"] = nlohmann::json::array({fields});
  if (withCollider) root["components"].push_back({{"type", "Collider2D"}, {"radius", radius}});
  if (withAnimator) root["components"].push_back({{"type", "EntityAnimator"}});
  root["children"] = nlohmann::json::array({{{"name", "Sprite"}}, {{"name", "Shadow"}}});
  auto prefab = std::make_unique<Prefab>();
  prefab->name = "Unit" + std::to_string(++unitCounter);
  prefab->Load(root, Assets());
  Node* n = GetScene().Instantiate(*prefab, Vec3{pos, 0});
  // The fixture keeps the prefab alive for the rest of the test; the returned entity belongs to
  // the scene.
  madePrefabs.push_back(std::move(prefab));
  return n->GetComponent<Entity>();
}

Skill* CombatFixture::AddSkill(const std::string& name, nlohmann::json actions) {
  // Load warnings appear during this call, so a test must start its LogCapture first.
  AddAssets(nlohmann::json{{"kind", "Skill"}, {"name", name}, {"Actions", actions}}.dump());
  return Assets().Get<Skill>(name);
}

}  // namespace ev::test
