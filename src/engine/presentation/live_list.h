// The enabled instances of one drawable kind, in the order they were enabled, so the
// renderer does not scan every component of every node each frame.
#pragma once
#include <algorithm>
#include <vector>

namespace ev {

template <class T>
class LiveList {
 public:
  static const std::vector<T*>& All() { return Items(); }
  static void Add(T* t) {
    auto& v = Items();
    if (std::find(v.begin(), v.end(), t) == v.end()) v.push_back(t);
  }
  static void Remove(T* t) {
    auto& v = Items();
    v.erase(std::remove(v.begin(), v.end(), t), v.end());
  }

 private:
  static std::vector<T*>& Items() {
    static std::vector<T*> items;
    return items;
  }
};

}  // namespace ev
