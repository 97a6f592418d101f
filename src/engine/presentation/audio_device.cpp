/*
 * Holds the process-wide audio device and indexes a sound folder by file stem, measuring WAV files
 * from their headers. Without an installed device, Current falls back to a silent one built on
 * first use. That device answers clip queries from its index, which Scan rebuilds as a whole.
 */
#include "engine/presentation/audio_device.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace ev {

namespace {
AudioDevice* current = nullptr;
SilentAudioDevice& DefaultDevice() {
  static SilentAudioDevice device;
  return device;
}
// Builds the value byte by byte because RIFF is little-endian, whatever the host's order. The top
// byte is cast first so that the shift cannot run into the sign bit of an int.
uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

AudioDevice& AudioDevice::Current() { return current ? *current : DefaultDevice(); }
// Only the pointer is kept: the caller owns the device and must replace it here before destroying
// it.
void AudioDevice::SetCurrent(AudioDevice* device) { current = device; }

float SoundFolderIndex::WavLength(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char header[12];
  if (!in.read(reinterpret_cast<char*>(header), 12)) return 0;
  if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) return 0;
  uint32_t byteRate = 0;
  unsigned char chunk[8];
  // Walk the chunks: "fmt " gives the byte rate, "data" the size.
  for (int guard = 0; guard < 64 && in.read(reinterpret_cast<char*>(chunk), 8); ++guard) {
    uint32_t size = U32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      unsigned char fmt[16];
      if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return 0;
      byteRate = U32(fmt + 8);
      (void)U16(fmt);
      // Skips the rest of the chunk, plus the pad byte RIFF adds after an odd size. An 18-byte
      // "fmt " chunk leaves 2 bytes to skip.
      in.seekg(size - 16 + (size & 1), std::ios::cur);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // Needs "fmt " to come before "data". 176400 bytes at 88200 per second give 2 seconds.
      return byteRate > 0 ? static_cast<float>(size) / static_cast<float>(byteRate) : 0.0f;
    } else {
      in.seekg(size + (size & 1), std::ios::cur);
    }
  }
  return 0;
}

void SoundFolderIndex::Scan(const std::filesystem::path& folder) {
  // Cleared before the folder check, so a missing folder leaves an empty index, not the old one.
  clips.clear();
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return;
  for (auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file()) continue;
    auto ext = entry.path().extension().string();
    if (ext != ".wav" && ext != ".ogg" && ext != ".mp3" && ext != ".flac") continue;
    Clip c{entry.path(), ext == ".wav" ? WavLength(entry.path()) : 0.0f};
    // The id drops the extension, so files sharing a stem share one entry and the last one visited
    // stays.
    clips[entry.path().stem().string()] = c;
  }
}

float SoundFolderIndex::Length(const std::string& id) const {
  auto it = clips.find(id);
  return it == clips.end() ? 0.0f : it->second.length;
}

std::filesystem::path SoundFolderIndex::PathOf(const std::string& id) const {
  auto it = clips.find(id);
  return it == clips.end() ? std::filesystem::path() : it->second.path;
}

void SilentAudioDevice::SetSoundFolder(const std::filesystem::path& folder) {
  index.Scan(folder);
  // From here on HasClip asks the index, so an empty or missing folder makes every clip count as
  // absent.
  hasFolder = true;
}

bool SilentAudioDevice::HasClip(const std::string& clipId) const { return !hasFolder || index.Has(clipId); }
float SilentAudioDevice::ClipLength(const std::string& clipId) const { return index.Length(clipId); }

}  // namespace ev
