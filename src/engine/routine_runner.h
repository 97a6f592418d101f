// Runs the scene's started routines once per frame, in start order.
#pragma once
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "engine/routine.h"

namespace ev {

class RoutineRunner {
 public:
  RoutineRunner() = default;
  ~RoutineRunner();
  RoutineRunner(const RoutineRunner&) = delete;
  RoutineRunner& operator=(const RoutineRunner&) = delete;

  // Starts the routine now: it runs until its first wait. owner may be null (scene-level).
  RoutineHandle Start(Routine routine, Component* owner);
  void Stop(RoutineHandle handle);
  void StopAll(Component* owner);
  bool IsRunning(RoutineHandle handle) const {
    if (handle.slot >= records.size()) return false;
    const Record& r = records[handle.slot];
    return r.generation == handle.generation && r.inUse && !r.stopped;
  }

  // Resumes every routine whose wait is over. Routines started during this step
  // already ran their first part and wait for the next step.
  void Step();

  size_t Count() const;

 private:
  // One started routine. Records live at fixed addresses and are reused: a handle names a
  // record by its place, and its generation tells whether the record still holds that routine.
  struct Record {
    RoutineTrack track;
    RoutineCoro top;
    Component* owner = nullptr;
    uint32_t slot = 0;
    uint32_t generation = 1;
    bool inUse = false;
    bool stopped = false;
    bool running = false;
  };
  bool Resume(Record& r);  // false when the routine has ended
  void Sweep();
  Record& Acquire();
  void Release(Record& r);
  static bool Ready(const RoutineTrack& t);

  std::deque<Record> records;         // by slot
  std::vector<uint32_t> freeSlots;
  std::vector<Record*> order;         // the live ones, in start order
  std::unordered_map<const Component*, std::vector<Record*>> byOwner;
  std::vector<Record*> doomed;        // kept between sweeps
  bool stepping = false;
  bool needsSweep = false;
};

}  // namespace ev
