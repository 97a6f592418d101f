#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/routine.h"
#include "engine/time.h"
#include "support/scene_fixture.h"

namespace ev {
namespace {

using test::SceneFixture;

struct Host : Component {};

// Sets a flag when destroyed: shows that a stopped routine's frame (and its locals) is freed.
struct Guard {
  bool* freed;
  ~Guard() { *freed = true; }
};

// Leaves *resumedAt untouched while waiting, so a caller's initial -1 means the wait did not end
// within the steps taken.
Routine RecordFrame(double seconds, bool realtime, long* resumedAt) {
  if (realtime) co_await WaitForSecondsRealtime(seconds);
  else co_await WaitForSeconds(seconds);
  *resumedAt = Time::frameCount;
}

Routine CountFrames(int* count, bool* freed = nullptr) {
  bool dummy = false;
  // dummy takes the write when the caller passes no flag. It is declared before g, so it is still
  // alive when g's destructor writes to it.
  Guard g{freed ? freed : &dummy};
  for (;;) {
    ++*count;
    co_await NextFrame();
  }
}

class RoutineTest : public SceneFixture {
 protected:
  Host* MakeHost(const std::string& name = "Host") { return CreateNode(name)->AddComponent<Host>(); }
};

struct ScaleCase {
  float timeScale;
  long gameFrame;  // frame at which a 1 s game-time wait resumes (-1: not within 120 frames)
  long realFrame;  // frame at which a 1 s real-time wait resumes
};

class RoutineTimeScaleTest : public RoutineTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(RoutineTimeScaleTest, GameWaitsFollowTheScaleRealWaitsDoNot) {
  const ScaleCase c = GetParam();
  Time::timeScale = c.timeScale;
  Host* h = MakeHost();
  long game = -1, real = -1;
  h->StartRoutine(RecordFrame(1.0, false, &game));
  h->StartRoutine(RecordFrame(1.0, true, &real));
  Step(120);
  EXPECT_EQ(game, c.gameFrame);
  EXPECT_EQ(real, c.realFrame);
}

// A step is 1/60 s, so 1 s of game time takes 60 / timeScale frames: 30 at scale 2 and 120 at 0.5,
// just inside the 120 frames stepped. At scale 0 game time stands still and the variable keeps its
// -1; the real-time wait takes 60 frames in all four cases.
INSTANTIATE_TEST_SUITE_P(Scales, RoutineTimeScaleTest,
                         ::testing::Values(ScaleCase{1.0f, 60, 60}, ScaleCase{2.0f, 30, 60},
                                           ScaleCase{0.5f, 120, 60}, ScaleCase{0.0f, -1, 60}));

TEST_F(RoutineTest, LongGameWaitsEndOnTheirFrameDespiteRoundingOfTheFrameSum) {
  // 120 sums of 1/60 give slightly less than 2; the wait must still end on frame 120.
  Host* h = MakeHost();
  long at2 = -1, at3 = -1;
  h->StartRoutine(RecordFrame(2.0, false, &at2));
  h->StartRoutine(RecordFrame(3.0, false, &at3));
  Step(200);
  EXPECT_EQ(at2, 120);
  EXPECT_EQ(at3, 180);
}

TEST_F(RoutineTest, NextFrameResumesOncePerFrame) {
  Host* h = MakeHost();
  int count = 0;
  h->StartRoutine(CountFrames(&count));
  EXPECT_EQ(count, 1);  // runs to its first wait at once
  Step(5);
  EXPECT_EQ(count, 6);
}

// Starts its routine from Update, i.e. in the middle of a frame.
struct StartsInUpdate : Component {
  int count = 0;
  bool startedRoutine = false;
  void Update() override {
    // Without this guard each Update would start another routine on the same counter, and count
    // would no longer tell how often one routine was resumed.
    if (startedRoutine) return;
    startedRoutine = true;
    StartRoutine(CountFrames(&count));
  }
};

TEST_F(RoutineTest, NextFrameStartedDuringAFrameWaitsForTheFollowingFrame) {
  auto* c = CreateNode("N")->AddComponent<StartsInUpdate>();
  Step(1);
  EXPECT_EQ(c->count, 1) << "resumed again in the frame it was started in";
  Step(3);
  EXPECT_EQ(c->count, 4);
}

// The predicate holds a copy of the pointer, not of the flag, so it sees changes made between
// frames; the flag must outlive the routine.
Routine WaitForFlag(const bool* flag, long* resumedAt) {
  co_await WaitUntil([flag] { return *flag; });
  *resumedAt = Time::frameCount;
}

TEST_F(RoutineTest, WaitUntilResumesInTheFrameThePredicateHolds) {
  Host* h = MakeHost();
  bool flag = false;
  long at = -1;
  h->StartRoutine(WaitForFlag(&flag, &at));
  Step(10);
  EXPECT_EQ(at, -1);
  flag = true;
  Step(1);
  EXPECT_EQ(at, 11);
}

Routine Child(std::vector<std::string>* log, int frames, bool* freed) {
  bool dummy = false;
  Guard g{freed ? freed : &dummy};
  log->push_back("child begins");
  // Started in frame 0 with frames = 3, it is resumed in frames 1, 2 and 3 and leaves the loop in
  // frame 3. With 0 it would end without waiting.
  for (int i = 0; i < frames; ++i) co_await NextFrame();
  log->push_back("child ends " + std::to_string(Time::frameCount));
}

Routine Parent(std::vector<std::string>* log, bool* childFreed) {
  log->push_back("parent begins");
  // The awaited child belongs to this coroutine's frame until the await ends, which is why freeing
  // the parent also frees a child that is still waiting.
  co_await Child(log, 3, childFreed);
  log->push_back("parent continues " + std::to_string(Time::frameCount));
  co_await NextFrame();
  log->push_back("parent ends " + std::to_string(Time::frameCount));
}

TEST_F(RoutineTest, AwaitingARoutineRunsItAndContinuesInTheFrameItEnds) {
  Host* h = MakeHost();
  std::vector<std::string> log;
  bool childFreed = false;
  RoutineHandle handle = h->StartRoutine(Parent(&log, &childFreed));
  EXPECT_EQ(log, (std::vector<std::string>{"parent begins", "child begins"}));
  Step(5);
  // The child's end and the parent's next line share frame 3: no frame is lost between them. The
  // parent's own wait then moves its last line to frame 4.
  EXPECT_EQ(log, (std::vector<std::string>{"parent begins", "child begins", "child ends 3", "parent continues 3",
                                           "parent ends 4"}));
  EXPECT_TRUE(childFreed);
  EXPECT_FALSE(h->IsRoutineRunning(handle));
}

TEST_F(RoutineTest, StoppingTheParentFreesTheAwaitedChild) {
  Host* h = MakeHost();
  std::vector<std::string> log;
  bool childFreed = false;
  RoutineHandle handle = h->StartRoutine(Parent(&log, &childFreed));
  Step(1);
  h->StopRoutine(handle);
  EXPECT_TRUE(childFreed);
  EXPECT_FALSE(handle);
  Step(5);
  EXPECT_EQ(log.size(), 2u);  // neither the child nor the parent went on
}

Routine Throws() {
  co_await NextFrame();
  throw std::runtime_error("boom");
}
Routine Catches(std::string* caught) {
  try {
    co_await Throws();
  } catch (const std::exception& e) {
    *caught = e.what();
  }
}

TEST_F(RoutineTest, AnErrorInAnAwaitedRoutineReachesTheAwaiter) {
  Host* h = MakeHost();
  std::string caught;
  h->StartRoutine(Catches(&caught));
  Step(2);
  EXPECT_EQ(caught, "boom");
}

TEST_F(RoutineTest, AnUncaughtErrorEndsOnlyThatRoutineWithAnErrorLine) {
  LogCapture logs;
  Host* h = MakeHost();
  int count = 0;
  RoutineHandle bad = h->StartRoutine(Throws());
  h->StartRoutine(CountFrames(&count));
  Step(3);
  EXPECT_TRUE(logs.Contains("Routine ended with an error: boom"));
  EXPECT_FALSE(h->IsRoutineRunning(bad));
  // 1 from the start plus 3 frames: the error in the other routine cost this one no turn.
  EXPECT_EQ(count, 4);
}

TEST_F(RoutineTest, StopRoutineStopsOnlyThatOne) {
  Host* h = MakeHost();
  int a = 0, b = 0;
  bool aFreed = false;
  RoutineHandle ha = h->StartRoutine(CountFrames(&a, &aFreed));
  h->StartRoutine(CountFrames(&b));
  Step(2);
  h->StopRoutine(ha);
  EXPECT_TRUE(aFreed);
  Step(2);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 5);
  h->StopRoutine(ha);  // stopping again (an empty handle) is harmless
}

// Many routines of three owners started in turn; single stops, whole owners and routines
// that end by themselves, in and out of the frame, each reach exactly their own routines.
TEST_F(RoutineTest, StopsFindTheirRoutinesAmongMany) {
  Host* owners[3] = {MakeHost("A"), MakeHost("B"), MakeHost("C")};
  constexpr int kCount = 60;
  std::vector<int> counts(kCount, 0);
  std::vector<RoutineHandle> handles;
  for (int i = 0; i < kCount; ++i) handles.push_back(owners[i % 3]->StartRoutine(CountFrames(&counts[i])));
  auto running = [&](int i) { return GetScene().Routines().IsRunning(handles[i]); };
  std::vector<bool> live(kCount, true);
  auto stop = [&](int i) {
    owners[i % 3]->StopRoutine(handles[i]);
    live[i] = false;
  };
  for (int i : {59, 0, 31, 30, 44}) stop(i);  // the last, the first, neighbours, one of C
  Step();
  owners[1]->StopAllRoutines();  // every B: index 1, 4, 7 ...
  for (int i = 1; i < kCount; i += 3) live[i] = false;
  Step();
  for (int i : {2, 57, 3}) stop(i);
  Step();
  const RoutineHandle late = owners[1]->StartRoutine(CountFrames(&counts[1]));  // B again, after its stop
  Step();
  EXPECT_TRUE(GetScene().Routines().IsRunning(late));
  EXPECT_EQ(counts[1], 2 + 2) << "its start and a frame before B's stop, then the new one's start and a frame";
  size_t liveCount = 1;  // the late one
  for (int i = 0; i < kCount; ++i) {
    EXPECT_EQ(running(i), live[i]) << i;
    if (live[i]) {
      ++liveCount;
      EXPECT_EQ(counts[i], 5) << i;
    } else if (i != 1) {
      EXPECT_LT(counts[i], 5) << i;
    }
  }
  EXPECT_EQ(GetScene().Routines().Count(), liveCount);
}

// A record of an ended routine is reused for a later one: the old handle must not name it.
TEST_F(RoutineTest, AnEndedRoutinesHandleNeverNamesALaterOne) {
  Host* h = MakeHost();
  int a = 0, b = 0, c = 0;
  RoutineHandle first = h->StartRoutine(CountFrames(&a));
  const RoutineHandle stale = first;
  h->StopRoutine(first);
  RoutineHandle second = h->StartRoutine(CountFrames(&b));
  ASSERT_EQ(second.slot, stale.slot) << "the later routine should take the freed record";
  EXPECT_NE(second, stale);
  EXPECT_FALSE(h->IsRoutineRunning(stale));
  EXPECT_TRUE(h->IsRoutineRunning(second));
  RoutineHandle copy = stale;
  h->StopRoutine(copy);  // stopping by the old handle leaves the later routine alone
  Step(2);
  EXPECT_EQ(b, 3);
  // A routine that ends in its first part gives an empty handle, and its record is reused too.
  const RoutineHandle done = h->StartRoutine([]() -> Routine { co_return; }());
  EXPECT_FALSE(done);
  const RoutineHandle third = h->StartRoutine(CountFrames(&c));
  EXPECT_TRUE(h->IsRoutineRunning(third));
  EXPECT_TRUE(h->IsRoutineRunning(second));
  EXPECT_FALSE(h->IsRoutineRunning(stale));
  Step(1);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 4);
  EXPECT_EQ(c, 2);
}

