// Prestige of a research track: once the track's level reaches 20 + 10 x its prestige
// level (up to prestige 10), the player gives up the track's level and experience (and,
// except for Crafting, its research) for one prestige level and a reward node. A Strength
// prestige also sends the run back to the start: soft currency 0, first zone, wave 1 (the
// zone and wave through IProgressReset, see progress_reset.h).
//
// The rewards and the menu's unlock lines are content (asset kind "PrestigeTrack", one
// per track); the prestige controls of the research screen call the functions below.
#pragma once
#include <string>
#include <vector>

#include "engine/asset_database.h"

namespace ev {

class SkillObject;
class SkillType;

struct PrestigeUpgradeInfo {
  SkillObject* SkillToUnlock = nullptr;        // researched once as the reward
  std::vector<SkillObject*> SkillsToRemove;    // earlier rewards this one replaces
};

struct PrestigeUnlockInfo {
  std::string Icon;
  std::string Info;
};

struct PrestigeUnlockList {
  int32_t Level = 0;  // the prestige level before the prestige
  std::vector<PrestigeUnlockInfo> Unlocks;
};

class PrestigeTrack : public Asset {
 public:
  SkillType* Type = nullptr;
  std::vector<PrestigeUpgradeInfo> PrestigeInfos;  // index = prestige level before the prestige
  std::vector<PrestigeUnlockList> PrestigeUnlocks;
  void Load(const json& fields, AssetDatabase& db) override;
};

// One line of the prestige menu (a gain or an unlock).
struct PrestigeLine {
  bool visible = false;
  std::string icon;
  std::string text;
};

struct PrestigeMenu {
  bool confirmEnabled = false;
  std::vector<PrestigeLine> gains;
  std::vector<PrestigeLine> unlocks;
};

struct Prestige {
  static constexpr int kMaxPrestigeLevel = 10;

  // The shown (1-based) track level the next prestige needs: P x 10 + 20.
  static int NextPrestigeLevel(const SkillType& track);
  static bool CanPrestige(const SkillType& track);
  // "Prestige\nAt lvl " + NextPrestigeLevel.
  static std::string ButtonLabel(const SkillType& track);

  // The content of the menu with the given number of gain and unlock lines.
  static PrestigeMenu BuildMenu(const SkillType& track, const PrestigeTrack* rewards, size_t gainLines,
                                size_t unlockLines);
  // Performs the prestige when CanPrestige; returns whether it did.
  static bool ConfirmPrestige(SkillType& track, const PrestigeTrack* rewards);

  // The rewards asset of a track in the current content, or null.
  static const PrestigeTrack* FindRewards(const SkillType* track);
};

}  // namespace ev
