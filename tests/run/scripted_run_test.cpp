// A scripted session on the real content, through the same script commands the headless
// runner offers: hero tokens unlock a hero, the hero screen tiers it up, it is unequipped
// and equipped again and fights the next wave; a zone change needs the zone's requirements;
// a Strength prestige sends the run back to the first zone and wave 1.
#include <gtest/gtest.h>

#include "engine/app_options.h"
#include "app/script_player.h"
#include "combat/entity_manager.h"
#include "engine/log.h"
#include "engine/time.h"
#include "run/area_manager.h"
#include "run/game_manager.h"
#include "run/hero_manager.h"
#include "run/wave_manager.h"
#include "support/scene_fixture.h"

namespace ev::test {
namespace {

class ScriptedRun : public SceneFixture {
 protected:
  void Play(const nlohmann::json& script, double untilGameSeconds) {
    ScriptPlayer player;
    player.LoadJson(script);
    ScriptContext ctx{GetScene(), &Clock()};
    while (Time::time < untilGameSeconds) {
      player.BeginFrame(Time::time, ctx, Runner());
      Step(1);
    }
  }
};

TEST_F(ScriptedRun, TokensUnlockTierEquipAndAPrestigeResetsTheRun) {
  LoadGameData();
  BuildGameScene();
  AppOptions options;
  options.headless = true;
  options.idle = true;
  options.quiet = true;
  Runner().RunSetups(GetScene(), options);
  GameManager* gm = GameManager::Ins();
  HeroManager* hm = HeroManager::Ins();
  ASSERT_TRUE(gm && hm);
  ASSERT_TRUE(gm->IdleModeEnabled());
  LogCapture log;

  Play(R"([
    {"at": 5, "grant": {"RT_HeroToken_Brannoc": 40}},
    {"at": 6, "heroScreen": true},
    {"at": 7, "unequip": "H_BRANNOC"},
    {"at": 8, "heroScreen": true},
    {"at": 9, "equip": "H_BRANNOC"},
    {"at": 10, "zone": 1}
  ])"_json, 12);
  EXPECT_TRUE(hm->IsHeroUnlocked("H_BRANNOC"));
  EXPECT_EQ(hm->GetHeroTier("H_BRANNOC"), 1);  // 40 tokens - 15 to unlock: past the first step of 10
  EXPECT_TRUE(hm->IsHeroEquipped("H_BRANNOC"));
  EXPECT_TRUE(log.Contains("Script: zone 1 not entered, requirements not met"));
  EXPECT_EQ(AreaManager::CurrentAreaIndex, 0);
  Entity* brannoc = gm->FindHeroEntity("H_BRANNOC");
  ASSERT_NE(brannoc, nullptr);
  EXPECT_EQ(brannoc->Tier, 1);

  // The first wave is fought and won with three heroes.
  while (gm->LastResult().count == 0 && Time::time < 400) Step(30);
  ASSERT_EQ(gm->LastResult().count, 1);
  EXPECT_EQ(gm->LastResult().heroesAlive, 3);

  Play(R"([
    {"at": 0, "zone": 2, "force": true},
    {"at": 0, "grant": {"RT_EXP_Strength": 50000000}},
    {"at": 0, "prestige": "SKT_Strength"}
  ])"_json, Time::time + 5);
  EXPECT_TRUE(log.Contains("Script: prestiged SKT_Strength"));
  EXPECT_EQ(AreaManager::CurrentAreaIndex, 0);
  EXPECT_EQ(WaveManager::Ins()->GetWaveCurrent(), 1);
  EXPECT_EQ(WaveManager::Ins()->GetWaveHighestPerPrestige(), 1);
  EXPECT_GE(WaveManager::Ins()->GetWaveHighest(), 2);
  EXPECT_TRUE(gm->CanCheckProgress());
  EXPECT_TRUE(gm->IsRunning());
  EXPECT_TRUE(EntityManager::Ins()->EntitiesCanAct());
}

}  // namespace
}  // namespace ev::test
