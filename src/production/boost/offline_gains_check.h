// The offline-earnings check a time skip runs without its cap, installed by the earnings
// panel's owner; without one a time skip only moves the last moment played back.
#pragma once

namespace ev {

struct OfflineGainsCheck {
  using Check = void (*)(bool forceTime);
  static void Run(bool forceTime);
  static void Set(Check check);
  static bool IsSet();
};

}  // namespace ev
