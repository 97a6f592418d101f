// One entry of the hero roster: its combat template and preview model per tier, token
// resource, unlock cost and the research nodes each tier grants and removes.
//
// Asset kind "HeroInfo": HeroModelCombos [{Template: prefab, Model: sprite}], Icon, Logo,
// RT_HeroToken, FlavorText, PermaSkillsOnUnlock [{SkillsToUnlock: [...], SkillsToRemove:
// [...]}] (index = tier), UnlockCost. The first template's "Hero" component carries the
// hero's ID, MaxTier and TierStatScaling.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/asset_database.h"

namespace ev {

class Prefab;
class SkillObject;
class ResourceTypeHeroToken;

struct HeroModelCombo {
  const Prefab* Template = nullptr;
  std::string Model;
};

struct HeroSkillUnlock {
  std::vector<SkillObject*> SkillsToUnlock;
  std::vector<SkillObject*> SkillsToRemove;
};

class HeroInfo : public Asset {
 public:
  std::vector<HeroModelCombo> HeroModelCombos;
  std::string Icon, Logo;
  ResourceTypeHeroToken* RT_HeroToken = nullptr;
  std::string FlavorText;
  std::vector<HeroSkillUnlock> PermaSkillsOnUnlock;
  int32_t UnlockCost = 0;

  // Read from the first template.
  std::string ID;
  std::string DisplayName;
  int32_t MaxTier = -1;
  float TierStatScaling = 1;

  void Load(const json& fields, AssetDatabase& db) override;
  void AfterLoad(AssetDatabase& db) override;
  // The template of a tier (the last one past the end); null without templates.
  const Prefab* TemplateForTier(int tier) const;
  const std::string& ModelForTier(int tier) const;
};

}  // namespace ev
