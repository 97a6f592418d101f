// A request to start the game afresh over a changed preference store: an imported save, a
// progress reset, wiped data. The app takes it after the frame in which it was asked: it tears
// the scene down first (so nothing of the old scene can write over the change), applies the
// change, puts the process state back as a new start would and builds the scene again.
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace ev {

class PreferenceStore;

struct StoreRestart {
  using Change = std::function<void(PreferenceStore&)>;
  struct Request {
    Change change;
    std::string scene;  // the scene to start in
    std::string reason;  // logged
  };

  static void Ask(Change change, std::string scene, std::string reason);
  static bool Pending();
  static std::optional<Request> Take();
  static void Reset();
};

}  // namespace ev
