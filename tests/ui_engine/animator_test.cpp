#include <gtest/gtest.h>

#include "engine/asset_database.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/presentation/animation_clip.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/sprite.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace ev {
namespace {

// States without a length get it from their frames: idle is 2 frames / 4 fps = 0.5 s, walk 3 / 10
// = 0.3 s. The last key of attack gives just a time, so the pose is back at its defaults there.
// Changing these numbers shifts the times the tests expect.
const char* kSet = R"([
  {"kind": "AnimationClip", "name": "AC_HeavySwing", "loop": false, "length": 1.0,
   "frames": ["heavy_0", "heavy_1"], "fps": 2, "events": [{"t": 0.5, "name": "hit"}]},
  {"kind": "AnimationSet", "name": "AS_Test", "defaultState": "idle", "states": [
    {"name": "idle", "fps": 4, "loop": true, "frames": ["idle_0", "idle_1"]},
    {"name": "walk", "fps": 10, "loop": true, "frames": ["walk_0", "walk_1", "walk_2"],
     "events": [{"t": 0.0, "name": "step"}]},
    {"name": "attack", "loop": false, "next": "walk", "length": 0.4,
     "keys": [{"t": 0, "offset": [0, 0]}, {"t": 0.2, "offset": [0, 1], "scale": 2}, {"t": 0.4}],
     "events": [{"t": 0.2, "name": "hit"}]},
    {"name": "death", "loop": false, "length": 0.5, "frames": ["dead"]}
  ]},
  {"kind": "Prefab", "name": "P_Animated", "components": [
    {"type": "Sprite", "sprite": "idle_0"},
    {"type": "Animator", "animationSet": "AS_Test", "overrides": {"death": "AC_HeavySwing"}}]}
])";

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The prefab refers to its animation set and its override by name, so the assets are loaded,
    // resolved and made current before it is instantiated.
    db.AddJsonText(kSet);
    db.Resolve();
    AssetDatabase::SetCurrent(&db);
    node = scene.Instantiate(*db.Get<Prefab>("P_Animated"));
    anim = node->GetComponent<Animator>();
    sprite = node->GetComponent<Sprite>();
    anim->OnAnimationEvent.Subscribe([this](const std::string& e) { events.push_back(e); });
    anim->OnOneShotEnded.Subscribe([this](const std::string& s) { ended.push_back(s); });
  }
  // The current database is a pointer to a member of this fixture, so it is cleared before the
  // fixture is destroyed.
  void TearDown() override { AssetDatabase::SetCurrent(nullptr); }
  void Frames(int n, double dt = 0.05) {
    for (int i = 0; i < n; ++i) scene.Tick(dt);
  }

  // db is declared before scene and so outlives it: members are destroyed in reverse order, and
  // animators hold pointers to assets in db.
  AssetDatabase db;
  Scene scene{"AnimatorTest"};
  Node* node = nullptr;
  Animator* anim = nullptr;
  Sprite* sprite = nullptr;
  std::vector<std::string> events, ended;
};

TEST_F(AnimatorTest, StartsInDefaultStateAndCyclesFrames) {
  Frames(1);
  EXPECT_EQ(anim->CurrentState(), "idle");
  EXPECT_EQ(sprite->spriteId, "idle_0");
  Frames(5);  // 0.3 s at 4 fps -> second frame
  EXPECT_EQ(sprite->spriteId, "idle_1");
  Frames(5);  // 0.55 s -> wraps to the first frame
  EXPECT_EQ(sprite->spriteId, "idle_0");
  // 0.55 s is 1.1 cycles of 0.5 s; a loop reports the fraction of its current cycle, 0.1.
  EXPECT_NEAR(anim->NormalizedTime(), 0.55f / 0.5f - 1.0f, 1e-3f);
}

