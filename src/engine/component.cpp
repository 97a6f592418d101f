/*
 * Holds the type-check cache behind Component::Is and the parts of a component that need the full
 * Node and Scene. Enabling and routines both depend on the owner node being active, and routines
 * run in the scene's own runner with the component passed as their owner.
 */
#include "engine/component.h"

#include <typeindex>
#include <unordered_map>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace ev {

namespace detail {

// Facts about types, not game state: they stay valid across scenes and runs.
const ComponentKind* ComponentKind::Of(const Component& c) {
  static std::unordered_map<std::type_index, std::unique_ptr<ComponentKind>> kinds;
  auto& k = kinds[std::type_index(typeid(c))];
  if (!k) k = std::make_unique<ComponentKind>();
  return k.get();
}

int ComponentKind::NextId() {
  static int next = 0;
  return next++;
}

// Ids are handed out as types are first asked about, so the table grows on demand: id 5 with two
// answers stored resizes it to six, and the zeros in between still mean unknown.
bool ComponentKind::Learn(int id, const Component& c, bool (*cast)(const Component&)) const {
  bool yes = cast(c);
  if (answers.size() <= static_cast<size_t>(id)) answers.resize(static_cast<size_t>(id) + 1, 0);
  answers[static_cast<size_t>(id)] = yes ? 1 : -1;
  return yes;
}

}  // namespace detail

Component::~Component() = default;

Scene& Component::GetScene() const { return owner->GetScene(); }

bool Component::IsActiveAndEnabled() const {
  return owner && enabledSelf && !destroyed && !owner->IsDestroyed() && owner->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (enabledSelf == enabled) return;
  enabledSelf = enabled;
  // The new flag is kept even when no hook may run yet.
  if (!owner || !awoken || destroyed || !owner->ActiveInHierarchy()) return;
  if (enabled && !enabledState) {
    // Set before the hook runs, so a SetEnabled call made inside OnEnable sees the current state
    // and is paired correctly.
    enabledState = true;
    owner->GetScene().QueueStart(this);
    OnEnable();
  } else if (!enabled && enabledState) {
    enabledState = false;
    OnDisable();
  }
}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!owner || destroyed || owner->IsDestroyed() || !owner->ActiveInHierarchy()) {
    Log::Warning("Routine couldn't be started because the object " + (owner ? owner->name : std::string("?")) +
                 " is inactive");
    return {};
  }
  return GetScene().Routines().Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle& handle) {
  if (owner) GetScene().Routines().Stop(handle);
  handle = {};
}

void Component::StopAllRoutines() {
  if (owner) GetScene().Routines().StopAll(this);
}

bool Component::IsRoutineRunning(RoutineHandle handle) const {
  return owner && GetScene().Routines().IsRunning(handle);
}

}  // namespace ev
