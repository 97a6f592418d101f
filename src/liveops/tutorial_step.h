// An authored tutorial step: speech-bubble entries that point at parts of the screen, each
// with an optional piece of custom logic. The overlay (Tutorial) walks the entries.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/asset_database.h"
#include "engine/math.h"

namespace ev {

class ResourceType;

// The custom logic an entry can carry. Kinds are plain data; the overlay runs them.
struct CustomTutorialMethod {
  enum class Kinds {
    HighlightBombButton,
    HighlightClaimButton,
    HighlightHeroDamage,
    HighlightObjectByName,
    RefineResource,
    TapToAttack,
    ToggleSave,
    WaitForPanelChanged,
  };
  enum class PanelChangeTypes { OPENED = 0, CLOSED = 1 };

  Kinds Kind = Kinds::HighlightObjectByName;
  std::string BombID;
  std::string ObjectName;
  ResourceType* ResourceToRefine = nullptr;
  bool GiveMaterialsIfNeeded = true;
  bool AllowSaving = true;
  PanelChangeTypes Type = PanelChangeTypes::OPENED;
  std::string PanelName;

  // Authored as {"kind": "CTM_HighlightClaimButton", ...}; an unknown kind warns and gives nothing.
  static std::unique_ptr<CustomTutorialMethod> FromJson(const json& j, AssetDatabase& db, const std::string& owner);
};

struct TutorialEntry {
  bool ShowBubble = true;
  std::string Text;
  bool isAtTop = false;
  Vec2 BubbleOffset;
  std::string TargetPanel;
  bool KeepOtherPanels = false;
  Vec3 PointerOffset;
  bool FlipPointer = false;
  bool ShowPointer = false;
  bool AutoContinueIfTaskCompleted = false;
  std::shared_ptr<const CustomTutorialMethod> CustomMethod;
  bool DisableButton = false;
  bool HideBackground = false;
  bool ActiveBGButton = true;
  bool ForceShowBackground = false;
  bool PassthroughBG = false;
  bool HighlightedButtonTriggersNextStep = false;
};

class TutorialStep : public Asset {
 public:
  bool CanBeSkipped = true;
  std::vector<TutorialEntry> Entries;

  void Load(const json& fields, AssetDatabase& db) override;
  // Asks the overlay to show this step (nothing when it ran before or another one is showing).
  void StartTutorialStep(bool forceEditor = false);
};

}  // namespace ev
