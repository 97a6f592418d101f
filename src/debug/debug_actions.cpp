/*
 * Carries out the tester actions as static functions that keep no state between calls. Each one
 * fetches what it needs at the moment of the call, such as the asset database, the ledger, the
 * area manager or the clock, and turns a missing piece or a bad argument into a refusal with a
 * message. Experience is raised through the ledger first and the track's level is then recomputed
 * from it. The two wiping actions do not touch the store directly: they keep a copy aside, then
 * hand a callback to StoreRestart that does the deleting.
 */
#include "debug/debug_actions.h"

#include <cmath>

#include "core/helper.h"
#include "core/save_manager.h"
#include "core/save_transfer.h"
#include "economy/resource_manager.h"
#include "economy/resource_type.h"
#include "engine/asset_database.h"
#include "engine/preference_store.h"
#include "engine/presentation/audio_player.h"
#include "engine/scene.h"
#include "engine/store_restart.h"
#include "engine/wall_clock.h"
#include "liveops/task_data.h"
#include "liveops/task_manager.h"
#include "research/prestige.h"
#include "research/skill_type.h"
#include "run/area_info.h"
#include "run/area_manager.h"
#include "ui/launch/scene_loader.h"
#include "ui/launch/ui_terms_of_use.h"
#include "ui/settings/ui_settings_panel.h"

