// Runs another skill a number of times, one run after another or one new run per frame.
#pragma once
#include "combat/action.h"

namespace ev {

class A_Loop : public EntityActions::Action {
 public:
  Skill* SkillToLoop = nullptr;
  int32_t LoopAmount = 1;
  bool ExecuteInstantly = false;

  void LoadFields(const json& fields, AssetDatabase& db) override;
  Routine Execute(Entity* entity, Skill* skill) override;
  bool MetConditions(Entity*) override { return true; }
  // Whether running `from` comes back to `target` through loop actions (any depth).
  static bool LoopsBackTo(const Skill* from, const Skill* target);
};

}  // namespace ev
