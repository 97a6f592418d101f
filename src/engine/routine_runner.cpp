/*
 * Drives started coroutines through reused records. Starting a routine files it in start order and
 * under its owner, then runs it to its first wait. A frame step later tests the wait noted in each
 * record and resumes the innermost coroutine of the chain. Stopping only marks a record. A sweep
 * destroys the marked frames and recycles their slots, and it is held back during a step so that
 * the lists being walked do not shrink.
 */
#include "engine/routine_runner.h"

#include <algorithm>

#include "engine/component.h"
#include "engine/log.h"
#include "engine/time.h"

namespace ev {

RoutineRunner::~RoutineRunner() {
  stepping = true;  // a frame's destructors may stop routines: nothing is swept meanwhile
  for (size_t i = 0; i < records.size(); ++i) {
    Record& r = records[i];
    if (!r.inUse || !r.top) continue;
    RoutineCoro h = r.top;
    r.top = {};
    h.destroy();
  }
}

namespace {
// Clocks are sums of frame times, which round: 120 frames of 1/60 s add up to just under 2.
// Without the tolerance a wait ends one frame late.
constexpr double kTimeTolerance = 1e-6;
}  // namespace

bool RoutineRunner::Ready(const RoutineTrack& t) {
  switch (t.kind) {
    case RoutineWait::NONE: return true;
    // Never in the frame the wait began, even when the routine was started mid-frame.
    case RoutineWait::NEXT_FRAME: return static_cast<double>(Time::frameCount) > t.until;
    // A wait until 2.0 is over at a clock of 1.9999999, since adding 0.000001 passes 2.0.
    case RoutineWait::GAME_SECONDS: return Time::time + kTimeTolerance >= t.until;
    case RoutineWait::REAL_SECONDS: return Time::realtimeSinceStartup + kTimeTolerance >= t.until;
    case RoutineWait::UNTIL: {
      const auto& predicate = t.leaf.promise().predicate;
      // An empty predicate counts as met, so the routine resumes at its next check.
      return !predicate || predicate();
    }
    case RoutineWait::CHILD: return false;
  }
  return true;
}

bool RoutineRunner::Resume(Record& r) {
  RoutineTrack& t = r.track;
  if (!Ready(t)) return true;
  // Copied first, because awaiting or finishing a child during the resume rewrites the track's
  // leaf.
  RoutineCoro leaf = t.leaf;
  if (t.kind == RoutineWait::UNTIL) leaf.promise().predicate = nullptr;
  t.kind = RoutineWait::NONE;
  // Keeps Sweep from destroying this frame while its own code is still on the stack.
  r.running = true;
  leaf.resume();
  r.running = false;
  if (!t.finished) return true;
  // Only the top frame is checked: a child's exception is rethrown into its awaiting parent, so an
  // uncaught one ends up here.
  if (auto ex = r.top.promise().exception) {
    try {
      std::rethrow_exception(ex);
    } catch (const std::exception& err) {
      Log::Error(std::string("Routine ended with an error: ") + err.what());
    } catch (...) {
      Log::Error("Routine ended with an unknown error");
    }
  }
  return false;
}

RoutineRunner::Record& RoutineRunner::Acquire() {
  if (freeSlots.empty()) {
    // Growing a deque at its end leaves existing records in place, so the track pointers held by
    // coroutines stay valid.
    Record& r = records.emplace_back();
    r.slot = static_cast<uint32_t>(records.size() - 1);
    return r;
  }
  Record& r = records[freeSlots.back()];
  freeSlots.pop_back();
  return r;
}

void RoutineRunner::Release(Record& r) {
  r.top = {};
  r.owner = nullptr;
  r.inUse = false;
  r.stopped = false;
  r.running = false;
  // After 4294967295 the increment wraps to 0 and is moved on to 1.
  if (++r.generation == 0) r.generation = 1;  // handles never carry generation 0
  freeSlots.push_back(r.slot);
}

RoutineHandle RoutineRunner::Start(Routine routine, Component* owner) {
  RoutineCoro h = routine.Release();
  if (!h) return {};
  Record& r = Acquire();
  r.top = h;
  r.owner = owner;
  r.inUse = true;
  r.track = RoutineTrack{h, RoutineWait::NONE, 0, false};
  // Must be set before the first resume, as the awaiters write their wait through this pointer.
  h.promise().track = &r.track;
  order.push_back(&r);
  byOwner[owner].push_back(&r);
  RoutineHandle handle{r.slot, r.generation};
  if (!Resume(r)) {
    r.stopped = true;
    needsSweep = true;
    // A routine that ends without waiting gives its caller an empty handle.
    handle = {};
  }
  if (!stepping) Sweep();
  return handle;
}

void RoutineRunner::Stop(RoutineHandle handle) {
  if (IsRunning(handle)) {
    records[handle.slot].stopped = true;
    needsSweep = true;
  }
  if (!stepping) Sweep();
}

void RoutineRunner::StopAll(Component* owner) {
  if (auto it = byOwner.find(owner); it != byOwner.end())
    for (Record* r : it->second)
      if (!r->stopped) {
        r->stopped = true;
        needsSweep = true;
      }
  if (!stepping) Sweep();
}

size_t RoutineRunner::Count() const {
  return static_cast<size_t>(std::count_if(order.begin(), order.end(), [](const Record* r) { return !r->stopped; }));
}

void RoutineRunner::Step() {
  stepping = true;
  // Routines started during the step are appended past n, so they are not resumed twice in one
  // frame.
  const size_t n = order.size();
  for (size_t i = 0; i < n; ++i) {
    Record& r = *order[i];
    if (r.stopped) continue;
    if (!Resume(r)) {
      r.stopped = true;
      needsSweep = true;
    }
  }
  stepping = false;
  Sweep();
}

void RoutineRunner::Sweep() {
  if (!needsSweep) return;
  needsSweep = false;
  // Destroying a frame may run destructors that stop or start other routines (and sweep
  // again): the ended ones leave the lists first, their frames go after, their records last.
  std::vector<Record*> dead;
  dead.swap(doomed);
  order.erase(std::remove_if(order.begin(), order.end(),
                             [&](Record* r) {
                               if (!r->stopped) return false;
                               if (r->running) {  // stopped from inside itself: sweep later
                                 needsSweep = true;
                                 return false;
                               }
                               dead.push_back(r);
                               auto owned = byOwner.find(r->owner);
                               auto& list = owned->second;
                               // Swaps with the last entry: order within an owner's list does not
                               // matter, unlike in the start-order list.
                               auto at = std::find(list.begin(), list.end(), r);
                               *at = list.back();
                               list.pop_back();
                               if (list.empty()) byOwner.erase(owned);
                               return true;
                             }),
              order.end());
  for (Record* r : dead) r->top.destroy();
  for (Record* r : dead) Release(*r);
  dead.clear();
  // Hands the emptied buffer back for the next sweep, unless a nested sweep already left one at
  // least as large.
  if (doomed.capacity() < dead.capacity()) doomed.swap(dead);
}

}  // namespace ev
