// Reuse of short-lived visual objects: per template, the copies made so far; the first free
// one is handed out again, otherwise a new copy is made. Pools only grow.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/singleton.h"

namespace ev {

class Prefab;
class Node;

// Per pool, one bit per copy: clear only while the copy is known to be in use (or gone for
// good). The copies' free flags set their bit when they become free.
struct PoolBoard {
  std::vector<uint64_t> bits;
  void Mark(uint32_t slot) { bits[slot >> 6] |= uint64_t{1} << (slot & 63); }
  void Clear(uint32_t slot) { bits[slot >> 6] &= ~(uint64_t{1} << (slot & 63)); }
};

// Whether a pooled object is free. Setting it to true tells the pool that keeps the object, so
// the pool's search for the first free copy passes over the copies in use without asking them.
class PoolFlag {
 public:
  // Reads and writes as a bool.
  PoolFlag(bool free = true) : value(free) {}
  PoolFlag(const PoolFlag&) = delete;
  PoolFlag& operator=(const PoolFlag&) = delete;
  // The object's part is going away: its pool has to look at the copy again.
  ~PoolFlag() { Tell(); }
  PoolFlag& operator=(bool free) {
    value = free;
    if (free) Tell();
    return *this;
  }
  operator bool() const { return value; }

 private:
  friend class ObjectPool;
  void Tell() {
    if (board) board->Mark(slot);
  }
  bool value;
  uint32_t slot = 0;
  std::shared_ptr<PoolBoard> board;  // kept alive here: a flag may outlive its pool
};

class IPoolable {
 public:
  virtual ~IPoolable() = default;
  virtual bool IsAvailable() const = 0;
  virtual void Enable() = 0;
  virtual void Disable() = 0;
  // The flag IsAvailable returns, when it returns nothing else; null otherwise (the pool then
  // asks the object every time it looks for a free copy).
  virtual PoolFlag* FreeFlag() { return nullptr; }
};

// A scene object that can live in a pool. Disable hides it; going inactive for any reason frees it.
class PoolableObject : public Component, public IPoolable {
 public:
  bool IsAvailable() const override { return isAvailable; }
  void Enable() override { isAvailable = false; }
  void Disable() override;
  void OnDisable() override { isAvailable = true; }
  PoolFlag* FreeFlag() override { return &isAvailable; }

 protected:
  PoolFlag isAvailable = true;
};

class ObjectPool : public Singleton<ObjectPool> {
 public:
  // The first free copy of the template in its pool (now shown and enabled), a new copy when
  // none is free, or nullptr when the template is not poolable.
  Node* GetObject(const Prefab* templ, const std::string& customString = "");
  const std::map<std::string, std::vector<Ref<Node>>, std::less<>>& PoolDictionary() const { return pools; }

  void OnDestroy() override {
    pools.clear();
    parts.clear();
    templates.clear();
  }

 private:
  // The component of a pooled copy that is its poolable part, found once by a cast.
  struct Part {
    const Component* component = nullptr;
    IPoolable* poolable = nullptr;
    bool flagged = false;  // the part's free flag reports to the board
    uint32_t componentsVersion = 0;  // the node's, when the part was found
    bool found = false;
  };
  struct Parts {
    std::vector<Part> list;  // beside the pool's copies, entry for entry
    std::shared_ptr<PoolBoard> board = std::make_shared<PoolBoard>();
  };
  struct Template {
    bool poolable = false;
    // The template's own pool (under its name), once it has one.
    std::vector<Ref<Node>>* copies = nullptr;
    Parts* parts = nullptr;
  };
  // Finds the part and lets its free flag (if any) report to the board under the copy's slot.
  static Part FindPart(Node* n, Parts& all, uint32_t slot);
  // The remembered part while the node's components are unchanged, else searched again.
  static IPoolable* PoolablePart(Node* n, Parts& all, uint32_t slot);
  Template& TemplateOf(const Prefab* templ);
  std::map<std::string, std::vector<Ref<Node>>, std::less<>> pools;
  std::map<std::string, Parts, std::less<>> parts;  // beside pools, entry for entry
  std::map<const Prefab*, Template> templates;
};

}  // namespace ev