std::string AtFrame(const char* what) { return std::string(what) + " " + std::to_string(Time::frameCount); }
Routine Deepest(std::vector<std::string>* log) {
  co_await WaitForSeconds(0.5);
  log->push_back(AtFrame("deepest"));
}
Routine Instant(std::vector<std::string>* log) {
  log->push_back(AtFrame("instant"));
  co_return;
}
Routine Middle(std::vector<std::string>* log, const bool* flag) {
  co_await Deepest(log);
  co_await Instant(log);
  co_await WaitUntil([flag] { return *flag; });
  log->push_back(AtFrame("middle"));
}
Routine Top(std::vector<std::string>* log, const bool* flag) {
  co_await Middle(log, flag);
  co_await Instant(log);
  co_await WaitForSeconds(0.25);
  log->push_back(AtFrame("top"));
  co_await NextFrame();
  log->push_back(AtFrame("top ends"));
}

// Each wait of a chain of awaited routines decides when the chain goes on, whichever
// routine of the chain waits, also after a routine that ends without waiting at all.
TEST_F(RoutineTest, WaitsAnywhereInAChainOfAwaitedRoutines) {
  Host* h = MakeHost();
  std::vector<std::string> log;
  bool flag = false;
  const RoutineHandle handle = h->StartRoutine(Top(&log, &flag));
  Step(40);
  EXPECT_EQ(log, (std::vector<std::string>{"deepest 30", "instant 30"}));
  flag = true;
  Step(20);
  EXPECT_EQ(log, (std::vector<std::string>{"deepest 30", "instant 30", "middle 41", "instant 41", "top 56",
                                           "top ends 57"}));
  EXPECT_FALSE(h->IsRoutineRunning(handle));
}