TEST_F(AnimatorTest, ReplayingTheCurrentLoopKeepsItRunning) {
  Frames(1);
  anim->Play("walk");
  Frames(2);
  float t = anim->StateTime();
  anim->Play("walk");
  EXPECT_FLOAT_EQ(anim->StateTime(), t);
  anim->Play("walk", true);
  EXPECT_FLOAT_EQ(anim->StateTime(), 0.0f);
}

TEST_F(AnimatorTest, OneShotPoseEventsAndReturnToItsNextState) {
  Frames(1);
  anim->Play("attack");
  EXPECT_TRUE(anim->IsInOneShot());
  Frames(2, 0.1);  // t = 0.2: peak of the pose, the hit event passed
  EXPECT_NEAR(sprite->pose.offset.y, 1.0f, 1e-4f);
  EXPECT_NEAR(sprite->pose.scale.x, 2.0f, 1e-4f);
  EXPECT_EQ(events, std::vector<std::string>{"hit"});
  EXPECT_NEAR(anim->NormalizedTime(), 0.5f, 1e-4f);
  Frames(1, 0.1);  // t = 0.3: halfway back
  // Between the key at 0.2 (y = 1) and the one at 0.4 (y = 0) the offset is interpolated: 0.3
  // gives 0.5.
  EXPECT_NEAR(sprite->pose.offset.y, 0.5f, 1e-4f);
  Frames(1, 0.11);  // past 0.4: done
  EXPECT_EQ(ended, std::vector<std::string>{"attack"});
  EXPECT_EQ(anim->CurrentState(), "walk");  // the state's own "next"
  EXPECT_FALSE(anim->IsInOneShot());
  EXPECT_EQ(sprite->pose, AnimationPose{});
  // walk's event at t = 0 fires when walk begins its first frame.
  Frames(1, 0.01);
  EXPECT_EQ(events.back(), "step");
}

TEST_F(AnimatorTest, LoopEventsFireOncePerCycle) {
  Frames(1);
  anim->Play("walk");
  // Drops whatever Play itself raised, so the four steps counted below come from the ticks.
  events.clear();
  // walk is 0.3 s long; 1.0 s passes in steps of 0.05 -> cycles start at 0, 0.3, 0.6, 0.9.
  Frames(20, 0.05);
  EXPECT_EQ(std::count(events.begin(), events.end(), "step"), 4);
}

TEST_F(AnimatorTest, PlayOneShotOfALoopWithDurationThenGivenState) {
  Frames(1);
  anim->PlayOneShot("walk", "idle", 0.5f);
  // One cycle of walk is 0.3 s, but the given duration decides: it still plays at 0.4 s and has
  // ended at 0.6 s, past 0.5.
  Frames(4, 0.1);
  EXPECT_EQ(anim->CurrentState(), "walk");
  Frames(2, 0.1);
  EXPECT_EQ(anim->CurrentState(), "idle");
  EXPECT_EQ(ended, std::vector<std::string>{"walk"});
}

TEST_F(AnimatorTest, OverrideReplacesTheClipOfAState) {
  Frames(1);
  anim->Play("death");  // overridden by the heavy swing clip from the prefab
  Frames(1, 0.01);
  EXPECT_EQ(sprite->spriteId, "heavy_0");
  EXPECT_FLOAT_EQ(anim->CurrentLength(), 1.0f);
  // 0.61 s in: at 2 fps the second frame starts at 0.5 s, where the hit event also lies.
  Frames(6, 0.1);
  EXPECT_EQ(sprite->spriteId, "heavy_1");
  EXPECT_EQ(events, std::vector<std::string>{"hit"});
  anim->ClearOverride("death");
  anim->Play("death");
  Frames(1, 0.01);
  EXPECT_EQ(sprite->spriteId, "dead");
  // 0.51 s, just past the state's own length of 0.5, which counts again now that the override is
  // gone.
  Frames(5, 0.1);
  // death names no next state: back to the default.
  EXPECT_EQ(anim->CurrentState(), "idle");
}

