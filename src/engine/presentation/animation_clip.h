// Animation content: a clip is a run of frames (sprite ids at a frame rate) and/or pose keys
// (offset, scale, rotation, alpha at times, blended linearly), with named events at times.
// An AnimationSet names the states an Animator plays; a state holds its clip inline or names
// an "AnimationClip" asset, and a one-shot state says which state follows it.
//   {"kind": "AnimationSet", "name": "AS_Hero", "defaultState": "idle", "states": [
//     {"name": "idle", "fps": 4, "loop": true, "frames": ["hero_idle_0", "hero_idle_1"]},
//     {"name": "attack", "loop": false, "next": "idle", "length": 0.4,
//      "keys": [{"t": 0, "offset": [0, 0]}, {"t": 0.2, "offset": [0, 0.3], "scale": 1.1}, {"t": 0.4}],
//      "events": [{"t": 0.2, "name": "hit"}]},
//     {"name": "walk", "clip": "AC_Walk"}]}
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/asset_database.h"
#include "engine/presentation/animation_target.h"

namespace ev {

class AnimationClip : public Asset {
 public:
  struct Key {
    float time = 0;
    std::optional<Vec2> offset;
    std::optional<Vec2> scale;
    std::optional<float> rotation;
    std::optional<float> alpha;
  };
  struct EventKey {
    float time = 0;
    std::string name;
  };

  std::vector<std::string> frames;
  float fps = 8;
  bool loop = true;
  std::vector<Key> keys;       // sorted by time
  std::vector<EventKey> events;  // sorted by time

  // Seconds: "length" when given, else the frames' run or the last key, whichever is longer.
  float Length() const { return length; }
  bool HasFrames() const { return !frames.empty(); }
  bool HasPose() const { return !keys.empty(); }
  // The frame shown at t seconds (wraps for a looping clip, holds the last one otherwise).
  const std::string& FrameAt(float t) const;
  AnimationPose PoseAt(float t) const;

  void Load(const json& fields, AssetDatabase& db) override;
  // Loads clip fields from any object (inline states use it); owner names it in warnings.
  void LoadFields(const json& fields, const std::string& owner);

 private:
  float length = 0;
};

class AnimationSet : public Asset {
 public:
  struct State {
    std::string name;
    const AnimationClip* clip = nullptr;
    std::string next;  // after a one-shot; empty: the set's default state
  };

  std::string defaultState;
  const State* Find(const std::string& state) const;
  const std::vector<State>& States() const { return states; }

  void Load(const json& fields, AssetDatabase& db) override;

 private:
  std::vector<State> states;
  std::vector<std::unique_ptr<AnimationClip>> inlineClips;
};

}  // namespace ev
