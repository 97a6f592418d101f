// The enabled instances of one drawable kind, in the order they were enabled, so the
// renderer does not scan every component of every node each frame.
//
// A kind that keeps its place in the list (a `liveSlot` member, LiveList a friend) leaves a
// gap when it goes, closed up before the list is next read or once gaps are half of it, so
// enabling and disabling cost the same however many are listed. Other kinds are searched.
#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

namespace ev {

inline constexpr size_t kNotListed = static_cast<size_t>(-1);

template <class T>
class LiveList {
 public:
  // Whether T keeps its place (checked where a kind means to).
  static constexpr bool Slotted() { return kSlotted; }
  static const std::vector<T*>& All() {
    if constexpr (kSlotted) {
      if (Gaps() > 0) CloseGaps();
    }
    return Items();
  }
  static void Add(T* t) {
    auto& v = Items();
    if constexpr (kSlotted) {
      if (t->liveSlot != kNotListed) return;
      t->liveSlot = v.size();
      v.push_back(t);
    } else {
      if (std::find(v.begin(), v.end(), t) == v.end()) v.push_back(t);
    }
  }
  static void Remove(T* t) {
    auto& v = Items();
    if constexpr (kSlotted) {
      if (t->liveSlot == kNotListed) return;
      v[t->liveSlot] = nullptr;
      t->liveSlot = kNotListed;
      if (++Gaps() * 2 > v.size()) CloseGaps();
    } else {
      v.erase(std::remove(v.begin(), v.end(), t), v.end());
    }
  }

 private:
  static constexpr bool kSlotted = requires(T* t) { t->liveSlot = size_t{}; };
  static void CloseGaps() {
    auto& v = Items();
    size_t to = 0;
    for (size_t from = 0; from < v.size(); ++from)
      if (T* t = v[from]) {
        t->liveSlot = to;
        v[to++] = t;
      }
    v.resize(to);
    Gaps() = 0;
  }
  static std::vector<T*>& Items() {
    static std::vector<T*> items;
    return items;
  }
  static size_t& Gaps() {
    static size_t gaps = 0;
    return gaps;
  }
};

}  // namespace ev
