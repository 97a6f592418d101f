// What an Animator drives: a frame (sprite id) and a pose on top of the owner's own transform.
#pragma once
#include <string>

#include "engine/math.h"

namespace ev {

struct AnimationPose {
  Vec2 offset{};       // world units for sprites, canvas units for widgets
  Vec2 scale{1, 1};
  float rotation = 0;  // degrees
  float alpha = 1;
  bool operator==(const AnimationPose&) const = default;
};

class AnimationTarget {
 public:
  virtual ~AnimationTarget() = default;
  virtual void ApplyAnimationFrame(const std::string& spriteId) = 0;
  virtual void ApplyAnimationPose(const AnimationPose& pose) = 0;
};

}  // namespace ev
