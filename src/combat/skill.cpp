/*
 * Loads skills as lists of actions and runs them as a routine on an entity. An entry is either a
 * shared action found by name or an inline one built from a table of kinds, which RegisterKind
 * must have filled before the skill loads. A run that finishes or stops at a failed condition
 * raises OnSkillEnded, while one whose entity disappears does not.
 */
#include "combat/skill.h"

#include <map>

#include "combat/combat_json.h"
#include "combat/entity.h"
#include "engine/log.h"
#include "engine/scene.h"

namespace ev {

EV_REGISTER_ASSET(Skill, "Skill");

// ---------------------------------------------------------------- Action base

namespace EntityActions {

namespace {
// Built on first use, so kinds can be registered from static initialisers in any order.
std::map<std::string, Action::Factory>& Kinds() {
  static std::map<std::string, Action::Factory> k;
  return k;
}
}  // namespace

const char* Action::TempDataKey(TempDataTypes t) {
  switch (t) {
    case TempDataTypes::TARGETS: return "TARGETS";
    case TempDataTypes::HIT_ONCE: return "HIT_ONCE";
    case TempDataTypes::SHOOTER: return "SHOOTER";
  }
  return "";
}

void Action::Load(const json& f, AssetDatabase& db) {
  Delay = JsonGet<float>(f, "Delay", 0.0f);
  // Execute reads -1 as "wait until the action finishes", 0 as "start it and move on", and a
  // positive value as "start it and wait that many seconds".
  Duration = JsonGet<float>(f, "Duration", -1.0f);
  ForceCheckCondition = JsonGet<bool>(f, "ForceCheckCondition", false);
  LoadFields(f, db);
}

void Action::RegisterKind(const std::string& kind, Factory f) { Kinds()[kind] = std::move(f); }

std::unique_ptr<Action> Action::Create(const std::string& kind) {
  auto it = Kinds().find(kind);
  return it == Kinds().end() ? nullptr : it->second();
}

Action::ActionShapes ReadShape(const json& j, const char* field, Action::ActionShapes def, const std::string& owner) {
  using S = Action::ActionShapes;
  return combat_json::Enum<S>(j, field, def,
                              {{"RECTANGLE", S::RECTANGLE}, {"CIRCLE", S::CIRCLE}, {"SINGLE", S::SINGLE}, {"CONE", S::CONE}},
                              owner);
}

}  // namespace EntityActions

// ---------------------------------------------------------------- Skill

void Skill::Load(const json& f, AssetDatabase& db) {
  if (auto m = f.find("metaData"); m != f.end()) metaData = *m;
  Name = JsonGet<std::string>(f, "Name", name);
  Description = JsonGet<std::string>(f, "Description", "");
  Type = combat_json::Enum<SkillTypes>(f, "Type", SkillTypes::NORMAL,
                                       {{"NORMAL", SkillTypes::NORMAL}, {"SPECIAL", SkillTypes::SPECIAL}, {"SUPER", SkillTypes::SUPER}},
                                       name);
  Weight = JsonGet<int32_t>(f, "Weight", 1);
  // Cleared so that loading again replaces the list instead of adding to it.
  Actions.clear();
  inlineActions.clear();
  auto it = f.find("Actions");
  if (it == f.end() || !it->is_array()) return;
  int index = 0;
  for (auto& a : *it) {
    if (a.is_string()) {
      if (auto* act = db.RefByName<EntityActions::Action>(a.get<std::string>(), name)) Actions.push_back(act);
    } else if (a.is_object()) {
      const std::string kind = a.value("kind", "");
      auto act = EntityActions::Action::Create(kind);
      if (!act) {
        Log::Warning("Skill " + name + " has an action of unknown kind " + (kind.empty() ? "(none)" : kind) +
                     "; skipped");
      } else {
        // The index also counts skipped entries, so an unnamed third entry of SK_X is always
        // "SK_X#2".
        act->name = a.value("name", name + "#" + std::to_string(index));
        act->kind = kind;
        act->Load(a, db);
        // The raw pointer stays valid after the move below, because inlineActions then owns the
        // same object.
        Actions.push_back(act.get());
        inlineActions.push_back(std::move(act));
      }
    }
    ++index;
  }
}

bool Skill::MetConditions(Entity* entity) {
  if (Actions.empty()) {
    Log::Warning("Skill not met conditions");
    return false;
  }
  return Actions.front()->MetConditions(entity);
}

Routine Skill::Execute(Entity* entity) {
  // The raw pointer cannot tell when the entity is destroyed, so this reference is tested after
  // each wait before the entity is used again.
  Ref<Entity> self(entity);
  for (size_t i = 0; i < Actions.size(); ++i) {
    EntityActions::Action* action = Actions[i];
    if (!self) co_return;  // the entity is gone: nothing to raise to
    if (action->Delay != 0) {
      co_await WaitForSeconds(action->Delay);
      if (!self) co_return;
    }
    if (i == 0 || action->ForceCheckCondition) {
      // Checked after the delay, so the condition sees the state at the moment of acting. A
      // failure ends the whole run, not just this action.
      if (!action->MetConditions(entity)) break;
    }
    if (action->Duration == -1) {
      // Awaited inline: it belongs to the same entity and stops with this runner.
      co_await action->Execute(entity, this);
    } else {
      // Runs beside this routine, so later actions may start before it has finished.
      entity->StartRoutine(action->Execute(entity, this));
      if (action->Duration > 0) co_await WaitForSeconds(action->Duration);
    }
  }
  if (self) {
    OnSkillEnded.Raise(this, entity);
    OnSkillEnded.Clear();
  }
}

}  // namespace ev
