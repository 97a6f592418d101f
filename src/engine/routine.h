// Behaviour over time as C++20 coroutines. A function returning `Routine` may
//   co_await NextFrame();                 // resume next frame
//   co_await WaitForSeconds(s);           // game time (follows Time::timeScale)
//   co_await WaitForSecondsRealtime(s);   // real time
//   co_await WaitUntil([&]{ return ...; });
//   co_await OtherRoutine(...);           // runs it now and waits for its end
// Routines are started on a component (Component::StartRoutine) and run by the scene's
// RoutineRunner; stopping them, deactivating or destroying their node ends them, and a
// routine is never resumed after its owner is gone.
#pragma once
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "engine/time.h"

namespace ev {

struct RoutinePromise;
using RoutineCoro = std::coroutine_handle<RoutinePromise>;

struct RoutineWait {
  enum Kind { NONE, NEXT_FRAME, GAME_SECONDS, REAL_SECONDS, UNTIL, CHILD };
  Kind kind = NONE;
  double until = 0;  // seconds for the timed waits, the frame number for NEXT_FRAME
};

// What the runner keeps of a started routine and of the chain of routines it awaits, so a
// frame's check of every wait reads only the runner's own records: the innermost awaited
// routine (the one resumed next), the kind and end of its wait, and whether the started
// routine has reached its end. The routines keep it up to date as they suspend and end.
struct RoutineTrack {
  RoutineCoro leaf;
  RoutineWait::Kind kind = RoutineWait::NONE;
  double until = 0;
  bool finished = false;
};

class Routine {
 public:
  using promise_type = RoutinePromise;

  Routine() = default;
  explicit Routine(RoutineCoro h) : coro(h) {}
  Routine(Routine&& o) noexcept : coro(std::exchange(o.coro, {})) {}
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool Valid() const { return static_cast<bool>(coro); }
  RoutineCoro Release() { return std::exchange(coro, {}); }

  // Awaiting a routine runs it at once; the awaiting routine continues when it ends.
  bool await_ready() const noexcept;
  std::coroutine_handle<> await_suspend(RoutineCoro parent) noexcept;
  void await_resume();

 private:
  RoutineCoro coro;
};

struct RoutinePromise {
  std::function<bool()> predicate;  // while the routine waits in WaitUntil
  RoutineCoro parent;  // the routine awaiting this one
  RoutineCoro child;   // the routine this one awaits
  RoutineTrack* track = nullptr;  // the runner's record of the started routine at the top
  std::exception_ptr exception;

  // Frames come from per-thread lists of freed frames of the same size class: a fighter
  // starts a few short routines every frame.
  static void* operator new(std::size_t size);
  static void operator delete(void* frame, std::size_t size) noexcept;

  Routine get_return_object() { return Routine(RoutineCoro::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(RoutineCoro self) noexcept;
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception() { exception = std::current_exception(); }
};

namespace detail {
// The timed and next-frame waits: what the runner checks is written to its record.
struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(RoutineCoro h) noexcept {
    if (RoutineTrack* t = h.promise().track) {
      t->kind = wait.kind;
      t->until = wait.until;
    }
  }
  void await_resume() const noexcept {}
};
// WaitUntil: the predicate stays with the waiting routine until it is resumed.
struct UntilAwaiter {
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(RoutineCoro h) noexcept {
    RoutinePromise& p = h.promise();
    p.predicate = std::move(predicate);
    if (p.track) {
      p.track->kind = RoutineWait::UNTIL;
      p.track->until = 0;
    }
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::WaitAwaiter NextFrame() {
  return {RoutineWait{RoutineWait::NEXT_FRAME, static_cast<double>(Time::frameCount)}};
}
inline detail::WaitAwaiter WaitForSeconds(double seconds) {
  return {RoutineWait{RoutineWait::GAME_SECONDS, Time::time + seconds}};
}
inline detail::WaitAwaiter WaitForSecondsRealtime(double seconds) {
  return {RoutineWait{RoutineWait::REAL_SECONDS, Time::realtimeSinceStartup + seconds}};
}
detail::UntilAwaiter WaitUntil(std::function<bool()> predicate);

class Component;

// A handle to a started routine; stays safe to use after the routine ended. It names the
// runner's record and the generation of that record: a record is reused for later routines,
// and a new generation no longer matches an old handle.
struct RoutineHandle {
  uint32_t slot = 0;
  uint32_t generation = 0;  // never 0 in a real handle
  explicit operator bool() const { return generation != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

}  // namespace ev
