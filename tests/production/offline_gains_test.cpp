#include <gtest/gtest.h>

#include "economy/resource_manager.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "production/production_fixture.h"
#include "production/ui_offline_gains.h"
#include "run/area_manager.h"
#include "run/wave_manager.h"

namespace ev::test {

namespace {
const char* kAssets = R"([
  {"kind": "ResourceType", "name": "RT_WaveCurrent"}, {"kind": "ResourceType", "name": "RT_WaveRound"},
  {"kind": "ResourceType", "name": "RT_WaveHighest"}, {"kind": "ResourceType", "name": "RT_WaveHighestPerPrestige"},
  {"kind": "ResourceType", "name": "RT_WaveHighestCompleted"},
  {"kind": "ResourceType", "name": "RT_WaveHighestCompletedPerPrestigeWon"},
  {"kind": "ResourceType", "name": "RT_Gold"}, {"kind": "ResourceType", "name": "RT_Scrap"},
  {"kind": "ResourceType", "name": "RT_OreA"}, {"kind": "ResourceType", "name": "RT_OreB"},
  {"kind": "ResourceType", "name": "RT_Slot2"}, {"kind": "ResourceType", "name": "RT_Slot3"},
  {"kind": "ResourceType", "name": "RT_MineLevel"},
  {"kind": "SkillType", "name": "SKT_Mine", "RT_Level": "RT_MineLevel"},
  {"kind": "HeroesAreaInfo", "name": "Z0", "SoftCurrency": "RT_Gold"},
  {"kind": "Prefab", "name": "P_AreaManager", "components": [{"type": "AreaManager", "Areas": ["Z0"],
    "AreaResources": [{"ResourcesInArea": ["RT_OreA", "RT_OreB"]}]}]},
  {"kind": "Prefab", "name": "P_UIOfflineGains", "components": [{"type": "UIOfflineGains",
    "SKT_Mining": "SKT_Mine", "ST_OfflineTime": "ST_OfflineTime",
    "DefaultResources": [{"Type": "RT_Gold"}, {"Type": "RT_Scrap"}, {"Type": "RT_Slot2"}, {"Type": "RT_Slot3"}],
    "OfflineGainValues": [{"Type": "RT_Scrap", "Value1": 2, "Value2": 1, "Value3": 1, "Value4": 0},
                          {"Type": "RT_Slot2", "Value1": 1, "Value2": 0, "Value3": 0, "Value4": 0},
                          {"Type": "RT_Slot3", "Value1": 1, "Value2": 2, "Value3": 4, "Value4": 0}]}]}
])";

class OfflineGainsTest : public ProductionFixture {
 protected:
  void SetUp() override {
    ProductionFixture::SetUp();
    AddAssets(kAssets);
    SetStat("ST_OfflineTime", 1);
  }
  // The game scene's part that matters here; the start-up check runs 0.1 s in.
  void Open() {
    ledger = CreateNode("Ledger")->AddComponent<ResourceManager>();
    CreateNode("Waves")->AddComponent<WaveManager>();
    GetScene().Instantiate(*Assets().Get<Prefab>("P_AreaManager"));
    gains = GetScene().Instantiate(*Assets().Get<Prefab>("P_UIOfflineGains"))->GetComponent<UIOfflineGains>();
    Step(12);
  }
  // Quit, stay away for the given time, start again.
  void AwayFor(double seconds) {
    Restart();
    Clock().Advance(seconds);
    Open();
  }
  double Amount(const std::string& n) { return ledger->GetAmount(Assets().Get<ResourceType>(n)); }
  double ShownOf(const std::string& n) {
    for (const ResourceData& r : gains->Shown)
      if (r.Type && r.Type->name == n) return r.Amount;
    return -1;
  }
  void SetAmount(const std::string& n, double a) { ledger->SetResource(Assets().Get<ResourceType>(n), a); }

  ResourceManager* ledger = nullptr;
  UIOfflineGains* gains = nullptr;
};

struct AwayCase {
  double seconds;
  float offlineStat;
  bool opens;
  int minutes;  // counted, as the gold slot shows at 5 gold a minute (highest wave 0: round(0.7 * 5) = 4)
  const char* timer;
  bool cap;
};
}  // namespace

TEST_F(OfflineGainsTest, AbsenceOpensThePanelWithTheCappedMinutes) {
  for (const AwayCase c : {AwayCase{59, 1, false, 0, "", false}, AwayCase{61, 1, true, 1, "01m 01s", false},
                           AwayCase{36000, 1, true, 240, "04h 00m 00s", true},
                           AwayCase{36000, 2.7f, true, 480, "08h 00m 00s", true},
                           AwayCase{36000, -1, true, 1, "00m 00s", true}}) {
    SetStat("ST_OfflineTime", c.offlineStat);
    Open();
    AwayFor(c.seconds);
    EXPECT_EQ(gains->IsOpen, c.opens) << c.seconds;
    if (c.opens) {
      EXPECT_EQ(ShownOf("RT_Gold"), 4 * c.minutes) << c.seconds << " s, stat " << c.offlineStat;
      EXPECT_EQ(gains->TimerText, c.timer);
      EXPECT_EQ(gains->CapReached, c.cap);
    }
    Restart();
    Prefs().DeleteAll();
  }
}

