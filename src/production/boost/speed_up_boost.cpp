/*
 * Lends one level of a research node for a limited number of seconds. Press grants the level and
 * starts CountDown, which takes it away again. The running flag ties the parts together: it
 * refuses a second press, selects the caption and keeps DropStoredLevel from removing a level that
 * was just granted.
 */
#include "production/boost/speed_up_boost.h"

#include "engine/log.h"
#include "research/skill_manager.h"
#include "research/skill_object.h"
#include "run/game_manager.h"

namespace ev {

EV_REGISTER_ASSET(SpeedUpSettings, "SpeedUpSettings");

void SpeedUpSettings::Load(const json& f, AssetDatabase&) {
  TempGameSpeedBuff = JsonGet<std::string>(f, "TempGameSpeedBuff", "");
  MaxBuffSeconds = JsonGet<int32_t>(f, "MaxBuffSeconds", 60);
}

SpeedUpBoost::SpeedUpBoost(const SpeedUpSettings* s) {
  if (!s) return;
  TempGameSpeedBuff = s->TempGameSpeedBuff;
  MaxBuffSeconds = s->MaxBuffSeconds;
}

void SpeedUpBoost::Start() { StartRoutine(DropStoredLevel()); }

void SpeedUpBoost::OnDestroy() {
  if (Ins() == this) SetIns(nullptr);
}

SkillObject* SpeedUpBoost::Node() const {
  SkillManager* sm = SkillManager::Ins();
  // A non-null result implies that the SkillManager exists, which is why callers use its instance
  // without a check.
  return sm && !TempGameSpeedBuff.empty() ? sm->FindSkill(TempGameSpeedBuff) : nullptr;
}

Routine SpeedUpBoost::DropStoredLevel() {
  co_await NextFrame();
  // A press during the first frame owns the level by now, so it must stay.
  if (running) co_return;
  if (SkillObject* n = Node()) SkillManager::Ins()->RemoveSkill(n);
}

std::string SpeedUpBoost::Caption() const {
  return running ? std::to_string(timeRemaining) + " sec." : std::string(kIdleCaption);
}

bool SpeedUpBoost::Press() {
  if (running) return false;
  SkillObject* n = Node();
  if (!n) {
    Log::Warning("Speed-up: no research node '" + TempGameSpeedBuff + "' raises the game speed");
    return false;
  }
  SkillManager* sm = SkillManager::Ins();
  sm->RemoveSkill(n);  // a fresh single level, whatever was left
  // A refused research returns before the timer or the flag is touched, so the button stays
  // pressable.
  if (!sm->ResearchSkill(n)) return false;
  timeRemaining = MaxBuffSeconds;
  running = true;
  StopRoutine(countDown);
  countDown = StartRoutine(CountDown());
  return true;
}

Routine SpeedUpBoost::CountDown() {
  // Seconds of wave play only: between waves (and on the result screen) the boost waits.
  while (timeRemaining > 0) {
    GameManager* gm = GameManager::Ins();
    // Checked before each second's wait, so a wave ending during the wait still uses up that
    // second.
    if (!gm || !gm->IsRunning()) {
      co_await NextFrame();
      continue;
    }
    // Real time, because the boost raises the time scale and would otherwise shorten itself.
    co_await WaitForSecondsRealtime(1.0);
    timeRemaining -= 1;
  }
  running = false;
  if (SkillObject* n = Node()) SkillManager::Ins()->RemoveSkill(n);
}

}  // namespace ev
