/*
 * Tracks which state an entity shows and how long a one-shot has left. Looping requests, one-shots
 * and the countdown in Update all end in Show, which records the state name and forwards it to the
 * engine's Animator only when one was found that has that state. Timing and CurrentState therefore
 * work without an engine Animator.
 */
#include "combat/entity_animator.h"

#include <algorithm>
#include <cctype>

#include "engine/node.h"
#include "engine/prefab.h"
#include "engine/presentation/animator.h"
#include "engine/time.h"

namespace ev {

EV_REGISTER_COMPONENT(EntityAnimator, "EntityAnimator");

namespace {
// Indexed by the value of AnimationTypes, so the order must match that enum.
const char* kTypeNames[] = {"IDLE", "WALK", "ATTACK", "DEATH", "PUSH", "THROW", "HURT", "LYING_DOWN", "GETTING_UP"};
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}
}  // namespace

void EntityAnimator::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  // Defaults go in first, so States replaces just the types it gives a string for.
  for (int i = 0; i < 9; ++i) names[i] = Lower(kTypeNames[i]);
  if (auto s = f.find("States"); s != f.end() && s->is_object())
    for (int i = 0; i < 9; ++i)
      if (auto it = s->find(kTypeNames[i]); it != s->end() && it->is_string()) names[i] = it->get<std::string>();
  if (auto c = f.find("ClipLengths"); c != f.end() && c->is_object())
    for (auto it = c->begin(); it != c->end(); ++it)
      if (it->is_number()) clipLengths[it.key()] = it->get<float>();
  defaultClipLength = JsonGet<float>(f, "DefaultClipLength", defaultClipLength);
}

void EntityAnimator::Awake() {
  // Covers a component whose Deserialize never ran.
  if (names.empty())
    for (int i = 0; i < 9; ++i) names[i] = Lower(kTypeNames[i]);
  engineAnimator = GetNode().GetComponentInChildren<Animator>(true);
  current = StateName(Types::IDLE);
  Show(current, true);
}

const std::string& EntityAnimator::StateName(Types type) const {
  static const std::string empty;
  auto it = names.find(static_cast<int>(type));
  return it == names.end() ? empty : it->second;
}

float EntityAnimator::ClipLength(const std::string& state) const {
  auto it = clipLengths.find(state);
  return it == clipLengths.end() ? defaultClipLength : it->second;
}

void EntityAnimator::SetAnimation(Types type) {
  looping = type;
  if (oneShotLeft > 0 && !oneShotOverridable) return;
  oneShotLeft = 0;
  Show(StateName(type), true);
}

void EntityAnimator::PlayAnimation(Types type, Types next, float length, bool force, bool canBeOverridden) {
  PlayClip(StateName(type), next, length, force, canBeOverridden);
}

void EntityAnimator::PlayClip(const std::string& clip, Types next, float length, bool force, bool canBeOverridden) {
  // canBeOverridden guards against SetAnimation alone; a forced clip replaces any one-shot.
  if (oneShotLeft > 0 && !force) return;
  const float len = length < 0 ? ClipLength(clip) : length;
  // A length of 0 becomes 0.0001, because Update ignores a timer at 0 and would never go on to the
  // next type.
  oneShotLeft = std::max(len, 1e-4f);
  oneShotOverridable = canBeOverridden;
  // Must be set before Show, which hands the next state's name to PlayOneShot.
  nextType = next;
  looping = next;
  Show(clip, false, oneShotLeft);
}

void EntityAnimator::Update() {
  if (oneShotLeft <= 0) return;
  oneShotLeft -= static_cast<float>(Time::deltaTime);
  if (oneShotLeft <= 0) {
    oneShotLeft = 0;
    Show(StateName(nextType), true);
  }
}

void EntityAnimator::Show(const std::string& state, bool loop, float length) {
  current = state;
  if (!engineAnimator || !engineAnimator->HasState(state)) return;
  if (loop) engineAnimator->Play(state);
  else engineAnimator->PlayOneShot(state, StateName(nextType), length);
}

}  // namespace ev
