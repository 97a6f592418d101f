// Where sound goes. Clips are named by id (the file stem under data/sounds/, e.g. "sfx_hit").
// The window installs the SDL_mixer device; everywhere else the silent device stands in and
// still knows which clips exist and how long they are, so timing that depends on a clip's
// length (a music intro) behaves the same without a sound card.
#pragma once
#include <filesystem>
#include <map>
#include <string>

namespace ev {

class AudioDevice {
 public:
  enum class Channels { MUSIC = 0, SFX = 1 };

  virtual ~AudioDevice() = default;
  virtual bool HasClip(const std::string& clipId) const = 0;
  // Seconds; 0 when unknown.
  virtual float ClipLength(const std::string& clipId) const = 0;
  // One-shot on the effects channel, over whatever plays; volume 0..n, pitch 1 = as recorded.
  virtual void PlayEffect(const std::string& clipId, float volume, float pitch) = 0;
  // Replaces the music.
  virtual void PlayMusic(const std::string& clipId, bool loop, float volume) = 0;
  virtual void StopMusic() = 0;
  virtual void SetMusicVolume(float volume) = 0;
  virtual const std::string& CurrentMusic() const = 0;

  // The device the game plays through. Never null: a process-wide silent device by default.
  static AudioDevice& Current();
  static void SetCurrent(AudioDevice* device);  // nullptr restores the silent default
};

// Clip ids and lengths of a sound folder (*.wav by header; other files are known, length 0).
class SoundFolderIndex {
 public:
  void Scan(const std::filesystem::path& folder);
  bool Has(const std::string& id) const { return clips.count(id) > 0; }
  float Length(const std::string& id) const;
  std::filesystem::path PathOf(const std::string& id) const;
  size_t Count() const { return clips.size(); }
  // Length of a RIFF/WAVE file from its header; 0 when it is not one.
  static float WavLength(const std::filesystem::path& file);

 private:
  struct Clip {
    std::filesystem::path path;
    float length = 0;
  };
  std::map<std::string, Clip> clips;
};

class SilentAudioDevice : public AudioDevice {
 public:
  // Without a folder every clip counts as present (nothing to check against).
  void SetSoundFolder(const std::filesystem::path& folder);
  bool HasClip(const std::string& clipId) const override;
  float ClipLength(const std::string& clipId) const override;
  void PlayEffect(const std::string&, float, float) override {}
  void PlayMusic(const std::string& clipId, bool, float) override { music = clipId; }
  void StopMusic() override { music.clear(); }
  void SetMusicVolume(float) override {}
  const std::string& CurrentMusic() const override { return music; }

 private:
  SoundFolderIndex index;
  bool hasFolder = false;
  std::string music;
};

}  // namespace ev
