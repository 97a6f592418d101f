/*
 * Polls the configured keys each update and runs the matching skills through one shared proxy
 * entity. Deserialize fills the key groups, Awake makes the proxy, and without a proxy Update does
 * nothing.
 */
#include "combat/tapping/targeted_skill_manager.h"

#include "combat/entity.h"
#include "combat/skill.h"
#include "engine/input.h"
#include "engine/prefab.h"
#include "engine/scene.h"

namespace ev {

EV_REGISTER_COMPONENT(TargetedSkillManager, "TargetedSkillManager");

void TargetedSkillManager::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  FakeEntityTemplate = db.Ref<Prefab>(f, "FakeEntity", "TargetedSkillManager");
  Skills.clear();
  if (auto it = f.find("Skills"); it != f.end() && it->is_array())
    for (auto& g : *it) {
      if (!g.is_object()) continue;
      SkillGroup group;
      group.Key = JsonGet<std::string>(g, "Key", "");
      group.SkillToUse = db.Ref<Skill>(g, "SkillToUse", "TargetedSkillManager");
      Skills.push_back(group);
    }
}

void TargetedSkillManager::Awake() {
  // A proxy already given through SetFakeEntity is kept.
  if (fakeEntity || !FakeEntityTemplate) return;
  if (Node* n = GetScene().Instantiate(*FakeEntityTemplate)) fakeEntity.Reset(n->GetComponent<Entity>());
}

void TargetedSkillManager::Update() {
  Entity* e = fakeEntity.Get();
  if (!e) return;
  // Groups are handled in list order without stopping at the first match, so two groups on the
  // same key both run, on the same entity.
  for (auto& g : Skills) {
    if (g.Key.empty() || !g.SkillToUse || !Input::GetKeyDown(g.Key)) continue;
    e->GetNode().SetPosition(Vec3{Input::PointerWorldPosition(), 0});
    e->SetFaction(Entity::FactionTypes::PLAYER);
    e->ExecuteSkill(g.SkillToUse);
  }
}

}  // namespace ev
