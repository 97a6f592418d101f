/*
 * Yields a single frame; Execute itself reads neither Delay nor Duration.
 */
#include "combat/actions/a_delay.h"

namespace ev {

EV_REGISTER_ACTION(A_Delay, "A_Delay");

Routine A_Delay::Execute(Entity*, Skill*) { co_await NextFrame(); }

}  // namespace ev