TEST_F(AnimatorTest, UnknownStateWarnsOnceAndKeepsPlaying) {
  Frames(1);
  LogCapture log;
  EXPECT_FALSE(anim->Play("fly"));
  EXPECT_FALSE(anim->Play("fly"));
  EXPECT_EQ(log.Count("has no state fly"), 1);
  EXPECT_EQ(anim->CurrentState(), "idle");
}

TEST_F(AnimatorTest, TargetsFollowTheNodeAsItsPartsComeAndGo) {
  // A node with no target of its own animates the targets below it.
  Node* holder = scene.CreateNode("Holder");
  auto* a = holder->AddComponent<Animator>();
  a->animationSet = db.Get<AnimationSet>("AS_Test");
  Frames(1);
  auto* first = scene.CreateNode("First", holder)->AddComponent<Sprite>();
  Frames(1);
  EXPECT_EQ(first->spriteId, "idle_0") << "a target added after the animator started";
  Node* second = scene.CreateNode("Second", holder);
  auto* secondSprite = second->AddComponent<Sprite>();
  // first is freed during the coming ticks, so it must not be read after this point.
  scene.Destroy(&first->GetNode());
  Frames(6);  // freed at the end of the first of these frames; 0.35 s in: the second frame
  EXPECT_EQ(secondSprite->spriteId, "idle_1");
  // A target on the node itself takes over from the ones below.
  auto* own = holder->AddComponent<Sprite>();
  Frames(1);
  EXPECT_EQ(own->spriteId, "idle_1");
  // A marker that the animator would overwrite on the next tick if it still drove this sprite.
  secondSprite->spriteId = "left alone";
  Frames(1);
  EXPECT_EQ(secondSprite->spriteId, "left alone");
}

// Each channel blends between its own keys, whatever the other channels key in between, holds
// its first key before it and its last after it, and a looping clip wraps its time.
TEST(AnimationClipTest, EachChannelBlendsBetweenItsOwnKeys) {
  AssetDatabase db;
  db.AddJsonText(R"({"kind": "AnimationClip", "name": "AC_Channels", "loop": true, "length": 2, "keys": [
    {"t": 0, "offset": [0, 0], "alpha": 1}, {"t": 0.5, "scale": 2}, {"t": 1, "offset": [4, 2], "rotation": 90},
    {"t": 1.5, "alpha": 0}, {"t": 1.8, "offset": [0, 0]}]})");
  db.Resolve();
  const AnimationClip* clip = db.Get<AnimationClip>("AC_Channels");
  ASSERT_NE(clip, nullptr);
  struct Case {
    float t;
    Vec2 offset;
    float alpha;
  };
  const Case cases[] = {{0, {0, 0}, 1},
                        {0.25f, {1, 0.5f}, 5.0f / 6},
                        {0.75f, {3, 1.5f}, 0.5f},
                        {1.25f, {2.75f, 1.375f}, 1.0f / 6},
                        {1.75f, {0.25f, 0.125f}, 0},
                        {1.9f, {0, 0}, 0},
                        {2.25f, {1, 0.5f}, 5.0f / 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE("t " + std::to_string(c.t));
    const AnimationPose p = clip->PoseAt(c.t);
    EXPECT_NEAR(p.offset.x, c.offset.x, 1e-5f);
    EXPECT_NEAR(p.offset.y, c.offset.y, 1e-5f);
    EXPECT_NEAR(p.alpha, c.alpha, 1e-5f);
    EXPECT_EQ(p.scale, (Vec2{2, 2}));  // one key: held on both sides
    EXPECT_EQ(p.rotation, 90);
  }
}

TEST_F(AnimatorTest, AnimatorWithoutSetDoesNothing) {
  Node* bare = scene.CreateNode("Bare");
  auto* a = bare->AddComponent<Animator>();
  auto* s = bare->AddComponent<Sprite>();
  s->spriteId = "kept";
  Frames(2);
  EXPECT_EQ(a->CurrentState(), "");
  EXPECT_EQ(s->spriteId, "kept");
}

}  // namespace
}  // namespace ev
