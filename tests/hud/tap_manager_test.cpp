/*
 * Feeds pointer and key input frame by frame and checks what it triggers. The tap manager turns a
 * press or a held touch into taps, limited by a fixed pause and a repeat timer set by the tap
 * speed stat, and passes them to the registered tappables. One such tappable runs a skill through
 * a proxy entity placed at the touch, and the targeted skill manager does the same at the pointer
 * for a key. Input has to be set before the step that reads it, and a new input frame begun before
 * the next, or one press would count again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "combat/entity.h"
#include "combat/tapping/tap_manager.h"
#include "combat/tapping/tap_point_follower.h"
#include "combat/tapping/tapable.h"
#include "combat/skill.h"
#include "combat/tapping/tapable_attack.h"
#include "combat/tapping/targeted_skill_manager.h"
#include "core/statistic_manager.h"
#include "engine/input.h"
#include "engine/physics2d.h"
#include "engine/prefab.h"
#include "engine/time.h"
#include "hud/hud_fixture.h"

namespace ev {
namespace {

// Records the frame of every tap it receives.
class CountingTapable : public Tapable {
 public:
  // Frame numbers, not seconds, so that the gaps between taps compare as whole frames.
  std::vector<long> tapFrames;
  void Tap(int damage) override {
    tapFrames.push_back(Time::frameCount);
    lastDamage = damage;
  }
  int lastDamage = 0;
};

class TapManagerTest : public test::HudFixture {
 protected:
  void SetUp() override {
    HudFixture::SetUp();
    AddCombatAssets();
    manager = CreateNode("TapManager")->AddComponent<TapManager>();
  }
  // Feeds one frame of pointer input: pressed (down) or held, at a world point (the test
  // has no camera, so screen and world coincide).
  void Frame(bool held, Vec2 at = {0, 0}) {
    // Input comes before the step, so the manager sees it in that same frame. Consecutive calls
    // with held set form one long touch; a call without it lifts the finger and makes the next
    // press a fresh one.
    Input::BeginFrame();
    if (held) Input::PressPointer(at);
    else Input::ReleasePointer(at);
    Step();
  }
  // The half rounds to the nearest frame: 6.0 s gives 360. The finger is still down on return, so
  // the caller ends the touch with a released frame.
  void Hold(double seconds, Vec2 at = {0, 0}) {
    const int frames = static_cast<int>(seconds * 60 + 0.5);
    for (int i = 0; i < frames; ++i) Frame(true, at);
  }
  // Differences between neighbours: taps on frames 3, 18 and 33 give 15 and 15. Fewer than two
  // taps give an empty list, which would let a loop over the gaps pass without checking anything.
  static std::vector<long> Gaps(const std::vector<long>& frames) {
    std::vector<long> out;
    for (size_t i = 1; i < frames.size(); ++i) out.push_back(frames[i] - frames[i - 1]);
    return out;
  }
  TapManager* manager = nullptr;
};

TEST_F(TapManagerTest, HeldTouchRepeatsAfterTheDelayAndTheTapSpeed) {
  // After a tap: 0.25 s (15 frames) of pause, then the repeat timer counts down from the
  // tap speed, starting on the frame the pause ends (a frame either way from the rounding of
  // the frame times).
  struct Case {
    float tapSpeed;
    // Pause plus repeat time, less the one frame they share: a speed of 0.5 gives 15 + 30 - 1 = 44
    // and 2.0 gives 15 + 120 - 1 = 134. At 0 only the pause of 15 is left.
    long gapFrames;
  } cases[] = {{0.0f, 15}, {0.25f, 29}, {2.0f, 134}, {0.5f, 44}, {1.0f, 74}};
  for (const Case& c : cases) {
    SetPlayerStat("ST_TapSpeed", c.tapSpeed);
    auto* t = CreateNode("Tapable")->AddComponent<CountingTapable>();
    // Long enough for the slowest case: with 134 frames between taps, 360 frames hold three taps
    // and so two gaps.
    Hold(6.0);
    Frame(false);
    ASSERT_GE(t->tapFrames.size(), 3u) << "tap speed " << c.tapSpeed;
    for (long gap : Gaps(t->tapFrames)) EXPECT_NEAR(gap, c.gapFrames, 1) << "tap speed " << c.tapSpeed;
    // Never faster than the pause between taps.
    for (long gap : Gaps(t->tapFrames)) EXPECT_GE(gap, 15);
    GetScene().Destroy(&t->GetNode());
    // Half a second without a touch lets the pause run out, so the next case starts with a press
    // that is accepted.
    Step(30);
  }
}

TEST_F(TapManagerTest, PressesDuringThePauseAreNotSeen) {
  // A repeat time far longer than the test, so that a second tap can only come from a fresh press.
  SetPlayerStat("ST_TapSpeed", 5.0f);
  auto* t = CreateNode("Tapable")->AddComponent<CountingTapable>();
  Frame(true);
  Frame(false);
  // Quick presses inside the 0.25 s pause.
  for (int i = 0; i < 5; ++i) {
    Frame(true);
    Frame(false);
  }
  EXPECT_EQ(t->tapFrames.size(), 1u);
  // The frames so far number 12, still within the 15 of the pause; ten more take it past the end.
  Step(10);
  Frame(true);  // past the pause: a fresh press taps even though the repeat timer still runs
  EXPECT_EQ(t->tapFrames.size(), 2u);
  // Only accepted taps are counted: seven presses were made and two got through.
  EXPECT_DOUBLE_EQ(StatisticManager::GetStatistic(StatisticManager::StatisticTypes::TAPS, "all"), 2.0);
  EXPECT_EQ(t->lastDamage, 1);
}

TEST_F(TapManagerTest, TapsOverTheInterfaceAreIgnoredUnlessForced) {
  auto* t = CreateNode("Tapable")->AddComponent<CountingTapable>();
  Input::uiHitTest = [](Vec2 p) { return p.y > 10; };  // the interface covers the top
  Frame(true, {0, 20});
  Frame(false, {0, 20});
  EXPECT_TRUE(t->tapFrames.empty());
  // A press on the interface is left out of the statistic as well, not just kept from the
  // tappable.
  EXPECT_DOUBLE_EQ(StatisticManager::GetStatistic(StatisticManager::StatisticTypes::TAPS, "all"), 0.0);
  Frame(true, {0, 0});
  EXPECT_EQ(t->tapFrames.size(), 1u);
  Frame(false);
  // Waits out the pause from the last tap, so the next press depends on ForceEnable alone.
  Step(20);
  manager->ForceEnable = true;
  Frame(true, {0, 20});
  EXPECT_EQ(t->tapFrames.size(), 2u);
}

TEST_F(TapManagerTest, ColliderTappablesNeedTheTouchNearTheirCollider) {
  Node* n = CreateNode("Pile");
  n->SetPosition(Vec3{0, 0, 0});
  auto* col = n->AddComponent<Collider2D>();
  col->radius = 0.5f;
  auto* near = n->AddComponent<CountingTapable>();
  near->useColliderForTap = true;
  // Added to the collider's radius of 0.5, this gives a reach of 1.0 from the centre: touches at
  // 0.9 and 0.95 hit, one at 1.1 misses.
  near->ExtraTapDistanceForColliders = 0.5f;
  // Does not ask for a collider, so every accepted touch reaches it. It proves that a miss on the
  // pile came from the distance and not from a tap that was swallowed.
  auto* anywhere = CreateNode("Everywhere")->AddComponent<CountingTapable>();
  Step();
  struct Case {
    Vec2 touch;
    bool hits;
  } cases[] = {{{0.9f, 0}, true}, {{0, -0.95f}, true}, {{1.1f, 0}, false}, {{3, 3}, false}};
  size_t expectedNear = 0, expectedAnywhere = 0;
  for (const Case& c : cases) {
    Frame(true, c.touch);
    Frame(false, c.touch);
    Step(20);
    if (c.hits) ++expectedNear;
    ++expectedAnywhere;
    EXPECT_EQ(near->tapFrames.size(), expectedNear) << c.touch.x << "," << c.touch.y;
    EXPECT_EQ(anywhere->tapFrames.size(), expectedAnywhere);
  }
  // Without a collider of its own a collider tappable is never reached.
  auto* bare = CreateNode("Bare")->AddComponent<CountingTapable>();
  bare->useColliderForTap = true;
  Frame(true, {0, 0});
  EXPECT_TRUE(bare->tapFrames.empty());
  // The same touch did reach the pile, so the bare one was passed over for its missing collider.
  EXPECT_EQ(near->tapFrames.size(), expectedNear + 1);
}

TEST_F(TapManagerTest, InactiveTappablesAreNotTapped) {
  auto* t = CreateNode("Tapable")->AddComponent<CountingTapable>();
  // Switched off before its first frame, so it must not appear in the manager's list either.
  t->GetNode().SetActive(false);
  Frame(true);
  EXPECT_TRUE(t->tapFrames.empty());
  EXPECT_TRUE(manager->Tapables().empty());
}

TEST_F(TapManagerTest, TapAttackStrikesWhereTheFieldIsTouched) {
  AddAssets(R"({"kind": "Prefab", "name": "P_TapAttack", "components": [
    {"type": "TapableAttack", "SkillOnTap": "SK_TestBlast", "FakeEntity": "P_BombProxy", "ZOffset": 0.5},
    {"type": "TapPointFollower"}]})");
  Node* attack = GetScene().Instantiate(*Assets().Get<Prefab>("P_TapAttack"));
  auto* near = GetScene().Instantiate(*Assets().Get<Prefab>("P_Dummy"), Vec3{4, 4, 0})->GetComponent<Entity>();
  auto* far = GetScene().Instantiate(*Assets().Get<Prefab>("P_Dummy"), Vec3{-4, 4, 0})->GetComponent<Entity>();
  Step(2);
  const float full = near->GetCurHealth();
  ASSERT_GT(full, 0);
  // Touches 0.3 units beside the near dummy and more than 8 from the far one, so only the near one
  // may lose the blast's 30 health.
  Frame(true, {4.3f, 4});
  Step(2);
  auto* tap = attack->GetComponent<TapableAttack>();
  ASSERT_NE(tap->Proxy(), nullptr);
  EXPECT_EQ(tap->Proxy()->Faction, Entity::FactionTypes::PLAYER);
  EXPECT_NEAR(tap->Proxy()->GetNode().Position().x, 4.3f, 1e-4f);
  // The depth comes from the ZOffset in the prefab, while x and y come from the touch.
  EXPECT_NEAR(tap->Proxy()->GetNode().Position().z, 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(near->GetCurHealth(), full - 30);
  EXPECT_FLOAT_EQ(far->GetCurHealth(), full);
}

TEST_F(TapManagerTest, KeyedSkillRunsAtThePointerOnlyForItsKey) {
  auto* keyed = CreateNode("Keyed")->AddComponent<TargetedSkillManager>();
  auto* proxy = GetScene().Instantiate(*Assets().Get<Prefab>("P_BombProxy"))->GetComponent<Entity>();
  keyed->SetFakeEntity(proxy);
  keyed->Skills.push_back({"B", Assets().Get<Skill>("SK_TestBlast")});
  auto* target = GetScene().Instantiate(*Assets().Get<Prefab>("P_Dummy"), Vec3{-2, 5, 0})->GetComponent<Entity>();
  Step(2);
  const float full = target->GetCurHealth();
  Input::BeginFrame();
  Input::MovePointer({-2.2f, 5});
  Input::PressKey("N");  // another key: nothing
  Step(2);
  EXPECT_FLOAT_EQ(target->GetCurHealth(), full);
  // Begins a new input frame so that the earlier key is no longer down; the pointer keeps the
  // place it was moved to before.
  Input::BeginFrame();
  Input::PressKey("B");
  Step();
  Input::BeginFrame();  // the key went down once
  Step();
  EXPECT_FLOAT_EQ(target->GetCurHealth(), full - 30);
  EXPECT_EQ(proxy->Faction, Entity::FactionTypes::PLAYER);
  EXPECT_NEAR(proxy->GetNode().Position().x, -2.2f, 1e-4f);
}

TEST_F(TapManagerTest, EveryKeyPressStartsWithFreshScratchData) {
  // With AllowMultipleHits off, the attack strikes a target once per run. If the record of who was
  // hit outlived a key press, the second press would do no damage and health would stay at 30
  // below full instead of 60.
  AddAssets(R"([{"kind": "Skill", "name": "SK_OnceBlast", "Actions": [
    {"kind": "A_Attack", "Shape": "CIRCLE", "TargetType": "SELF", "AttackSize": [1, 0], "AllowMultipleHits": false}]}])");
  auto* keyed = CreateNode("Keyed")->AddComponent<TargetedSkillManager>();
  auto* proxy = GetScene().Instantiate(*Assets().Get<Prefab>("P_BombProxy"))->GetComponent<Entity>();
  keyed->SetFakeEntity(proxy);
  keyed->Skills.push_back({"B", Assets().Get<Skill>("SK_OnceBlast")});
  auto* target = GetScene().Instantiate(*Assets().Get<Prefab>("P_Dummy"), Vec3{-2, 5, 0})->GetComponent<Entity>();
  Step(2);
  const float full = target->GetCurHealth();
  for (int press = 1; press <= 2; ++press) {
    Input::BeginFrame();
    Input::MovePointer({-2.2f, 5});
    Input::PressKey("B");
    Step();
    // Clears the key press before further frames run, so that each pass of the loop is exactly one
    // use of the skill.
    Input::BeginFrame();
    Step(2);
    EXPECT_FLOAT_EQ(target->GetCurHealth(), full - press * 30) << "press " << press;
  }
}

}  // namespace
class GameSceneKeys : public test::SceneFixture {};

TEST_F(GameSceneKeys, TheGameSceneRunsItsKeyedSkillAtThePointer) {
  LoadGameData();
  BuildGameScene();
  Step(2);
  auto* keyed = GetScene().FindObjectOfType<TargetedSkillManager>(true);
  ASSERT_NE(keyed, nullptr);
  ASSERT_NE(keyed->FakeEntityPtr(), nullptr);
  ASSERT_FALSE(keyed->Skills.empty());
  Input::BeginFrame();
  Input::MovePointer({200, 300});
  // Takes the key from the scene's own list, so the test holds whichever key the data binds to the
  // first skill.
  Input::PressKey(keyed->Skills[0].Key);
  Step();
  // Here a camera lies between screen and world, so the pointer's place has to be converted before
  // it is compared with the proxy's.
  const Vec2 aimed = Input::PointerWorldPosition();
  // The camera climbs after the key is read: within a frame's climb of the pointer.
  EXPECT_NEAR(keyed->FakeEntityPtr()->GetNode().Position().x, aimed.x, 0.5f);
  EXPECT_NEAR(keyed->FakeEntityPtr()->GetNode().Position().y, aimed.y, 0.5f);
  EXPECT_EQ(keyed->FakeEntityPtr()->Faction, Entity::FactionTypes::PLAYER);
}

}  // namespace ev
