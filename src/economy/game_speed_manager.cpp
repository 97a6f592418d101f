/*
 * Copies the player's game-speed stat into the global time scale, once at Start and again on each
 * update of the stat. Both ways lead through ApplyGameSpeed, so the authored default lasts only
 * until its first run.
 */
#include "economy/game_speed_manager.h"

#include <cmath>

#include "economy/player_stat_source.h"
#include "economy/stat_type.h"
#include "engine/log.h"
#include "engine/time.h"

namespace ev {

EV_REGISTER_ASSET(GameSpeedSettings, "GameSpeedSettings");

void GameSpeedSettings::Load(const json& f, AssetDatabase& db) {
  ST_GameSpeed = db.Ref<StatType>(f, "ST_GameSpeed", name);
  defaultGameSpeed = JsonGet<float>(f, "defaultGameSpeed", 5.0f);
}

GameSpeedManager::GameSpeedManager(const GameSpeedSettings* s) {
  if (!s) return;
  ST_GameSpeed = s->ST_GameSpeed;
  defaultGameSpeed = s->defaultGameSpeed;
}

void GameSpeedManager::OnEnable() {
  if (ST_GameSpeed) statWatch = Subscription(ST_GameSpeed->OnStatUpdated, [this](StatType*) { ApplyGameSpeed(); });
}

void GameSpeedManager::OnDisable() { statWatch.Reset(); }

void GameSpeedManager::OnDestroy() {
  // The callback captures this, so the subscription must end before the object does.
  statWatch.Reset();
  if (Ins() == this) SetIns(nullptr);
}

void GameSpeedManager::ApplyGameSpeed() {
  float speed = PlayerStatSource::Get(ST_GameSpeed);
  // Written as a negation so that NaN, which fails every comparison, is caught along with zero and
  // negatives.
  if (!(speed > 0) || !std::isfinite(speed)) {
    Log::Warning("Game speed stat reads " + std::to_string(speed) + "; running at normal speed");
    speed = 1.0f;
  }
  defaultGameSpeed = speed;
  Time::timeScale = speed;
}

}  // namespace ev
