/*
 * Lets a stat count while the player has joined and the tournament is in process, asking the
 * manager afresh on each call.
 */
#include "liveops/tournament/tournament_stat_type.h"

#include "liveops/tournament/tournament_manager.h"

namespace ev {

EV_REGISTER_ASSET(TournamentStatType, "TournamentStatType");

// Without a manager the requirement is not met.
bool TournamentStatType::MetRequirements() const {
  const TournamentManager* tm = TournamentManager::Ins();
  return tm && tm->JoinedEvent() && tm->EventStatus == TournamentManager::EventStatusTypes::EVENT_IN_PROCESS;
}

}  // namespace ev
