#include "engine/scene.h"

#include <algorithm>
#include <chrono>

#include "engine/frame_timing.h"
#include "engine/log.h"
#include "engine/time.h"

namespace ev {

namespace {
// Live scenes in construction order; the last is the current one. Scenes may end in any order.
std::vector<Scene*>& LiveScenes() {
  static std::vector<Scene*> live;
  return live;
}
}

// Started, enabled, alive and active in the hierarchy (IsActiveAndEnabled, read in place).
inline bool Scene::Runs(const Component* c) {
  const Node* n = c->owner;
  return c->started && c->enabledSelf && !c->destroyed && n && !n->destroyed && n->activeInHierarchy;
}

// The standard heap functions keep the greatest element on top, so the comparison is reversed to
// bring the lowest sequence there.
bool Scene::LaterFirst(const Component* a, const Component* b) { return a->sequence > b->sequence; }

namespace {
// The place of the entry numbered `number` in a list kept beside its numbers, or npos.
size_t PlaceOf(const std::vector<uint64_t>& order, uint64_t number) {
  auto it = std::lower_bound(order.begin(), order.end(), number);
  return it != order.end() && *it == number ? static_cast<size_t>(it - order.begin()) : std::string::npos;
}
// Nulls the entry (when listed) and notes the first gap.
void Unlist(std::vector<Component*>& items, const std::vector<uint64_t>& order, uint64_t number, size_t& firstGap) {
  const size_t at = PlaceOf(order, number);
  if (at == std::string::npos) return;
  items[at] = nullptr;
  firstGap = std::min(firstGap, at);
}
// Closes the null gaps from firstGap on; entries keep their order.
template <class P>
void CloseGaps(std::vector<P>& items, std::vector<uint64_t>& order, size_t firstGap) {
  if (firstGap >= items.size()) return;
  size_t to = firstGap;
  for (size_t from = firstGap; from < items.size(); ++from)
    if (items[from]) {
      if (to != from) {
        items[to] = std::move(items[from]);
        order[to] = order[from];
      }
      ++to;
    }
  items.resize(to);
  order.resize(to);
}
}  // namespace

Scene::Scene(std::string n) : name(std::move(n)) {
  // Only a scene opened with no other alive resets the clocks; one opened beside another continues
  // the running time.
  if (LiveScenes().empty()) Time::Reset();
  LiveScenes().push_back(this);
}

Scene::~Scene() {
  // Routines go first so no frame outlives the components it may point at.
  auto stopEveryRoutine = [this] {
    for (size_t i = 0; i < all.size(); ++i) routines.StopAll(all[i]);
    routines.StopAll(nullptr);
  };
  stopEveryRoutine();
  // Index loops: a hook may add components.
  for (size_t i = 0; i < all.size(); ++i) {
    Component* c = all[i];
    if (c->destroyed) continue;
    if (c->enabledState) {
      c->enabledState = false;
      c->OnDisable();
    }
  }
  // A separate pass, so the components enabled at the start have had OnDisable before the first
  // OnDestroy runs.
  for (size_t i = 0; i < all.size(); ++i) {
    Component* c = all[i];
    if (c->awoken && !c->destroyed) {
      c->destroyed = true;
      c->OnDestroy();
    }
  }
  // The hooks above may have started routines on components that were still alive.
  stopEveryRoutine();
  physics.reset();
  nodes.clear();
  // Taken off the list last, so Current can still return this scene while its hooks run.
  auto& live = LiveScenes();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

Scene* Scene::Current() { return LiveScenes().empty() ? nullptr : LiveScenes().back(); }

Node* Scene::CreateNode(const std::string& nodeName, Node* parent) {
  nodes.push_back(std::make_unique<Node>(*this, nodeName));
  Node* n = nodes.back().get();
  n->sceneOrder = nextNodeOrder++;
  nodeOrder.push_back(n->sceneOrder);
  ++Node::structureVersion;
  if (parent) {
    n->parent = parent;
    parent->children.push_back(n);
    n->activeInHierarchy = parent->activeInHierarchy;
  }
  return n;
}

void Scene::Register(Component* c) {
  c->sequence = nextSequence++;
  all.push_back(c);
  allOrder.push_back(c->sequence);
  if (c->phases & Component::UPDATE_PHASE) {
    updateList.push_back(c);
    updateOrder.push_back(c->sequence);
  }
  if (c->phases & Component::LATE_UPDATE_PHASE) {
    lateUpdateList.push_back(c);
    lateUpdateOrder.push_back(c->sequence);
  }
}

void Scene::QueueStart(Component* c) {
  // Disabling and enabling a component again before its Start adds no second entry.
  if (c->started || c->startQueued) return;
  c->startQueued = true;
  startQueue.push_back(c);
  std::push_heap(startQueue.begin(), startQueue.end(), LaterFirst);
}

void Scene::EndBuild(Node* root) {
  --building;
  // Builds can nest. Only when the count is back at zero does RunEnable run, on the root of the
  // outermost build.
  if (building == 0 && root && root->ActiveInHierarchy()) root->RunEnable();
}

void Scene::Destroy(Node* node) {
  if (!node || node->destroyed) return;
  bool wasActive = node->ActiveInHierarchy();
  std::vector<Node*> stack{node};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    // Marking the whole subtree now makes Runs skip its components for the rest of the frame,
    // though their OnDisable and OnDestroy come later.
    n->destroyed = true;
    for (auto& c : n->components) routines.StopAll(c.get());
    for (Node* ch : n->children) stack.push_back(ch);
  }
  (void)wasActive;
  // Only the top node is queued; FlushDestroyed walks down to its children again.
  pendingNodes.push_back(node);
}

void Scene::Destroy(Component* component) {
  if (!component || component->destroyed) return;
  // Its node is going already and takes the component with it.
  if (component->owner && component->owner->destroyed) return;
  routines.StopAll(component);
  pendingComponents.push_back(component);
  component->destroyed = true;
  ++Node::structureVersion;
}

std::vector<Node*> Scene::Roots() const {
  std::vector<Node*> out;
  for (auto& n : nodes)
    if (!n->parent && !n->destroyed) out.push_back(n.get());
  return out;
}

Node* Scene::Find(const std::string& path) const {
  size_t slash = path.find('/');
  std::string head = path.substr(0, slash);
  for (auto& n : nodes) {
    if (n->parent || n->destroyed || n->name != head) continue;
    if (slash == std::string::npos) return n.get();
    // Roots may share a name, so when the rest of the path is not found under one, the search goes
    // on to the next. For "Hud/Score" the root is "Hud" and "Score" is looked up below it.
    if (Node* r = n->Find(path.substr(slash + 1))) return r;
  }
  return nullptr;
}

// As one pass over every component in creation order would: a component created during the
// pass, or enabled during it behind the pass's position, starts in the next frame.
void Scene::RunPendingStarts() {
  const uint64_t limit = nextSequence;
  uint64_t position = 0;
  while (!startQueue.empty()) {
    std::pop_heap(startQueue.begin(), startQueue.end(), LaterFirst);
    Component* c = startQueue.back();
    startQueue.pop_back();
    // Suppose 5 and 9 are queued. If the Start of 5 enables 7, that one starts before 9; if it
    // enables 3, that one is behind the position and is put off.
    if (c->sequence >= limit || c->sequence < position) {
      // startQueued stays set, so enabling the component again in the meantime does not queue it
      // twice.
      startDeferred.push_back(c);
      continue;
    }
    position = c->sequence;
    c->startQueued = false;  // enabling it again queues it again
    if (!c->started && c->awoken && !c->destroyed && !c->owner->destroyed && c->IsActiveAndEnabled()) {
      c->started = true;
      c->Start();
    }
  }
  // Put back only after the loop, which would otherwise pop the same components without end.
  for (Component* c : startDeferred) {
    startQueue.push_back(c);
    std::push_heap(startQueue.begin(), startQueue.end(), LaterFirst);
  }
  startDeferred.clear();
}

void Scene::Tick(double realDeltaTime) {
  FrameTiming::BeginFrame();
  const bool timed = FrameTiming::Measuring();
  const auto tickStart = timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
  Time::Advance(realDeltaTime);
  if (physics) physics->Step(Time::deltaTime);
  RunPendingStarts();
  {
    const size_t n = updateList.size();
    for (size_t i = 0; i < n; ++i) {
      Component* c = updateList[i];
      if (Runs(c)) c->Update();
    }
  }
  routines.Step();
  {
    const size_t n = lateUpdateList.size();
    for (size_t i = 0; i < n; ++i) {
      Component* c = lateUpdateList[i];
      if (Runs(c)) c->LateUpdate();
    }
  }
  FlushDestroyed();
  if (timed) FrameTiming::EndTick(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tickStart).count());
}

