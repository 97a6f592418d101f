/*
 * Hands the clip and pitch spread to SoundRules, then gives up one frame without waiting for the
 * sound to end.
 */
#include "combat/actions/a_sfx.h"

#include "combat/sound_rules.h"

namespace ev {

EV_REGISTER_ACTION(A_SFX, "A_SFX");

void A_SFX::LoadFields(const json& f, AssetDatabase&) {
  SFXClip = JsonGet<std::string>(f, "SFXClip", "");
  PitchRandomness = JsonGet<float>(f, "PitchRandomness", 0.0f);
}

Routine A_SFX::Execute(Entity*, Skill*) {
  SoundRules::PlayEffect(SFXClip, PitchRandomness);
  co_await NextFrame();
}

}  // namespace ev
