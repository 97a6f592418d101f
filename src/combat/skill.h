// A skill: an ordered list of actions run one after another on an entity, with per-action
// delays, durations and condition gates (the first action is always the gate).
//   {"kind": "Skill", "name": "SK_...", "Name": "...", "Weight": 2,
//    "Actions": ["A_SomeNamedAction", {"kind": "A_Attack", "Shape": "CIRCLE", ...}]}
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "combat/action.h"
#include "core/helper.h"
#include "engine/asset_database.h"
#include "engine/event.h"
#include "engine/routine.h"

namespace ev {

class Entity;

class Skill : public Asset, public IWeightedItem {
 public:
  enum class SkillTypes : int32_t { NORMAL = 0, SPECIAL = 1, SUPER = 2 };

  json metaData = json::object();
  std::string Name;
  std::string Description;
  SkillTypes Type = SkillTypes::NORMAL;
  int32_t Weight = 1;
  std::vector<EntityActions::Action*> Actions;
  // Raised when a run ends normally; subscribers are dropped right after (one run each).
  Event<Skill*, Entity*> OnSkillEnded;

  void Load(const json& fields, AssetDatabase& db) override;
  int GetWeight() const override { return Weight; }

  // The first action's condition; a skill without actions warns "Skill not met conditions".
  bool MetConditions(Entity* entity);
  // The runner. Run it as a routine of the entity itself (Entity::RunSkill does).
  Routine Execute(Entity* entity);

 private:
  std::vector<std::unique_ptr<EntityActions::Action>> inlineActions;
};

}  // namespace ev
