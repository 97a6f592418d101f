// Process-wide state (static fields, shared generators, stand-in services, hooks set by
// higher layers) registers how to put itself back. Both runners and the test fixture call
// ResetAll before they start, so two runs in one process with one seed are identical.
#pragma once
#include <string>
#include <vector>

namespace ev {

class ProcessReset {
 public:
  using Fn = void (*)();
  struct Registrar {
    Registrar(const char* name, Fn reset) { Add(name, reset); }
  };
  static void Add(const char* name, Fn reset);
  // Runs every registered reset, in registration order.
  static void ResetAll();
  static std::vector<std::string> Names();
};

#define EV_RESET_CONCAT_(a, b) a##b
#define EV_RESET_CONCAT(a, b) EV_RESET_CONCAT_(a, b)
// In a .cpp: EV_PROCESS_RESET("save manager", [] { SaveManager::ResetState(); });
#define EV_PROCESS_RESET(name, fn) \
  static ::ev::ProcessReset::Registrar EV_RESET_CONCAT(evProcessReset_, __COUNTER__)(name, fn)

}  // namespace ev
