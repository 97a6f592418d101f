// The generator of looks (particle spreads, pitch of a sound, a shake's wobble). It is kept
// apart from the game's Random so that nothing drawn or heard can move a game result.
#pragma once
#include "engine/random.h"

namespace ev {

namespace PresentationRandom {
Rng& Generator();
// Uniform in [min, max], both included.
float Range(float min, float max);
}  // namespace PresentationRandom

}  // namespace ev
