// A Scene owns its nodes and runs the frame in one fixed order (Tick):
//   physics step and trigger callbacks -> Update -> routines -> LateUpdate -> deferred destruction.
// Drawing is the caller's business after Tick.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/physics_system.h"
#include "engine/routine_runner.h"

namespace ev {

class Prefab;

class Scene {
 public:
  explicit Scene(std::string name = "Main");
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Name() const { return name; }
  // The scene the game runs now (the last one constructed that is still alive).
  static Scene* Current();

  Node* CreateNode(const std::string& name, Node* parent = nullptr);
  // Builds the prefab's nodes and components; Awake/OnEnable run once all fields are set.
  Node* Instantiate(const Prefab& prefab, Node* parent = nullptr);
  Node* Instantiate(const Prefab& prefab, Vec3 position, Node* parent = nullptr);
  // Deferred: the node (and its children) goes inactive now and is freed at the end of the frame.
  void Destroy(Node* node);
  void Destroy(Component* component);

  // Root nodes, in creation order.
  std::vector<Node*> Roots() const;
  // "Root/child/..." path lookup from the roots.
  Node* Find(const std::string& path) const;

  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto& n : nodes)
      if (!n->destroyed && (includeInactive || n->ActiveInHierarchy()))
        if (auto* t = n->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& n : nodes)
      if (!n->destroyed && (includeInactive || n->ActiveInHierarchy()))
        for (auto* t : n->GetComponents<T>()) out.push_back(t);
    return out;
  }

  // One frame of realDeltaTime real seconds (game time advances by it times Time::timeScale).
  void Tick(double realDeltaTime);
  // Runs Start for components that have not started yet (Tick does this before Update),
  // in creation order.
  void RunPendingStarts();

  RoutineRunner& Routines() { return routines; }
  PhysicsSystem* Physics() const { return physics.get(); }
  void SetPhysics(std::unique_ptr<PhysicsSystem> system) { physics = std::move(system); }

  void SendApplicationPause(bool paused);
  void SendApplicationQuit();

  size_t NodeCount() const { return nodes.size(); }

 private:
  friend class Node;
  friend class Component;
  void Register(Component* c);
  // c was just enabled: it waits for its Start unless it has had one.
  void QueueStart(Component* c);
  void FlushDestroyed();
  // Takes the components and nodes being freed out of the lists (found by their creation
  // numbers, without reading any other object) and frees the nodes.
  void DropReleased(const std::vector<Component*>& components, const std::vector<Node*>& freedNodes);
  // The start queue's heap order: the earliest created on top.
  static bool LaterFirst(const Component* a, const Component* b);
  static bool Runs(const Component* c);
  void BeginBuild() { ++building; }
  void EndBuild(Node* root);

  std::string name;
  // Each list is in creation order beside the creation numbers of its entries (sequence for
  // components), so an entry is found by a binary search over the numbers.
  std::vector<std::unique_ptr<Node>> nodes;
  std::vector<uint64_t> nodeOrder;
  uint64_t nextNodeOrder = 0;
  std::vector<Component*> all;  // every live component
  std::vector<uint64_t> allOrder;
  // The components whose type overrides the hook (the order hooks run in).
  std::vector<Component*> updateList, lateUpdateList;
  std::vector<uint64_t> updateOrder, lateUpdateOrder;
  // Enabled components waiting for Start: a heap, smallest sequence on top.
  std::vector<Component*> startQueue, startDeferred;
  uint64_t nextSequence = 0;
  std::vector<Node*> pendingNodes;
  std::vector<Component*> pendingComponents;
  RoutineRunner routines;
  std::unique_ptr<PhysicsSystem> physics;
  int building = 0;
  bool flushing = false;
};

}  // namespace ev
