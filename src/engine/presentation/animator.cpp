/*
 * Runs a clock over the current state's clip and, on each step, raises the events passed and
 * pushes a frame and a pose to the targets. Play, PlayOneShot and the end of a one-shot all change
 * state through Enter, which resets the clock and applies the first pose at once. Step then moves
 * the clock, fires events, and either applies the new time or hands over to the next state. The
 * set decides which states exist, while overrides only swap the clip a state uses.
 */
#include "engine/presentation/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefab.h"
#include "engine/time.h"

namespace ev {

EV_REGISTER_COMPONENT(Animator, "Animator");

namespace {
const std::string kEmpty;
}

const std::string& Animator::DefaultState() const {
  if (!configuredDefault.empty()) return configuredDefault;
  return animationSet ? animationSet->defaultState : kEmpty;
}

bool Animator::HasState(const std::string& state) const {
  return animationSet && animationSet->Find(state) != nullptr;
}

// An override wins over the set's own clip. HasState looks only at the set, so an override under a
// name the set lacks does not make that name playable.
const AnimationClip* Animator::ClipFor(const std::string& state) const {
  if (auto it = overrides.find(state); it != overrides.end()) return it->second;
  if (!animationSet) return nullptr;
  const AnimationSet::State* s = animationSet->Find(state);
  return s ? s->clip : nullptr;
}

void Animator::SetOverride(const std::string& state, const AnimationClip* c) {
  if (!c) {
    overrides.erase(state);
    return;
  }
  overrides[state] = c;
  // Only the clip changes here: stateTime and a running one-shot's duration carry on as they were.
  if (state == current) clip = c;
}

bool Animator::Play(const std::string& state, bool restart) {
  if (!HasState(state)) {
    if (!warned[state]) {
      warned[state] = true;
      Log::Warning("Animator on " + GetNode().name + " has no state " + state);
    }
    return false;
  }
  const AnimationClip* c = ClipFor(state);
  // Only a looping state that is not in a one-shot is left running; a non-looping one starts over
  // on every call.
  if (!restart && state == current && !oneShot && c && c->loop) return true;
  const AnimationSet::State* s = animationSet->Find(state);
  bool once = c && !c->loop;
  Enter(state, once, s->next, -1.0f);
  return true;
}

bool Animator::PlayOneShot(const std::string& state, const std::string& thenState, float duration) {
  if (!HasState(state)) {
    if (!warned[state]) {
      warned[state] = true;
      Log::Warning("Animator on " + GetNode().name + " has no state " + state);
    }
    return false;
  }
  std::string then = thenState.empty() ? animationSet->Find(state)->next : thenState;
  Enter(state, true, then, duration);
  return true;
}

void Animator::PlayDefault() {
  const std::string& d = DefaultState();
  if (!d.empty()) Play(d);
}

void Animator::Enter(const std::string& state, bool asOneShot, const std::string& then, float duration) {
  current = state;
  clip = ClipFor(state);
  stateTime = 0;
  oneShot = asOneShot;
  oneShotNext = then;
  // A negative duration means the clip's own length. Zero is taken as given, so such a one-shot
  // ends on the next Step that does not run backwards.
  oneShotDuration = duration >= 0 ? duration : (clip ? clip->Length() : 0.0f);
  eventsAtStartPending = true;
  Apply();
}

float Animator::CurrentLength() const { return oneShot ? oneShotDuration : (clip ? clip->Length() : 0.0f); }

float Animator::NormalizedTime() const {
  float len = CurrentLength();
  // Without a length there is nothing to divide by, so a one-shot counts as complete and any other
  // state as at its start.
  if (len <= 0) return oneShot ? 1.0f : 0.0f;
  if (oneShot) return std::min(1.0f, stateTime / len);
  return Fmod(stateTime, len) / len;
}

void Animator::FireEvents(const AnimationClip& c, float from, float to) {
  // Events in (from, to]; [from, to] right after a state starts so a key at 0 is not lost.
  if (c.events.empty() || to < from) return;
  const bool inclusive = eventsAtStartPending;
  float len = c.Length();
  // A looping clip played as a one-shot also takes this path, so its events are raised once
  // instead of per cycle.
  if (!c.loop || oneShot || len <= 0) {
    for (auto& e : c.events)
      if ((inclusive ? e.time >= from : e.time > from) && e.time <= to) OnAnimationEvent.Raise(e.name);
    return;
  }
  // Looping: every occurrence k * len + t of each event inside the step, in time order.
  std::vector<std::pair<float, const std::string*>> due;
  for (auto& e : c.events) {
    // First occurrence at or after from. With len 1, an event at 0.25 and a step from 0.9 to 1.3,
    // ceil(0.65) = 1 gives 1.25, which is due.
    float occ = std::ceil((from - e.time) / len) * len + e.time;
    // An occurrence exactly at from was raised by the step that ended there, so it moves on one
    // cycle unless the state has just started.
    if (occ < from || (!inclusive && occ <= from)) occ += len;
    // The guard caps one event at 64 occurrences per step, which bounds the work when a step spans
    // very many short cycles.
    for (int guard = 0; occ <= to && guard < 64; ++guard, occ += len) due.push_back({occ, &e.name});
  }
  std::stable_sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (auto& [t, eventName] : due) OnAnimationEvent.Raise(*eventName);
}

void Animator::Step(float dt) {
  if (!clip || current.empty()) return;
  float from = stateTime;
  stateTime += dt * speed;
  const AnimationClip* c = clip;
  if (oneShot && stateTime >= oneShotDuration) {
    const std::string state = current;
    // Events run only up to the one-shot's end. With duration 0.4 and a step from 0.35 to 0.45,
    // those up to 0.4 fire; the next state starts at 0 and the extra 0.05 is dropped.
    FireEvents(*c, from, oneShotDuration);
    eventsAtStartPending = false;
    std::string next = oneShotNext.empty() ? DefaultState() : oneShotNext;
    if (!next.empty() && HasState(next)) {
      const AnimationClip* nc = ClipFor(next);
      // A following state whose clip does not loop is entered as a one-shot too, so states can
      // chain through their next names.
      Enter(next, nc && !nc->loop, animationSet->Find(next)->next, -1.0f);
    } else {
      stateTime = oneShotDuration;
      oneShot = false;
      Apply();
    }
    // Raised last, from the copied name, because Enter has already overwritten current; a state
    // the handler plays is not replaced by this step.
    OnOneShotEnded.Raise(state);
    return;
  }
  FireEvents(*c, from, stateTime);
  eventsAtStartPending = false;
  Apply();
}

void Animator::Apply() {
  if (!clip) return;
  float t = stateTime;
  if (oneShot) t = std::min(t, clip->Length());
  // Searching the nodes is skipped until the structure version changes; the cached pointers are
  // reused in between.
  if (targetsVersion != Node::StructureVersion()) {
    targetsVersion = Node::StructureVersion();
    targets = GetNode().GetComponents<AnimationTarget>();
    if (targets.empty())
      for (Node* ch : GetNode().Children()) ch->GetComponentsInChildren<AnimationTarget>(targets, true);
  }
  const std::string& frame = clip->FrameAt(t);
  AnimationPose pose = clip->PoseAt(t);
  for (AnimationTarget* at : targets) {
    if (clip->HasFrames()) at->ApplyAnimationFrame(frame);
    // Applied even for a clip without keys: its identity pose clears what the previous state left
    // behind.
    at->ApplyAnimationPose(pose);
  }
}

void Animator::Start() {
  // A state played before Start is kept.
  if (current.empty()) PlayDefault();
}

void Animator::Update() { Step(static_cast<float>(useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime)); }

void Animator::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  animationSet = db.Ref<AnimationSet>(f, "animationSet", "Animator");
  configuredDefault = JsonGet<std::string>(f, "defaultState", "");
  // Absent fields keep the present value here and on the next line, whereas a missing defaultState
  // clears the configured one.
  speed = JsonGet<float>(f, "speed", speed);
  useUnscaledTime = JsonGet<bool>(f, "useUnscaledTime", useUnscaledTime);
  if (auto it = f.find("overrides"); it != f.end() && it->is_object())
    for (auto& [state, clipName] : it->items())
      if (clipName.is_string())
        if (auto* c = db.RefByName<AnimationClip>(clipName.get<std::string>(), "Animator")) overrides[state] = c;
}

}  // namespace ev
