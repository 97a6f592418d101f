// The base of every step a skill is made of. Actions are data assets (kind = the class name,
// e.g. "A_Attack"), either named assets referenced by a skill or written inline in the
// skill's "Actions" list. Each subclass lives in combat/actions/ and registers itself with
// EV_REGISTER_ACTION.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/asset_database.h"
#include "engine/routine.h"

namespace ev {

class Entity;
class Skill;

namespace EntityActions {

class Action : public Asset {
 public:
  enum class ActionShapes : int32_t { RECTANGLE = 0, CIRCLE = 1, SINGLE = 2, CONE = 3 };
  enum class ValueTypes : int32_t { FLAT = 0, PERCENT = 1 };
  enum class TempDataTypes : int32_t { TARGETS = 0, HIT_ONCE = 1, SHOOTER = 2 };
  // The TempData key of an entry: the value's name.
  static const char* TempDataKey(TempDataTypes t);

  float Delay = 0;
  float Duration = -1;
  bool ForceCheckCondition = false;

  // Reads the common fields, then the subclass's (LoadFields).
  void Load(const json& fields, AssetDatabase& db) final;
  virtual void LoadFields(const json& fields, AssetDatabase& db) {}

  virtual Routine Execute(Entity* entity, Skill* skill) = 0;
  virtual bool MetConditions(Entity* entity) = 0;

  // Inline actions: creates an action of the kind, or null for an unknown kind.
  using Factory = std::function<std::unique_ptr<Action>()>;
  static void RegisterKind(const std::string& kind, Factory f);
  static std::unique_ptr<Action> Create(const std::string& kind);
};

// The enumeration readers shared by several actions.
Action::ActionShapes ReadShape(const json& j, const char* field, Action::ActionShapes def, const std::string& owner);

}  // namespace EntityActions

namespace detail {
struct ActionKindRegistrar {
  ActionKindRegistrar(const char* kind, EntityActions::Action::Factory f) {
    EntityActions::Action::RegisterKind(kind, std::move(f));
  }
};
}  // namespace detail

// In an action's .cpp: EV_REGISTER_ACTION(A_Attack, "A_Attack");
#define EV_REGISTER_ACTION(Type, KindName)                                                     \
  EV_REGISTER_ASSET(Type, KindName);                                                           \
  static ::ev::detail::ActionKindRegistrar EV_CONCAT(evActionReg_, __COUNTER__)(KindName, [] { \
    return std::make_unique<Type>();                                                           \
  })

}  // namespace ev