Routine StopsAll(Host* h, int* after, bool* freed) {
  Guard g{freed};
  co_await NextFrame();
  h->StopAllRoutines();
  ++*after;  // runs on to its next wait, and is never resumed from it
  co_await NextFrame();
  ++*after;
}

TEST_F(RoutineTest, StopAllRoutinesFromInsideARoutine) {
  Host* h = MakeHost("A");
  Host* other = MakeHost("B");
  int sibling = 0, otherCount = 0, after = 0;
  bool freed = false, siblingFreed = false;
  // Must be started before the sibling: routines are resumed in starting order here, so the stop
  // in frame 1 comes ahead of the sibling's turn and sibling stays at 1.
  h->StartRoutine(StopsAll(h, &after, &freed));
  h->StartRoutine(CountFrames(&sibling, &siblingFreed));
  other->StartRoutine(CountFrames(&otherCount));
  Step(4);
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(freed);
  EXPECT_TRUE(siblingFreed);
  EXPECT_EQ(sibling, 1);  // stopped in frame 1 before its turn came
  EXPECT_EQ(otherCount, 5);
}

TEST_F(RoutineTest, DeactivatingTheNodeStopsRoutinesForGood) {
  Node* parent = CreateNode("Parent");
  Host* h = CreateNode("Child", parent)->AddComponent<Host>();
  int count = 0;
  bool freed = false;
  RoutineHandle handle = h->StartRoutine(CountFrames(&count, &freed));
  Step(2);
  parent->SetActive(false);
  EXPECT_TRUE(freed);
  EXPECT_FALSE(h->IsRoutineRunning(handle));
  parent->SetActive(true);  // coming back does not restart them
  Step(3);
  EXPECT_EQ(count, 3);
}

