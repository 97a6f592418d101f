/*
 * Puts volume, mute and missing-clip checks between the game and the current AudioDevice. Both
 * channels' settings live here: music changes reach the device at once, while an effect takes its
 * volume when it is played. The device is looked up on each call, so it can be swapped while the
 * player lives.
 */
#include "engine/presentation/audio_player.h"

#include "engine/log.h"
#include "engine/prefab.h"

namespace ev {

EV_REGISTER_COMPONENT(AudioPlayer, "AudioPlayer");

void AudioPlayer::Awake() {
  if (Ins() && Ins() != this) Log::Warning("A second AudioPlayer was created; the newest one plays");
  SetIns(this);
  // The defaults count only if Deserialize has run before this; SetVolume later changes the live
  // values alone.
  musicVolume = defaultMusicVolume;
  sfxVolume = defaultSFXVolume;
}

void AudioPlayer::OnDestroy() {
  // An older player destroyed after a newer one took over must not stop the music or clear the
  // instance.
  if (Ins() == this) {
    AudioDevice::Current().StopMusic();
    SetIns(nullptr);
  }
}

bool AudioPlayer::CheckClip(const std::string& clipId) {
  if (clipId.empty()) return false;
  if (AudioDevice::Current().HasClip(clipId)) return true;
  // insert tells whether the id was new, which limits the warning to one per clip.
  if (warnedClips.insert(clipId).second) Log::Warning("Sound " + clipId + " is missing; it stays silent");
  return false;
}

bool AudioPlayer::PlayEffect(const std::string& clipId, float volumeScale, float pitch) {
  // Tested before the clip, so a muted channel gives no warning about missing sounds.
  if (sfxMuted || sfxVolume <= 0.0f) return false;
  if (!CheckClip(clipId)) return false;
  AudioDevice::Current().PlayEffect(clipId, sfxVolume * volumeScale, pitch);
  ++effectsPlayed;
  return true;
}

bool AudioPlayer::PlayMusic(const std::string& clipId, bool loop) {
  if (!CheckClip(clipId)) return false;
  AudioDevice::Current().PlayMusic(clipId, loop, EffectiveVolume(MUSIC));
  return true;
}

void AudioPlayer::StopMusic() { AudioDevice::Current().StopMusic(); }

void AudioPlayer::SetVolume(AUDIO_TYPES type, float volume) {
  if (volume < 0) volume = 0;
  if (type == MUSIC) {
    musicVolume = volume;
    AudioDevice::Current().SetMusicVolume(EffectiveVolume(MUSIC));
  } else {
    sfxVolume = volume;
  }
}

void AudioPlayer::SetMuted(AUDIO_TYPES type, bool muted) {
  if (type == MUSIC) {
    musicMuted = muted;
    // Muting sends volume 0 without stopping the track; unmuting sends musicVolume again.
    AudioDevice::Current().SetMusicVolume(EffectiveVolume(MUSIC));
  } else {
    sfxMuted = muted;
  }
}

void AudioPlayer::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  defaultMusicVolume = JsonGet<float>(f, "defaultMusicVolume", defaultMusicVolume);
  defaultSFXVolume = JsonGet<float>(f, "defaultSFXVolume", defaultSFXVolume);
}

}  // namespace ev
