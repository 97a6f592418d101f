// The scene's one sound player: effects and music by clip id on two channels, "MUSIC" and
// "SFX", each with its own volume and mute. Missing clips stay silent with one warning per id.
// Which switch a player has turned off (the stored "MUSIC"/"SFX" preferences) is decided by the
// game's audio settings on top of SetMuted.
#pragma once
#include <set>
#include <string>

#include "engine/component.h"
#include "engine/singleton.h"
#include "engine/presentation/audio_device.h"

namespace ev {

class AudioPlayer : public Singleton<AudioPlayer> {
 public:
  enum AUDIO_TYPES { MUSIC = 0, SFX = 1 };

  float defaultMusicVolume = 1.0f;
  float defaultSFXVolume = 1.0f;
  // The preference key of a channel's switch: "MUSIC" or "SFX".
  static const char* ChannelName(AUDIO_TYPES type) { return type == MUSIC ? "MUSIC" : "SFX"; }

  // Effects: volumeScale multiplies the channel volume; pitch 1 = as recorded.
  // Returns whether the effect was sent to the device (not muted, clip known).
  bool PlayEffect(const std::string& clipId, float volumeScale = 1.0f, float pitch = 1.0f);
  // Music: replaces what plays. A muted channel still tracks the clip (it plays at volume 0).
  bool PlayMusic(const std::string& clipId, bool loop = true);
  void StopMusic();
  const std::string& CurrentMusic() const { return AudioDevice::Current().CurrentMusic(); }

  void SetVolume(AUDIO_TYPES type, float volume);
  float Volume(AUDIO_TYPES type) const { return type == MUSIC ? musicVolume : sfxVolume; }
  void SetMuted(AUDIO_TYPES type, bool muted);
  bool IsMuted(AUDIO_TYPES type) const { return type == MUSIC ? musicMuted : sfxMuted; }
  // What the channel plays at now: 0 when muted.
  float EffectiveVolume(AUDIO_TYPES type) const { return IsMuted(type) ? 0.0f : Volume(type); }

  bool HasClip(const std::string& clipId) const { return AudioDevice::Current().HasClip(clipId); }
  float ClipLength(const std::string& clipId) const { return AudioDevice::Current().ClipLength(clipId); }
  int EffectsPlayed() const { return effectsPlayed; }

  // Fields: "defaultMusicVolume", "defaultSFXVolume".
  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void OnDestroy() override;

 private:
  bool CheckClip(const std::string& clipId);
  float musicVolume = 1.0f;
  float sfxVolume = 1.0f;
  bool musicMuted = false;
  bool sfxMuted = false;
  int effectsPlayed = 0;
  std::set<std::string> warnedClips;
};

}  // namespace ev
