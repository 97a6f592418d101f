// Event<Args...>: subscribe returns a token, unsubscribe by token.
// Raising works on a snapshot, so handlers may subscribe or unsubscribe (themselves or
// others) while the event is being raised; a handler removed during a raise is not called.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ev {

using EventToken = uint64_t;

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  EventToken Subscribe(Handler h) {
    auto slot = std::make_shared<Slot>(Slot{++nextToken, std::move(h), true});
    slots.push_back(slot);
    return slot->token;
  }
  // Removes the handler; unknown tokens are ignored.
  void Unsubscribe(EventToken token) {
    for (auto it = slots.begin(); it != slots.end(); ++it) {
      if ((*it)->token == token) {
        (*it)->alive = false;
        slots.erase(it);
        return;
      }
    }
  }
  void Raise(Args... args) {
    if (slots.empty()) return;
    auto snapshot = slots;
    for (auto& s : snapshot)
      if (s->alive) s->fn(args...);
  }
  void operator()(Args... args) { Raise(args...); }
  void Clear() {
    for (auto& s : slots) s->alive = false;
    slots.clear();
  }
  bool HasListeners() const { return !slots.empty(); }
  size_t ListenerCount() const { return slots.size(); }

 private:
  struct Slot {
    EventToken token;
    Handler fn;
    bool alive;
  };
  std::vector<std::shared_ptr<Slot>> slots;
  EventToken nextToken = 0;
};

// Unsubscribes on destruction; convenient for components that listen while alive.
class Subscription {
 public:
  Subscription() = default;
  template <class... Args>
  Subscription(Event<Args...>& e, typename Event<Args...>::Handler h) {
    EventToken t = e.Subscribe(std::move(h));
    Event<Args...>* ep = &e;
    undo = [ep, t] { ep->Unsubscribe(t); };
  }
  Subscription(Subscription&& o) noexcept : undo(std::move(o.undo)) { o.undo = nullptr; }
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Reset();
      undo = std::move(o.undo);
      o.undo = nullptr;
    }
    return *this;
  }
  ~Subscription() { Reset(); }
  void Reset() {
    if (undo) undo();
    undo = nullptr;
  }

 private:
  std::function<void()> undo;
};

}  // namespace ev
