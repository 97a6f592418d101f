#include "engine/component.h"

#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace ev {

Component::~Component() = default;

Scene& Component::GetScene() const { return owner->GetScene(); }

bool Component::IsActiveAndEnabled() const {
  return owner && enabledSelf && !destroyed && !owner->IsDestroyed() && owner->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (enabledSelf == enabled) return;
  enabledSelf = enabled;
  if (!owner || !awoken || destroyed || !owner->ActiveInHierarchy()) return;
  if (enabled && !enabledState) {
    enabledState = true;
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
