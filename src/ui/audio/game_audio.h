// The game's sound rules on top of the engine's AudioPlayer: the "MUSIC" and "SFX" switches
// kept as preferences (0 = on), effects with a little pitch variation played at double
// volume, delayed effects, and music that plays an optional intro once before its loop.
// A switched-off channel plays at volume 0, so anything else that plays through the
// AudioPlayer is silenced by the same switch.
// Prefab component "GameAudio": SFX_ButtonPressed, SFX_ButtonFail (clip ids).
#pragma once
#include <string>

#include "engine/component.h"
#include "engine/singleton.h"
#include "engine/presentation/audio_player.h"

namespace ev {

class GameAudio : public Singleton<GameAudio> {
 public:
  struct AudioGroup {
    std::string IntroClip;
    std::string LoopingClip;
  };

  std::string SFX_ButtonPressed = "sfx_button";
  std::string SFX_ButtonFail = "sfx_fail";
  // The switch of a channel: its preference is 0.
  static bool IsEnabled(AudioPlayer::AUDIO_TYPES type);
  static bool IsMusicEnabled() { return IsEnabled(AudioPlayer::MUSIC); }
  static bool IsSFXEnabled() { return IsEnabled(AudioPlayer::SFX); }

  void PlaySFX(const std::string& clip, float pitchRandomness = 0);
  // The fight's own looks play at a pitch they chose (from the presentation generator).
  void PlaySFXAtPitch(const std::string& clip, float pitch);
  void PlaySFXDelayed(const std::string& clip, float delay, float pitchRandomness = 0);
  void SetMusic(const std::string& loopingClip, const std::string& introClip = "");
  void ToggleMusic() { Toggle(AudioPlayer::MUSIC); }
  void ToggleSFX() { Toggle(AudioPlayer::SFX); }
  void Toggle(AudioPlayer::AUDIO_TYPES type);
  void TemporaryMute();
  void LoadVolumeSettings();
  const AudioGroup& CurrentGroup() const { return tempGroup; }

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  AudioPlayer* Player() const;
  Routine DelayedSFX(std::string clip, float delay, float pitchRandomness);
  Routine IntroThenLoop(float introLength);
  AudioGroup tempGroup;
  RoutineHandle musicRoutine;
};

}  // namespace ev
