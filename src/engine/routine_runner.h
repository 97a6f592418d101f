// Runs the scene's started routines once per frame, in start order.
#pragma once
#include <memory>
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
  bool IsRunning(RoutineHandle handle) const;

  // Resumes every routine whose wait is over. Routines started during this step
  // already ran their first part and wait for the next step.
  void Step();

  size_t Count() const;

 private:
  struct Entry {
    uint64_t id;
    Component* owner;
    RoutineCoro top;
    bool stopped = false;
    bool running = false;
  };
  bool Resume(Entry& e);  // false when the routine has ended
  void Sweep();
  Entry* Find(uint64_t id) const;
  static bool Ready(const RoutineWait& w);

  std::vector<std::unique_ptr<Entry>> entries;  // in id order (ids only grow)
  std::unordered_map<const Component*, std::vector<Entry*>> byOwner;
  uint64_t nextId = 0;
  bool stepping = false;
  bool needsSweep = false;
};

}  // namespace ev
