// Frame timing: the phases of each frame, the last frame and the mean over the kept ones,
// and the scene's own measurement of logic and layout.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/frame_timing.h"
#include "support/scene_fixture.h"

namespace ev {
namespace {

class FrameTimingTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    FrameTiming::Reset();
  }
  static void Frame(double logic, double layout, double draw) {
    FrameTiming::BeginFrame();
    FrameTiming::Add(FrameTiming::Phase::LAYOUT, layout);
    FrameTiming::EndTick(logic + layout);
    FrameTiming::Add(FrameTiming::Phase::DRAW, draw);
  }
};

TEST_F(FrameTimingTest, AFrameCountsOnceTheNextOneBegins) {
  EXPECT_EQ(FrameTiming::FramesKept(), 0u);
  Frame(2, 1, 5);
  EXPECT_EQ(FrameTiming::FramesKept(), 0u) << "its drawing may still come";
  FrameTiming::BeginFrame();
  ASSERT_EQ(FrameTiming::FramesKept(), 1u);
  const FrameTiming::Sample s = FrameTiming::Last();
  EXPECT_DOUBLE_EQ(s.logicMs, 2);
  EXPECT_DOUBLE_EQ(s.layoutMs, 1);
  EXPECT_DOUBLE_EQ(s.drawMs, 5);
}

TEST_F(FrameTimingTest, TheMeanCoversOnlyTheLastFramesKept) {
  // Old slow frames first, then a full history of fast ones: the slow ones fall out.
  for (int i = 0; i < 10; ++i) Frame(100, 100, 100);
  for (size_t i = 0; i < FrameTiming::kHistory; ++i) Frame(1, 2, 3);
  FrameTiming::BeginFrame();
  EXPECT_EQ(FrameTiming::FramesKept(), FrameTiming::kHistory);
  const FrameTiming::Sample mean = FrameTiming::Average();
  EXPECT_DOUBLE_EQ(mean.logicMs, 1);
  EXPECT_DOUBLE_EQ(mean.layoutMs, 2);
  EXPECT_DOUBLE_EQ(mean.drawMs, 3);
  FrameTiming::Reset();
  EXPECT_EQ(FrameTiming::Average().TotalMs(), 0);
}

// Sleeps in its update (logic) and inside a layout measurement in its late update.
class SlowParts : public Component {
 public:
  void Update() override { std::this_thread::sleep_for(std::chrono::milliseconds(3)); }
  void LateUpdate() override {
    FrameTiming::Scope layout(FrameTiming::Phase::LAYOUT);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
};

TEST_F(FrameTimingTest, TheSceneSplitsItsTickIntoLogicAndLayout) {
  CreateNode("Slow")->AddComponent<SlowParts>();
  Step(2);  // the first tick starts the component
  const auto before = std::chrono::steady_clock::now();
  Step();
  const double outside = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
  Step();  // completes the measured frame
  const FrameTiming::Sample s = FrameTiming::Last();
  EXPECT_GE(s.logicMs, 3);
  EXPECT_GE(s.layoutMs, 2);
  EXPECT_LE(s.logicMs + s.layoutMs, outside) << "layout is not counted twice";
  EXPECT_EQ(s.drawMs, 0) << "nothing draws here";
}

// A quiet run (headless) reads no clock for its frames while nobody watches; a watcher (the
// tester overlay) brings the measurement back for as long as it watches.
TEST_F(FrameTimingTest, AQuietRunTimesItsFramesOnlyWhileSomeoneWatches) {
  struct Loud {
    ~Loud() { FrameTiming::SetQuiet(false); }
  } restore;
  CreateNode("Slow")->AddComponent<SlowParts>();
  Step(2);
  FrameTiming::SetQuiet(true);
  EXPECT_FALSE(FrameTiming::Measuring());
  Step(2);
  EXPECT_EQ(FrameTiming::Last().TotalMs(), 0) << "nothing timed";
  FrameTiming::Watch();
  EXPECT_TRUE(FrameTiming::Measuring());
  Step(2);
  EXPECT_GE(FrameTiming::Last().logicMs, 3);
  EXPECT_GE(FrameTiming::Last().layoutMs, 2);
  FrameTiming::Unwatch();
  FrameTiming::Unwatch();  // one too many: still nobody, not below
  Step(2);
  EXPECT_EQ(FrameTiming::Last().TotalMs(), 0);
  FrameTiming::Watch();
  EXPECT_TRUE(FrameTiming::Measuring());
  FrameTiming::Unwatch();
  FrameTiming::SetQuiet(false);
  EXPECT_TRUE(FrameTiming::Measuring()) << "a run that is not quiet always times its frames";
}

}  // namespace
}  // namespace ev
