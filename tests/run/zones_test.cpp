/*
 * Checks the zone manager and the zone screen on a world of two zones, index 0 and 1. Loading a
 * zone moves the static current index, stores it in the preferences and updates the zone
 * statistics, while the wave and its round stay as they were. The screen's buttons lead to the
 * same load, but only for a zone whose requirements are met and which is not the current one.
 */
#include <gtest/gtest.h>

#include "core/statistic_manager.h"
#include "engine/log.h"
#include "run/area_info.h"
#include "run/area_manager.h"
#include "run/run_fixture.h"
#include "run/ui_area_panel.h"
#include "run/wave_manager.h"

namespace ev::test {
namespace {

using Stats = StatisticManager::StatisticTypes;

class Zones_ : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    AddAssets(WorldAssets());
  }
};

TEST_F(Zones_, IndexOutsideTheListIsRefused) {
  AreaManager& am = Zones();
  int changes = 0;
  Subscription s(AreaManager::OnAreaChanged(), [&] { ++changes; });
  // Capturing starts after the manager is fetched, so the count covers the two refused loads. With
  // two zones, 2 is the first index past the end.
  LogCapture log;
  am.LoadArea(2);
  am.LoadArea(-1);
  EXPECT_EQ(log.Count("area index out of bounds"), 2);
  EXPECT_EQ(AreaManager::CurrentAreaIndex, 0);
  EXPECT_EQ(changes, 0);
}

TEST_F(Zones_, LoadingCountsZonesAndKeepsTheWaveAndItsRound) {
  AreaManager& am = Zones();
  Waves().SetWave(7, 3);
  am.LoadArea(1);
  EXPECT_EQ(AreaManager::CurrentAreaIndex, 1);
  EXPECT_EQ(StatisticManager::GetStatistic(Stats::REACHED_ZONE, "all"), 1);
  // "max" holds the index plus one, so zone 1 gives 2, and it stays there on the way back to zone
  // 0. "all" goes up with each load.
  EXPECT_EQ(StatisticManager::GetStatistic(Stats::REACHED_ZONE, "max"), 2);
  EXPECT_EQ(Waves().GetWaveRound(), 1);  // wave 7 is the second of waves 6-10, zone or not
  EXPECT_EQ(Waves().GetWaveCurrent(), 7);
  am.LoadArea(0);
  EXPECT_EQ(StatisticManager::GetStatistic(Stats::REACHED_ZONE, "all"), 2);
  EXPECT_EQ(StatisticManager::GetStatistic(Stats::REACHED_ZONE, "max"), 2);
  am.LoadArea(0);  // the current zone again still goes through every step
  EXPECT_EQ(StatisticManager::GetStatistic(Stats::REACHED_ZONE, "all"), 3);
  EXPECT_EQ(am.GetZoneResource(1, 1), RT("RT_OreC"));
  // Zone 1 has no third resource, and zone 5 does not exist; both lookups answer null instead of
  // failing.
  EXPECT_EQ(am.GetZoneResource(1, 2), nullptr);
  EXPECT_EQ(am.GetZoneResource(5, 0), nullptr);
}

TEST_F(Zones_, ARestartKeepsTheZoneAndABadStoredIndexFallsBack) {
  Zones().LoadArea(1);
  EXPECT_EQ(Prefs().GetInt("currentZone"), 1);
  DestroyScene();
  // The static index outlives the scene, so it is cleared by hand. Zone "One" can then only come
  // from the stored preference.
  AreaManager::CurrentAreaIndex = 0;
  EXPECT_EQ(Zones().GetCurrentInfo()->Name, "One");
  DestroyScene();
  Prefs().SetInt("currentZone", 9);
  // Must be in place before Zones() runs, since the warning is logged while the new manager reads
  // the stored index.
  LogCapture log;
  EXPECT_EQ(Zones().GetCurrentInfo()->Name, "Zero");
  EXPECT_TRUE(log.Contains("Stored zone 9 is not in the zone list"));
}

TEST_F(Zones_, RequirementRowsOnTheZoneScreen) {
  Zones();
  Ledger();
  UIAreaPanel* panel = CreateNode("ZonePanel")->AddComponent<UIAreaPanel>();
  panel->Build();
  ASSERT_EQ(panel->Buttons.size(), 3u);
  EXPECT_EQ(panel->Buttons[2].zoneIndex, -1);  // beyond the zones: blank
  const UIAreaButton& z1 = panel->Buttons[1];
  // Requirement A has amount 0: no row, counts as met; B goes in the second row.
  EXPECT_FALSE(z1.rows[0].visible);
  ASSERT_TRUE(z1.rows[1].visible);
  EXPECT_EQ(z1.rows[1].text, "<color=#FF5555>Highest: 50</color>");
  EXPECT_FALSE(z1.rows[1].met);
  EXPECT_FALSE(z1.interactable);
  EXPECT_EQ(panel->Buttons[0].background, panel->SpriteBGActive);
  EXPECT_EQ(z1.background, panel->SpriteBGInactive);
  // The press is refused while the requirement is unmet, so the current zone is still 0 when the
  // amount is raised below.
  EXPECT_FALSE(panel->Press(1));

  SetAmount("RT_WaveHighest", 50);
  // The button state is worked out here from the ledger, so the refresh comes between the new
  // amount and the checks. 50 against a required 50 counts as met.
  panel->RefreshRequirements();
  EXPECT_TRUE(panel->Buttons[1].interactable);
  EXPECT_EQ(panel->Buttons[1].rows[1].text, "<color=#FFFFFF>Highest: 50</color>");
  EXPECT_TRUE(panel->Press(1));
  EXPECT_EQ(AreaManager::CurrentAreaIndex, 1);
  EXPECT_EQ(Amount("RT_WaveHighest"), 50);  // entering consumes nothing
  EXPECT_FALSE(panel->Press(1));           // already the current zone
}

}  // namespace
}  // namespace ev::test
