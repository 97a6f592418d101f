// A simple particle-like effect: a sprite (optionally animated) that lives a number of
// seconds and then disables itself, which hands it back to its ObjectPool. Each time it is
// shown again its life starts over, its Animator (if any) replays playState, and its sprite
// fades out over the last fadeOutSeconds.
#pragma once
#include <string>

#include "engine/object_pool.h"

namespace ev {

class Sprite;

class TimedEffect : public PoolableObject {
 public:
  float lifetime = 1.0f;        // seconds
  float fadeOutSeconds = 0.0f;  // the sprite's alpha falls to 0 over this last stretch
  std::string playState;        // Animator state to play when shown; empty: none
  bool useUnscaledTime = false;
  Vec2 velocity{};              // world units per second

  float Elapsed() const { return elapsed; }
  // Starts the life again without going through the pool (e.g. a scene-placed effect).
  void Restart();

  // Fields: "lifetime", "fadeOutSeconds", "playState", "useUnscaledTime", "velocity".
  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void OnEnable() override;
  void Update() override;

 private:
  // The first sprite at or below the node (GetComponentInChildren), remembered while it is on
  // the node itself and the node's components are unchanged: no other can come before it then.
  Sprite* FadedSprite();
  float elapsed = 0;
  float baseAlpha = -1;
  Sprite* ownSprite = nullptr;
  uint32_t ownSpriteVersion = 0;
};

}  // namespace ev
