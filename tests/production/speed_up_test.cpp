/*
 * Checks the purchases that shorten waiting: rushing queued jobs, skipping time and buying a buff.
 * The tests act through the shop items and then read the result from the keeper, the generator,
 * the buff manager and the stored preferences. MakeAll has to come first in a test, because SetUp
 * creates neither the keeper nor the boost objects.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/log.h"
#include "production/boost_fixture.h"
#include "production/boost/repeatable_purchase.h"
#include "production/boost/rush_item.h"
#include "production/time_keeper.h"
#include "run/run_links.h"

namespace ev::test {
namespace {

class SpeedUpsTest : public BoostFixture {
 protected:
  TimeKeeper* keeper = nullptr;
  void SetUp() override {
    BoostFixture::SetUp();
    TimeKeeper::ResetProcessState();
  }
  void TearDown() override {
    RunLinks::Reset();
    BoostFixture::TearDown();
    TimeKeeper::ResetProcessState();
  }
  void MakeAll() {
    keeper = CreateNode("TimeKeeper")->AddComponent<TimeKeeper>();
    MakeBoost();
  }
  // A group without a queue counts as 0, the same as an emptied one.
  size_t Queued(const std::string& g) {
    const TimeKeeper::Queue* q = keeper->GetDataByType(g);
    return q ? q->size() : 0;
  }
};

TEST_F(SpeedUpsTest, ARushFinishesItsAmountFromTheHeadOrTheWholeQueue) {
  MakeAll();
  struct Case {
    int amount;
    int finished;
    size_t left;
  } cases[] = {{1, 1, 2}, {-1, 3, 0}, {5, 3, 0}, {0, 0, 3}};
  // With three jobs queued, -1 takes the whole queue, 5 stops at the three there are, and 0
  // touches nothing.
  for (const Case& c : cases) {
    // The case before may leave jobs behind, two of them after the amount 1, and they would spoil
    // the next count.
    keeper->ClearEntries("PR_Smelter", false);
    for (int i = 0; i < 3; ++i) keeper->AddTimer("PR_Smelter", 60);
    EXPECT_EQ(RushItem::Rush("PR_Smelter", c.amount), c.finished) << c.amount;
    EXPECT_EQ(Queued("PR_Smelter"), c.left) << c.amount;
  }
  EXPECT_EQ(RushItem::Rush("PR_Empty", -1), 0);
}

TEST_F(SpeedUpsTest, ARushOfAManualRunMakesItReadyToCollect) {
  MakeAll();
  keeper->AddTimer("PR_Forge", 600, {}, false);
  keeper->AddTimer("PR_Forge", 600, {}, false);
  EXPECT_EQ(RushItem::Rush("PR_Forge", 1), 1);
  Step(3);
  // A manual job stays at the head until it is collected, so the rush leaves both jobs queued.
  ASSERT_EQ(Queued("PR_Forge"), 2u);
  EXPECT_TRUE(keeper->GetNextTimeData("PR_Forge")->HasFinished);
}

TEST_F(SpeedUpsTest, ATimeSkipReachesQueuesGeneratorLastPlayedAndTheEarningsPanel) {
  MakeAll();
  keeper->AddTimer("PR_Smelter", 5000);
  generator->IncreasePower();
  Prefs().SetString("lastTimePlayed", "2026-01-01T00:10:00.000Z");
  AddAssets(R"([{"kind": "RP_TimeSkip", "name": "RP_Hour", "Name": "Skip an hour", "TimeReducedInSeconds": 3600}])");
  Assets().Get<RP_TimeSkip>("RP_Hour")->Purchase();
  // 5000 s less the 3600 skipped leaves 1400.
  EXPECT_NEAR(keeper->GetNextTimeData("PR_Smelter")->TimeRemaining / 1000.0, 1400.0, 0.5);
  EXPECT_EQ(generator->BuffCount, 0);  // the hour it had left is skipped
  EXPECT_DOUBLE_EQ(Amount("RT_Power"), 600.0);
  // An hour before 00:10 on 1 January falls on the last day of the old year.
  EXPECT_EQ(*ParseUtc(Prefs().GetString("lastTimePlayed")), *ParseUtc("2025-12-31T23:10:00Z"));
  EXPECT_EQ(RunLinks::LastPanelRequested(), "[Panel] Game HUD");
  // Without a stored moment it counts back from now.
  Prefs().DeleteKey("lastTimePlayed");
  // Two items skip 2 x 3600 = 7200 s.
  Assets().Get<RP_TimeSkip>("RP_Hour")->Grant(2);
  EXPECT_DOUBLE_EQ(SecondsBetween(*ParseUtc(Prefs().GetString("lastTimePlayed")), Clock().UtcNow()), 7200.0);
}

TEST_F(SpeedUpsTest, ABoughtBuffIsActivatedAndMergesWithAnEqualOne) {
  MakeAll();
  AddAssets(R"([{"kind": "RP_Buff", "name": "RP_Dmg", "Name": "Sharpened", "BuffData": "B_Shop",
                 "Costs": [{"Cost": [{"Type": "RT_Gems", "Amount": 5}]}]}])");
  auto* item = Assets().Get<RP_Buff>("RP_Dmg");
  item->Purchase();
  item->Purchase();
  ASSERT_EQ(buffs->ActiveBuffs().size(), 1u);
  // The second purchase adds its time to the running entry: 600 + 600 s.
  EXPECT_FLOAT_EQ(buffs->ActiveBuffs()[0].TimeLeft, 1200.0f);
  ASSERT_NE(item->GetRelevantCost(), nullptr);
  EXPECT_DOUBLE_EQ(item->GetRelevantCost()->Cost[0].Amount, 5.0);
}

}  // namespace
}  // namespace ev::test
