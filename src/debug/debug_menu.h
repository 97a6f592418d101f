// The tester tools in the window: a menu over everything, opened with F1 or five quick taps
// on the settings' version label, and only when the game runs with --debug or is a debug
// build (the module creates it only then). Its buttons are the DebugActions; the two that
// throw progress away ask first. The keyboard shortcuts work while the tools are there and
// are listed on the menu.
//
// Node paths under "DebugCanvas/DebugMenu": Panel/{Buttons/<name>Button, Message, Shortcuts,
// Confirm/{Question, YesButton, NoButton}}.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "debug/debug_actions.h"
#include "economy/resource_data.h"
#include "engine/asset_database.h"
#include "engine/node.h"
#include "engine/singleton.h"

namespace ev {

class Text;
class Canvas;
class UIFrameTimingOverlay;

// Asset kind "DebugMenuSettings": Grants [{Type, Amount}] (one press grants them all),
// ExperienceGrant (per press, per track), OfflineSteps [seconds, one button each],
// TapsToOpen, TapWindowSeconds (the taps on the version label must fall within it).
class DebugMenuSettings : public Asset {
 public:
  std::vector<ResourceData> Grants;
  double ExperienceGrant = 10000;
  std::vector<double> OfflineSteps{3600};
  int TapsToOpen = 5;
  double TapWindowSeconds = 3;
  void Load(const json& fields, AssetDatabase& db) override;
};

class DebugMenu : public Singleton<DebugMenu> {
 public:
  static constexpr const char* kCanvasName = "DebugCanvas";
  static constexpr const char* kOpenKey = "F1";
  struct Shortcut {
    std::string key, what;
    std::function<void()> run;
  };

  // The menu's canvas and this component; the menu itself is built when first opened.
  static DebugMenu* Create(Scene& scene, const DebugMenuSettings* settings);
  void UseSettings(const DebugMenuSettings* s);

  void Open();
  void Close();
  bool IsOpen() const;
  void ShowFrameTiming(bool shown);
  bool FrameTimingShown() const;

  // The menu's buttons.
  DebugOutcome GrantResources();
  DebugOutcome GrantExperience(const std::string& trackId);
  DebugOutcome GrantPrestige(const std::string& trackId);
  DebugOutcome CompleteTask();
  // The zone before or after the current one.
  DebugOutcome StepZone(int by);
  DebugOutcome AddOfflineTime(double seconds);
  // These two only ask; Confirm does it, Cancel forgets it.
  void AskResetProgress();
  void AskDeleteStoredData();
  void Confirm();
  void Cancel();
  bool Asking() const { return static_cast<bool>(pending); }

  const std::string& Message() const { return message; }
  const std::vector<Shortcut>& Shortcuts() const { return shortcuts; }
  int TapsCounted() const { return taps; }

  void Awake() override { SetIns(this); }
  void Update() override;
  void OnDestroy() override;

 private:
  void Build();
  void Show(const DebugOutcome& outcome);
  void Ask(const std::string& question, std::function<DebugOutcome()> action);
  void CountTap();
  void RunShortcuts();
  void Refresh();

  DebugMenuSettings defaults;
  const DebugMenuSettings* settings = &defaults;
  std::vector<Shortcut> shortcuts;
  std::string message;
  std::function<DebugOutcome()> pending;
  std::string question;
  int taps = 0;
  double firstTapTime = 0;
  Ref<Node> menu, confirmGroup;
  Ref<Text> messageText, questionText, timingLabel;
  Ref<UIFrameTimingOverlay> overlay;
};

}  // namespace ev
