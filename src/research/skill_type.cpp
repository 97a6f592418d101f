/*
 * Derives a track's level from its experience and writes it back to the resource ledger. AfterLoad
 * subscribes to the experience resource, so each update of it runs UpdateLevelFromEXP; the track
 * keeps no copy, and the getters read the ledger anew on each call.
 */
#include "research/skill_type.h"

#include "core/helper.h"
#include "economy/resource_manager.h"

namespace ev {

EV_REGISTER_ASSET(SkillType, "SkillType");

void SkillType::Load(const json& f, AssetDatabase& db) {
  Name = JsonGet<std::string>(f, "Name", name);
  Icon = JsonGet<std::string>(f, "Icon", "");
  LockedIconPrevious = JsonGet<std::string>(f, "LockedIconPrevious", "");
  LockedIconLevel = JsonGet<std::string>(f, "LockedIconLevel", "");
  LockedIconPrestige = JsonGet<std::string>(f, "LockedIconPrestige", "");
  RT_EXP = db.Ref<ResourceType>(f, "RT_EXP", name);
  RT_Level = db.Ref<ResourceType>(f, "RT_Level", name);
  RT_Level_Highest = db.Ref<ResourceType>(f, "RT_Level_Highest", name);
  RT_PrestigeLevel = db.Ref<ResourceType>(f, "RT_PrestigeLevel", name);
}

void SkillType::AfterLoad(AssetDatabase&) {
  // Both assets belong to the same database and go away together, so the handler never
  // outlives the track while the event can still be raised.
  if (RT_EXP) RT_EXP->OnResourceUpdated.Subscribe([this](ResourceType*) { UpdateLevelFromEXP(); });
}

void SkillType::UpdateLevelFromEXP() {
  ResourceManager* rm = ResourceManager::Ins();
  if (!rm || !RT_Level) return;
  const int level = Helper::GetLevel(rm->GetAmount(RT_EXP));
  // Stored before the highest level, so a listener to this update can still read the old highest.
  // The research maxima in SkillManager follow this update.
  rm->SetResource(RT_Level, level, true, true);
  // The highest level only rises: at level 7 with a highest of 9 it stays 9.
  if (RT_Level_Highest && level > rm->GetAmount(RT_Level_Highest)) rm->SetResource(RT_Level_Highest, level, true, true);
}

namespace {
int StoredInt(const ResourceType* t) {
  ResourceManager* rm = ResourceManager::Ins();
  if (!rm || !t) return 0;
  // Ledger amounts are floating point; rounding keeps a stored 2.9999 at 3, where a plain cast
  // would give 2.
  return Helper::RoundToInt(rm->GetAmount(t));
}
}  // namespace

int SkillType::Level() const { return StoredInt(RT_Level); }
int SkillType::PrestigeLevel() const { return StoredInt(RT_PrestigeLevel); }
double SkillType::EXP() const {
  ResourceManager* rm = ResourceManager::Ins();
  return rm && RT_EXP ? rm->GetAmount(RT_EXP) : 0.0;
}

}  // namespace ev
