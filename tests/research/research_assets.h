// Small research content for the research tests: three tracks, a few nodes each, two
// prestige reward nodes for Strength.
#pragma once

namespace ev::test {

// The order of the nodes matters: S_A, S_B and S_C become each other's neighbours in the Strength
// track in the order listed. R_1 and R_2 have no track, so they have no neighbours. The
// PrestigeInfos entries are picked by the prestige level held before the prestige, and the empty
// third one covers a level without a reward node. Only Strength has a highest-level resource,
// which lets the tests check that it is optional. Tests repeat these numbers, for example a
// maximum of 10 + 5 x 2 = 20 for S_A at prestige 2, so a change here means changing them too.
inline constexpr const char* kResearchAssets = R"([
  {"kind": "ResourceType", "name": "RT_Gold", "Name": "Gold"},
  {"kind": "ResourceType", "name": "RT_Gems", "Name": "Gems"},
  {"kind": "ResourceType", "name": "RT_WaveHPP"},
  {"kind": "ResourceType", "name": "RT_Events"},
  {"kind": "ResourceType", "name": "RT_EXP_S"}, {"kind": "ResourceType", "name": "RT_Lv_S", "Name": "Strength Level"},
  {"kind": "ResourceType", "name": "RT_Hi_S"}, {"kind": "ResourceType", "name": "RT_Pr_S"},
  {"kind": "ResourceType", "name": "RT_EXP_M"}, {"kind": "ResourceType", "name": "RT_Lv_M"},
  {"kind": "ResourceType", "name": "RT_Pr_M"},
  {"kind": "ResourceType", "name": "RT_EXP_C"}, {"kind": "ResourceType", "name": "RT_Lv_C"},
  {"kind": "ResourceType", "name": "RT_Pr_C"},
  {"kind": "SkillType", "name": "SKT_Strength", "RT_EXP": "RT_EXP_S", "RT_Level": "RT_Lv_S",
   "RT_Level_Highest": "RT_Hi_S", "RT_PrestigeLevel": "RT_Pr_S"},
  {"kind": "SkillType", "name": "SKT_Mining", "RT_EXP": "RT_EXP_M", "RT_Level": "RT_Lv_M", "RT_PrestigeLevel": "RT_Pr_M"},
  {"kind": "SkillType", "name": "SKT_Crafting", "RT_EXP": "RT_EXP_C", "RT_Level": "RT_Lv_C", "RT_PrestigeLevel": "RT_Pr_C"},
  {"kind": "StatType", "name": "ST_Dmg", "Name": "Damage", "Icon": "icon_dmg"},
  {"kind": "StatType", "name": "ST_Hp", "Name": "Health"},
  {"kind": "StatType", "name": "ST_Speed", "Name": "Speed"},
  {"kind": "ResourceManagerSettings", "name": "ResourceManager", "RT_SoftCurrency": "RT_Gold",
   "RT_HardCurrency": "RT_Gems"},
  {"kind": "SkillManagerSettings", "name": "SkillManager", "SKT_Strength": "SKT_Strength",
   "SKT_Mining": "SKT_Mining", "SKT_Crafting": "SKT_Crafting", "RT_WaveHighestPerPrestige": "RT_WaveHPP",
   "RT_EventParticipations": "RT_Events",
   "StarterStats": [{"Type": "ST_Speed", "ValueType": "FIXED", "Value": 1}]},
  {"kind": "SkillObject", "name": "S_A", "ID": "S_A", "Type": "SKT_Strength", "MaxLevel": 10,
   "ExtraMaxLevelPerPrestigeLevel": 5,
   "Stats": [{"Type": "ST_Dmg", "ValueType": "PERCENTAGE", "Value": 0.1}, {"Type": "ST_Hp", "Value": 2}],
   "ResourceCost": [{"Type": "RT_Gold", "Amount": 10}]},
  {"kind": "SkillObject", "name": "S_B", "ID": "S_B", "Type": "SKT_Strength", "MaxLevel": 5,
   "VisibilityType": "MET_PREVIOUS", "PreviousSkillLevelReq": 1,
   "Stats": [{"Type": "ST_Hp", "Value": 5}],
   "ResourceCost": [{"Type": "RT_Gold", "Amount": 20}, {"Type": "RT_Gems", "Amount": 1}],
   "ResourceGrowth": [{"ScaleType": "STATIC", "StartLevel": 0}]},
  {"kind": "SkillObject", "name": "S_C", "ID": "S_C", "Type": "SKT_Strength", "MaxLevel": 2,
   "ExtraMaxLevelPerSkillLevel": 1, "VisibilityType": "MET_LEVEL", "RequiredSkillLevel": 5,
   "Stats": [{"Type": "ST_Speed", "Value": 0.5}], "ResourceCost": [{"Type": "RT_Gold", "Amount": 5}]},
  {"kind": "SkillObject", "name": "M_A", "ID": "M_A", "Type": "SKT_Mining", "MaxLevel": 5,
   "Stats": [{"Type": "ST_Hp", "Value": 1}], "ResourceCost": [{"Type": "RT_Gold", "Amount": 1}]},
  {"kind": "SkillObject", "name": "C_A", "ID": "C_A", "Type": "SKT_Crafting", "MaxLevel": 5,
   "Stats": [{"Type": "ST_Dmg", "Value": 1}], "ResourceCost": [{"Type": "RT_Gold", "Amount": 1}]},
  {"kind": "SkillObject", "name": "R_1", "ID": "R_1", "MaxLevel": 1,
   "Stats": [{"Type": "ST_Dmg", "ValueType": "PERCENTAGE", "Value": 0.25}, {"Type": "ST_Speed", "Value": 0.5}]},
  {"kind": "SkillObject", "name": "R_2", "ID": "R_2", "MaxLevel": 1,
   "Stats": [{"Type": "ST_Dmg", "ValueType": "PERCENTAGE", "Value": 0.5}]},
  {"kind": "PrestigeTrack", "name": "PT_S", "Type": "SKT_Strength",
   "PrestigeInfos": [{"SkillToUnlock": "R_1"}, {"SkillToUnlock": "R_2", "SkillsToRemove": ["R_1"]}, {}],
   "PrestigeUnlocks": [{"Level": 0, "Unlocks": [{"Icon": "icon_c", "Info": "Unlocks S_C"},
                                                {"Icon": "", "Info": "+5 levels for S_A"}]},
                       {"Level": 1, "Unlocks": []}]}
])";

}  // namespace ev::test
