#include "engine/object_pool.h"

#include <bit>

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

ObjectPool::Part ObjectPool::FindPart(Node* n, Parts& all, uint32_t slot) {
  Part part;
  part.found = true;
  part.componentsVersion = n->ComponentsVersion();
  for (auto& c : n->Components())
    if (auto* p = dynamic_cast<IPoolable*>(c.get())) {
      part.component = c.get();
      part.poolable = p;
      if (PoolFlag* flag = p->FreeFlag()) {
        flag->board = all.board;
        flag->slot = slot;
        part.flagged = true;
      }
      break;
    }
  return part;
}

IPoolable* ObjectPool::PoolablePart(Node* n, Parts& all, uint32_t slot) {
  // While no component joined or left the node, the part found last time is the one. (A part
  // that leaves takes its flag along, which marks the slot to be looked at again.)
  Part& known = all.list[slot];
  if (!known.found || known.componentsVersion != n->ComponentsVersion()) known = FindPart(n, all, slot);
  return known.poolable;
}

ObjectPool::Template& ObjectPool::TemplateOf(const Prefab* templ) {
  auto [it, added] = templates.try_emplace(templ);
  if (!added) return it->second;
  bool poolable = false;
  if (auto comps = templ->root.find("components"); comps != templ->root.end() && comps->is_array())
    for (auto& c : *comps) {
      auto probe = ComponentRegistry::Create(c.is_object() ? c.value("type", "") : "");
      if (probe && dynamic_cast<IPoolable*>(probe.get())) poolable = true;
    }
  it->second.poolable = poolable;
  return it->second;
}

Node* ObjectPool::GetObject(const Prefab* templ, const std::string& customString) {
  if (!templ) {
    Log::Error("Object null is not a poolable object!");
    return nullptr;
  }
  Template& t = TemplateOf(templ);
  if (!t.poolable) {
    Log::Error("Object " + templ->name + " is not a poolable object!");
    return nullptr;
  }
  std::vector<Ref<Node>>* copies = customString.empty() ? t.copies : nullptr;
  Parts* known = customString.empty() ? t.parts : nullptr;
  if (!copies) {
    const std::string& key = customString.empty() ? templ->name : customString;
    auto pool = pools.find(key);
    if (pool == pools.end()) {
      pool = pools.emplace(key, std::vector<Ref<Node>>{}).first;
      parts.emplace(key, Parts{});
    }
    copies = &pool->second;
    known = &parts.find(key)->second;
    if (customString.empty()) {
      t.copies = copies;
      t.parts = known;
    }
  }
  auto& list = *copies;
  auto& bits = known->board->bits;
  // The first free copy is at the first set bit that checks out: every clear bit is a copy in
  // use (its flag sets the bit again when it is freed) or one destroyed by someone else.
  for (size_t w = 0; w < bits.size(); ++w)
    for (uint64_t word = bits[w]; word != 0; word &= word - 1) {
      const auto slot = static_cast<uint32_t>(w * 64 + static_cast<size_t>(std::countr_zero(word)));
      Node* n = list[slot].Get();
      if (!n) {
        known->board->Clear(slot);  // it cannot come back
        continue;
      }
      IPoolable* p = PoolablePart(n, *known, slot);
      const bool flagged = known->list[slot].flagged;
      if (p && p->IsAvailable()) {
        if (flagged) known->board->Clear(slot);
        n->SetActive(true);
        p->Enable();
        return n;
      }
      // A copy that is asked every time keeps its bit.
      if (flagged) known->board->Clear(slot);
    }
  Node* made = GetScene().Instantiate(*templ);
  const auto slot = static_cast<uint32_t>(list.size());
  list.push_back(made);
  if (bits.size() * 64 <= slot) bits.push_back(0);
  known->list.push_back(FindPart(made, *known, slot));
  if (!known->list.back().flagged) known->board->Mark(slot);
  if (IPoolable* p = known->list.back().poolable) p->Enable();
  return made;
}

}  // namespace ev
