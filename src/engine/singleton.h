// Base of scene managers with one live instance, reached through T::Ins().
// The instance is looked up among the scene's objects on first use (under a lock)
// and kept; a manager may also set itself when it is created.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "engine/component.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace ev {

template <class T>
class Singleton : public Component {
 public:
  // The kept instance is one load on every call; only a miss takes the lock and searches.
  static T* Ins() {
    if (T* p = instance.load(std::memory_order_acquire)) return p;
    // No T exists anywhere: nothing to search (a manager a scene lacks is asked for often).
    if (alive.load(std::memory_order_acquire) == 0) return nullptr;
    return Search();
  }
  static void SetIns(T* p) { instance.store(p, std::memory_order_release); }

 protected:
  Singleton() { alive.fetch_add(1, std::memory_order_acq_rel); }
  ~Singleton() override {
    alive.fetch_sub(1, std::memory_order_acq_rel);
    // The derived part is gone here, so compare as the base (a downcast would be undefined).
    T* p = instance.load(std::memory_order_acquire);
    if (p && static_cast<Singleton*>(p) == this) instance.compare_exchange_strong(p, nullptr);
  }

 private:
  [[gnu::noinline]] static T* Search() {
    std::lock_guard<std::mutex> lock(mutex);
    T* p = instance.load(std::memory_order_relaxed);
    if (!p) {
      // A search that found nothing stands until the scene or its set of components changes:
      // a manager a scene lacks is asked for every frame.
      Scene* s = Scene::Current();
      const uint64_t version = Node::StructureVersion();
      if (s && (s != missScene || version != missVersion)) {
        p = s->template FindObjectOfType<T>(true);
        missScene = p ? nullptr : s;
        missVersion = version;
      }
      instance.store(p, std::memory_order_release);
    }
    return p;
  }

  static inline std::atomic<T*> instance{nullptr};
  static inline std::atomic<int> alive{0};  // Ts constructed and not yet destroyed
  static inline std::mutex mutex;
  static inline Scene* missScene = nullptr;  // guarded by mutex
  static inline uint64_t missVersion = 0;
};

}  // namespace ev
