/*
 * Decides whether, how loud and at what pitch sounds play, and hands them to an AudioPlayer. The
 * on/off state lives in the preferences and is read again at each request, while the channel
 * volumes are set to match it. Awake also routes the combat code's sound requests through this
 * component. Music keeps its current group in tempGroup and at most one pending routine that
 * changes from intro to loop.
 */
#include "ui/audio/game_audio.h"

#include "combat/sound_rules.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefab.h"
#include "engine/preference_store.h"
#include "engine/random.h"

namespace ev {

EV_REGISTER_COMPONENT(GameAudio, "GameAudio");

bool GameAudio::IsEnabled(AudioPlayer::AUDIO_TYPES type) {
  // A preference that was never stored reads as 0, so a channel is on by default.
  return PreferenceStore::Current().GetInt(AudioPlayer::ChannelName(type), 0) == 0;
}

void GameAudio::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  SFX_ButtonPressed = JsonGet<std::string>(f, "SFX_ButtonPressed", SFX_ButtonPressed);
  SFX_ButtonFail = JsonGet<std::string>(f, "SFX_ButtonFail", SFX_ButtonFail);
}

void GameAudio::Awake() {
  // Replacing the instance is allowed but logged; the hooks below look the instance up at each
  // call, so they follow the newest one.
  if (Ins() && Ins() != this) Log::Warning("A second GameAudio was created; the newest one plays");
  SetIns(this);
  // Skill sounds and the fight's music follow the same rules as every other sound.
  SoundRules::Install(
      [](const std::string& clip, float pitchRandomness) {
        if (GameAudio* a = GameAudio::Ins()) a->PlaySFX(clip, pitchRandomness);
      },
      [](const std::string& clip) {
        if (GameAudio* a = GameAudio::Ins()) a->SetMusic(clip);
      });
}

void GameAudio::OnDestroy() {
  // An older instance that is destroyed late must not remove the rules its successor installed.
  if (Ins() == this) {
    SetIns(nullptr);
    SoundRules::Reset();
  }
}

AudioPlayer* GameAudio::Player() const {
  // The player on the same node is preferred to the global one.
  if (auto* p = GetComponent<AudioPlayer>()) return p;
  return AudioPlayer::Ins();
}

// Each channel starts at its default volume when its switch is on, silent otherwise.
void GameAudio::OnEnable() { LoadVolumeSettings(); }

void GameAudio::LoadVolumeSettings() {
  AudioPlayer* p = Player();
  if (!p) return;
  p->SetVolume(AudioPlayer::MUSIC, IsMusicEnabled() ? p->defaultMusicVolume : 0.0f);
  p->SetVolume(AudioPlayer::SFX, IsSFXEnabled() ? p->defaultSFXVolume : 0.0f);
}

// Leaves the preferences alone, so LoadVolumeSettings brings the former volumes back.
void GameAudio::TemporaryMute() {
  if (AudioPlayer* p = Player()) {
    p->SetVolume(AudioPlayer::MUSIC, 0);
    p->SetVolume(AudioPlayer::SFX, 0);
  }
}

void GameAudio::Toggle(AudioPlayer::AUDIO_TYPES type) {
  const bool nowOn = !IsEnabled(type);
  // The stored value is inverted: 0 means on, 1 means off.
  PreferenceStore::Current().SetInt(AudioPlayer::ChannelName(type), nowOn ? 0 : 1);
  if (AudioPlayer* p = Player())
    p->SetVolume(type, nowOn ? (type == AudioPlayer::MUSIC ? p->defaultMusicVolume : p->defaultSFXVolume) : 0.0f);
}

void GameAudio::PlaySFX(const std::string& clip, float pitchRandomness) {
  if (!IsSFXEnabled() || clip.empty()) return;
  AudioPlayer* p = Player();
  if (!p) return;
  if (!p->HasClip(clip)) {
    p->PlayEffect(clip);  // warns once for the missing clip, plays nothing
    return;
  }
  // A randomness of 0.1 gives a pitch between 0.9 and 1.1; zero gives exactly 1 and draws no
  // random number.
  const float pitch = 1.0f + (pitchRandomness != 0 ? Random::Range(-pitchRandomness, pitchRandomness) : 0.0f);
  p->PlayEffect(clip, 2.0f, pitch);
}

void GameAudio::PlaySFXAtPitch(const std::string& clip, float pitch) {
  if (!IsSFXEnabled() || clip.empty()) return;
  if (AudioPlayer* p = Player()) p->PlayEffect(clip, 2.0f, pitch);
}

void GameAudio::PlaySFXDelayed(const std::string& clip, float delay, float pitchRandomness) {
  if (!IsSFXEnabled() || clip.empty()) return;
  AudioPlayer* p = Player();
  if (!p) return;
  // Checked before the wait, so a missing clip is reported at once and no routine is started for
  // it.
  if (!p->HasClip(clip)) {
    p->PlayEffect(clip);
    return;
  }
  StartRoutine(DelayedSFX(clip, delay, pitchRandomness));
}

// The clip is taken by value because the routine outlives the call, and a reference to the
// caller's string could dangle.
Routine GameAudio::DelayedSFX(std::string clip, float delay, float pitchRandomness) {
  co_await WaitForSeconds(delay);
  // PlaySFX tests the switch again, so effects switched off during the delay stay silent.
  PlaySFX(clip, pitchRandomness);
}

void GameAudio::SetMusic(const std::string& loopingClip, const std::string& introClip) {
  AudioPlayer* p = Player();
  if (!p) return;
  // Asking for the loop that is already chosen changes nothing, so the music does not start over.
  // An empty loop name never matches here.
  if (!tempGroup.LoopingClip.empty() && tempGroup.LoopingClip == loopingClip) return;
  // Sets the volume anew, which also ends a TemporaryMute for the music channel.
  p->SetVolume(AudioPlayer::MUSIC, IsMusicEnabled() ? p->defaultMusicVolume : 0.0f);
  tempGroup = {introClip, loopingClip};
  if (!introClip.empty()) {
    p->PlayMusic(introClip, false);
    // An earlier intro may still be waiting; left running, it would cut into the new music when
    // its time is up.
    StopRoutine(musicRoutine);
    musicRoutine = StartRoutine(IntroThenLoop(p->ClipLength(introClip)));
  } else {
    StopRoutine(musicRoutine);
    p->PlayMusic(loopingClip, true);
  }
}

Routine GameAudio::IntroThenLoop(float introLength) {
  // Waits for the length of the intro in real time, then reads the loop from tempGroup, which
  // SetMusic filled before it started this routine.
  co_await WaitForSecondsRealtime(introLength);
  if (AudioPlayer* p = Player()) {
    p->StopMusic();
    p->PlayMusic(tempGroup.LoopingClip, true);
  }
}

}  // namespace ev
