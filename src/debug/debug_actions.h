// What the tester tools can do to a running game: the debug menu's buttons and the headless
// script commands both come here, so a menu press and a script line do the same thing.
// Each action checks its input and says what it did or why it did nothing.
#pragma once
#include <string>
#include <vector>

namespace ev {

class Scene;

struct DebugOutcome {
  bool done = false;
  std::string message;
};

class DebugActions {
 public:
  // Longest time away one call adds: far beyond any cap on earnings while away.
  static constexpr double kMaxOfflineSeconds = 365.0 * 24 * 3600;

  // Adds to the ledger as it stands (no multiplier). resourceId: a ResourceType name.
  static DebugOutcome Grant(const std::string& resourceId, double amount);
  // Experience for a research track (a SkillType name); its level follows.
  static DebugOutcome GrantExperience(const std::string& trackId, double amount);
  // The track's next prestige now: it is given the experience the prestige asks for, and
  // the prestige itself happens as the prestige menu's confirm button does it.
  static DebugOutcome GrantPrestige(const std::string& trackId);
  static DebugOutcome CompleteCurrentTask();
  // Any zone, its requirements not asked.
  static DebugOutcome LoadZone(int index);
  // Time spent away, without waiting: the scene hears the game leave and come back, so
  // timers and earnings while away see it as on a device. The simulated clock of a headless
  // run moves on; the window's real clock is read that much later from now on.
  static DebugOutcome AddOfflineTime(Scene& scene, double seconds);
  // Both keep the whole store aside first (refused if that fails), then ask the game to
  // start afresh. A reset keeps the player's settings; deleting the data keeps nothing and
  // starts at the title.
  static DebugOutcome ResetProgress();
  static DebugOutcome DeleteStoredData();

  // The keys a progress reset keeps.
  static std::vector<std::string> SettingsKeys();
};

}  // namespace ev
