// Scratch data one skill run shares between its actions ("TARGETS", "HIT_ONCE", "SHOOTER",
// stored positions, remembered status flags). Lives on the entity; cleared when the skill ends.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/math.h"
#include "engine/node.h"
#include "engine/physics2d.h"

namespace ev {

class Entity;

struct TempTarget {
  Ref<Collider2D> collider;
  Vec2 direction;  // push direction for this target
};
using TempTargets = std::vector<TempTarget>;  // in insertion order, one entry per collider
using TempHitList = std::vector<uint64_t>;    // object ids of entities already hit

class TempDataStore {
 public:
  using Value = std::variant<TempTargets, TempHitList, Ref<Entity>, Vec2, int32_t>;

  bool Has(const std::string& key) const { return values.count(key) > 0; }
  template <class T>
  T* Get(const std::string& key) {
    auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
  }
  template <class T>
  void Set(const std::string& key, T value) {
    values[key] = Value(std::move(value));
  }
  void Remove(const std::string& key) { values.erase(key); }
  // Removes every key that contains fragment anywhere in it.
  void RemoveContaining(const std::string& fragment) {
    for (auto it = values.begin(); it != values.end();)
      it = it->first.find(fragment) != std::string::npos ? values.erase(it) : std::next(it);
  }
  void Clear() { values.clear(); }
  size_t Size() const { return values.size(); }
  bool Empty() const { return values.empty(); }

 private:
  std::map<std::string, Value> values;
};

}  // namespace ev
