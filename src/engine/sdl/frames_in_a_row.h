// Counts, for each key, on how many frames in a row it has been asked for: what the picture
// and text caches use to bake a colour that stays (a zone's palette, a label's colour) and
// leave alone one that changes every frame (a fade).
#pragma once
#include <cstddef>
#include <map>
#include <utility>

namespace ev::sdl {

template <class Key>
class FramesInARow {
 public:
  // Keys not asked for on the last frame are forgotten once more than `kept` are held.
  explicit FramesInARow(size_t kept) : kept(kept) {}

  // Notes that key is asked for on `frame` (asking again on the same frame counts once; a
  // frame left out starts the count again). True once it has been asked for on `frames`
  // frames in a row; the key is forgotten then, as the caller bakes it.
  bool Ask(const Key& key, long frame, int frames) {
    if (asked.size() > kept) std::erase_if(asked, [&](const auto& a) { return frame - a.second.first > 1; });
    auto [it, first] = asked.try_emplace(key, frame, 1);
    auto& [last, run] = it->second;
    if (!first && last != frame) {
      run = last == frame - 1 ? run + 1 : 1;
      last = frame;
    }
    if (run < frames) return false;
    asked.erase(it);
    return true;
  }

  size_t Size() const { return asked.size(); }

 private:
  size_t kept;
  // {last frame asked, frames in a row} by key.
  std::map<Key, std::pair<long, int>> asked;
};

}  // namespace ev::sdl
