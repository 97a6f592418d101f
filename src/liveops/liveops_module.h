// Live operations in the game scene: tasks and the task bar's state, the mining event and
// its panel state, the tutorial, notifications and the review prompt; their script
// commands (claim_task, event, tutorial, background) and report sections (tasks, event,
// tutorial, notifications).
#pragma once

namespace ev {

class GameSceneBuilder;
void InstallLiveOps(GameSceneBuilder& b);

}  // namespace ev
