// What the research screen shows and allows for a node, as logic the screen calls:
// visibility and lock texts, the purchase gating, the button's texts, the experience bar
// and the level-up announcement.
#pragma once
#include <optional>
#include <string>

namespace ev {

class SkillObject;
class SkillType;
class ResourceType;

struct NodeVisibility {
  enum Status : int { HIDDEN = 0, LOCKED = 1, BUYABLE = 2 };
  Status status = BUYABLE;
  std::string text;  // the unlock requirement, empty when buyable
};

// Why the research button is or is not pressable.
enum class PurchaseState {
  MAXED,             // "MAXED", disabled
  MISSING_PRESTIGE,  // disabled, the track's prestige lock icon
  MISSING_LEVEL,     // disabled, the track's level lock icon
  CANNOT_AFFORD,     // requirements met, red text
  BUYABLE,
};

struct ExpBarValues {
  double min = 0, max = 0, value = 0;  // the bar runs from min to max and shows value
  std::string progressText;            // "{0}/{1}"
  std::string levelText;               // "Level {0}"
  std::string prestigeText;            // "Prestige Level {0}"
};

struct ResearchRules {
  // The previous node's condition: no previous node, or one with a level above 0 and at
  // least the required level (-1: its current maximum). requiredLevel receives that level.
  static bool PreviousConditionMet(const SkillObject& node, int* requiredLevel = nullptr);
  // Sets node.IsAvailable. Reads the previous node's IsAvailable, so check a track in order
  // (RefreshVisibility).
  static NodeVisibility CheckVisibility(SkillObject& node);
  static void RefreshVisibility(const SkillType* track);

  // (track level + 1) >= RequiredSkillLevel and prestige >= RequiredSkillPrestigeLevel.
  static bool MeetsRequirements(const SkillObject& node);
  static PurchaseState GetPurchaseState(const SkillObject& node);
  // The button press: pays the next level and researches it; false (and nothing taken)
  // unless the state is BUYABLE. Re-checks the visibility of the track's next node.
  static bool Purchase(SkillObject& node);

  // "{0}/{1}" with level and maximum, or "MAXED" at the maximum.
  static std::string LevelText(const SkillObject& node);
  // "<color={2}>S:{0}</color> | <color={3}>P: {1}</color>", red for what is missing.
  static std::string RequirementLine(const SkillObject& node);

  static ExpBarValues GetExpBar(const SkillType& track);
  // "{0} UP!" with the resource's name in upper case; nothing for a reset to 0.
  static std::optional<std::string> LevelUpText(const ResourceType& levelResource, double newAmount);
};

}  // namespace ev