// Destroys its own node from inside its routine.
Routine DestroysOwner(Host* h, int* resumed) {
  ++*resumed;
  co_await NextFrame();
  ++*resumed;
  h->GetScene().Destroy(&h->GetNode());
  co_await NextFrame();
  ++*resumed;
}

TEST_F(RoutineTest, DestroyingTheOwnerMeansNeverResumedAgain) {
  Host* h = MakeHost();
  int count = 0, selfCount = 0;
  bool freed = false;
  Ref<Host> ref(h);
  h->StartRoutine(CountFrames(&count, &freed));
  Host* self = MakeHost("Self");
  self->StartRoutine(DestroysOwner(self, &selfCount));
  // Brings both counters to 2 and makes Self destroy itself, while h is destroyed from outside
  // below; the two ways must lead to the same end.
  Step(1);
  GetScene().Destroy(&h->GetNode());
  EXPECT_TRUE(freed);  // the frame goes with the owner, not at the end of the frame
  Step(4);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(selfCount, 2);
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_EQ(GetScene().Routines().Count(), 0u);
}

TEST_F(RoutineTest, DestroyingTheComponentAloneStopsItsRoutines) {
  Node* n = CreateNode("N");
  Host* a = n->AddComponent<Host>();
  Host* b = n->AddComponent<Host>();
  int ca = 0, cb = 0;
  a->StartRoutine(CountFrames(&ca));
  b->StartRoutine(CountFrames(&cb));
  // Destroyed before the first step, so ca keeps the 1 from its start, while b on the same node
  // goes on to 1 + 3.
  GetScene().Destroy(a);
  Step(3);
  EXPECT_EQ(ca, 1);
  EXPECT_EQ(cb, 4);
}