void Scene::DropReleased(const std::vector<Component*>& components, const std::vector<Node*>& freedNodes) {
  size_t allGap = all.size(), updateGap = updateList.size(), lateGap = lateUpdateList.size();
  auto drop = [&](const Component* c) {
    Unlist(all, allOrder, c->sequence, allGap);
    if (c->phases & Component::UPDATE_PHASE) Unlist(updateList, updateOrder, c->sequence, updateGap);
    if (c->phases & Component::LATE_UPDATE_PHASE) Unlist(lateUpdateList, lateUpdateOrder, c->sequence, lateGap);
  };
  for (const Component* c : components) drop(c);
  for (const Node* n : freedNodes)
    for (const auto& c : n->components) drop(c.get());
  CloseGaps(all, allOrder, allGap);
  CloseGaps(updateList, updateOrder, updateGap);
  CloseGaps(lateUpdateList, lateUpdateOrder, lateGap);
  // Few wait for their start: the queue is searched.
  const auto queued = startQueue.size();
  startQueue.erase(std::remove_if(startQueue.begin(), startQueue.end(), [](const Component* c) { return c->released; }),
                   startQueue.end());
  if (startQueue.size() != queued) std::make_heap(startQueue.begin(), startQueue.end(), LaterFirst);
  if (freedNodes.empty()) return;
  // The nodes leave the list first and are freed after, in list order.
  std::vector<std::unique_ptr<Node>> freed;
  freed.reserve(freedNodes.size());
  size_t nodeGap = nodes.size();
  for (const Node* n : freedNodes) {
    const size_t at = PlaceOf(nodeOrder, n->sceneOrder);
    if (at == std::string::npos || !nodes[at]) continue;  // a node can be doomed twice over
    freed.push_back(std::move(nodes[at]));
    nodeGap = std::min(nodeGap, at);
  }
  CloseGaps(nodes, nodeOrder, nodeGap);
  std::sort(freed.begin(), freed.end(), [](const auto& a, const auto& b) { return a->sceneOrder < b->sceneOrder; });
  freed.clear();
}

