/*
 * Repeats a skill from inside another one, after ruling out setups in which skills would restart
 * each other forever. Execute turns down a direct self-loop, then has LoopsBackTo follow the chain
 * of loop actions, and starts runs only when both tests pass.
 */
#include "combat/actions/a_loop.h"

#include <algorithm>
#include <vector>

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

namespace {
// Depth-first walk through loop actions. The seen list stops a ring that leaves out target from
// recursing forever: with B looping C and C looping B, a search from B for A visits C, finds B
// already seen and returns false.
bool Reaches(const Skill* from, const Skill* target, std::vector<const Skill*>& seen) {
  for (EntityActions::Action* a : from->Actions) {
    const auto* loop = dynamic_cast<const A_Loop*>(a);
    const Skill* next = loop ? loop->SkillToLoop : nullptr;
    if (!next) continue;
    if (next == target) return true;
    if (std::find(seen.begin(), seen.end(), next) != seen.end()) continue;
    seen.push_back(next);
    if (Reaches(next, target, seen)) return true;
  }
  return false;
}
}  // namespace

bool A_Loop::LoopsBackTo(const Skill* from, const Skill* target) {
  if (!from || !target) return false;
  if (from == target) return true;
  std::vector<const Skill*> seen{from};
  return Reaches(from, target, seen);
}

Routine A_Loop::Execute(Entity* entity, Skill* skill) {
  if (!entity || !SkillToLoop) co_return;
  if (SkillToLoop == skill) {
    Log::Warning("A_Loop " + name + " loops the skill it belongs to; skipped");
    co_return;
  }
  // Skills that loop each other would start each other without end.
  if (LoopsBackTo(SkillToLoop, skill)) {
    Log::Warning("A_Loop " + name + " runs " + SkillToLoop->name + ", which loops back into " +
                 (skill ? skill->name : std::string("its skill")) + "; skipped");
    co_return;
  }
  for (int i = 0; i < LoopAmount; ++i) {
    const RoutineHandle h = entity->RunSkill(SkillToLoop);
    // The instant mode starts the next run a frame later even if this one is still going; the
    // other mode waits, but spends no frame on a run that has already ended.
    if (ExecuteInstantly) {
      co_await NextFrame();
    } else if (h && entity->IsRoutineRunning(h)) {
      co_await WaitUntil([entity, h] { return !entity->IsRoutineRunning(h); });
    }
  }
}

}  // namespace ev
