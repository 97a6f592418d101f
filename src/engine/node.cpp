/*
 * Keeps a tree of nodes with lazily computed world transforms, and drives component hooks as nodes
 * become active or inactive. A setter stores the local value and marks the subtree stale; the next
 * world read pulls fresh values down from the ancestors. Activity changes take two steps: cached
 * flags are updated through the subtree first, then hooks run from the difference between the old
 * and new state. Hooks may change the tree or the component list, so state is stored before each
 * hook and checked again after it.
 */
#include "engine/node.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/physics_system.h"
#include "engine/scene.h"

namespace ev {

namespace {
// Most parents are not turned: at 0 degrees the cosine and sine are 1 and the angle itself
// (exactly, with its sign), so the same sums are made without working them out.
Vec2 Rotate(Vec2 v, float degrees) {
  const float r = degrees * kDeg2Rad;
  const float c = degrees == 0 ? 1.0f : std::cos(r), s = degrees == 0 ? r : std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}
}  // namespace

Node::Node(Scene& s, std::string n) : name(std::move(n)), scene(s) {}
Node::~Node() = default;

namespace {
template <class T>
bool SameBits(const T& a, const T& b) {
  // Bits rather than ==: 0 and -0 count as a change, while storing the same NaN again does not.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

void Node::SetLocalPosition(Vec3 p) {
  if (SameBits(p, localPosition)) return;
  localPosition = p;
  MarkMoved();
}

void Node::SetLocalScale(Vec3 s) {
  if (SameBits(s, localScale)) return;
  localScale = s;
  MarkMoved();
}

void Node::SetLocalRotation(float degrees) {
  if (SameBits(degrees, localRotation)) return;
  localRotation = degrees;
  MarkMoved();
}

void Node::MarkMoved() {
  // A body queues itself once per change; the physics world ignores a second notice.
  if (physicsBodies > 0 && !physicsQueued)
    if (PhysicsSystem* p = scene.Physics()) p->OnNodeMoved(this);
  if (worldStale) return;  // the subtree is stale already
  worldStale = true;
  // Children nobody has read since they were marked are stale with all below them; their
  // bodies were queued then (a body's first sync reads the transform).
  if (childrenStale) return;
  for (Node* ch : children) ch->MarkMoved();
  childrenStale = true;
}

// Reading the parent refreshes stale ancestors first. With the parent at (10, 0), turned 90
// degrees and scaled by 2, local (3, 0) scales to (6, 0), turns to (0, 6) and lands at (10, 6).
void Node::RefreshWorld() const {
  if (!parent) {
    worldPosition = localPosition;
    worldRotation = localRotation;
    worldScale = localScale;
  } else {
    const Vec3 ps = parent->LossyScale();
    const float pr = parent->Rotation();
    const Vec3 pp = parent->Position();
    const Vec2 rotated = Rotate(Vec2{localPosition.x * ps.x, localPosition.y * ps.y}, pr);
    worldPosition = {pp.x + rotated.x, pp.y + rotated.y, pp.z + localPosition.z * ps.z};
    worldRotation = pr + localRotation;
    worldScale = {ps.x * localScale.x, ps.y * localScale.y, ps.z * localScale.z};
    // This child is fresh now, so the parent's next move must visit it again; otherwise it would
    // keep an outdated world transform.
    parent->childrenStale = false;
  }
  worldStale = false;
}

void Node::SetPosition(Vec3 world) {
  if (!parent) {
    SetLocalPosition(world);
    return;
  }
  Vec3 pp = parent->Position();
  Vec3 ps = parent->LossyScale();
  // Undoes RefreshWorld in reverse order: subtract the parent's position, turn back, then divide
  // by scale.
  Vec2 d = Rotate(Vec2{world.x - pp.x, world.y - pp.y}, -parent->Rotation());
  // An axis the parent scales to zero cannot be inverted, so its local value becomes 0.
  SetLocalPosition({ps.x != 0 ? d.x / ps.x : 0, ps.y != 0 ? d.y / ps.y : 0,
                    ps.z != 0 ? (world.z - pp.z) / ps.z : 0});
}

void Node::SetRotation(float worldDegrees) {
  SetLocalRotation(parent ? worldDegrees - parent->Rotation() : worldDegrees);
}

Vec2 Node::Up() const { return Rotate(Vec2{0, 1}, Rotation()); }

void Node::SetParent(Node* newParent, bool worldPositionStays) {
  if (newParent == parent || newParent == this) return;
  for (Node* p = newParent; p; p = p->parent)
    if (p == this) return;  // would make a cycle
  // Activity and world placement are read before the links change, since afterwards they would
  // answer for the new parent.
  bool wasActive = ActiveInHierarchy();
  Vec3 world = Position();
  float rot = Rotation();
  if (parent) {
    auto& sib = parent->children;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent = newParent;
  if (parent) parent->children.push_back(this);
  ++structureVersion;
  MarkMoved();
  PropagateActive();
  // Only position and rotation are restored; the local scale stays, so the world scale follows the
  // new parent.
  if (worldPositionStays) {
    SetPosition(world);
    SetRotation(rot);
  }
  // Last, so that hooks see the node already linked and placed.
  RefreshActivation(wasActive);
}

Node* Node::Find(const std::string& path) const {
  if (path.empty()) return const_cast<Node*>(this);
  size_t slash = path.find('/');
  std::string head = path.substr(0, slash);
  for (Node* ch : children) {
    if (ch->name == head && !ch->destroyed) {
      if (slash == std::string::npos) return ch;
      // A failed branch does not end the search: a later sibling with the same name may hold the
      // rest of the path.
      if (Node* r = ch->Find(path.substr(slash + 1))) return r;
    }
  }
  return nullptr;
}

std::string Node::Path() const { return parent ? parent->Path() + "/" + name : name; }

int Node::SiblingIndex() const {
  if (!parent) return 0;
  auto& sib = parent->children;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Node::SetSiblingIndex(int index) {
  if (!parent) return;
  auto& sib = parent->children;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  // Clamped after the removal, so the index counts the other siblings: moving A to 2 in A, B, C
  // gives B, C, A, and 9 gives the same.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
  ++structureVersion;
}

void Node::SetActive(bool active) {
  if (activeSelf == active) return;
  bool was = ActiveInHierarchy();
  activeSelf = active;
  PropagateActive();
  RefreshActivation(was);
}

void Node::PropagateActive() {
  // Relies on the parent's cached flag, so a parent must be updated before its children.
  bool now = activeSelf && (!parent || parent->activeInHierarchy);
  if (now == activeInHierarchy) return;  // the children follow this node and are right already
  activeInHierarchy = now;
  for (Node* ch : children) ch->PropagateActive();
}

void Node::RefreshActivation(bool wasActive) {
  if (scene.building > 0 || destroyed) return;
  bool now = ActiveInHierarchy();
  if (wasActive && !now) RunDisable();
  else if (!wasActive && now) RunEnable();
}

void Node::RunEnable() {
  // Index loops: a hook may add components or children.
  for (size_t i = 0; i < components.size(); ++i) {
    Component* c = components[i].get();
    if (c->destroyed) continue;
    if (!c->awoken) {
      c->awoken = true;
      c->Awake();
    }
    // Awake may have switched the node off or destroyed it, hence the second look; enabledState
    // keeps OnEnable from running twice for a component that Attach already enabled.
    if (c->enabledSelf && !c->enabledState && ActiveInHierarchy() && !destroyed) {
      c->enabledState = true;
      scene.QueueStart(c);
      c->OnEnable();
    }
  }
  for (size_t i = 0; i < children.size(); ++i)
    if (children[i]->activeSelf && children[i]->ActiveInHierarchy()) children[i]->RunEnable();
}

void Node::RunDisable() {
  for (size_t i = 0; i < components.size(); ++i) {
    Component* c = components[i].get();
    // Routines stop even for components that were not enabled.
    scene.routines.StopAll(c);
    if (c->enabledState) {
      c->enabledState = false;
      c->OnDisable();
    }
  }
  for (size_t i = 0; i < children.size(); ++i)
    if (children[i]->activeSelf) children[i]->RunDisable();
}

void Node::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->owner = this;
  raw->kind = detail::ComponentKind::Of(*raw);
  ++structureVersion;
  ++componentsVersion;
  components.push_back(std::move(c));
  scene.Register(raw);
  // The component stays unawoken here, as it does on an inactive node, until RunEnable reaches it.
  if (scene.building > 0 || destroyed) return;
  if (ActiveInHierarchy()) {
    raw->awoken = true;
    raw->Awake();
    if (raw->enabledSelf && !raw->enabledState && ActiveInHierarchy() && !destroyed) {
      raw->enabledState = true;
      scene.QueueStart(raw);
      raw->OnEnable();
    }
  }
}

}  // namespace ev
