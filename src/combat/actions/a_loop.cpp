#include "combat/actions/a_loop.h"

#include "combat/entity.h"
#include "combat/skill.h"
#include "engine/log.h"

namespace ev {

EV_REGISTER_ACTION(A_Loop, "A_Loop");

void A_Loop::LoadFields(const json& f, AssetDatabase& db) {
  SkillToLoop = db.Ref<Skill>(f, "SkillToLoop", name);
  LoopAmount = JsonGet<int32_t>(f, "LoopAmount", 1);
  ExecuteInstantly = JsonGet<bool>(f, "ExecuteInstantly", false);
}

Routine A_Loop::Execute(Entity* entity, Skill* skill) {
  if (!entity || !SkillToLoop) co_return;
  if (SkillToLoop == skill) {
    Log::Warning("A_Loop " + name + " loops the skill it belongs to; skipped");
    co_return;
  }
  for (int i = 0; i < LoopAmount; ++i) {
    const RoutineHandle h = entity->RunSkill(SkillToLoop);
    if (ExecuteInstantly) {
      co_await NextFrame();
    } else if (h && entity->IsRoutineRunning(h)) {
      co_await WaitUntil([entity, h] { return !entity->IsRoutineRunning(h); });
    }
  }
}

}  // namespace ev