namespace ev {

namespace {
DebugOutcome Done(std::string message) { return {true, std::move(message)}; }
DebugOutcome Refused(std::string message) { return {false, std::move(message)}; }

// Infinity would pass the comparison alone, so it is ruled out by isfinite; NaN fails either way.
bool Positive(double amount) { return std::isfinite(amount) && amount > 0; }

// Without a current database the result is null too, so callers need a single null test.
SkillType* FindTrack(const std::string& id) {
  AssetDatabase* db = AssetDatabase::Current();
  return db ? db->Get<SkillType>(id) : nullptr;
}

std::string TrackName(const SkillType& t) { return t.Name.empty() ? t.name : t.Name; }

// A save pass first, so the copy kept aside is the progress as it stands now.
std::optional<std::string> SaveAndKeepAside(const std::string& label) {
  try {
    SaveManager::RequestSave();
  } catch (const std::exception&) {
    // What is stored is kept aside then: the pass failing must not block the reset.
  }
  // An empty result means no copy was made, and both callers then stop before asking for any
  // deletion.
  return SaveTransfer::KeepAside(PreferenceStore::Current(), label);
}
}  // namespace

DebugOutcome DebugActions::Grant(const std::string& resourceId, double amount) {
  AssetDatabase* db = AssetDatabase::Current();
  ResourceType* type = db ? db->Get<ResourceType>(resourceId) : nullptr;
  ResourceManager* rm = ResourceManager::Ins();
  if (!type) return Refused("No resource " + resourceId);
  if (!rm) return Refused("No ledger in this scene");
  // Zero and negative amounts are refused, so a grant cannot be used to take resources away.
  if (!Positive(amount)) return Refused("A grant needs an amount above 0");
  rm->AddResource(type, amount, true, false, false);
  return Done("Granted " + Helper::AmountString(amount) + " " + (type->Name.empty() ? type->name : type->Name));
}

DebugOutcome DebugActions::GrantExperience(const std::string& trackId, double amount) {
  SkillType* track = FindTrack(trackId);
  ResourceManager* rm = ResourceManager::Ins();
  // A track without its own experience resource is refused as well, since the ledger call below
  // needs RT_EXP as its target.
  if (!track || !track->RT_EXP) return Refused("No research track " + trackId);
  if (!rm) return Refused("No ledger in this scene");
  if (!Positive(amount)) return Refused("Experience needs an amount above 0");
  rm->AddResource(track->RT_EXP, amount, true, false, false);
  // Has to follow the ledger change: the level is derived from the experience, and the message
  // below reads the new level.
  track->UpdateLevelFromEXP();
  // Levels are stored from 0 and shown from 1, so a stored level of 4 is reported as 5.
  return Done("Granted " + Helper::AmountString(amount) + " experience to " + TrackName(*track) + ", now level " +
              std::to_string(track->Level() + 1));
}

DebugOutcome DebugActions::GrantPrestige(const std::string& trackId) {
  SkillType* track = FindTrack(trackId);
  ResourceManager* rm = ResourceManager::Ins();
  if (!track || !track->RT_EXP) return Refused("No research track " + trackId);
  if (!rm) return Refused("No ledger in this scene");
  // Tested before any experience is added, so a track at the cap is left as it was.
  if (track->PrestigeLevel() >= Prestige::kMaxPrestigeLevel)
    return Refused(TrackName(*track) + " is at the highest prestige level already");
  // The level the prestige asks for (shown from 1, stored from 0), and a little over the
  // experience it costs so the level is surely reached.
  const int needed = Prestige::NextPrestigeLevel(*track) - 1;
  // If the next prestige asks for level 50, needed is 49 and the target is the accumulated
  // experience for 49 plus 1.
  const double exp = Helper::GetAccumulatedEXPForLevel(needed) + 1;
  // Stops an overflowed experience total from being written to the ledger.
  if (!std::isfinite(exp)) return Refused("The experience for " + TrackName(*track) + "'s next prestige is out of range");
  // Only the shortfall is added: with a target of 1001 and 400 already earned, 601 is granted. A
  // track that has enough gets nothing.
  if (track->EXP() < exp) rm->AddResource(track->RT_EXP, exp - track->EXP(), true, false, false);
  // Runs even when nothing was added, so the prestige below is judged on a level that matches the
  // experience.
  track->UpdateLevelFromEXP();
  if (!Prestige::ConfirmPrestige(*track, Prestige::FindRewards(track)))
    return Refused("The prestige of " + TrackName(*track) + " did not happen");
  return Done("Prestiged " + TrackName(*track) + " to prestige level " + std::to_string(track->PrestigeLevel()));
}

DebugOutcome DebugActions::CompleteCurrentTask() {
  TaskManager* tm = TaskManager::Ins();
  if (!tm) return Refused("No tasks in this scene");
  TaskData* task = tm->GetCurrentTask();
  if (!task) return Refused("There is no current task");
  // A false result is reported as a task that was already complete. Both messages read the task's
  // ID after this call, so the task must still exist then.
  if (!tm->CompleteCurrentTask()) return Refused("The task " + task->ID + " is complete already");
  return Done("Task " + task->ID + " complete: its reward waits on the task bar");
}

DebugOutcome DebugActions::LoadZone(int index) {
  AreaManager* am = AreaManager::Ins();
  if (!am) return Refused("No zones in this scene");
  // Indexes start at 0 but messages count from 1: with 5 zones, index 5 is refused as "No zone 6
  // (there are 5)".
  if (index < 0 || index >= am->AreaCount())
    return Refused("No zone " + std::to_string(index + 1) + " (there are " + std::to_string(am->AreaCount()) + ")");
  am->LoadArea(index);
  const HeroesAreaInfo* info = am->GetInfo(index);
  return Done("Zone " + std::to_string(index + 1) + (info && !info->Name.empty() ? " (" + info->Name + ")" : "") +
              " loaded");
}

DebugOutcome DebugActions::AddOfflineTime(Scene& scene, double seconds) {
  // The limit in the message is worked out in days: 31536000 / 86400 gives 365.
  if (!Positive(seconds) || seconds > kMaxOfflineSeconds)
    return Refused("Time away must be above 0 and at most " + Helper::AmountString(kMaxOfflineSeconds / 86400) + " days");
  WallClock& clock = WallClock::Current();
  auto* simulated = dynamic_cast<SimulatedWallClock*>(&clock);
  // The kind of clock is settled before the scene is paused, so a refusal here leaves the scene
  // undisturbed.
  if (!simulated && !dynamic_cast<RealWallClock*>(&clock)) return Refused("This clock cannot be moved");
  // The clock must move between the two calls: the scene is paused at the old time and resumed at
  // the new one, and the difference is the time away.
  scene.SendApplicationPause(true);
  if (simulated) simulated->Advance(seconds);
  else RealWallClock::Shift(seconds);
  scene.SendApplicationPause(false);
  return Done("Spent " + Helper::AmountString(seconds) + " s away");
}

// ResetProgress deletes every key not listed here, so a new player setting must be added to this
// list to survive a reset.
std::vector<std::string> DebugActions::SettingsKeys() {
  return {UISettingsPanel::kDamageNumbersKey, UISettingsPanel::kFrameRateKey,  UISettingsPanel::kPushNotesKey,
          Helper::kNumberNotationKey,         UITermsOfUse::kAcceptedKey,      UITermsOfUse::kOptedOutKey,
          AudioPlayer::ChannelName(AudioPlayer::MUSIC), AudioPlayer::ChannelName(AudioPlayer::SFX)};
}

DebugOutcome DebugActions::ResetProgress() {
  const auto kept = SaveAndKeepAside("before-reset");
  if (!kept) return Refused("The progress could not be kept aside; nothing was reset");
  StoreRestart::Ask(
      [](PreferenceStore& store) {
        const std::vector<std::string> keep = SettingsKeys();
        // Opened before the first deletion and committed after the last, so the whole reset forms
        // one transaction.
        store.BeginTransaction();
        for (const auto& [key, value] : store.Snapshot())
          if (std::find(keep.begin(), keep.end(), key) == keep.end()) store.DeleteKey(key);
        store.Commit();
      },
      Scenes::kMain, "the progress is reset (kept aside in " + *kept + ")");
  return Done("Progress reset; the progress before is kept in " + *kept);
}

DebugOutcome DebugActions::DeleteStoredData() {
  const auto kept = SaveAndKeepAside("before-delete");
  if (!kept) return Refused("The stored data could not be kept aside; nothing was deleted");
  StoreRestart::Ask([](PreferenceStore& store) { store.DeleteAll(); }, Scenes::kTitle,
                    "the stored data is deleted (kept aside in " + *kept + ")");
  return Done("Stored data deleted; a copy is kept in " + *kept);
}

}  // namespace ev
