/*
 * Holds a process-wide list of named reset functions, which ResetAll calls in the order they were
 * added.
 */
#include "engine/process_reset.h"

#include <utility>

namespace ev {

namespace {
std::vector<std::pair<const char*, ProcessReset::Fn>>& Entries() {
  // Built on first use, so registrars in other source files can add to it during static
  // initialisation in any order.
  static std::vector<std::pair<const char*, ProcessReset::Fn>> e;
  return e;
}
}  // namespace

void ProcessReset::Add(const char* name, Fn reset) { Entries().emplace_back(name, reset); }

void ProcessReset::ResetAll() {
  for (auto& [name, fn] : Entries()) fn();
}

std::vector<std::string> ProcessReset::Names() {
  std::vector<std::string> out;
  for (auto& [name, fn] : Entries()) out.emplace_back(name);
  return out;
}

}  // namespace ev
