/*
 * Passes sound requests to an installed handler if there is one, otherwise to the engine's player.
 * Effects and music are decided separately, so one handler can be set without the other.
 */
#include "combat/sound_rules.h"

#include "engine/presentation/audio_player.h"
#include "engine/random.h"

namespace ev {

namespace {
struct Rules {
  SoundRules::Effect effect;
  SoundRules::Music music;
};
Rules& R() {
  static Rules r;
  return r;
}
}  // namespace

void SoundRules::PlayEffect(const std::string& clip, float pitchRandomness) {
  // Empty names stop here and never reach a handler.
  if (clip.empty()) return;
  if (R().effect) {
    R().effect(clip, pitchRandomness);
    return;
  }
  // A randomness of 0.1 gives a pitch between 0.9 and 1.1.
  if (AudioPlayer* audio = AudioPlayer::Ins())
    audio->PlayEffect(clip, 1.0f, 1.0f + (pitchRandomness != 0 ? Random::Range(-pitchRandomness, pitchRandomness) : 0.0f));
}

void SoundRules::SetMusic(const std::string& clip) {
  if (clip.empty()) return;
  if (R().music) {
    R().music(clip);
    return;
  }
  if (AudioPlayer* audio = AudioPlayer::Ins()) audio->PlayMusic(clip);
}

void SoundRules::Install(Effect effect, Music music) {
  R().effect = std::move(effect);
  R().music = std::move(music);
}

}  // namespace ev
