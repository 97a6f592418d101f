/*
 * Drives the bat's whole life on simulated time: a manager built from a settings asset sends a bat
 * out, the bat flies, leaves or is tapped, and a tap leads to an offer panel. Make builds the
 * manager in the scene, and the tests then move the clock with Step, so waits of minutes cost only
 * frames. Loot is asked from the manager directly, without a bat.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "economy/loot.h"
#include "engine/prefab.h"
#include "production/boost/bug_manager.h"
#include "production/boost/glow_bat.h"
#include "support/scene_fixture.h"

namespace ev::test {
namespace {

class BugTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    AddAssets(R"([
      {"kind": "ResourceType", "name": "RT_Gold", "Name": "Gold"},
      {"kind": "Prefab", "name": "P_Bat", "components": [{"type": "GlowBat"}]},
      {"kind": "LootPool", "name": "LP_Coins", "Entries": [
        {"kind": "LootEntryResource", "Type": "RT_Gold", "Min": 5, "Max": 5}]},
      {"kind": "BugSettings", "name": "WithLoot", "GlowBat": "P_Bat", "LootPools": ["LP_Coins"]},
      {"kind": "BugSettings", "name": "NoLoot", "GlowBat": "P_Bat"}
    ])");
  }
  // Settings are chosen by asset name. The one step lets the manager start up, so GlowBatPtr can
  // be used as soon as this returns.
  BugManager* Make(const std::string& settings) {
    auto* bm = CreateNode("BugManager")->AddComponent<BugManager>(Assets().Get<BugSettings>(settings));
    Step();
    return bm;
  }
};

struct OfferSpy : IBugOfferPanel {
  int shown = 0;
  void Show() override { ++shown; }
};

TEST_F(BugTest, ABatComesEveryThreeMinutesAndLeavesAboutAMinuteLater) {
  BugManager* bm = Make("WithLoot");
  ASSERT_NE(bm->GlowBatPtr, nullptr);
  Step(179, 1.0);
  EXPECT_EQ(bm->BugsCreated(), 0);
  Step(2, 1.0);
  EXPECT_EQ(bm->BugsCreated(), 1);
  EXPECT_TRUE(bm->GlowBatPtr->IsActive());
  const Vec3 start = bm->GlowBatPtr->GetNode().LocalPosition();  // one long frame into its flight
  EXPECT_GT(std::hypot(start.x, start.y), 5.0f);
  EXPECT_LT(std::hypot(start.x, start.y), 10.5f);
  Step(50, 1.0);
  EXPECT_TRUE(bm->GlowBatPtr->IsActive());
  Step(7, 1.0);  // 45 s wandering, 10 s leaving
  EXPECT_FALSE(bm->GlowBatPtr->IsActive());
  EXPECT_FALSE(bm->GlowBatPtr->GetNode().ActiveSelf());
  // The steps now add up to 363 s, just past twice 180. The second bat is due three minutes after
  // the first appeared, not after it left; counted from its leaving, it would come only at about
  // 415 s.
  Step(125, 1.0);
  EXPECT_EQ(bm->BugsCreated(), 2);
}

TEST_F(BugTest, TheBatLeavesOnTheOppositeSideTwiceAsFarOut) {
  BugManager* bm = Make("WithLoot");
  bm->GlowBatPtr->Activate(90);
  const Vec3 p = bm->GlowBatPtr->GetNode().LocalPosition();
  EXPECT_NEAR(p.x, 10.0f, 1e-4);
  EXPECT_NEAR(p.y, 0.0f, 1e-4);
  EXPECT_FLOAT_EQ(p.z, -5.0f);
  EXPECT_NEAR(bm->GlowBatPtr->EndPoint().x, -20.0f, 1e-4);
  EXPECT_NEAR(bm->GlowBatPtr->EndPoint().y, 0.0f, 1e-4);
}

TEST_F(BugTest, ATapCountsWithinOneAndAHalfUnitsAndOpensTheOfferHalfASecondLater) {
  struct Case {
    float distance;
    bool taps;
  } cases[] = {{1.4f, true}, {1.5f, true}, {1.6f, false}};
  for (const Case& c : cases) {
    BugManager* bm = Make("WithLoot");
    OfferSpy offer;
    bm->AdPanel = &offer;
    GlowBat* bat = bm->GlowBatPtr;
    bat->Activate(0);
    const Vec3 at = bat->GetNode().Position();
    // The factors 0.6 and 0.8 make an offset exactly c.distance long: 1.5 becomes (0.9, 1.2). Both
    // axes take part, so a check of x or y alone would not pass the 1.6 row.
    EXPECT_EQ(bat->TryTap({at.x + c.distance * 0.6f, at.y + c.distance * 0.8f}), c.taps) << c.distance;
    EXPECT_EQ(bat->IsActive(), !c.taps);
    // Twenty frames are 0.33 s, before the half second; twenty more make 0.67 s, after it.
    Step(20, 1.0 / 60);
    EXPECT_EQ(offer.shown, 0);
    Step(20, 1.0 / 60);
    EXPECT_EQ(offer.shown, c.taps ? 1 : 0) << c.distance;
    EXPECT_FALSE(bat->TryTap(at.xy()) && c.taps);  // a tapped bat takes no second tap
    // The manager holds a pointer to this row's offer, so the scene goes before the offer leaves
    // scope.
    DestroyScene();
  }
}

TEST_F(BugTest, LootComesFromThePoolsAndNoPoolsGiveNone) {
  BugManager* withLoot = Make("WithLoot");
  auto loot = withLoot->GetNextLoot();
  ASSERT_NE(loot, nullptr);
  // Min and Max are both 5 in the pool, which makes the rolled amount exact.
  EXPECT_DOUBLE_EQ(std::get<ResourceData>(loot->GetLoot()).Amount, 5.0);
  DestroyScene();
  EXPECT_EQ(Make("NoLoot")->GetNextLoot(), nullptr);
}

}  // namespace
}  // namespace ev::test
