// Maps an entity's default animation types (IDLE, WALK, ATTACK, ...) to the state names of
// its template and keeps the one-shot rules: SetAnimation switches the looping state unless
// a one-shot that may not be overridden is playing; PlayAnimation plays a one-shot for a
// length (-1: the clip's own) unless one is playing and force is off, then goes on to the
// next type. Prefab component "EntityAnimator":
//   {"type": "EntityAnimator", "States": {"IDLE": "idle", "WALK": "walk", ...},
//    "ClipLengths": {"attack": 0.4, ...}, "DefaultClipLength": 0.5}
// Types without a name use their own lower-case name. When the node (or a child) has the
// engine's Animator, the chosen state is played there too.
#pragma once
#include <map>
#include <string>

#include "combat/entity.h"
#include "engine/component.h"

namespace ev {

class Animator;

class EntityAnimator : public Component {
 public:
  using Types = Entity::AnimationTypes;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void Update() override;

  void SetAnimation(Types type);
  void PlayAnimation(Types type, Types next, float length, bool force, bool canBeOverridden);
  // A clip by its state name, then the next type.
  void PlayClip(const std::string& clip, Types next, float length, bool force, bool canBeOverridden);

  const std::string& StateName(Types type) const;
  float ClipLength(const std::string& state) const;
  // What is showing now (the one-shot while it plays, else the looping state).
  const std::string& CurrentState() const { return current; }
  bool OneShotPlaying() const { return oneShotLeft > 0; }
  Types LoopingType() const { return looping; }

 private:
  void Show(const std::string& state, bool loop, float length = -1);
  std::map<int, std::string> names;
  std::map<std::string, float> clipLengths;
  float defaultClipLength = 0.5f;
  std::string current;
  Types looping = Types::IDLE;
  float oneShotLeft = 0;
  bool oneShotOverridable = true;
  Types nextType = Types::IDLE;
  Animator* engineAnimator = nullptr;
};

}  // namespace ev
