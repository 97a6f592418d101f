#include <gtest/gtest.h>

#include <vector>

#include "engine/log.h"
#include "production/boost_fixture.h"
#include "production/boost/repeatable_purchase.h"
#include "production/boost/rush_item.h"
#include "production/boost/timer_queues.h"
#include "run/run_links.h"

namespace ev::test {
namespace {

// Queues as the timer keeper would hold them: runs per processor, finished from the head.
struct FakeQueues : ITimerQueues {
  std::map<std::string, int> queued;
  std::vector<double> skipped;
  int QueueLength(const std::string& id) override { return queued[id]; }
  void FinishEntry(const std::string& id, int count, bool updateImmediately) override {
    EXPECT_TRUE(updateImmediately);
    queued[id] -= std::min(count, queued[id]);
  }
  void ReduceTime(double seconds) override { skipped.push_back(seconds); }
};

class SpeedUpsTest : public BoostFixture {
 protected:
  FakeQueues queues;
  void SetUp() override {
    BoostFixture::SetUp();
    TimerQueues::Set(&queues);
  }
  void TearDown() override {
    TimerQueues::Set(nullptr);
    OfflineGainsCheck::Set(nullptr);
    RunLinks::Reset();
    BoostFixture::TearDown();
  }
};

TEST_F(SpeedUpsTest, ARushFinishesItsAmountFromTheHeadOrTheWholeQueue) {
  struct Case {
    int amount;
    int finished;
    int left;
  } cases[] = {{1, 1, 2}, {-1, 3, 0}, {5, 3, 0}, {0, 0, 3}};
  for (const Case& c : cases) {
    queues.queued["PR_Smelter"] = 3;
    EXPECT_EQ(RushItem::Rush("PR_Smelter", c.amount), c.finished) << c.amount;
    EXPECT_EQ(queues.queued["PR_Smelter"], c.left) << c.amount;
  }
  EXPECT_EQ(RushItem::Rush("PR_Empty", -1), 0);
  TimerQueues::Set(nullptr);
  LogCapture log;
  EXPECT_EQ(RushItem::Rush("PR_Smelter", 1), 0);
  EXPECT_TRUE(log.Contains("no timed queues"));
}

int forcedChecks = 0;

TEST_F(SpeedUpsTest, ATimeSkipReachesQueuesGeneratorLastPlayedAndTheEarningsPanel) {
  MakeBoost();
  generator->IncreasePower();
  forcedChecks = 0;
  OfflineGainsCheck::Set([](bool force) { forcedChecks += force ? 1 : 0; });
  Prefs().SetString("lastTimePlayed", "2026-01-01T00:10:00.000Z");
  AddAssets(R"([{"kind": "RP_TimeSkip", "name": "RP_Hour", "Name": "Skip an hour", "TimeReducedInSeconds": 3600}])");
  Assets().Get<RP_TimeSkip>("RP_Hour")->Purchase();
  EXPECT_EQ(queues.skipped, std::vector<double>{3600});
  EXPECT_EQ(generator->BuffCount, 0);  // the hour it had left is skipped
  EXPECT_DOUBLE_EQ(Amount("RT_Power"), 600.0);
  EXPECT_EQ(*ParseUtc(Prefs().GetString("lastTimePlayed")), *ParseUtc("2025-12-31T23:10:00Z"));
  EXPECT_EQ(forcedChecks, 1);
  EXPECT_EQ(RunLinks::LastPanelRequested(), "[Panel] Game HUD");
  // Without a stored moment it counts back from now.
  Prefs().DeleteKey("lastTimePlayed");
  Assets().Get<RP_TimeSkip>("RP_Hour")->Grant(2);
  EXPECT_DOUBLE_EQ(SecondsBetween(*ParseUtc(Prefs().GetString("lastTimePlayed")), Clock().UtcNow()), 7200.0);
}

TEST_F(SpeedUpsTest, ABoughtBuffIsActivatedAndMergesWithAnEqualOne) {
  MakeBoost();
  AddAssets(R"([{"kind": "RP_Buff", "name": "RP_Dmg", "Name": "Sharpened", "BuffData": "B_Shop",
                 "Costs": [{"Cost": [{"Type": "RT_Gems", "Amount": 5}]}]}])");
  auto* item = Assets().Get<RP_Buff>("RP_Dmg");
  item->Purchase();
  item->Purchase();
  ASSERT_EQ(buffs->ActiveBuffs().size(), 1u);
  EXPECT_FLOAT_EQ(buffs->ActiveBuffs()[0].TimeLeft, 1200.0f);
  ASSERT_NE(item->GetRelevantCost(), nullptr);
  EXPECT_DOUBLE_EQ(item->GetRelevantCost()->Cost[0].Amount, 5.0);
}

}  // namespace
}  // namespace ev::test