TEST_F(OfflineGainsTest, RatesFollowTheHighestWaveAndTheMiningLevel) {
  Open();
  SetAmount("RT_WaveHighest", 19);
  SetAmount("RT_MineLevel", 5);
  AwayFor(10 * 3600);
  // Gold: round(0.7 * (5 * 19 + 5)) = 70 a minute. Scrap (2, 1, 1, 0) at level 5: 2 * (1 + 0 + 5 - 1) = 10.
  // Slots 2 and 3 become the zone's own resources, each with the coefficients of its authored slot;
  // slot 3's (1, 2, 4, 0) would be negative at level 1, and pays nothing there instead.
  EXPECT_EQ(ShownOf("RT_Gold"), 16800);
  EXPECT_EQ(ShownOf("RT_Scrap"), 2400);
  EXPECT_EQ(ShownOf("RT_OreA"), 5 * 240);
  EXPECT_EQ(ShownOf("RT_OreB"), 3 * 240);
  gains->Double();
  EXPECT_EQ(ShownOf("RT_Gold"), 33600);
  EXPECT_EQ(gains->Caption, "Doubled Earnings...");
  EXPECT_TRUE(gains->ClaimOffered);
  EXPECT_FALSE(gains->DoubleOffered);
}

TEST_F(OfflineGainsTest, NegativeRateAtALowMiningLevelPaysNothing) {
  Open();
  SetAmount("RT_MineLevel", 0);
  AwayFor(3600);
  EXPECT_EQ(ShownOf("RT_OreB"), 0);  // 1 * (2 + 0 + 0 - 4) < 0
}

TEST_F(OfflineGainsTest, ClaimPaysOnceAndTheNextStartDoesNotPayAgain) {
  Open();
  AwayFor(3600);
  ASSERT_TRUE(gains->IsOpen);
  gains->Double();
  gains->Claim();
  gains->Claim();
  EXPECT_EQ(Amount("RT_Gold"), 2 * 4 * 60);
  EXPECT_FALSE(gains->IsOpen);
  AwayFor(30);
  EXPECT_FALSE(gains->IsOpen);
  EXPECT_EQ(Amount("RT_Gold"), 2 * 4 * 60);
}

TEST_F(OfflineGainsTest, AnUnclaimedPanelKeepsCountingFromTheOldMoment) {
  Open();
  AwayFor(600);
  ASSERT_TRUE(gains->IsOpen);
  EXPECT_EQ(ShownOf("RT_Gold"), 40);
  AwayFor(600);  // quit with the panel open: the first absence is counted again with the second
  EXPECT_EQ(ShownOf("RT_Gold"), 80);
}

TEST_F(OfflineGainsTest, TimeSkipCountsTheSkippedTimeBeyondTheCap) {
  SetStat("ST_OfflineTime", 0);  // no cap left at all
  Open();
  Clock().Advance(600);
  Prefs().SetString(UIOfflineGains::kLastTimePlayedKey, FormatUtc(Clock().UtcNow() - std::chrono::minutes(130)));
  gains->CheckTimer(true);
  EXPECT_EQ(ShownOf("RT_Gold"), 4 * 130);
  EXPECT_EQ(gains->TimerText, "02h 10m 00s");
}

// The wall clock moved while the game was closed: never a negative, unbounded or repeated payment.
TEST_F(OfflineGainsTest, ClockFaults) {
  Open();
  AwayFor(-86400);  // a day back: not away at all
  EXPECT_FALSE(gains->IsOpen);
  EXPECT_EQ(Amount("RT_Gold"), 0);

  AwayFor(86400 + 30 * 86400.0);  // a month ahead: capped
  ASSERT_TRUE(gains->IsOpen);
  EXPECT_EQ(ShownOf("RT_Gold"), 4 * 240);
  gains->Double();
  gains->Claim();
  const double paid = Amount("RT_Gold");

  // Back again, play, quit (the earlier moment is stored), then forward to where the claim
  // was: that stretch was paid already.
  AwayFor(-30 * 86400.0);
  AwayFor(30 * 86400.0);
  EXPECT_FALSE(gains->IsOpen);
  AwayFor(3600);  // real time after the paid moment counts as usual
  ASSERT_TRUE(gains->IsOpen);
  EXPECT_EQ(ShownOf("RT_Gold"), 4 * 60);
  EXPECT_EQ(Amount("RT_Gold"), paid);
}

TEST_F(OfflineGainsTest, UnreadableMomentWarnsAndCountsFromNow) {
  Open();
  Restart();
  Prefs().SetString(UIOfflineGains::kLastTimePlayedKey, "the day before yesterday");
  Clock().Advance(7200);
  LogCapture log;
  Open();
  EXPECT_TRUE(log.Contains("cannot be read; earnings while away count from now"));
  EXPECT_FALSE(gains->IsOpen);
  AwayFor(120);
  ASSERT_TRUE(gains->IsOpen);
  EXPECT_EQ(ShownOf("RT_Gold"), 8);
}

}  // namespace ev::test
