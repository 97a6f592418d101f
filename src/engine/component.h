// A behaviour attached to a Node. Lifecycle: Awake (created, or first activation),
// OnEnable (becomes active), Start (before its first Update), Update, LateUpdate,
// OnDisable (becomes inactive), OnDestroy (removed at the end of the frame).
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/routine.h"

namespace ev {

class Node;
class Scene;
class Collider2D;
class AssetDatabase;

namespace detail {
// What GetComponent<T> asks of a component: "is your type a T?". Answered once per pair of
// concrete type and asked type by dynamic_cast, then read from a table.
class ComponentKind {
 public:
  static const ComponentKind* Of(const class Component& c);
  template <class T>
  static int IdOf() {
    static const int id = NextId();
    return id;
  }
  bool IsA(int id, const Component& c, bool (*cast)(const Component&)) const {
    if (static_cast<size_t>(id) < answers.size() && answers[id] != 0) return answers[id] > 0;
    return Learn(id, c, cast);
  }

 private:
  static int NextId();
  bool Learn(int id, const Component& c, bool (*cast)(const Component&)) const;
  mutable std::vector<int8_t> answers;  // by asked type id: 0 unknown, 1 yes, -1 no
};
}  // namespace detail

class Component {
 public:
  // The frame hooks a type really overrides: the scene calls only those.
  // TRIGGER_PHASE: any of the trigger hooks (the physics world hands contacts only to those).
  enum Phases : uint8_t { UPDATE_PHASE = 1, LATE_UPDATE_PHASE = 2, TRIGGER_PHASE = 4, ALL_PHASES = 7 };
  template <class T>
  static constexpr uint8_t PhasesOf() {
    using Hook = void (Component::*)(Collider2D*);
    uint8_t m = 0;
    if (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= UPDATE_PHASE;
    if (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= LATE_UPDATE_PHASE;
    if (!std::is_same_v<decltype(&T::OnTriggerEnter), Hook> || !std::is_same_v<decltype(&T::OnTriggerStay), Hook> ||
        !std::is_same_v<decltype(&T::OnTriggerExit), Hook>)
      m |= TRIGGER_PHASE;
    return m;
  }
  bool HasPhase(Phases p) const { return (phases & p) != 0; }
  // Creates a T that knows which hooks it overrides (components made otherwise get every hook).
  template <class T, class... Args>
  static std::unique_ptr<T> Make(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    c->phases = PhasesOf<T>();
    return c;
  }
  // This component is a T (or derived from it).
  template <class T>
  bool Is() const {
    if constexpr (std::is_same_v<T, Component>) return true;
    else if (!kind) return dynamic_cast<const T*>(this) != nullptr;
    else return kind->IsA(detail::ComponentKind::IdOf<T>(), *this,
                          [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
  }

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
  const detail::ComponentKind* kind = nullptr;  // set when attached
  uint64_t sequence = 0;                        // creation order in the scene
  uint8_t phases = ALL_PHASES;
  bool startQueued = false;
  bool released = false;  // being freed: the scene drops it from its lists
  bool enabledSelf = true;
  bool awoken = false;
  bool started = false;
  bool enabledState = false;  // OnEnable has been called without a matching OnDisable
  bool destroyed = false;
};

}  // namespace ev
