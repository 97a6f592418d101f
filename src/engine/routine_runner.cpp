#include "engine/routine_runner.h"

#include <algorithm>

#include "engine/component.h"
#include "engine/log.h"
#include "engine/time.h"

namespace ev {

RoutineRunner::~RoutineRunner() {
  for (auto& e : entries)
    if (e->top) e->top.destroy();
}

namespace {
// Clocks are sums of frame times, which round: 120 frames of 1/60 s add up to just under 2.
// Without the tolerance a wait ends one frame late.
constexpr double kTimeTolerance = 1e-6;
}  // namespace

bool RoutineRunner::Ready(const RoutineWait& w) {
  switch (w.kind) {
    case RoutineWait::NONE: return true;
    // Never in the frame the wait began, even when the routine was started mid-frame.
    case RoutineWait::NEXT_FRAME: return static_cast<double>(Time::frameCount) > w.until;
    case RoutineWait::GAME_SECONDS: return Time::time + kTimeTolerance >= w.until;
    case RoutineWait::REAL_SECONDS: return Time::realtimeSinceStartup + kTimeTolerance >= w.until;
    case RoutineWait::UNTIL: return !w.predicate || w.predicate();
    case RoutineWait::CHILD: return false;
  }
  return true;
}

bool RoutineRunner::Resume(Entry& e) {
  RoutineCoro leaf = e.top;
  while (leaf.promise().child) leaf = leaf.promise().child;
  if (!Ready(leaf.promise().wait)) return true;
  leaf.promise().wait = RoutineWait{};
  e.running = true;
  leaf.resume();
  e.running = false;
  if (e.top.done()) {
    if (auto ex = e.top.promise().exception) {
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
  return true;
}

RoutineHandle RoutineRunner::Start(Routine routine, Component* owner) {
  RoutineCoro h = routine.Release();
  if (!h) return {};
  auto entry = std::make_unique<Entry>(Entry{++nextId, owner, h});
  Entry* e = entry.get();
  entries.push_back(std::move(entry));
  byOwner[owner].push_back(e);
  RoutineHandle handle{e->id};
  if (!Resume(*e)) {
    e->stopped = true;
    needsSweep = true;
    handle = {};
  }
  if (!stepping) Sweep();
  return handle;
}

RoutineRunner::Entry* RoutineRunner::Find(uint64_t id) const {
  auto it = std::lower_bound(entries.begin(), entries.end(), id,
                             [](const std::unique_ptr<Entry>& e, uint64_t v) { return e->id < v; });
  return it != entries.end() && (*it)->id == id ? it->get() : nullptr;
}

void RoutineRunner::Stop(RoutineHandle handle) {
  if (!handle) return;
  if (Entry* e = Find(handle.id)) {
    e->stopped = true;
    needsSweep = true;
  }
  if (!stepping) Sweep();
}

void RoutineRunner::StopAll(Component* owner) {
  if (auto it = byOwner.find(owner); it != byOwner.end())
    for (Entry* e : it->second)
      if (!e->stopped) {
        e->stopped = true;
        needsSweep = true;
      }
  if (!stepping) Sweep();
}

bool RoutineRunner::IsRunning(RoutineHandle handle) const {
  if (!handle) return false;
  const Entry* e = Find(handle.id);
  return e && !e->stopped;
}

size_t RoutineRunner::Count() const {
  return static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [](const auto& e) { return !e->stopped; }));
}

void RoutineRunner::Step() {
  stepping = true;
  const size_t n = entries.size();
  for (size_t i = 0; i < n; ++i) {
    Entry& e = *entries[i];
    if (e.stopped) continue;
    if (!Resume(e)) {
      e.stopped = true;
      needsSweep = true;
    }
  }
  stepping = false;
  Sweep();
}

void RoutineRunner::Sweep() {
  if (!needsSweep) return;
  needsSweep = false;
  // Destroying a frame may run destructors that stop other routines; collect first.
  std::vector<RoutineCoro> dead;
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [&](const std::unique_ptr<Entry>& e) {
                                 if (!e->stopped) return false;
                                 if (e->running) {  // stopped from inside itself: sweep later
                                   needsSweep = true;
                                   return false;
                                 }
                                 dead.push_back(e->top);
                                 auto owned = byOwner.find(e->owner);
                                 auto& list = owned->second;
                                 list.erase(std::find(list.begin(), list.end(), e.get()));
                                 if (list.empty()) byOwner.erase(owned);
                                 return true;
                               }),
                entries.end());
  for (auto h : dead) h.destroy();
}

}  // namespace ev