void Scene::FlushDestroyed() {
  if (flushing) return;
  flushing = true;
  // OnDestroy hooks may destroy more; loop until nothing is pending.
  while (!pendingNodes.empty() || !pendingComponents.empty()) {
    auto comps = std::move(pendingComponents);
    pendingComponents.clear();
    for (Component* c : comps) {
      if (c->enabledState) {
        c->enabledState = false;
        c->OnDisable();
      }
      if (c->awoken) c->OnDestroy();
    }
    if (!comps.empty()) {
      ++Node::structureVersion;
      for (Component* c : comps) c->released = true;
      DropReleased(comps, {});
      for (Component* c : comps) {
        auto& list = c->owner->components;
        ++c->owner->componentsVersion;
        list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; }), list.end());
      }
    }

    auto roots = std::move(pendingNodes);
    pendingNodes.clear();
    std::vector<Node*> doomed;
    for (Node* r : roots) {
      std::vector<Node*> stack{r};
      while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        doomed.push_back(n);
        for (Node* ch : n->children) stack.push_back(ch);
      }
    }
    for (Node* n : doomed)
      for (auto& c : n->components) {
        if (c->destroyed) continue;
        if (c->enabledState) {
          c->enabledState = false;
          c->OnDisable();
        }
      }
    for (Node* n : doomed)
      for (auto& c : n->components) {
        if (c->destroyed) continue;
        c->destroyed = true;
        if (c->awoken) c->OnDestroy();
      }
    for (Node* r : roots)
      if (r->parent && !r->parent->destroyed) {
        auto& sib = r->parent->children;
        sib.erase(std::remove(sib.begin(), sib.end(), r), sib.end());
      }
    for (Node* n : doomed) {
      if (physics) physics->OnNodeDestroyed(n);
      for (auto& c : n->components) routines.StopAll(c.get());
    }
    // Free only this round's nodes: an OnDestroy above may have marked others, which the
    // next round disables and destroys first.
    if (!doomed.empty()) {
      ++Node::structureVersion;
      for (Node* n : doomed) {
        n->released = true;
        for (auto& c : n->components) c->released = true;
      }
      DropReleased({}, doomed);
    }
  }
  flushing = false;
}

void Scene::SendApplicationPause(bool paused) {
  // Components added by a hook during this pass are not notified.
  const size_t n = all.size();
  for (size_t i = 0; i < n; ++i)
    if (!all[i]->destroyed && all[i]->awoken) all[i]->OnApplicationPause(paused);
}

void Scene::SendApplicationQuit() {
  const size_t n = all.size();
  for (size_t i = 0; i < n; ++i)
    if (!all[i]->destroyed && all[i]->awoken) all[i]->OnApplicationQuit();
}

}  // namespace ev
