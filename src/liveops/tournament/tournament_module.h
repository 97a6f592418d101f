// Tournaments in the game scene: the tournament manager (from P_TournamentManager), the
// tournament zone's scenery, the tournament's stations (P_TournamentStations), the service address (--backend for one run, else the
// "backendUrl" setting; none: offline), the {"tournament": "join" | "leave" | "claim" |
// "check"} script command and the "tournament" report section.
#pragma once

namespace ev {
class GameSceneBuilder;
void InstallTournament(GameSceneBuilder& b);
}  // namespace ev
