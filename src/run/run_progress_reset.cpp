/*
 * Passes each reset call to the current manager instance; when there is none, the call only logs a
 * warning and the zone or wave stays unchanged.
 */
#include "run/run_progress_reset.h"

#include "engine/log.h"
#include "run/area_manager.h"
#include "run/wave_manager.h"

namespace ev {

void RunProgressReset::LoadArea(int index) {
  if (AreaManager* am = AreaManager::Ins()) am->LoadArea(index);
  else Log::Warning("No zone manager; the prestige cannot change the zone");
}

void RunProgressReset::SetWave(int wave, int round) {
  if (WaveManager* wm = WaveManager::Ins()) wm->SetWave(wave, round);
  else Log::Warning("No wave counter; the prestige cannot set the wave");
}

}  // namespace ev
