// An entity's stat values as last computed, read many times a frame (speed, weight, range,
// attack ...). An entity reads a dozen or so types, so a short list kept inside the entity and
// scanned by pointer beats a hash lookup. A value stands until its stat type reports a change:
// each stored value remembers the type's change count (StatVersions) at the time it was
// computed, and a value whose type has changed since is not found.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace ev {

class StatType;

// One change count per stat type, raised by the type's OnStatUpdated. One listener per type
// serves every entity (a listener per entity and type made each short-lived projectile
// subscribe to and leave every type it read, the leaving a scan over all listeners).
// Counts are never freed, so a stored pointer to one stays valid; a type at the address of a
// gone type gets a fresh listener, and its count moves on. Used on the game thread only.
namespace StatVersions {
const uint32_t* Of(StatType* type);
}

class StatCache {
 public:
  // The stored value, or null when it must be computed.
  const float* Find(const StatType* type) const {
    for (uint32_t i = 0; i < count; ++i)
      if (types[i] == type) return Current(inlineValues[i]);
    for (size_t i = 0; i < moreTypes.size(); ++i)
      if (moreTypes[i] == type) return Current(moreValues[i]);
    return nullptr;
  }
  bool Has(const StatType* type) const { return Find(type) != nullptr; }
  // version: the type's change count (StatVersions::Of).
  void Set(const StatType* type, float value, const uint32_t* version);
  void Erase(const StatType* type);
  void Clear() {
    count = 0;
    moreTypes.clear();
    moreValues.clear();
  }

 private:
  struct Value {
    float value = 0;
    uint32_t seen = 0;                 // the type's change count when computed
    const uint32_t* version = nullptr;
  };
  static const float* Current(const Value& v) { return *v.version == v.seen ? &v.value : nullptr; }

  static constexpr uint32_t kInline = 16;
  uint32_t count = 0;
  std::array<const StatType*, kInline> types{};  // apart from the values: a scan touches only these
  std::array<Value, kInline> inlineValues{};
  std::vector<const StatType*> moreTypes;        // beyond kInline types
  std::vector<Value> moreValues;
};

}  // namespace ev
