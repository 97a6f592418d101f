// The physics server a scene steps at the start of each frame (trigger callbacks
// are delivered from inside Step). The Box2D world implements it.
#pragma once

namespace ev {

class Node;

class PhysicsSystem {
 public:
  virtual ~PhysicsSystem() = default;
  virtual void Step(double deltaTime) = 0;
  // A node is going away: forget its colliders before they are freed.
  virtual void OnNodeDestroyed(Node* node) {}
  // The world transform of a node with bodies changed (it or an ancestor moved).
  virtual void OnNodeMoved(Node* node) {}
};

}  // namespace ev
