// A scene object: a transform in a parent/child tree, an active flag inherited by
// children, a name, and the components that give it behaviour.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace ev {

class Scene;

class Node {
 public:
  Node(Scene& scene, std::string name);
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  std::string name;
  int sortingOrder = 0;  // draw order hint for world sprites and widgets

  Scene& GetScene() const { return scene; }
  // Expires when the node is freed; see Ref<T>.
  std::weak_ptr<void> Lifetime() const { return lifetime; }

  // Transform. Rotation is degrees about the z axis. The world transform is kept on the
  // node and recomputed on first read after this node or an ancestor changed; writing the
  // bits a field already holds changes nothing.
  const Vec3& LocalPosition() const { return localPosition; }
  const Vec3& LocalScale() const { return localScale; }
  float LocalRotation() const { return localRotation; }
  void SetLocalPosition(Vec3 p);
  void SetLocalScale(Vec3 s);
  void SetLocalRotation(float degrees);
  Vec3 Position() const {
    if (worldStale) RefreshWorld();
    return worldPosition;
  }
  void SetPosition(Vec3 world);
  void SetPosition(Vec2 world) { SetPosition(Vec3{world, Position().z}); }
  Vec2 Position2D() const { return Position().xy(); }
  float Rotation() const {
    if (worldStale) RefreshWorld();
    return worldRotation;
  }
  void SetRotation(float worldDegrees);
  Vec3 LossyScale() const {
    if (worldStale) RefreshWorld();
    return worldScale;
  }
  // Unit vector of the node's local y axis in the world.
  Vec2 Up() const;

  // Hierarchy.
  Node* Parent() const { return parent; }
  const std::vector<Node*>& Children() const { return children; }
  void SetParent(Node* newParent, bool worldPositionStays = true);
  // "a/b/c" below this node; nullptr if missing.
  Node* Find(const std::string& path) const;
  std::string Path() const;
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  // Changes whenever a node is created, freed, reparented or reordered among its siblings,
  // or a component is added or destroyed, so answers derived from the tree's shape and the
  // component sets can be cached against it.
  static uint64_t StructureVersion() { return structureVersion; }

  // Activity.
  bool ActiveSelf() const { return activeSelf; }
  bool ActiveInHierarchy() const { return activeInHierarchy; }
  void SetActive(bool active);
  bool IsDestroyed() const { return destroyed; }

  // Components.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = Component::Make<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  Component* AddComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components)
      if (!c->destroyed && c->template Is<T>()) return Cast<T>(c.get());
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components)
      if (!c->destroyed && c->template Is<T>()) out.push_back(Cast<T>(c.get()));
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (includeInactive || ActiveInHierarchy())
      if (auto* t = GetComponent<T>()) return t;
    for (Node* ch : children)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (includeInactive || ActiveInHierarchy())
      for (auto* t : GetComponents<T>()) out.push_back(t);
    for (Node* ch : children) ch->GetComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Node* n = this; n; n = n->parent)
      if (auto* t = n->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components; }
  // Changes whenever a component joins or leaves this node.
  uint32_t ComponentsVersion() const { return componentsVersion; }

 private:
  friend class Scene;
  friend class Component;
  template <class T>
  static T* Cast(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>) return static_cast<T*>(c);
    else return dynamic_cast<T*>(c);  // an interface beside Component
  }
  friend class Physics2D;
  void Attach(std::unique_ptr<Component> c);
  // The world transform of this node and everything below it is out of date; the physics
  // world hears of every node with bodies that goes stale.
  void MarkMoved();
  void RefreshWorld() const;
  // Recomputes the cached activeInHierarchy below a change of activeSelf or parent.
  void PropagateActive();
  void RefreshActivation(bool wasActive);
  void RunEnable();
  void RunDisable();

  static inline uint64_t structureVersion = 0;
  Scene& scene;
  Vec3 localPosition{};
  Vec3 localScale{1, 1, 1};
  float localRotation = 0;
  // Cached world transform; stale implies every descendant is stale too.
  mutable Vec3 worldPosition{};
  mutable Vec3 worldScale{1, 1, 1};
  mutable float worldRotation = 0;
  mutable bool worldStale = true;
  // Every child is stale (so is everything below them): a move need not visit them. Cleared
  // when a child's world transform is worked out again.
  mutable bool childrenStale = false;
  int physicsBodies = 0;  // colliders of this node that have a body in the physics world
  // Every body of this node waits in the physics world's list of moved colliders: a further
  // move need not tell the world again. The world sets and clears it.
  bool physicsQueued = false;
  uint32_t componentsVersion = 0;
  uint64_t sceneOrder = 0;  // creation number in its scene
  Node* parent = nullptr;
  std::vector<Node*> children;
  std::vector<std::unique_ptr<Component>> components;
  bool activeSelf = true;
  bool activeInHierarchy = true;  // activeSelf of this node and every ancestor
  bool destroyed = false;
  bool released = false;  // being freed: the scene drops it from its list
  std::shared_ptr<void> lifetime = std::make_shared<char>(0);
};

// A non-owning reference to a component (or node) that reads as null once the node is
// freed or marked for destruction. Use it wherever a pointer may outlive its target.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { Reset(p); }
  void Reset(T* p = nullptr) {
    ptr = p;
    if (p) life = NodeOf(p)->Lifetime();
    else life.reset();
  }
  // Null when the target is gone or being destroyed.
  T* Get() const {
    if (!ptr || life.expired()) return nullptr;
    if (NodeOf(ptr)->IsDestroyed()) return nullptr;
    return ptr;
  }
  // Null only once the memory is gone (the target may be destroyed this frame).
  T* GetEvenIfDestroyed() const { return (ptr && !life.expired()) ? ptr : nullptr; }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const T* p) const { return Get() == p; }

 private:
  static const Node* NodeOf(const T* p) {
    if constexpr (std::is_base_of_v<Node, T>) return p;
    else return &p->GetNode();
  }
  T* ptr = nullptr;
  std::weak_ptr<void> life;
};

template <class T>
T* Component::GetComponent() const {
  return owner ? owner->GetComponent<T>() : nullptr;
}

}  // namespace ev
