/*
 * Turns JSON into clips and sets of states, then answers what a clip shows at a given time.
 * LoadFields does the parsing and sorting, both for clip assets and for clips written inside a
 * state, and the sampling in FrameAt and PoseAt relies on the order it leaves. Sampling changes
 * nothing in the clip, so several players can share one clip while each holds its own time. An
 * AnimationSet hands out plain pointers to its states and clips; those to its states and inline
 * clips last only until its next Load.
 */
#include "engine/presentation/animation_clip.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/presentation/json_util.h"

namespace ev {

EV_REGISTER_ASSET(AnimationClip, "AnimationClip");
EV_REGISTER_ASSET(AnimationSet, "AnimationSet");

namespace {
// FrameAt returns a reference, so its empty answer needs an object that outlives the call.
const std::string kNoFrame;

// The keys either side of a time that set one channel: the last at or before it, the first
// after it.
struct Around {
  const AnimationClip::Key* before = nullptr;
  const AnimationClip::Key* after = nullptr;
  // Relies on keys arriving in time order: before moves forward with each call while after stays
  // at the first later key. Two keys at 0.2 therefore make a jump: times below 0.2 head for the
  // first, times from 0.2 on start at the second.
  void See(const AnimationClip::Key& k, float t) {
    if (k.time <= t) before = &k;
    else if (!after) after = &k;
  }
};

template <class T, class Get>
std::optional<T> Blend(const Around& around, float t, Get get) {
  const AnimationClip::Key *before = around.before, *after = around.after;
  if (!before && !after) return std::nullopt;
  // Ahead of a channel's first key that key's value already holds: a scale first keyed at 0.2
  // applies at 0.1 too.
  if (!before) return *get(*after);
  if (!after || after->time <= before->time) return *get(*before);
  // With offsets (0, 0) at 0 and (0, 0.3) at 0.2, t = 0.1 gives u = 0.5 and (0, 0.15).
  float u = (t - before->time) / (after->time - before->time);
  T a = *get(*before), b = *get(*after);
  return a + (b - a) * u;
}
}  // namespace

const std::string& AnimationClip::FrameAt(float t) const {
  if (frames.empty()) return kNoFrame;
  if (fps <= 0) return frames.front();
  // The small addend lifts a product just short of a whole number: 2.99999 becomes 3.00009 and
  // picks index 3, not 2.
  long index = static_cast<long>(std::floor(std::max(0.0f, t) * fps + 1e-4f));
  long n = static_cast<long>(frames.size());
  // Frames repeat by their own count, not by length: 4 frames at 8 fps come round every 0.5 s even
  // when length is 1.
  index = loop ? index % n : std::min(index, n - 1);
  return frames[static_cast<size_t>(index)];
}

AnimationPose AnimationClip::PoseAt(float t) const {
  AnimationPose p;
  if (keys.empty()) return p;
  // There is no blend from the last key back to the first; the last value holds until the wrap.
  if (loop && length > 0) t = Fmod(std::max(0.0f, t), length);
  // Each channel between its own keys, all found in one pass.
  Around offset, scale, rotation, alpha;
  for (const Key& k : keys) {
    if (k.offset) offset.See(k, t);
    if (k.scale) scale.See(k, t);
    if (k.rotation) rotation.See(k, t);
    if (k.alpha) alpha.See(k, t);
  }
  if (auto v = Blend<Vec2>(offset, t, [](const Key& k) { return k.offset; })) p.offset = *v;
  if (auto v = Blend<Vec2>(scale, t, [](const Key& k) { return k.scale; })) p.scale = *v;
  if (auto v = Blend<float>(rotation, t, [](const Key& k) { return k.rotation; })) p.rotation = *v;
  if (auto v = Blend<float>(alpha, t, [](const Key& k) { return k.alpha; })) p.alpha = *v;
  return p;
}

void AnimationClip::Load(const json& fields, AssetDatabase&) { LoadFields(fields, name); }

void AnimationClip::LoadFields(const json& f, const std::string& owner) {
  frames.clear();
  keys.clear();
  events.clear();
  if (auto it = f.find("frames"); it != f.end() && it->is_array())
    for (auto& e : *it)
      if (e.is_string()) frames.push_back(e.get<std::string>());
  fps = JsonGet<float>(f, "fps", 8.0f);
  loop = JsonGet<bool>(f, "loop", true);
  if (auto it = f.find("keys"); it != f.end() && it->is_array()) {
    for (auto& k : *it) {
      if (!k.is_object()) continue;
      Key key;
      key.time = JsonGet<float>(k, "t", 0.0f);
      if (k.contains("offset")) key.offset = Vec2FromJson(k, "offset", {});
      if (k.contains("scale")) key.scale = Vec2FromJson(k, "scale", {1, 1});
      if (k.contains("rotation")) key.rotation = JsonGet<float>(k, "rotation", 0.0f);
      if (k.contains("alpha")) key.alpha = JsonGet<float>(k, "alpha", 1.0f);
      // A key with no channel marks the identity pose at that time.
      if (!key.offset && !key.scale && !key.rotation && !key.alpha) {
        key.offset = Vec2{};
        key.scale = Vec2{1, 1};
        key.rotation = 0.0f;
        key.alpha = 1.0f;
      }
      keys.push_back(key);
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
  }
  if (auto it = f.find("events"); it != f.end() && it->is_array()) {
    for (auto& e : *it)
      if (e.is_object() && e.contains("name")) events.push_back({JsonGet<float>(e, "t", 0.0f), JsonGet<std::string>(e, "name", "")});
    // The stable sort keeps events that share a time in their written order.
    std::stable_sort(events.begin(), events.end(), [](const EventKey& a, const EventKey& b) { return a.time < b.time; });
  }
  // 6 frames at 8 fps run 0.75 s; with a last key at 1.0, length defaults to 1.0. Reading the last
  // key's time this way needs the sort above.
  float run = (fps > 0 && !frames.empty()) ? frames.size() / fps : 0.0f;
  float lastKey = keys.empty() ? 0.0f : keys.back().time;
  length = JsonGet<float>(f, "length", std::max(run, lastKey));
  if (length < 0) length = 0;
  if (frames.empty() && keys.empty()) Log::Warning("Animation " + owner + " has neither frames nor keys");
}

// With duplicate names the first state wins.
const AnimationSet::State* AnimationSet::Find(const std::string& state) const {
  for (auto& s : states)
    if (s.name == state) return &s;
  return nullptr;
}

void AnimationSet::Load(const json& f, AssetDatabase& db) {
  states.clear();
  inlineClips.clear();
  if (auto it = f.find("states"); it != f.end() && it->is_array()) {
    for (auto& s : *it) {
      if (!s.is_object() || !s.contains("name")) {
        Log::Warning("AnimationSet " + name + " has a state without a name; skipped");
        continue;
      }
      State st;
      st.name = JsonGet<std::string>(s, "name", "");
      st.next = JsonGet<std::string>(s, "next", "");
      if (s.contains("clip")) {
        st.clip = db.Ref<AnimationClip>(s, "clip", name);
      } else {
        auto clip = std::make_unique<AnimationClip>();
        clip->name = name + "/" + st.name;
        clip->kind = "AnimationClip";
        clip->LoadFields(s, clip->name);
        // The clip lives on the heap, so this pointer stays good when ownership moves into
        // inlineClips and when that vector grows.
        st.clip = clip.get();
        inlineClips.push_back(std::move(clip));
      }
      states.push_back(std::move(st));
    }
  }
  defaultState = JsonGet<std::string>(f, "defaultState", states.empty() ? std::string() : states.front().name);
  if (!states.empty() && !Find(defaultState)) {
    Log::Warning("AnimationSet " + name + " has no state " + defaultState + "; the first state is the default");
    defaultState = states.front().name;
  }
}

}  // namespace ev
