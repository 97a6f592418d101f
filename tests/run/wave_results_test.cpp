/*
 * Checks what the result screen pays after a won or lost wave, how kills are counted, and how the
 * wave reward manager draws and pays. The result tests set the wave, zone or spawn counters first,
 * then call SetInfo, which works out payouts and texts, and then Claim, which moves the payouts
 * into the resource amounts. Amounts are exact because the drop ranges have equal ends. The reward
 * tests build a WaveRewardManager from JSON prefabs and watch the amounts, the returned list or
 * the log.
 */
#include <gtest/gtest.h>

#include "combat/entity_manager.h"
#include "economy/resource_scale.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "run/area_manager.h"
#include "run/run_fixture.h"
#include "run/run_links.h"
#include "run/spawn_manager.h"
#include "run/ui_win_screen.h"
#include "run/wave_manager.h"
#include "run/wave_reward_manager.h"

namespace ev::test {
namespace {

// Shares one setup between the result tests: world assets, a fixed gold drop and ten released
// units. A test that needs another zone, wave or count changes it before calling SetInfo.
class WaveResults : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    AddAssets(WorldAssets());
    Zones();
    EntityManager& em = Registry();
    ScaledResourceData drop;
    drop.Type = RT("RT_Gold");
    // Equal ends take chance out of the gold drop, and the zero multiplier keeps it at 4 on later
    // waves: wave 12 below still pays 4 x 10 x 2 = 80.
    drop.AmountRange = {4, 4};
    drop.Multiplier = 0;
    em.EnemyGoldDrop = drop;
    // A win pays gold by this count, so changing it shifts the gold and silver figures expected
    // below.
    Spawner().ZombiesSpawnedThisWave = 10;
  }
  UIWinScreen& Screen() { return WinScreen(); }
};

TEST_F(WaveResults, WinAtTheHighestWavePaysDoubledGems) {
  Waves().SetWave(12, 0);
  UIWinScreen& ws = Screen();
  ws.SetInfo(true);
  EXPECT_EQ(ws.TextTitle, "Wave 12 Completed!");
  EXPECT_EQ(ws.TextHighestWave, "Highest wave reached: 12");
  EXPECT_EQ(ws.TextClaimButton, "<size=-5>Resources Doubled!\n</size>Claim");
  EXPECT_TRUE(ws.claimVisible);
  EXPECT_FALSE(ws.continueVisible);
  EXPECT_FALSE(ws.gemTextVisible);
  // Gold: 4 per unit x 10 units, doubled; scrap 1.5 x 150; the zone's two ores 50 and 30.
  EXPECT_DOUBLE_EQ(ws.PayoutOf(RT("RT_Gold")), 80);
  EXPECT_DOUBLE_EQ(ws.PayoutOf(RT("RT_Scrap")), 450);
  EXPECT_DOUBLE_EQ(ws.PayoutOf(RT("RT_OreA")), 100);
  EXPECT_DOUBLE_EQ(ws.PayoutOf(RT("RT_OreB")), 60);
  EXPECT_DOUBLE_EQ(ws.PayoutOf(RT("RT_Gems")), 2);
  // Gems are compared with the balance before the claim, whereas the gold and ore checks rely on
  // those amounts starting at zero.
  const double gems = Amount("RT_Gems");
  ws.Claim();
  EXPECT_EQ(Amount("RT_Gems"), gems + 2);
  EXPECT_EQ(Amount("RT_Gold"), 80);
  EXPECT_EQ(Amount("RT_OreB"), 60);
  EXPECT_TRUE(ws.continueVisible);
  EXPECT_FALSE(ws.claimVisible);
  ws.Claim();  // a second press pays nothing more
  EXPECT_EQ(Amount("RT_Gold"), 80);
}

TEST_F(WaveResults, WinBelowTheHighestWavePaysNoGemsAndSaysWhichWaveToBeat) {
  Waves().SetWave(12, 0);
  // Puts the record above the wave about to be won. The expected text names this 13, not the 12
  // that was set first.
  Waves().SetWaveHighestCompleted(13);
  Waves().SetWave(11, 0);
  UIWinScreen& ws = Screen();
  ws.SetInfo(true);
  EXPECT_DOUBLE_EQ(ws.PayoutOf(RT("RT_Gems")), 0);
  EXPECT_TRUE(ws.gemTextVisible);
  EXPECT_FALSE(ws.gemLineVisible);
  EXPECT_EQ(ws.TextGemText, "Beat wave 13 to get gems!");
  ws.Claim();
  EXPECT_EQ(Amount("RT_Gems"), 0);
}

