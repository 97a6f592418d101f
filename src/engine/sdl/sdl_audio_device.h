// Sound through SDL_mixer: effects as chunks on free mixer channels (pitched copies made and
// kept per pitch step), music streamed. Clips are the files of the content's sounds folder.
#pragma once
#include <SDL.h>
#include <SDL_mixer.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/presentation/audio_device.h"

namespace ev::sdl {

class MixerAudioDevice : public AudioDevice {
 public:
  // Null (with one warning) when no audio device can be opened: the game then plays silently.
  static std::unique_ptr<MixerAudioDevice> Open(const std::filesystem::path& soundFolder);
  ~MixerAudioDevice() override;

  bool HasClip(const std::string& clipId) const override { return index.Has(clipId); }
  float ClipLength(const std::string& clipId) const override { return index.Length(clipId); }
  void PlayEffect(const std::string& clipId, float volume, float pitch) override;
  void PlayMusic(const std::string& clipId, bool loop, float volume) override;
  void StopMusic() override;
  void SetMusicVolume(float volume) override;
  const std::string& CurrentMusic() const override { return musicId; }

 private:
  MixerAudioDevice() = default;
  Mix_Chunk* Chunk(const std::string& clipId, float pitch);

  SoundFolderIndex index;
  std::map<std::string, Mix_Chunk*> chunks;  // key: id|pitch step
  std::map<std::string, std::unique_ptr<Uint8[]>> pitchedData;
  std::set<std::string> failed;
  Mix_Music* music = nullptr;
  std::string musicId;
  int frequency = 44100;
  Uint16 format = AUDIO_S16SYS;
  int channels = 2;
};

}  // namespace ev::sdl
