// How the fight and the game flow ask for sound. The interface's audio rules (the stored
// switches, the effect volume, intro-then-loop music) install themselves here when they are
// created; without them effects and music go straight to the engine's sound player.
#pragma once
#include <functional>
#include <string>

namespace ev {

struct SoundRules {
  using Effect = std::function<void(const std::string& clip, float pitchRandomness)>;
  using Music = std::function<void(const std::string& clip)>;

  static void PlayEffect(const std::string& clip, float pitchRandomness = 0);
  static void SetMusic(const std::string& clip);
  // Null functions restore the direct path.
  static void Install(Effect effect, Music music);
  static void Reset() { Install(nullptr, nullptr); }
};

}  // namespace ev
