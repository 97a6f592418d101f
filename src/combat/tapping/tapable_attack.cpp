#include "combat/tapping/tapable_attack.h"

#include "combat/entity.h"
#include "combat/skill.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/scene.h"

namespace ev {

EV_REGISTER_COMPONENT(TapableAttack, "TapableAttack");

void TapableAttack::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  ReadTapableFields(f);
  SkillOnTap = db.Ref<Skill>(f, "SkillOnTap", "TapableAttack");
  FakeEntityTemplate = db.Ref<Prefab>(f, "FakeEntity", "TapableAttack");
  ZOffset = JsonGet<float>(f, "ZOffset", ZOffset);
}

void TapableAttack::Awake() {
  if (!FakeEntityTemplate) return;
  // The proxy lives at the scene root so it never moves with this object between taps.
  Node* n = GetScene().Instantiate(*FakeEntityTemplate, GetNode().Position());
  Entity* e = n ? n->GetComponent<Entity>() : nullptr;
  if (!e) {
    Log::Warning("TapableAttack: template " + FakeEntityTemplate->name + " has no entity; taps do nothing");
    if (n) GetScene().Destroy(n);
    return;
  }
  e->SetFaction(Entity::FactionTypes::PLAYER);
  proxy.Reset(e);
}

void TapableAttack::OnDestroy() {
  // The proxy is not a child of this node, so it has to be destroyed explicitly.
  if (Entity* e = proxy.Get()) GetScene().Destroy(&e->GetNode());
}

// The damage argument is ignored. The proxy is moved before the skill starts, so the skill begins
// at the object's current position.
void TapableAttack::Tap(int) {
  Entity* e = proxy.Get();
  if (!e || !SkillOnTap) return;
  const Vec3 p = GetNode().Position();
  e->GetNode().SetPosition(Vec3{p.x, p.y, p.z + ZOffset});
  e->SetFaction(Entity::FactionTypes::PLAYER);
  e->RunSkill(SkillOnTap);
}

}  // namespace ev
