/*
 * Gates on a random roll made in MetConditions; Execute only yields a frame.
 */
#include "combat/actions/a_chance.h"

#include "engine/random.h"

namespace ev {

EV_REGISTER_ACTION(A_Chance, "A_Chance");

void A_Chance::LoadFields(const json& f, AssetDatabase&) { Chance = JsonGet<int32_t>(f, "Chance", 100); }

// The roll starts at 1, so a Chance of 0 never passes.
bool A_Chance::MetConditions(Entity*) { return Chance >= Random::Range(1, 101); }

Routine A_Chance::Execute(Entity*, Skill*) { co_await NextFrame(); }

}  // namespace ev
