/*
 * Turns a roster entry's JSON into tier-indexed templates, models and research grants. Load fills
 * the fields that stand in the asset itself; AfterLoad then copies the hero's identity and tier
 * limits out of the first template, so ID stays empty until that second pass. The two tier lookups
 * clamp their index and can be called with a tier beyond the list.
 */
#include "run/hero_info.h"

#include <algorithm>

#include "economy/resource_type.h"
#include "engine/prefab.h"
#include "research/skill_object.h"

namespace ev {

EV_REGISTER_ASSET(HeroInfo, "HeroInfo");

void HeroInfo::Load(const json& f, AssetDatabase& db) {
  HeroModelCombos.clear();
  if (auto it = f.find("HeroModelCombos"); it != f.end() && it->is_array()) {
    for (const auto& c : *it) {
      if (!c.is_object()) continue;
      HeroModelCombo combo;
      combo.Template = db.Ref<Prefab>(c, "Template", name);
      combo.Model = JsonGet<std::string>(c, "Model", "");
      // An entry whose template does not resolve is dropped, so later entries move down one tier.
      if (combo.Template) HeroModelCombos.push_back(combo);
    }
  }
  Icon = JsonGet<std::string>(f, "Icon", "");
  Logo = JsonGet<std::string>(f, "Logo", "");
  RT_HeroToken = db.Ref<ResourceTypeHeroToken>(f, "RT_HeroToken", name);
  FlavorText = JsonGet<std::string>(f, "FlavorText", "");
  UnlockCost = JsonGet<int32_t>(f, "UnlockCost", 0);
  PermaSkillsOnUnlock.clear();
  if (auto it = f.find("PermaSkillsOnUnlock"); it != f.end() && it->is_array()) {
    for (const auto& e : *it) {
      HeroSkillUnlock u;
      if (e.is_object()) {
        u.SkillsToUnlock = db.RefList<SkillObject>(e, "SkillsToUnlock", name);
        u.SkillsToRemove = db.RefList<SkillObject>(e, "SkillsToRemove", name);
      }
      // An element that is not an object still adds an empty entry. The position is the tier, so
      // skipping the middle one of three would move the bonus of tier 2 to tier 1.
      PermaSkillsOnUnlock.push_back(std::move(u));
    }
  }
}

// Templates are read in the second pass, so their fields are known only once everything loaded.
void HeroInfo::AfterLoad(AssetDatabase&) {
  // HeroManager leaves out entries with an empty ID, so a missing component takes the hero out of
  // the roster.
  ID.clear();
  if (!HeroModelCombos.empty()) {
    const json* c = HeroModelCombos.front().Template->FindComponent("Hero");
    if (c) {
      ID = JsonGet<std::string>(*c, "ID", "");
      DisplayName = JsonGet<std::string>(*c, "Name", "");
      MaxTier = JsonGet<int32_t>(*c, "MaxTier", -1);
      TierStatScaling = JsonGet<float>(*c, "TierStatScaling", 1);
    }
  }
  if (ID.empty()) Log::Warning("Hero " + name + " has no template with a Hero component and an ID; it is left out");
  if (!RT_HeroToken) Log::Warning("Hero " + name + " has no token resource; it can only be a default hero");
}

const Prefab* HeroInfo::TemplateForTier(int tier) const {
  if (HeroModelCombos.empty()) return nullptr;
  const int last = static_cast<int>(HeroModelCombos.size()) - 1;
  // With three entries, tier 5 gives index 2 and tier -1 gives index 0.
  return HeroModelCombos[static_cast<size_t>(std::clamp(tier, 0, last))].Template;
}

const std::string& HeroInfo::ModelForTier(int tier) const {
  // The method returns a reference, so the empty result needs storage that outlives the call.
  static const std::string none;
  if (HeroModelCombos.empty()) return none;
  const int last = static_cast<int>(HeroModelCombos.size()) - 1;
  return HeroModelCombos[static_cast<size_t>(std::clamp(tier, 0, last))].Model;
}

}  // namespace ev
