// A behaviour attached to a Node. Lifecycle: Awake (created, or first activation),
// OnEnable (becomes active), Start (before its first Update), Update, LateUpdate,
// OnDisable (becomes inactive), OnDestroy (removed at the end of the frame).
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/routine.h"

namespace ev {

class Node;
class Scene;
class Collider2D;
class AssetDatabase;

class Component {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Node& GetNode() const { return *owner; }
  Scene& GetScene() const;
  bool Enabled() const { return enabledSelf; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;
  // Found on the same node.
  template <class T>
  T* GetComponent() const;

  // Starts a routine owned by this component. On an inactive node it is refused with a warning.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle& handle);
  void StopAllRoutines();
  bool IsRoutineRunning(RoutineHandle handle) const;

  // Prefab fields: called after the component is created from a template, before Awake.
  virtual void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) {}

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider2D* other) {}
  virtual void OnTriggerStay(Collider2D* other) {}
  virtual void OnTriggerExit(Collider2D* other) {}
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationQuit() {}

  bool IsDestroyed() const { return destroyed; }

 private:
  friend class Node;
  friend class Scene;
  Node* owner = nullptr;
  bool enabledSelf = true;
  bool awoken = false;
  bool started = false;
  bool enabledState = false;  // OnEnable has been called without a matching OnDisable
  bool destroyed = false;
};

}  // namespace ev
