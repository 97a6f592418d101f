/*
 * Plays sound effects and one music track through SDL_mixer. Ids are looked up in the index
 * scanned when the device opens. Effects go through Chunk, which loads a file once and caches a
 * resampled copy for each pitch step, while each PlayMusic call loads its track afresh. The mixer
 * objects belong to this class and are freed before the audio is closed.
 */
#include "engine/sdl/sdl_audio_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/log.h"

namespace ev::sdl {

std::unique_ptr<MixerAudioDevice> MixerAudioDevice::Open(const std::filesystem::path& folder) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("No audio device (") + SDL_GetError() + "); playing silently");
    return nullptr;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    Log::Warning(std::string("No audio device (") + Mix_GetError() + "); playing silently");
    // Undoes the successful init above, as no device object will exist to do it on destruction.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<MixerAudioDevice> d(new MixerAudioDevice());
  // The device may have opened with other settings than requested, and Chunk resamples by the
  // actual ones.
  Mix_QuerySpec(&d->frequency, &d->format, &d->channels);
  // At most 24 effects sound at once; with all channels busy, a further one is dropped.
  Mix_AllocateChannels(24);
  d->index.Scan(folder);
  return d;
}

MixerAudioDevice::~MixerAudioDevice() {
  // Playback stops first, so the mixer is not reading samples while they are freed.
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  if (music) Mix_FreeMusic(music);
  for (auto& [k, c] : chunks)
    if (c) {
      // Pitched copies point into our own buffers: free the chunk header only.
      if (pitchedData.count(k)) c->allocated = 0;
      Mix_FreeChunk(c);
    }
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudioDevice::Chunk(const std::string& id, float pitch) {
  // Pitch in steps of 0.02 keeps the number of copies small.
  int step = static_cast<int>(std::lround(std::clamp(pitch, 0.25f, 4.0f) * 50.0f));
  // Pitch 1.5 gives step 75, and 1.0 gives 50, the step of the unpitched sound. The clamp keeps
  // steps between 13 and 200.
  std::string key = id + "|" + std::to_string(step);
  if (auto it = chunks.find(key); it != chunks.end()) return it->second;
  std::string baseKey = id + "|50";
  Mix_Chunk* base = nullptr;
  if (auto it = chunks.find(baseKey); it != chunks.end()) {
    base = it->second;
  } else {
    base = Mix_LoadWAV(index.PathOf(id).string().c_str());
    if (!base && failed.insert(id).second) Log::Warning("Sound " + id + " could not be read: " + Mix_GetError());
    // A null is stored as well, so an unreadable file is not loaded again on every play.
    chunks[baseKey] = base;
  }
  if (step == 50 || !base) return base;
  // Resample 16-bit frames linearly: a higher pitch plays faster and shorter.
  if (SDL_AUDIO_BITSIZE(format) != 16) return base;
  const float rate = step / 50.0f;
  const int frameBytes = 2 * channels;
  const size_t inFrames = base->alen / frameBytes;
  // At step 75 the rate is 1.5, so 44100 frames become 29400. Output frame 1 reads position 1.5,
  // halfway between input frames 1 and 2.
  const size_t outFrames = std::max<size_t>(1, static_cast<size_t>(inFrames / rate));
  auto data = std::make_unique<Uint8[]>(outFrames * frameBytes);
  const auto* in = reinterpret_cast<const Sint16*>(base->abuf);
  auto* out = reinterpret_cast<Sint16*>(data.get());
  for (size_t f = 0; f < outFrames; ++f) {
    float pos = f * rate;
    size_t i0 = std::min(inFrames - 1, static_cast<size_t>(pos));
    size_t i1 = std::min(inFrames - 1, i0 + 1);
    float t = pos - static_cast<float>(i0);
    for (int ch = 0; ch < channels; ++ch)
      out[f * channels + ch] = static_cast<Sint16>(in[i0 * channels + ch] * (1 - t) + in[i1 * channels + ch] * t);
  }
  // The mixer keeps a pointer to this buffer without copying it, so pitchedData must hold the
  // buffer as long as the chunk is in use.
  Mix_Chunk* pitched = Mix_QuickLoad_RAW(data.get(), static_cast<Uint32>(outFrames * frameBytes));
  if (!pitched) return base;
  pitchedData[key] = std::move(data);
  chunks[key] = pitched;
  return pitched;
}

void MixerAudioDevice::PlayEffect(const std::string& id, float volume, float pitch) {
  if (!index.Has(id)) return;
  Mix_Chunk* c = Chunk(id, pitch);
  if (!c) return;
  int channel = Mix_PlayChannel(-1, c, 0);
  // Set on every play, because a channel keeps the volume of the effect it played before. A volume
  // of 0.5 becomes 64 of 128.
  if (channel >= 0) Mix_Volume(channel, std::clamp(static_cast<int>(volume * MIX_MAX_VOLUME), 0, MIX_MAX_VOLUME));
}

void MixerAudioDevice::PlayMusic(const std::string& id, bool loop, float volume) {
  if (!index.Has(id)) return;
  Mix_HaltMusic();
  if (music) Mix_FreeMusic(music);
  music = Mix_LoadMUS(index.PathOf(id).string().c_str());
  musicId = id;
  // The previous track has already been stopped and freed, so a failed load leaves silence.
  if (!music) {
    if (failed.insert(id).second) Log::Warning("Music " + id + " could not be read: " + Mix_GetError());
    return;
  }
  SetMusicVolume(volume);
  // For music the count is the number of plays, so 1 plays it once, whereas the 0 given to
  // Mix_PlayChannel counts repeats.
  Mix_PlayMusic(music, loop ? -1 : 1);
}

void MixerAudioDevice::StopMusic() {
  Mix_HaltMusic();
  if (music) Mix_FreeMusic(music);
  // Reset so that neither the destructor nor the next PlayMusic frees the track again.
  music = nullptr;
  musicId.clear();
}

void MixerAudioDevice::SetMusicVolume(float volume) {
  Mix_VolumeMusic(std::clamp(static_cast<int>(volume * MIX_MAX_VOLUME), 0, MIX_MAX_VOLUME));
}

}  // namespace ev::sdl
