// Reuse of short-lived visual objects: per template, the copies made so far; a free one
// is handed out again, otherwise a new copy is made. Pools only grow.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/singleton.h"

namespace ev {

class Prefab;
class Node;

class IPoolable {
 public:
  virtual ~IPoolable() = default;
  virtual bool IsAvailable() const = 0;
  virtual void Enable() = 0;
  virtual void Disable() = 0;
};

// A scene object that can live in a pool. Disable hides it; going inactive for any reason frees it.
class PoolableObject : public Component, public IPoolable {
 public:
  bool IsAvailable() const override { return isAvailable; }
  void Enable() override { isAvailable = false; }
  void Disable() override;
  void OnDisable() override { isAvailable = true; }

 protected:
  bool isAvailable = true;
};

class ObjectPool : public Singleton<ObjectPool> {
 public:
  // A free (now shown and enabled) copy of the template, or nullptr when the template is not poolable.
  Node* GetObject(const Prefab* templ, const std::string& customString = "");
  const std::map<std::string, std::vector<Ref<Node>>, std::less<>>& PoolDictionary() const { return pools; }

  void OnDestroy() override {
    pools.clear();
    parts.clear();
  }

 private:
  // The component of a pooled copy that is its poolable part, found once by a cast.
  struct Part {
    const Component* component = nullptr;
    IPoolable* poolable = nullptr;
    uint32_t componentsVersion = 0;  // the node's, when the part was found
    bool found = false;
  };
  static Part FindPart(Node* n);
  // The remembered part while the node's components are unchanged, else searched again.
  static IPoolable* PoolablePart(Node* n, Part& known);
  bool IsPoolableTemplate(const Prefab* templ);
  std::map<std::string, std::vector<Ref<Node>>, std::less<>> pools;
  std::map<std::string, std::vector<Part>, std::less<>> parts;  // beside pools, entry for entry
  std::map<const Prefab*, bool> poolableCache;
};

}  // namespace ev
