/*
 * Decides whether a research node is hidden, locked or buyable, whether its next level can be
 * bought, and what texts go with it. Visibility and purchase are separate checks: CheckVisibility
 * follows the node's VisibilityType and stores the outcome in IsAvailable, while GetPurchaseState
 * looks at maximum, track requirements and price without reading that flag. A caller acting for
 * the player therefore needs both, visibility first. Purchase pays, hands the node to SkillManager
 * and then re-evaluates the following node, whose lock may depend on this one.
 */
#include "research/research_rules.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/helper.h"
#include "economy/resource_manager.h"
#include "research/skill_manager.h"
#include "research/skill_object.h"
#include "research/skill_type.h"

namespace ev {

namespace {
using VT = SkillObject::VisibilityTypes;

// A grown price below zero (a falling growth authored too steep) is refused like a broken one.
bool PricePayable(const std::vector<ResourceData>& cost) {
  // NaN already fails the comparison with 0; isfinite is there to refuse infinity. An empty cost
  // list passes, so a node without a price counts as payable.
  return std::all_of(cost.begin(), cost.end(), [](const ResourceData& c) { return c.Amount >= 0 && std::isfinite(c.Amount); });
}

// A node without a track counts as level 0 and prestige 0, so it meets a required level of 1 or
// less and a required prestige of 0 or less.
int TrackLevel(const SkillObject& n) { return n.Type ? n.Type->Level() : 0; }
int TrackPrestige(const SkillObject& n) { return n.Type ? n.Type->PrestigeLevel() : 0; }

// Track levels are stored from 0 but required as shown from 1: a requirement of 20 is met at
// stored level 19. Prestige has no such offset.
bool LevelMet(const SkillObject& n) { return TrackLevel(n) + 1 >= n.RequiredSkillLevel; }
bool PrestigeMet(const SkillObject& n) { return TrackPrestige(n) >= n.RequiredSkillPrestigeLevel; }

std::string LevelLock(const SkillObject& n) { return "Level " + std::to_string(n.RequiredSkillLevel) + " to unlock!"; }
std::string PrestigeLock(const SkillObject& n) {
  return "Prestige Level " + std::to_string(n.RequiredSkillPrestigeLevel) + " to unlock!";
}
std::string PreviousLock(int required) {
  if (required != 0) return "Get level " + std::to_string(required) + " in previous upgrade to unlock!";
  return "Level up previous upgrade to unlock!";
}
}  // namespace

bool ResearchRules::PreviousConditionMet(const SkillObject& node, int* requiredLevel) {
  SkillManager* sm = SkillManager::Ins();
  const SkillObject* p = sm ? sm->PreviousSkillObject(&node) : nullptr;
  int required = node.PreviousSkillLevelReq;
  // -1 follows the previous node's current maximum, so if ScaledMaxLevel grows from 5 to 7, level
  // 5 no longer meets the condition.
  if (p && required == -1) required = p->ScaledMaxLevel;
  if (requiredLevel) *requiredLevel = p ? required : 0;
  if (!p) return true;
  // The first test matters when the required level is 0: the previous node must still have been
  // bought at least once.
  return p->Level > 0 && p->Level >= required;
}

NodeVisibility ResearchRules::CheckVisibility(SkillObject& node) {
  NodeVisibility v;
  int required = 0;
  const bool previousMet = PreviousConditionMet(node, &required);
  SkillManager* sm = SkillManager::Ins();
  const SkillObject* p = sm ? sm->PreviousSkillObject(&node) : nullptr;

  // Every failed condition ends here, and the node's own flag decides between hidden and locked.
  // The text is set in both cases, so a hidden node can carry one too.
  auto lock = [&](std::string text) {
    v.status = node.HiddenUntilPreviousUnlocked ? NodeVisibility::HIDDEN : NodeVisibility::LOCKED;
    v.text = std::move(text);
  };

  // One bought level is enough to skip all conditions, so research already owned never locks
  // again, even if the track's level falls.
  if (node.Level > 0) {
    // already bought: stays buyable
  } else if (node.HiddenUntilPreviousUnlocked && p && !p->IsAvailable) {
    // Hiding passes down the chain: while the previous node is itself unavailable, this one is
    // hidden without its own conditions being looked at, and no text is given.
    v.status = NodeVisibility::HIDDEN;
  } else {
    // The combined types switch on several of these flags. They are tested in the order previous,
    // prestige, level, and only the first failure supplies the text, so the player sees one
    // requirement at a time.
    const bool checkPrevious = node.VisibilityType == VT::MET_PREVIOUS ||
                               node.VisibilityType == VT::MET_PREVIOUS_AND_PRESTIGE ||
                               node.VisibilityType == VT::MET_PREVIOUS_AND_LEVEL ||
                               node.VisibilityType == VT::MET_PREVIOUS_AND_LEVEL_AND_PRESTIGE;
    const bool checkPrestige = node.VisibilityType == VT::MET_PRESTIGE ||
                               node.VisibilityType == VT::MET_LEVEL_AND_PRESTIGE ||
                               node.VisibilityType == VT::MET_PREVIOUS_AND_PRESTIGE ||
                               node.VisibilityType == VT::MET_PREVIOUS_AND_LEVEL_AND_PRESTIGE;
    const bool checkLevel = node.VisibilityType == VT::MET_LEVEL || node.VisibilityType == VT::MET_LEVEL_AND_PRESTIGE ||
                            node.VisibilityType == VT::MET_PREVIOUS_AND_LEVEL ||
                            node.VisibilityType == VT::MET_PREVIOUS_AND_LEVEL_AND_PRESTIGE;
    if (node.VisibilityType == VT::MET_RESOURCES) {
      const ResourceManager* rm = ResourceManager::Ins();
      if (!rm || !rm->HasResources(node.ResourceCost, true)) lock("More Resources needed!");
    } else if (node.VisibilityType == VT::MET_EVENT_PARTICIPATION) {
      const ResourceManager* rm = ResourceManager::Ins();
      // Without either manager the count is 0, which locks the node whenever it requires at least
      // one participation.
      const double participations = rm && sm ? rm->GetAmount(sm->RT_EventParticipations) : 0.0;
      if (participations < node.RequiredEventParticipations)
        lock("Participate in " + std::to_string(node.RequiredEventParticipations) + " events to unlock!");
    } else if (checkPrevious && !previousMet) {
      lock(PreviousLock(required));
    } else if (checkPrestige && !PrestigeMet(node)) {
      lock(PrestigeLock(node));
    } else if (checkLevel && !LevelMet(node)) {
      lock(LevelLock(node));
    }
  }
  // Left for the next node in the track, which reads it when deciding whether to hide.
  node.IsAvailable = v.status == NodeVisibility::BUYABLE;
  return v;
}

void ResearchRules::RefreshVisibility(const SkillType* track) {
  SkillManager* sm = SkillManager::Ins();
  if (!sm) return;
  for (SkillObject* n : sm->SkillsOfType(track)) CheckVisibility(*n);
}

bool ResearchRules::MeetsRequirements(const SkillObject& node) { return LevelMet(node) && PrestigeMet(node); }

PurchaseState ResearchRules::GetPurchaseState(const SkillObject& node) {
  // The order of the tests sets which reason is reported: a maxed node says so even when its price
  // could not be paid.
  if (node.Level >= node.ScaledMaxLevel) return PurchaseState::MAXED;
  // Track requirements guard only the first level; further levels of a bought node depend on price
  // alone. When both requirements are missing, prestige is the one named.
  if (node.Level <= 0 && !MeetsRequirements(node))
    return PrestigeMet(node) ? PurchaseState::MISSING_LEVEL : PurchaseState::MISSING_PRESTIGE;
  const ResourceManager* rm = ResourceManager::Ins();
  // The price is checked for validity before the player's resources are compared with it, so a
  // negative cost never gets as far as the payment in Purchase.
  if (node.BrokenCost || !rm || !PricePayable(node.NextCost()) || !rm->HasResources(node.NextCost(), true))
    return PurchaseState::CANNOT_AFFORD;
  return PurchaseState::BUYABLE;
}

bool ResearchRules::Purchase(SkillObject& node) {
  SkillManager* sm = SkillManager::Ins();
  ResourceManager* rm = ResourceManager::Ins();
  if (!sm || !rm || GetPurchaseState(node) != PurchaseState::BUYABLE) return false;
  // NextCost belongs to the level about to be bought, so it is paid before ResearchSkill is
  // called. If payment is refused, nothing is researched.
  if (!rm->ConsumeResources(node.NextCost(), true)) return false;
  const bool bought = sm->ResearchSkill(node.ID);
  if (SkillObject* next = sm->NextSkillObject(&node)) CheckVisibility(*next);
  return bought;
}

std::string ResearchRules::LevelText(const SkillObject& node) {
  if (node.Level >= node.ScaledMaxLevel) return "MAXED";
  return std::to_string(node.Level) + "/" + std::to_string(node.ScaledMaxLevel);
}

std::string ResearchRules::RequirementLine(const SkillObject& node) {
  const char* levelColor = LevelMet(node) ? "black" : "red";
  const char* prestigeColor = PrestigeMet(node) ? "black" : "red";
  return "<color=" + std::string(levelColor) + ">S:" + std::to_string(node.RequiredSkillLevel) + "</color> | <color=" +
         prestigeColor + ">P: " + std::to_string(node.RequiredSkillPrestigeLevel) + "</color>";
}

ExpBarValues ResearchRules::GetExpBar(const SkillType& track) {
  ExpBarValues v;
  const int level = track.Level();
  v.value = track.EXP();
  // Both ends are accumulated totals, on the same scale as the track's experience. Stored level 4
  // runs from the total for 4 to the total for 5 and is shown as "Level 5".
  v.min = Helper::GetAccumulatedEXPForLevel(level);
  v.max = Helper::GetAccumulatedEXPForLevel(level + 1);
  v.progressText = Helper::NumberString(v.value, true, true) + "/" + Helper::NumberString(v.max, true, true);
  v.levelText = "Level " + std::to_string(level + 1);
  v.prestigeText = "Prestige Level " + std::to_string(track.PrestigeLevel());
  return v;
}

std::optional<std::string> ResearchRules::LevelUpText(const ResourceType& levelResource, double newAmount) {
  if (newAmount == 0) return std::nullopt;
  std::string name = levelResource.Name;
  // Taking unsigned char keeps bytes above 127 from reaching toupper as negative values, which
  // would be undefined behaviour.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
  return name + " UP!";
}

}  // namespace ev
