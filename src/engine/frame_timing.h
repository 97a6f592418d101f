// Where each frame's time goes: game logic (the scene's updates), interface layout and
// drawing, in milliseconds. The scene measures logic and layout as it ticks; the window
// measures its drawing. Read by the tester tools' overlay only: nothing of the game depends
// on it, so runs with one seed stay identical however long their frames take. A run nobody
// watches (headless) may switch the clock reads off; the overlay turns them on while it shows.
#pragma once
#include <array>
#include <chrono>
#include <cstddef>

namespace ev {

struct FrameSample {
  double logicMs = 0, layoutMs = 0, drawMs = 0;
  double TotalMs() const { return logicMs + layoutMs + drawMs; }
};

class FrameTiming {
 public:
  enum class Phase { LOGIC, LAYOUT, DRAW };
  using Sample = FrameSample;
  static constexpr size_t kHistory = 60;

  // Measures the enclosing block into a phase. Layout measured inside the scene's tick is
  // taken out of its logic.
  class Scope {
   public:
    explicit Scope(Phase phase) : phase(phase), measuring(Measuring()) {
      if (measuring) start = std::chrono::steady_clock::now();
    }
    ~Scope() {
      if (measuring) Add(phase, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Phase phase;
    bool measuring;
    std::chrono::steady_clock::time_point start{};
  };

  // Whether frames are timed: always, unless the run is quiet and nobody watches.
  static bool Measuring() { return !quiet || watchers > 0; }
  // A run whose frames nobody sees (headless): no clock reads unless someone watches.
  static void SetQuiet(bool on) { quiet = on; }
  // A reader of the figures (the overlay) while it shows: frames are timed meanwhile.
  static void Watch() { ++watchers; }
  static void Unwatch() {
    if (watchers > 0) --watchers;
  }

  // The scene's tick starts a frame: the one before (its tick and its drawing) is complete.
  static void BeginFrame();
  // The scene's tick took this long in all; its logic is that minus the layout measured in it.
  static void EndTick(double tickMs);
  static void Add(Phase phase, double ms);

  // The last complete frame, and the mean over the complete frames kept (up to kHistory).
  static Sample Last();
  static Sample Average();
  static size_t FramesKept() { return kept; }
  static void Reset();

 private:
  static inline Sample current{};
  static inline double layoutInTick = 0;
  static inline std::array<Sample, kHistory> history{};
  static inline size_t next = 0, kept = 0;
  static inline bool open = false;  // a frame has begun since the last reset
  // Kept across resets: they belong to the runner and to live overlays, not to one game.
  static inline bool quiet = false;
  static inline int watchers = 0;
};

}  // namespace ev
