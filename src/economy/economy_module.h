// The economy's part of the game: the ledger, chest kinds, game speed and play time, the
// ledger report and the grant command.
#pragma once

namespace ev {
class GameSceneBuilder;
void InstallEconomy(GameSceneBuilder& b);
}  // namespace ev
