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

bool Scene::LaterFirst(const Component* a, const Component* b) { return a->sequence > b->sequence; }

Scene::Scene(std::string n) : name(std::move(n)) {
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
  auto& live = LiveScenes();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

Scene* Scene::Current() { return LiveScenes().empty() ? nullptr : LiveScenes().back(); }

Node* Scene::CreateNode(const std::string& nodeName, Node* parent) {
  nodes.push_back(std::make_unique<Node>(*this, nodeName));
  Node* n = nodes.back().get();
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
  if (c->phases & Component::UPDATE_PHASE) updateList.push_back(c);
  if (c->phases & Component::LATE_UPDATE_PHASE) lateUpdateList.push_back(c);
}

void Scene::QueueStart(Component* c) {
  if (c->started || c->startQueued) return;
  c->startQueued = true;
  startQueue.push_back(c);
  std::push_heap(startQueue.begin(), startQueue.end(), LaterFirst);
}

void Scene::EndBuild(Node* root) {
  --building;
  if (building == 0 && root && root->ActiveInHierarchy()) root->RunEnable();
}

void Scene::Destroy(Node* node) {
  if (!node || node->destroyed) return;
  bool wasActive = node->ActiveInHierarchy();
  std::vector<Node*> stack{node};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    n->destroyed = true;
    for (auto& c : n->components) routines.StopAll(c.get());
    for (Node* ch : n->children) stack.push_back(ch);
  }
  (void)wasActive;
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
    if (c->sequence >= limit || c->sequence < position) {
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

void Scene::DropReleased() {
  auto releasedComponent = [](const Component* c) { return c->released; };
  for (auto* list : {&all, &updateList, &lateUpdateList, &startQueue})
    list->erase(std::remove_if(list->begin(), list->end(), releasedComponent), list->end());
  std::make_heap(startQueue.begin(), startQueue.end(), LaterFirst);
  nodes.erase(std::remove_if(nodes.begin(), nodes.end(), [](const std::unique_ptr<Node>& n) { return n->released; }),
              nodes.end());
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
      DropReleased();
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
      DropReleased();
    }
  }
  flushing = false;
}

void Scene::SendApplicationPause(bool paused) {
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
