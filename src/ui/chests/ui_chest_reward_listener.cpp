/*
 * Supplies the default reveal routine, which ends after one frame.
 */
#include "ui/chests/ui_chest_reward_listener.h"

namespace ev {

Routine UIChestRewardListener::TriggerListener(const ResourceType*, int) { co_await NextFrame(); }

}  // namespace ev
