#include "combat/actions/a_sfx.h"

#include "engine/presentation/audio_player.h"
#include "engine/random.h"

namespace ev {

EV_REGISTER_ACTION(A_SFX, "A_SFX");

void A_SFX::LoadFields(const json& f, AssetDatabase&) {
  SFXClip = JsonGet<std::string>(f, "SFXClip", "");
  PitchRandomness = JsonGet<float>(f, "PitchRandomness", 0.0f);
}

Routine A_SFX::Execute(Entity*, Skill*) {
  if (AudioPlayer* audio = AudioPlayer::Ins(); audio && !SFXClip.empty())
    audio->PlayEffect(SFXClip, 1.0f, 1.0f + Random::Range(-PitchRandomness, PitchRandomness));
  co_await NextFrame();
}

}  // namespace ev