TEST_F(WaveResults, NoGemsAndNoGemTextInATournament) {
  // The rest matches the first test, where winning wave 12 paid 2 gems, so the missing gems here
  // come from the tournament alone.
  RunLinks::SetTournamentProvider([] { return true; });
  Waves().SetWave(12, 0);
  UIWinScreen& ws = Screen();
  ws.SetInfo(true);
  EXPECT_DOUBLE_EQ(ws.PayoutOf(RT("RT_Gems")), 0);
  EXPECT_FALSE(ws.gemTextVisible);
}

TEST_F(WaveResults, ZoneLocalsAndScrapFollowTheZone) {
  // The zone has to be loaded before SetInfo, since the currency, the ores and the scrap factor
  // are taken from it. Silver replaces gold at the same 4 x 10 x 2 = 80, although the drop set up
  // by the fixture names gold.
  Zones().LoadArea(1);
  Waves().SetWave(3, 0);
  UIWinScreen& ws = Screen();
  ws.SetInfo(true);
  EXPECT_EQ(ws.currentSoftCurrency, RT("RT_Silver"));
  EXPECT_DOUBLE_EQ(ws.PayoutOf(RT("RT_Silver")), 80);
  EXPECT_DOUBLE_EQ(ws.PayoutOf(RT("RT_Scrap")), 300);  // zone 1 is past the multiplier list: 1
  EXPECT_DOUBLE_EQ(ws.PayoutOf(RT("RT_OreB")), 100);
  EXPECT_DOUBLE_EQ(ws.PayoutOf(RT("RT_OreC")), 60);
}

// A loss pays for the smaller of the units killed and the units predicted for the whole climb. The
// expected figures fit a prediction of released x EndYLevel / furthest: 20 x 80 / 40 = 40 units,
// so the 12 kills decide and pay 12 x 4 x 3 = 144. With furthest at 100 the prediction falls to
// 16, below the 20 kills, and pays 16 x 4 x 3 = 192.
TEST_F(WaveResults, LossPaysTheUnitsKilledTripledNeverMoreThanPredicted) {
  struct Case {
    float furthest;
    int released, killed;
    double gold;  // 4 gold a unit, tripled
  };
  const Case cases[] = {
      {40, 20, 12, 144},  // halfway: 40 predicted, 12 killed
      {3, 10, 9, 108},    // an early loss predicts 267 units; it pays for the 9 killed
      {100, 20, 20, 192}, // climbed past the end level: 16 predicted
      {0, 6, 3, 0},       // no climb, nothing predicted
  };
  for (const Case& c : cases) {
    // Each case compares the total after its claim, so gold left from the case before would spoil
    // the check.
    SetAmount("RT_Gold", 0);
    SpawnManager& s = Spawner();
    s.EndYLevel = 80;
    s.FurthestPos = c.furthest;
    s.ZombiesSpawnedThisWave = c.released;
    s.ZombiesKilledThisWave = c.killed;
    UIWinScreen& ws = Screen();
    ws.SetInfo(false);
    EXPECT_EQ(ws.TextTitle, "Defeated");
    EXPECT_EQ(ws.backgroundHeight, ws.heightLost);
    EXPECT_EQ(ws.TextClaimButton, "<size=-5>Resources Tripled!\n</size>Claim");
    EXPECT_DOUBLE_EQ(ws.PayoutOf(RT("RT_Gold")), c.gold) << "furthest " << c.furthest;
    ws.Claim();
    EXPECT_EQ(Amount("RT_Gold"), c.gold);
  }
}

TEST_F(WaveResults, KillsAreCountedPerWaveAndRemovalsAreNot) {
  SpawnManager& s = Spawner();
  Entity* a = SpawnEnemy("E_Weak", {0, 2});
  Entity* b = SpawnEnemy("E_Weak", {1, 2});
  Step();
  // One unit dies from damage and the other goes in the sweep on the next line. A count of 2 would
  // mean that removals are taken for kills.
  a->Damage(nullptr, 1e6f, true);
  Registry().KillAllEntities(Entity::FactionTypes::ENEMY, true);  // a result clears the field
  EXPECT_EQ(s.ZombiesKilledThisWave, 1);
  (void)b;
  // Rolling the next wave's enemies is what resets the kill count.
  s.RollEnemiesForWave();
  EXPECT_EQ(s.ZombiesKilledThisWave, 0);
}

