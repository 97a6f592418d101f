/*
 * Loads the stored time in Awake, then adds one second per tick while its coroutine runs, saving
 * and relabeling each time.
 */
#include "core/game_time_tracker.h"

#include "core/helper.h"
#include "engine/preference_store.h"

namespace ev {

void GameTimeTracker::Awake() {
  playTime = PreferenceStore::Current().GetFloat(Key(), 0.0f);
  RefreshLabel();
}

void GameTimeTracker::OnEnable() { StartRoutine(Count()); }

void GameTimeTracker::OnApplicationQuit() {
  // The total play time needs no write here, since each tick has already stored it.
  if (CurrentSessionOnly) PreferenceStore::Current().SetFloat("currentSessionTime", 0.0f);
}

Routine GameTimeTracker::Count() {
  while (true) {
    co_await WaitForSeconds(1.0);
    playTime += 1;
    PreferenceStore::Current().SetFloat(Key(), playTime);
    RefreshLabel();
  }
}

void GameTimeTracker::RefreshLabel() {
  LabelText = std::string(CurrentSessionOnly ? "Session" : "Play") + " Time: " + Helper::FormatTime(playTime);
}

}  // namespace ev
