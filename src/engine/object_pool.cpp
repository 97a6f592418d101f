#include "engine/object_pool.h"

#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefab.h"
#include "engine/scene.h"

namespace ev {

EV_REGISTER_COMPONENT(PoolableObject, "PoolableObject");

void PoolableObject::Disable() {
  isAvailable = true;
  GetNode().SetActive(false);
}

ObjectPool::Part ObjectPool::FindPart(Node* n) {
  Part part;
  part.found = true;
  part.componentsVersion = n->ComponentsVersion();
  for (auto& c : n->Components())
    if (auto* p = dynamic_cast<IPoolable*>(c.get())) {
      part.component = c.get();
      part.poolable = p;
      break;
    }
  return part;
}

IPoolable* ObjectPool::PoolablePart(Node* n, Part& known) {
  // While no component joined or left the node, the part found last time is the one.
  if (!known.found || known.componentsVersion != n->ComponentsVersion()) known = FindPart(n);
  return known.poolable;
}

bool ObjectPool::IsPoolableTemplate(const Prefab* templ) {
  auto it = poolableCache.find(templ);
  if (it != poolableCache.end()) return it->second;
  bool poolable = false;
  if (auto comps = templ->root.find("components"); comps != templ->root.end() && comps->is_array())
    for (auto& c : *comps) {
      auto probe = ComponentRegistry::Create(c.is_object() ? c.value("type", "") : "");
      if (probe && dynamic_cast<IPoolable*>(probe.get())) poolable = true;
    }
  poolableCache[templ] = poolable;
  return poolable;
}

Node* ObjectPool::GetObject(const Prefab* templ, const std::string& customString) {
  if (!templ) {
    Log::Error("Object null is not a poolable object!");
    return nullptr;
  }
  if (!IsPoolableTemplate(templ)) {
    Log::Error("Object " + templ->name + " is not a poolable object!");
    return nullptr;
  }
  const std::string& key = customString.empty() ? templ->name : customString;
  auto pool = pools.find(key);
  if (pool == pools.end()) {
    pool = pools.emplace(key, std::vector<Ref<Node>>{}).first;
    parts.emplace(key, std::vector<Part>{});
  }
  auto& list = pool->second;
  auto& known = parts.find(key)->second;
  known.resize(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    Node* n = list[i].Get();
    if (!n) continue;  // destroyed by someone else: it cannot come back
    IPoolable* p = PoolablePart(n, known[i]);
    if (p && p->IsAvailable()) {
      n->SetActive(true);
      p->Enable();
      return n;
    }
  }
  Node* made = GetScene().Instantiate(*templ);
  list.push_back(made);
  known.push_back(FindPart(made));
  if (IPoolable* p = known.back().poolable) p->Enable();
  return made;
}

}  // namespace ev