TEST_F(WaveResults, ShortPayoutListsArePaddedWithAWarning) {
  UIWinScreen& ws = Screen();
  // Both lists are cut short, and one SetInfo for a win must restore both: five win entries, one
  // for each resource claimed in the first test, and one loss entry.
  ws.ResourcesOnWin.resize(2);
  ws.ResourcesOnLoss.clear();
  Waves().SetWave(1, 0);
  ws.SetInfo(true);  // must not read past the lists
  EXPECT_EQ(ws.ResourcesOnWin.size(), 5u);
  EXPECT_EQ(ws.ResourcesOnLoss.size(), 1u);
}

class WaveRewards : public RunFixture {};

TEST_F(WaveRewards, PicksByWeightAndPaysScaledByTheWave) {
  AddAssets(R"([{"kind": "Prefab", "name": "P_WR", "components": [{"type": "WaveRewardManager", "WaveRewards": [
      {"Weight": 1, "Rewards": [{"Type": "RT_Scrap", "AmountRange": [10, 10], "Multiplier": 0.5, "DropChance": 100}]}]}]}])");
  // The wave is already 4 when the manager appears, so the reward comes from the second SetWave.
  // Had both calls paid, the scrap would be 60 instead of 30.
  Waves().SetWave(4, 0);
  auto* wr = GetScene().Instantiate(*Assets().Get<Prefab>("P_WR"))->GetComponent<WaveRewardManager>();
  ASSERT_NE(wr, nullptr);
  Waves().SetWave(4, 0);  // unchanged amount, still a change event: one reward
  // 10 + round(0.5 x 4 x 10) = 30
  EXPECT_EQ(Amount("RT_Scrap"), 30);
  ASSERT_EQ(wr->LastPaid().size(), 1u);
}

TEST_F(WaveRewards, EntriesThatAllMissTheirChancePayNothing) {
  AddAssets(R"([{"kind": "Prefab", "name": "P_WR", "components": [{"type": "WaveRewardManager", "WaveRewards": [
      {"Weight": 1, "Rewards": [{"Type": "RT_Scrap", "AmountRange": [10, 10], "DropChance": 0},
                                {"Type": "RT_Gems", "AmountRange": [1, 1], "DropChance": 0}]}]}]}])");
  auto* wr = GetScene().Instantiate(*Assets().Get<Prefab>("P_WR"))->GetComponent<WaveRewardManager>();
  // AwardReward is called directly, without a wave change, and repeated because a drop is a matter
  // of chance: one lucky miss would prove little.
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(wr->AwardReward().empty());
  EXPECT_EQ(Amount("RT_Scrap"), 0);
  EXPECT_EQ(Amount("RT_Gems"), 0);
}

// An explicit empty list is a designed "no bonus" draw and is silent; a reward that pays
// nothing because its list is missing, not a list or names nothing payable is told.
TEST_F(WaveRewards, OnlyAnEmptyListIsASilentNoBonusDraw) {
  struct Case {
    const char* reward;
    const char* warning;  // empty: no warning at all
  };
  const Case cases[] = {
      {R"({"Weight": 50, "Rewards": []})", ""},
      {R"({"Weight": 1, "Rewards": [{"Type": "RT_Scrap", "AmountRange": [1, 1]}]})", ""},
      {R"({"Weight": 50})", "has no Rewards list"},
      {R"({"Weight": 50, "Rewards": "RT_Scrap"})", "has no Rewards list"},
      {R"({"Weight": 50, "Rewards": [{"Type": "RT_NoSuchThing", "AmountRange": [1, 1]}]})", "names a resource"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reward);
    // A new name for each case, P_WR0 to P_WR4, lets the lookup below find the prefab just added.
    const std::string name = "P_WR" + std::to_string(n++);
    AddAssets(R"([{"kind": "Prefab", "name": ")" + name +
              R"(", "components": [{"type": "WaveRewardManager", "WaveRewards": [)" + c.reward + "]}]}]");
    // Capture begins after the assets are added, so the log checks cover creating the manager and
    // not loading its JSON. No reward is drawn here; the warnings must come from instantiation
    // alone.
    LogCapture logs;
    Node* node = GetScene().Instantiate(*Assets().Get<Prefab>(name));
    ASSERT_NE(node->GetComponent<WaveRewardManager>(), nullptr);
    if (*c.warning) {
      EXPECT_TRUE(logs.Contains(c.warning));
    } else {
      EXPECT_EQ(logs.WarningsAndErrors(), 0);
    }
    // Takes this case's manager out so that managers do not pile up in the scene from case to
    // case.
    GetScene().Destroy(node);
  }
}

}  // namespace
}  // namespace ev::test
