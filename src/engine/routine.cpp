#include "engine/routine.h"

#include <vector>


// A kept frame is marked unusable for the address sanitizer until it is handed out again, so
// a use after free is still reported.
#if defined(__SANITIZE_ADDRESS__)
#define EV_FRAME_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EV_FRAME_ASAN 1
#endif
#endif
#ifdef EV_FRAME_ASAN
#include <sanitizer/asan_interface.h>
#define EV_POISON_FRAME(f, n) ASAN_POISON_MEMORY_REGION(f, n)
#define EV_UNPOISON_FRAME(f, n) ASAN_UNPOISON_MEMORY_REGION(f, n)
#else
#define EV_POISON_FRAME(f, n) ((void)0)
#define EV_UNPOISON_FRAME(f, n) ((void)0)
#endif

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
  RoutinePromise& p = parent.promise();
  coro.promise().parent = parent;
  p.child = coro;
  if (RoutineTrack* t = p.track) {
    coro.promise().track = t;
    t->leaf = coro;
    t->kind = RoutineWait::NONE;  // the child sets its own wait when it first suspends
  }
  return coro;  // run the child now
}

void Routine::await_resume() {
  if (coro && coro.promise().exception) std::rethrow_exception(coro.promise().exception);
}

std::coroutine_handle<> RoutinePromise::FinalAwaiter::await_suspend(RoutineCoro self) noexcept {
  RoutineTrack* t = self.promise().track;
  RoutineCoro p = self.promise().parent;
  if (p) {
    p.promise().child = {};
    if (t) {
      t->leaf = p;
      t->kind = RoutineWait::NONE;
    }
    return p;  // the awaiting routine continues in the same frame
  }
  if (t) t->finished = true;
  return std::noop_coroutine();
}

detail::UntilAwaiter WaitUntil(std::function<bool()> predicate) { return {std::move(predicate)}; }

// ---------------------------------------------------------------- frame memory

namespace {
constexpr std::size_t kFrameGrain = 64;
constexpr std::size_t kFrameClasses = 32;    // frames up to 2 KB are kept; larger ones use the heap
constexpr std::size_t kKeptPerClass = 4096;  // beyond this many free frames of a size, they go back

struct FrameLists {
  std::vector<void*> free[kFrameClasses];
  ~FrameLists();
};

// Frames freed after this thread's lists are gone (by objects destroyed later at exit) go
// straight back to the heap.
thread_local bool frameListsGone = false;
thread_local FrameLists frameLists;

FrameLists::~FrameLists() {
  for (std::size_t c = 0; c < kFrameClasses; ++c)
    for (void* f : free[c]) {
      EV_UNPOISON_FRAME(f, c * kFrameGrain);
      ::operator delete(f);
    }
  frameListsGone = true;
}

std::size_t SizeClass(std::size_t size) { return (size + kFrameGrain - 1) / kFrameGrain; }
}  // namespace

void* RoutinePromise::operator new(std::size_t size) {
  const std::size_t c = SizeClass(size);
  if (c >= kFrameClasses || frameListsGone) return ::operator new(size);
  std::vector<void*>& list = frameLists.free[c];
  if (list.empty()) return ::operator new(c * kFrameGrain);
  void* f = list.back();
  list.pop_back();
  EV_UNPOISON_FRAME(f, c * kFrameGrain);
  return f;
}

void RoutinePromise::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t c = SizeClass(size);
  if (c >= kFrameClasses || frameListsGone || frameLists.free[c].size() >= kKeptPerClass) {
    ::operator delete(frame);
    return;
  }
  try {
    frameLists.free[c].push_back(frame);
  } catch (...) {  // no memory to remember it: give it back
    ::operator delete(frame);
    return;
  }
  EV_POISON_FRAME(frame, c * kFrameGrain);
}

}  // namespace ev
