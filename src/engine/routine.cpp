/*
 * Links coroutines into parent and child chains and builds the wait records that say when they may
 * resume. Awaiting a routine jumps straight into the child, its final suspend jumps back to the
 * parent, and await_resume rethrows what the child threw. Timed waits hold an absolute deadline,
 * fixed when the wait is created.
 */
#include "engine/routine.h"

#include "engine/time.h"

namespace ev {

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (coro) coro.destroy();
    coro = std::exchange(o.coro, {});
  }
  return *this;
}

Routine::~Routine() {
  if (coro) coro.destroy();
}

bool Routine::await_ready() const noexcept { return !coro || coro.done(); }

std::coroutine_handle<> Routine::await_suspend(RoutineCoro parent) noexcept {
  coro.promise().parent = parent;
  parent.promise().child = coro;
  parent.promise().wait = RoutineWait{RoutineWait::CHILD, 0, {}};
  return coro;  // run the child now
}

void Routine::await_resume() {
  if (coro && coro.promise().exception) std::rethrow_exception(coro.promise().exception);
}

std::coroutine_handle<> RoutinePromise::FinalAwaiter::await_suspend(RoutineCoro self) noexcept {
  RoutineCoro p = self.promise().parent;
  if (p) {
    // Unlinked before the parent goes on, since the child's frame may soon be destroyed and the
    // runner follows child pointers to find what to resume.
    p.promise().child = {};
    p.promise().wait = RoutineWait{};
    return p;  // the awaiting routine continues in the same frame
  }
  // With no parent, control returns to whoever resumed the routine. The frame stays suspended, so
  // done() and the exception can still be read.
  return std::noop_coroutine();
}

detail::WaitAwaiter NextFrame() {
  return {RoutineWait{RoutineWait::NEXT_FRAME, static_cast<double>(Time::frameCount), {}}};
}
detail::WaitAwaiter WaitForSeconds(double seconds) {
  return {RoutineWait{RoutineWait::GAME_SECONDS, Time::time + seconds, {}}};
}
detail::WaitAwaiter WaitForSecondsRealtime(double seconds) {
  return {RoutineWait{RoutineWait::REAL_SECONDS, Time::realtimeSinceStartup + seconds, {}}};
}
detail::WaitAwaiter WaitUntil(std::function<bool()> predicate) {
  return {RoutineWait{RoutineWait::UNTIL, 0, std::move(predicate)}};
}

}  // namespace ev
