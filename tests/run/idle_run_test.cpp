// The whole game scene on the real content, in idle mode: the first wave ends by itself,
// its result is paid into the ledger and play continues into the next wave.
#include <gtest/gtest.h>

#include "economy/resource_manager.h"
#include "engine/time.h"
#include "run/game_manager.h"
#include "run/spawn_manager.h"
#include "run/ui_win_screen.h"
#include "run/wave_manager.h"
#include "support/scene_fixture.h"

namespace ev::test {
namespace {

class IdleRun : public SceneFixture {};

TEST_F(IdleRun, FirstWaveEndsByItselfAndIsPaid) {
  LoadGameData();
  Prefs().SetInt("idleModeEnabled", 1);
  BuildGameScene();
  GameManager* gm = GameManager::Ins();
  ASSERT_NE(gm, nullptr);
  ASSERT_TRUE(gm->IdleModeEnabled());
  Step(2);
  ResourceManager* rm = ResourceManager::Ins();
  ASSERT_NE(rm, nullptr);
  ResourceType* scrap = Assets().Get<ResourceType>("RT_Scrap");
  const double scrapBefore = rm->GetAmount(scrap);
  // A fresh game wins its first wave well within five game minutes.
  while (gm->LastResult().count == 0 && Time::time < 300) Step(30);
  ASSERT_EQ(gm->LastResult().count, 1) << "no result after " << Time::time << " game seconds";
  EXPECT_TRUE(gm->LastResult().won);
  EXPECT_EQ(gm->LastResult().wave, 1);
  EXPECT_GT(gm->LastResult().unitsReleased, 0);
  EXPECT_TRUE(gm->WinScreen->Claimed());
  EXPECT_GT(rm->GetAmount(scrap), scrapBefore);
  EXPECT_EQ(WaveManager::Ins()->GetWaveCurrent(), 2);
  StepSeconds(1);
  EXPECT_TRUE(gm->IsRunning());
  EXPECT_FALSE(SpawnManager::Ins()->SpawnedEverything());
}

}  // namespace
}  // namespace ev::test
