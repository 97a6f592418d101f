// Plays the named states of an AnimationSet on the AnimationTargets of its node (or, when
// the node has none, of its children): the frame goes to the sprite id, the pose on top of
// the transform. A looping state runs until another is played; a one-shot runs once, then
// the state it names (or the set's default) follows and OnOneShotEnded is raised.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/presentation/animation_clip.h"

namespace ev {

class Animator : public Component {
 public:
  const AnimationSet* animationSet = nullptr;
  float speed = 1.0f;
  bool useUnscaledTime = false;  // interface animations run in real time

  // Named events of the clips, as their time is passed.
  Event<const std::string&> OnAnimationEvent;
  // A one-shot state reached its end (the following state is already playing).
  Event<const std::string&> OnOneShotEnded;

  // Plays a state from its start. Playing the looping state that already plays keeps it
  // running unless restart is set. Unknown states warn once and change nothing.
  bool Play(const std::string& state, bool restart = false);
  // Plays any state once, even a looping one, for duration seconds (-1: the clip's length;
  // a longer duration holds the last frame), then thenState (empty: the state's own next
  // or the default).
  bool PlayOneShot(const std::string& state, const std::string& thenState = "", float duration = -1.0f);
  // Back to the set's default state (or the one configured on the animator).
  void PlayDefault();

  bool HasState(const std::string& state) const;
  const std::string& CurrentState() const { return current; }
  bool IsPlaying(const std::string& state) const { return current == state; }
  bool IsInOneShot() const { return oneShot; }
  // Seconds into the current state.
  float StateTime() const { return stateTime; }
  // 0..1 within the current cycle; a finished one-shot reads 1.
  float NormalizedTime() const;
  float CurrentLength() const;
  const std::string& DefaultState() const;

  // Plays another clip under a state's name (per animator, like a template's own swing).
  void SetOverride(const std::string& state, const AnimationClip* clip);
  void ClearOverride(const std::string& state) { overrides.erase(state); }
  void ClearOverrides() { overrides.clear(); }
  const AnimationClip* ClipFor(const std::string& state) const;

  // Advances by dt seconds and applies the result (Update calls it with the frame time).
  void Step(float dt);

  // Fields: "animationSet" (asset name), "defaultState", "speed", "useUnscaledTime",
  // "overrides" {state: "AnimationClip name"}.
  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Start() override;
  void Update() override;

 private:
  void Enter(const std::string& state, bool asOneShot, const std::string& then, float duration);
  void Apply();
  void FireEvents(const AnimationClip& clip, float from, float to);

  std::string configuredDefault;
  std::string current;
  const AnimationClip* clip = nullptr;
  float stateTime = 0;
  bool oneShot = false;
  float oneShotDuration = 0;
  std::string oneShotNext;
  std::map<std::string, const AnimationClip*> overrides;
  std::map<std::string, bool> warned;
  bool eventsAtStartPending = false;
  // The targets Apply poses, as of a Node::StructureVersion.
  std::vector<AnimationTarget*> targets;
  uint64_t targetsVersion = ~uint64_t{0};
};

}  // namespace ev
