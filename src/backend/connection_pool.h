// A fixed set of connections shared by the server's worker threads. A lease hands one
// connection to one thread at a time; a connection found broken is replaced on its next use.
#pragma once
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace ev::backend {

template <class Conn>
class ConnectionPool {
 public:
  using Factory = std::function<std::unique_ptr<Conn>()>;

  ConnectionPool(size_t size, Factory make) : make(std::move(make)), slots(size) {
    for (size_t i = 0; i < size; ++i) freeSlots.push_back(i);
  }

  class Lease {
   public:
    Lease(ConnectionPool& pool, size_t slot) : pool(&pool), slot(slot) {}
    Lease(Lease&& o) noexcept : pool(o.pool), slot(o.slot) { o.pool = nullptr; }
    Lease(const Lease&) = delete;
    ~Lease() {
      if (pool) pool->Release(slot);
    }
    // Opens the connection when the slot has none (first use or after Discard).
    Conn& operator*() {
      auto& c = pool->slots[slot];
      if (!c) c = pool->make();
      return *c;
    }
    Conn* operator->() { return &**this; }
    // Drops a connection that failed so the next lease of this slot opens a fresh one.
    void Discard() { pool->slots[slot].reset(); }

   private:
    ConnectionPool* pool;
    size_t slot;
  };

  // Runs fn on a leased connection. A connection that threw is dropped, so a broken reply
  // stream or statement cache never sticks to a worker.
  template <class Fn>
  auto With(Fn fn) {
    Lease lease = Acquire();
    try {
      return fn(*lease);
    } catch (...) {
      lease.Discard();
      throw;
    }
  }

  Lease Acquire() {
    std::unique_lock<std::mutex> lock(mutex);
    ready.wait(lock, [&] { return !freeSlots.empty(); });
    size_t slot = freeSlots.back();
    freeSlots.pop_back();
    return Lease(*this, slot);
  }

 private:
  void Release(size_t slot) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      freeSlots.push_back(slot);
    }
    ready.notify_one();
  }

  Factory make;
  std::vector<std::unique_ptr<Conn>> slots;
  std::vector<size_t> freeSlots;
  std::mutex mutex;
  std::condition_variable ready;
};

}  // namespace ev::backend
