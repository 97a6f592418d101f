// Counts play time in whole game seconds, over the install ("playTime") or the current
// session ("currentSessionTime", set back to 0 when the app quits), stores it every tick
// and keeps the label text ("Play Time: 01m 05s").
#pragma once
#include <string>

#include "engine/component.h"

namespace ev {

class GameTimeTracker : public Component {
 public:
  bool CurrentSessionOnly = false;
  float playTime = 0;
  std::string LabelText;  // what the label shows

  GameTimeTracker() = default;
  explicit GameTimeTracker(bool sessionOnly) : CurrentSessionOnly(sessionOnly) {}

  void Awake() override;
  void OnEnable() override;
  void OnApplicationQuit() override;

  const char* Key() const { return CurrentSessionOnly ? "currentSessionTime" : "playTime"; }

 private:
  Routine Count();
  void RefreshLabel();
};

}  // namespace ev
