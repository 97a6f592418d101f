// An entity's stat values as last computed, read many times a frame (speed, weight, range,
// attack ...). An entity reads a dozen or so types, so a short list scanned by pointer beats
// a hash lookup; an entry is dropped when its stat type reports a change.
#pragma once
#include <algorithm>
#include <vector>

namespace ev {

class StatType;

class StatCache {
 public:
  // The stored value, or null when it must be computed.
  const float* Find(const StatType* type) const {
    for (size_t i = 0; i < types.size(); ++i)
      if (types[i] == type) return &values[i];
    return nullptr;
  }
  bool Has(const StatType* type) const { return Find(type) != nullptr; }
  void Set(const StatType* type, float value) {
    for (size_t i = 0; i < types.size(); ++i)
      if (types[i] == type) {
        values[i] = value;
        return;
      }
    types.push_back(type);
    values.push_back(value);
  }
  void Erase(const StatType* type) {
    auto it = std::find(types.begin(), types.end(), type);
    if (it == types.end()) return;
    const size_t i = static_cast<size_t>(it - types.begin());
    types[i] = types.back();
    values[i] = values.back();
    types.pop_back();
    values.pop_back();
  }
  void Clear() {
    types.clear();
    values.clear();
  }

 private:
  std::vector<const StatType*> types;  // apart from the values: a scan touches only these
  std::vector<float> values;
};

}  // namespace ev
