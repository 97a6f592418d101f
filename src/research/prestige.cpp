/*
 * Loads prestige rewards from content, builds the menu that previews them, and carries out the
 * prestige itself. Preview and confirmation both pick the reward by the track's prestige level
 * before the prestige, so what the menu lists is what ConfirmPrestige grants. CanPrestige is the
 * shared gate: it enables the confirm button and is checked again before anything changes.
 * ConfirmPrestige then resets the track's resources, applies the reward nodes, refreshes
 * visibility and requests a save, in that order.
 */
#include "research/prestige.h"

#include "core/save_manager.h"
#include "economy/resource_manager.h"
#include "engine/log.h"
#include "research/research_rules.h"
#include "research/skill_manager.h"
#include "research/skill_object.h"
#include "research/skill_type.h"

namespace ev {

EV_REGISTER_ASSET(PrestigeTrack, "PrestigeTrack");

void PrestigeTrack::Load(const json& f, AssetDatabase& db) {
  Type = db.Ref<SkillType>(f, "Type", name);
  // Cleared first because entries are appended below; leftovers from an earlier load would shift
  // every reward to a wrong prestige level.
  PrestigeInfos.clear();
  if (auto it = f.find("PrestigeInfos"); it != f.end() && it->is_array()) {
    for (auto& e : *it) {
      PrestigeUpgradeInfo info;
      if (e.is_object()) {
        info.SkillToUnlock = db.Ref<SkillObject>(e, "SkillToUnlock", name);
        info.SkillsToRemove = db.RefList<SkillObject>(e, "SkillsToRemove", name);
      }
      PrestigeInfos.push_back(std::move(info));  // kept even when broken: the index is the level
    }
  }
  PrestigeUnlocks.clear();
  if (auto it = f.find("PrestigeUnlocks"); it != f.end() && it->is_array()) {
    for (auto& e : *it) {
      // Skipping a bad entry is harmless here, unlike above: unlock lists are found by their Level
      // field, not by position.
      if (!e.is_object()) continue;
      PrestigeUnlockList list;
      list.Level = JsonGet<int>(e, "Level", 0);
      if (auto u = e.find("Unlocks"); u != e.end() && u->is_array())
        for (auto& x : *u)
          if (x.is_object())
            list.Unlocks.push_back({JsonGet<std::string>(x, "Icon", ""), JsonGet<std::string>(x, "Info", "")});
      PrestigeUnlocks.push_back(std::move(list));
    }
  }
}

int Prestige::NextPrestigeLevel(const SkillType& track) { return track.PrestigeLevel() * 10 + 20; }

// Level() counts from 0, hence the + 1. At prestige 0 the need is 20, met by a stored level of 19;
// at prestige 9 it is 110. At prestige 10 the first test refuses whatever the level.
bool Prestige::CanPrestige(const SkillType& track) {
  return track.PrestigeLevel() < kMaxPrestigeLevel && track.Level() + 1 >= NextPrestigeLevel(track);
}

std::string Prestige::ButtonLabel(const SkillType& track) {
  return "Prestige\nAt lvl " + std::to_string(NextPrestigeLevel(track));
}

PrestigeMenu Prestige::BuildMenu(const SkillType& track, const PrestigeTrack* rewards, size_t gainLines,
                                 size_t unlockLines) {
  PrestigeMenu menu;
  menu.confirmEnabled = CanPrestige(track);
  // New lines start invisible, so slots that get no content below stay hidden, and the menu always
  // has exactly the line counts asked for.
  menu.gains.resize(gainLines);
  menu.unlocks.resize(unlockLines);
  const int p = track.PrestigeLevel();

  size_t line = 0;
  if (rewards && p >= 0 && p < static_cast<int>(rewards->PrestigeInfos.size())) {
    const PrestigeUpgradeInfo& info = rewards->PrestigeInfos[static_cast<size_t>(p)];
    if (!info.SkillToUnlock) {
      Log::Warning("Couldnt find skill");
    } else {
      for (const Stat& gain : info.SkillToUnlock->Stats) {
        if (line >= gainLines) break;
        const Stat* old = nullptr;
        // The first removed node with a stat of the same type supplies the old value, shown as
        // "old > new name"; with no match the gain stands alone.
        for (const SkillObject* removed : info.SkillsToRemove) {
          for (const Stat& s : removed->Stats)
            if (s.Type == gain.Type) {
              old = &s;
              break;
            }
          if (old) break;
        }
        const std::string typeName = gain.Type ? gain.Type->Name : "";
        PrestigeLine& l = menu.gains[line++];
        l.visible = true;
        l.icon = gain.Type ? gain.Type->Icon : "";
        l.text = old ? Stat::FormatStatValue(*old) + " > " + Stat::FormatStatValue(gain) + " " + typeName
                     : Stat::FormatStatValue(gain) + " " + typeName;
      }
    }
  }

  const PrestigeUnlockList* unlocks = nullptr;
  if (rewards)
    for (const PrestigeUnlockList& u : rewards->PrestigeUnlocks)
      if (u.Level == p) {
        unlocks = &u;
        break;
      }
  // A missing list and an empty one read the same to the player; the first slot says so, if there
  // is one.
  if (!unlocks || unlocks->Unlocks.empty()) {
    if (unlockLines > 0) menu.unlocks[0] = {true, "", "No unlocks"};
  } else {
    for (size_t i = 0; i < unlocks->Unlocks.size() && i < unlockLines; ++i)
      menu.unlocks[i] = {true, unlocks->Unlocks[i].Icon, unlocks->Unlocks[i].Info};
  }
  return menu;
}

bool Prestige::ConfirmPrestige(SkillType& track, const PrestigeTrack* rewards) {
  if (!CanPrestige(track)) return false;
  ResourceManager* rm = ResourceManager::Ins();
  SkillManager* sm = SkillManager::Ins();
  if (!rm || !sm) {
    Log::Warning("Prestige needs the ledger and research; nothing changed");
    return false;
  }
  // Read before the prestige level is raised below, since the rewards are indexed by the old
  // level: a first prestige takes entry 0.
  const int p = track.PrestigeLevel();
  rm->SetResource(track.RT_Level, 0, true, true);
  rm->SetResource(track.RT_EXP, 0, true, true);
  rm->AddResource(track.RT_PrestigeLevel, 1, true, false, true);
  sm->PrestigeSkills(&track);
  if (rewards && p < static_cast<int>(rewards->PrestigeInfos.size())) {
    const PrestigeUpgradeInfo& info = rewards->PrestigeInfos[static_cast<size_t>(p)];
    // Granted after PrestigeSkills has dealt with the track's research, so the new reward is not
    // part of what that call handles.
    if (info.SkillToUnlock) sm->ResearchSkill(info.SkillToUnlock);
    for (SkillObject* n : info.SkillsToRemove) sm->RemoveSkill(n);
  }
  ResearchRules::RefreshVisibility(&track);
  // At once: play before the next pass must not bring the removed research back.
  try {
    // A failed save is only logged: the prestige has already happened in memory, so the function
    // still reports success.
    SaveManager::RequestSave();
  } catch (const std::exception& e) {
    Log::Error(std::string("Saving after a prestige failed: ") + e.what());
  }
  return true;
}

const PrestigeTrack* Prestige::FindRewards(const SkillType* track) {
  AssetDatabase* db = AssetDatabase::Current();
  if (!db || !track) return nullptr;
  for (const PrestigeTrack* t : db->All<PrestigeTrack>())
    if (t->Type == track) return t;
  return nullptr;
}

}  // namespace ev