TEST_F(RoutineTest, StartingOnAnInactiveNodeIsRefusedWithAWarning) {
  LogCapture logs;
  Node* n = CreateNode("Sleeper");
  Host* h = n->AddComponent<Host>();
  n->SetActive(false);
  int count = 0;
  RoutineHandle handle = h->StartRoutine(CountFrames(&count));
  EXPECT_FALSE(handle);
  // Calling a routine function runs none of its body yet; it is StartRoutine that takes it to the
  // first wait, and a refused start leaves it unrun.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(logs.Count("Routine couldn't be started because the object Sleeper is inactive"), 1);
  Step(2);
  EXPECT_EQ(count, 0);
}

TEST_F(RoutineTest, TheSceneGoingAwayFreesLiveRoutines) {
  Host* h = MakeHost();
  int count = 0;
  bool freed = false;
  h->StartRoutine(CountFrames(&count, &freed));
  Step(1);
  DestroyScene();
  EXPECT_TRUE(freed);
}

}  // namespace
}  // namespace ev

namespace ev {
namespace {

// On the way out, starts a routine on another component, whose frame touches that component
// when it is freed.
struct TouchOnFree {
  Host* host;
  // Needs the host and its node to be still alive, so the frame holding this must be freed before
  // they are.
  ~TouchOnFree() { host->GetNode().name += "!"; }
};
Routine HoldsHost(Host* h) {
  TouchOnFree t{h};
  for (;;) co_await NextFrame();
}
struct StartsOnTheWayOut : Component {
  Host* other = nullptr;
  void OnDisable() override { other->StartRoutine(HoldsHost(other)); }
  void OnDestroy() override { other->StartRoutine(HoldsHost(other)); }
};

TEST_F(RoutineTest, RoutinesStartedWhileTheSceneEndsAreFreedBeforeTheirOwners) {
  Host* h = MakeHost("Other");
  auto* leaver = CreateNode("Leaver")->AddComponent<StartsOnTheWayOut>();
  leaver->other = h;
  DestroyScene();  // under AddressSanitizer a frame freed after its owner is a use after free
  // Nothing is left to compare once the scene is gone; getting through DestroyScene is the result.
  SUCCEED();
}

}  // namespace
}  // namespace ev
