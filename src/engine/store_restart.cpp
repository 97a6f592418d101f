#include "engine/store_restart.h"

#include "engine/process_reset.h"

namespace ev {

namespace {
std::optional<StoreRestart::Request>& Slot() {
  static std::optional<StoreRestart::Request> pending;
  return pending;
}
EV_PROCESS_RESET("store restart", [] { StoreRestart::Reset(); });
}  // namespace

// A second request in the same frame replaces the first: the last button pressed wins.
void StoreRestart::Ask(Change change, std::string scene, std::string reason) {
  Slot() = Request{std::move(change), std::move(scene), std::move(reason)};
}
bool StoreRestart::Pending() { return Slot().has_value(); }
std::optional<StoreRestart::Request> StoreRestart::Take() {
  auto r = std::move(Slot());
  Slot().reset();
  return r;
}
void StoreRestart::Reset() { Slot().reset(); }

}  // namespace ev
