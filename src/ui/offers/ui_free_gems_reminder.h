// The free-gems reminder on the game screen: once the highest wave is at least 4 and the
// stored time ("nextFreeGemsCheck") has passed, a button points to the gems tab of the
// premium screen; dismissing it (or following it) waits another 20 hours.
#pragma once
#include "engine/event.h"
#include "engine/node.h"
#include "engine/ui/button.h"

namespace ev {

class UIFreeGemsReminder : public Component {
 public:
  static constexpr const char* kKey = "nextFreeGemsCheck";
  Ref<Button> ReminderButton;

  void Awake() override;
  // Checks whenever the game screen is shown.
  void OnEnable() override;
  void OnDisable() override { screenWatch.Reset(); }
  // Run whenever the game screen is shown.
  void CheckRequirements();
  void OpenStore();
  void Dismiss();
  bool Showing() const;

 private:
  Subscription screenWatch;
};

}  // namespace ev
