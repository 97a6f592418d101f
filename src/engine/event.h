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

  Event() = default;
  // A copy has the same handlers but a life of its own (a Subscription follows the original).
  Event(const Event& o) : slots(o.slots), nextToken(o.nextToken) {}
  Event& operator=(const Event& o) {
    if (this != &o) {
      slots = o.slots;
      nextToken = o.nextToken;
    }
    return *this;
  }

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
  // Expires when the event is destroyed: a listener that outlives it has nothing to undo.
  std::weak_ptr<const void> Life() const { return life; }

 private:
  std::shared_ptr<const void> life = std::make_shared<int>(0);
  struct Slot {
    EventToken token;
    Handler fn;
    bool alive;
  };
  std::vector<std::shared_ptr<Slot>> slots;
  EventToken nextToken = 0;
};

// Unsubscribes on destruction or Reset: what every listener holds. Safe in either order of
// destruction: when the event has gone first there is nothing to undo.
class Subscription {
 public:
  Subscription() = default;
  template <class... Args>
  Subscription(Event<Args...>& e, typename Event<Args...>::Handler h) {
    EventToken t = e.Subscribe(std::move(h));
    Event<Args...>* ep = &e;
    undo = [ep, t, life = e.Life()] {
      if (!life.expired()) ep->Unsubscribe(t);
    };
  }
  bool Active() const { return undo != nullptr; }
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
