/*
 * Plays waves through to their result in a small run scene and checks what the result does to
 * wave, zone, heroes and screens. The usual path is Start, then ReleaseEverything, then KillAll on
 * one side, which settles the result within the call; Claim and Continue on the win screen then
 * lead into the next wave. Three plain tests in front check the static formulas for dropping back,
 * catching up and placing heroes. Preferences and extra assets go in before Start, because
 * start-up reads them. The service singletons outlive a scene, so the fixture resets them for each
 * test.
 */
#include <gtest/gtest.h>

#include "combat/entity_manager.h"
#include "engine/log.h"
#include "engine/preference_store.h"
#include "engine/services/ad_mediation.h"
#include "engine/services/display_settings.h"
#include "engine/services/install_attribution.h"
#include "engine/services/review_prompt.h"
#include "research/progress_reset.h"
#include "run/area_manager.h"
#include "run/camera_controller.h"
#include "run/game_manager.h"
#include "run/hero_manager.h"
#include "run/run_fixture.h"
#include "run/run_links.h"
#include "run/spawn_manager.h"
#include "run/ui_win_screen.h"
#include "run/wave_manager.h"
#include "run/zone_wave_records.h"

namespace ev::test {
namespace {

using F = Entity::FactionTypes;

// A loss close to the highest wave costs one wave; further below it costs nothing, and wave 1 is
// the floor. With highest 24, wave 20 falls to 19 and 19 then stays, so repeated losses settle
// there instead of sliding on.
TEST(DropBack, WorkedExamples) {
  struct Case {
    int highest, current, after;
  };
  for (Case c : {Case{100, 100, 99}, Case{100, 95, 94}, Case{100, 91, 91}, Case{10, 10, 9}, Case{10, 5, 5},
                 Case{24, 20, 19}, Case{24, 19, 19}, Case{24, 1, 1}, Case{1, 1, 1}, Case{3, 3, 2}})
    EXPECT_EQ(GameManager::DropBackWave(c.current, c.highest), c.after) << "h " << c.highest << " c " << c.current;
}

// The gap times the share, rounded down, then held between one wave and the whole gap. From 20 to
// 39 the gap is 19, half is 9.5, so 9 waves. From 38 half a wave still gives 1, and a share of 3
// counts as 1, giving 38 and not 114. At or past the best the gap is zero or negative and the win
// moves one wave.
TEST(CatchUp, AWinCoversTheShareOfTheGapToTheBest) {
  struct Case {
    int current, best;
    float share;
    int waves;
  };
  for (Case c : {Case{1, 39, 0.5f, 19}, Case{20, 39, 0.5f, 9}, Case{36, 39, 0.5f, 1}, Case{37, 39, 0.5f, 1},
                 Case{38, 39, 0.5f, 1}, Case{39, 39, 0.5f, 1}, Case{45, 39, 0.5f, 1}, Case{1, 39, 0, 1},
                 Case{1, 39, 1, 38}, Case{1, 39, 3, 38}, Case{1, 0, 0.5f, 1}, Case{10, 12, 0.34f, 1}})
    EXPECT_EQ(GameManager::CatchUpWaves(c.current, c.best, c.share), c.waves)
        << "c " << c.current << " best " << c.best << " share " << c.share;
}

// Each hero stands in the middle of an equal slice of the eight units from -4 to 4. Four heroes
// get slices 2 wide, centred on -3, -1, 1 and 3. The row lies 3 above the given bottom edge: -10
// gives -7.
TEST(HeroRow, SpacingAcrossEightUnits) {
  EXPECT_FLOAT_EQ(GameManager::RowPlace(0, 1, -10).x, 0);
  EXPECT_FLOAT_EQ(GameManager::RowPlace(0, 1, -10).y, -7);
  EXPECT_FLOAT_EQ(GameManager::RowPlace(0, 2, 0).x, -2);
  EXPECT_FLOAT_EQ(GameManager::RowPlace(1, 2, 0).x, 2);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(GameManager::RowPlace(i, 4, 0).x, -3.0f + 2.0f * i);
}

class GameFlow : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    AddAssets(WorldAssets());
    // These are reached through Current() and belong to no scene, so consent, keys or preload
    // counts from an earlier test would show up in this one.
    AdMediationService::Current().Reset();
    InstallAttributionService::Current().Reset();
    ReviewPromptService::Current().Reset();
    DisplaySettings::Reset();
  }
  void Start() {
    BuildRunScene();
    Step(3);  // Start, the start routine's frame, heroes created
    // With automatic zoom off, the camera stays where a test puts it.
    Camera().AutoZoom = false;
  }
  // Climbs the camera (and the heroes with it, or they fall off the bottom of the view) to
  // the end, so every group is released and the spawner reports it.
  void Climb(bool expectEverything = true) {
    CameraController& cam = Camera();
    cam.AutoZoom = false;
    for (int h = 20; h <= 80; h += 20) {
      cam.SetHeight(static_cast<float>(h));
      for (Entity* e : LivingOf(F::PLAYER)) e->GetNode().SetPosition(Vec2{e->Position().x, h - 5.0f});
      // The spawner needs frames at each height to release the groups that have come into reach; a
      // single jump to 80 would skip the stops between.
      Step(2);
    }
    if (expectEverything) {
      // A failed ASSERT in a helper leaves only the helper, so the calling test goes on after it.
      // Pass false when the wave is set up so that its end group releases nobody.
      ASSERT_TRUE(Spawner().SpawnedEverything());
    }
  }
  void ReleaseEverything() {
    Climb();
    ASSERT_TRUE(Spawner().SpawnedEverything());
  }
  void KillAll(F faction) {
    // The damage is far above any health used here, so one hit kills. The last death settles the
    // result inside this call, including the wave change and the re-created heroes, so tests read
    // the outcome without a step.
    for (Entity* e : LivingOf(faction)) e->Damage(nullptr, 1e7f, true);
  }
  // Counts results, so comparing it shows both a missing result and a second one.
  int results() { return Flow().LastResult().count; }
};

TEST_F(GameFlow, StartUpCreatesTheEquippedHeroesAndTellsTheServices) {
  Start();
  GameManager& gm = Flow();
  EXPECT_TRUE(gm.IsRunning());
  ASSERT_EQ(LivingOf(F::PLAYER).size(), 1u);
  EXPECT_EQ(LivingOf(F::PLAYER)[0]->ID, "exemplar");
  EXPECT_EQ(DisplaySettings::targetFrameRate, 60);
  EXPECT_TRUE(DisplaySettings::neverSleep);
  EXPECT_EQ(ReviewPromptService::Current().Preloads(), 1);
  EXPECT_EQ(AdMediationService::Current().Consent(), -1);  // not opted out: no consent call
}

// Opting out still allows ads, but with consent 0 and the do-not-sell flag. Attribution stays off
// even though its key is valid, which shows that the preference decides and not the key.
TEST_F(GameFlow, OptedOutPlayerIsNotAttributed) {
  AddAssets(R"([{"kind": "ServiceKeys", "name": "ServiceKeys", "AttributionDevKey": "abcdefghij0123456789AB",
                 "AdAppKey": "0a1b2c3d"}])");
  Prefs().SetInt("optedOut", 1);
  Prefs().SetInt("use30fpsMode", 1);
  Start();
  const AdMediationService& ads = AdMediationService::Current();
  EXPECT_EQ(ads.Consent(), 0);
  ASSERT_EQ(ads.MetaData().size(), 1u);
  EXPECT_EQ(ads.MetaData()[0], (std::pair<std::string, std::string>{"do_not_sell", "true"}));
  EXPECT_TRUE(ads.Initialised());
  EXPECT_EQ(ads.AppKey(), "0a1b2c3d");
  EXPECT_FALSE(InstallAttributionService::Current().Initialised());
  EXPECT_EQ(DisplaySettings::targetFrameRate, 30);
}

// The two keys are judged separately: the bad ad key keeps ads off with a warning, while
// attribution runs on its good one.
TEST_F(GameFlow, AttributionStartsWithTheKeyAndABadKeyIsRefused) {
  AddAssets(R"([{"kind": "ServiceKeys", "name": "ServiceKeys", "AttributionDevKey": "abcdefghij0123456789AB",
                 "AdAppKey": "xyz"}])");
  LogCapture log;
  Start();
  EXPECT_TRUE(InstallAttributionService::Current().Running());
  EXPECT_EQ(InstallAttributionService::Current().DevKey(), "abcdefghij0123456789AB");
  EXPECT_EQ(InstallAttributionService::Current().AppId(), "");
  EXPECT_FALSE(AdMediationService::Current().Initialised());
  EXPECT_TRUE(log.Contains("not 8 hexadecimal digits"));
}

TEST_F(GameFlow, LastEnemyDyingWinsOnceEvenWithASecondDeathInTheFrame) {
  Start();
  ReleaseEverything();
  int won = 0;
  Subscription s(GameManager::OnWaveWon(), [&] { ++won; });
  ASSERT_FALSE(LivingOf(F::ENEMY, false).empty());
  const int wave = Waves().GetWaveCurrent();
  KillAll(F::ENEMY);
  KillAll(F::PLAYER);  // the same frame: no second result, no loss
  EXPECT_EQ(won, 1);
  EXPECT_TRUE(Flow().LastResult().won);
  EXPECT_EQ(Waves().GetWaveCurrent(), wave + 1);
  // After a win the highest completed wave reads the same number as the new current wave.
  EXPECT_EQ(Waves().GetWaveHighestCompleted(), wave + 1);
  EXPECT_FALSE(Flow().CanCheckProgress());
  EXPECT_FALSE(Registry().EntitiesCanAct());
  EXPECT_TRUE(WinScreen().GetNode().ActiveSelf());
  EXPECT_TRUE(LivingOf(F::ENEMY).empty());
}

TEST_F(GameFlow, ContinueAfterAWinStartsTheNextWave) {
  Start();
  ReleaseEverything();
  KillAll(F::ENEMY);
  ASSERT_EQ(results(), 1);
  // Without Continue the flow stays in this waiting state however many frames pass; the win screen
  // has to release it.
  Step(3);  // the transition lines the heroes up and waits
  EXPECT_TRUE(Flow().IsMovingOn());
  EXPECT_EQ(Camera().Height(), 0.0f);
  int rolls = 0;
  Subscription s(GameManager::OnStopMoving(), [&] { ++rolls; });
  WinScreen().Claim();
  WinScreen().Continue();
  EXPECT_FALSE(WinScreen().GetNode().ActiveSelf());
  Step(2);
  EXPECT_EQ(rolls, 1);
  EXPECT_TRUE(Flow().CanCheckProgress());
  EXPECT_TRUE(Flow().IsRunning());
  EXPECT_TRUE(Registry().EntitiesCanAct());
  EXPECT_FALSE(Spawner().SpawnedEverything());
  // Start and Climb both switched this off, so finding it on shows that the next wave took the
  // camera back.
  EXPECT_TRUE(Camera().AutoZoom);
}

// Far below the best wave the zone has seen, a win covers half the way back to it and the
// result screen says where the run goes next; a win one wave on, a loss, a tournament or the
// tutorial moves one wave at a time and says nothing more.
TEST_F(GameFlow, AWinFarBelowTheZonesBestCatchesUpAndSaysSo) {
  Start();
  auto* records = CreateNode("ZoneWaveRecords")->AddComponent<ZoneWaveRecords>();
  Step();
  Flow().CatchUpShare = 0.5f;
  // Setting wave 21 makes it the zone's best, which the rows below measure their gap against.
  Waves().SetWave(21, 0);
  ASSERT_EQ(records->HighestIn(0), 21);
  // The providers capture these by reference, so a row changes the answer just by assigning them.
  bool tournament = false, tutorial = false;
  RunLinks::SetTournamentProvider([&tournament] { return tournament; });
  RunLinks::SetTutorialProvider([&tutorial] { return tutorial; });
  struct Case {
    const char* what;
    bool won, tournament, tutorial;
    int from, after;
    const char* line;  // "" for none
  };
  // The loss follows a line-showing win: every result starts without the line.
  for (const Case& c : {Case{"far below", true, false, false, 1, 11, "Catching up: next wave 11"},
                        Case{"a loss", false, false, false, 5, 5, ""},
                        Case{"three below", true, false, false, 18, 19, ""},
                        Case{"far below again", true, false, false, 3, 12, "Catching up: next wave 12"},
                        Case{"one below", true, false, false, 20, 21, ""},
                        Case{"at the best", true, false, false, 21, 22, ""},
                        Case{"in a tournament", true, true, false, 1, 2, ""},
                        Case{"in the tutorial", true, false, true, 1, 2, ""}}) {
    SCOPED_TRACE(c.what);
    tournament = c.tournament;
    tutorial = c.tutorial;
    Waves().SetWave(c.from, 0);
    Step(2);
    if (c.won) {
      ReleaseEverything();
      KillAll(F::ENEMY);
    } else {
      KillAll(F::PLAYER);
    }
    ASSERT_EQ(Flow().LastResult().won, c.won);
    EXPECT_EQ(Waves().GetWaveCurrent(), c.after);
    EXPECT_EQ(Flow().LastResult().newWave, c.after);
    EXPECT_EQ(WinScreen().catchUpVisible, *c.line != '\0');
    EXPECT_EQ(WinScreen().TextCatchUp, c.line);
    // The transition needs these frames to reach its waiting point, and the two after Continue let
    // the next wave begin before the next row sets its own.
    Step(3);
    WinScreen().Claim();
    WinScreen().Continue();
    Step(2);
  }
  EXPECT_EQ(Waves().GetWaveHighest(), 22);
}

TEST_F(GameFlow, LosingDropsBackByTheThreshold) {
  Start();
  // Wave 24 is set first only to raise the highest wave. The loss at 20 is then judged against 24
  // and drops to 19.
  Waves().SetWave(24, 0);
  Waves().SetWave(20, 0);
  KillAll(F::PLAYER);
  EXPECT_EQ(results(), 1);
  EXPECT_FALSE(Flow().LastResult().won);
  EXPECT_EQ(Waves().GetWaveCurrent(), 19);
  EXPECT_EQ(Waves().GetWaveRound(), 3);  // the fourth of waves 16-20
}

// Outside the tutorial a loss at the highest wave would cost one wave, 24 to 23.
TEST_F(GameFlow, LosingDuringTheTutorialKeepsTheWave) {
  RunLinks::SetTutorialProvider([] { return true; });
  Start();
  Waves().SetWave(24, 0);
  KillAll(F::PLAYER);
  EXPECT_EQ(Waves().GetWaveCurrent(), 24);
  // The tutorial claims and continues by itself.
  StepSeconds(0.5);
  EXPECT_TRUE(WinScreen().Claimed());
  EXPECT_TRUE(Flow().CanCheckProgress());
}

TEST_F(GameFlow, AWaveChangeBringsFallenHeroesBackAtFullHealth) {
  Start();
  Entity* hero = LivingOf(F::PLAYER)[0];
  hero->Damage(nullptr, 30, true);
  Waves().SetWave(5, 0);
  EXPECT_FLOAT_EQ(hero->GetCurHealth(), hero->GetMaxHealth());
  KillAll(F::PLAYER);  // a loss; the wave change re-creates the hero
  ASSERT_EQ(LivingOf(F::PLAYER).size(), 1u);
  // The old pointer is only compared here, never read, since its hero has died.
  EXPECT_NE(LivingOf(F::PLAYER)[0], hero);
}

TEST_F(GameFlow, ZoneChangeDuringAResultRefusesTheResetButShowsTheHud) {
  Start();
  KillAll(F::PLAYER);
  ASSERT_FALSE(Flow().CanCheckProgress());
  // Read after the loss, so a drop-back is already in it and the check below sees only what the
  // zone change does.
  const int wave = Waves().GetWaveCurrent();
  Zones().LoadArea(1);
  EXPECT_EQ(RunLinks::LastPanelRequested(), "[Panel] Game HUD");
  EXPECT_FALSE(Flow().CanCheckProgress());  // still the result's
  EXPECT_EQ(Waves().GetWaveCurrent(), wave);
}

// Unlike a loss or a plain reset, a zone change costs no wave. The spawned enemy is there to prove
// that the field is cleared.
TEST_F(GameFlow, ZoneChangeDuringPlayResetsWithoutLoweringTheWave) {
  Start();
  Waves().SetWave(6, 0);
  SpawnEnemy("E_Weak", {0, 5});
  Zones().LoadArea(1);
  EXPECT_TRUE(Flow().CanCheckProgress());
  EXPECT_TRUE(LivingOf(F::ENEMY).empty());
  EXPECT_EQ(Waves().GetWaveCurrent(), 6);
  EXPECT_EQ(RunLinks::LastPanelRequested(), "[Panel] Game HUD");
  Step(4);  // the transition ends by itself
  EXPECT_FALSE(Flow().TransitionRunning());
}

TEST_F(GameFlow, StrengthPrestigeResetGoesToTheFirstZoneAndWaveOne) {
  Start();
  Zones().LoadArea(1);
  Step(4);
  Waves().SetWave(30, 0);
  ASSERT_NE(ProgressReset::Current(), nullptr);
  ProgressReset::Current()->LoadArea(0);
  // Both requests come in the same frame, before the transition started by the zone change has
  // ended; the wave must still be 1 afterwards. The highest wave keeps its 30.
  ProgressReset::Current()->SetWave(1, -1);
  Step(4);
  EXPECT_EQ(AreaManager::CurrentAreaIndex, 0);
  EXPECT_EQ(Waves().GetWaveCurrent(), 1);
  EXPECT_EQ(Waves().GetWaveHighest(), 30);
  EXPECT_TRUE(Flow().CanCheckProgress());
}

// A plain reset lowers the wave as a loss does: at the highest wave 8 it goes to 7.
TEST_F(GameFlow, ResetWithTheOverlayLowersTheWaveWhenItEnds) {
  Start();
  Waves().SetWave(8, 0);
  Flow().ResetGame();  // no overlay in this scene: it ends at once
  EXPECT_EQ(Waves().GetWaveCurrent(), 7);
  EXPECT_TRUE(Flow().CanCheckProgress());
}

TEST_F(GameFlow, TierUpReplacesAnEquippedHeroOnly) {
  Start();
  HeroManager& h = Heroes();
  SetAmount("RT_Token_Two", 5);
  h.CalculateHeroTier("H_TWO");  // unlock: equipped and created
  Step();
  Entity* two = Flow().FindHeroEntity("H_TWO");
  ASSERT_NE(two, nullptr);
  // Replacing a hero takes the old entity away; this count shows whether that was mistaken for the
  // heroes' defeat.
  const int before = results();
  SetAmount("RT_Token_Two", 15);
  h.CalculateHeroTier("H_TWO");
  Entity* rebuilt = Flow().FindHeroEntity("H_TWO");
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_NE(rebuilt, two);
  EXPECT_EQ(results(), before);  // the swap is not a lost wave
  // The new entity can be found at once, but its tier is read after a frame.
  Step();
  EXPECT_EQ(rebuilt->Tier, 1);

  ASSERT_TRUE(h.UnequipHero("H_TWO"));
  Step();
  EXPECT_EQ(Flow().FindHeroEntity("H_TWO"), nullptr);
  // Enough tokens for another tier, but an unequipped hero has no entity to replace and must not
  // get one.
  SetAmount("RT_Token_Two", 40);
  h.CalculateHeroTier("H_TWO");
  EXPECT_EQ(Flow().FindHeroEntity("H_TWO"), nullptr);
  EXPECT_EQ(LivingOf(F::PLAYER).size(), 1u);
}

TEST_F(GameFlow, EquippingMidWaveUsesTheFirstPlaceAndTheNextWaveRespaces) {
  Start();
  HeroManager& h = Heroes();
  h.UnlockHero("H_TWO");
  Entity* two = Flow().FindHeroEntity("H_TWO");
  ASSERT_NE(two, nullptr);
  const float bottom = Camera().CurrentViewArea[CameraController::BOTTOM];
  const Vec2 first = GameManager::RowPlace(0, 2, bottom);
  // The place is that of index 0 in a row of two, x = -2, while the first hero keeps the spot it
  // had. The random offset is the tolerance, plus a little for rounding.
  EXPECT_NEAR(two->Position().x, first.x, Flow().heroRandomPos.x + 1e-4);
  Waves().SetWave(2, 0);
  std::vector<float> xs;
  for (Entity* e : LivingOf(F::PLAYER)) xs.push_back(e->Position().x);
  ASSERT_EQ(xs.size(), 2u);
  // Sorting frees the check from the order in which the heroes are listed.
  std::sort(xs.begin(), xs.end());
  EXPECT_NEAR(xs[0], -2, Flow().heroRandomPos.x + 1e-4);
  EXPECT_NEAR(xs[1], 2, Flow().heroRandomPos.x + 1e-4);
}

TEST_F(GameFlow, DuplicateHeroCreationIsSkipped) {
  Start();
  LogCapture log;
  Flow().CreateHero("exemplar");
  EXPECT_TRUE(log.Contains("Hero already spawned in world, skip"));
  EXPECT_EQ(LivingOf(F::PLAYER).size(), 1u);
}

TEST_F(GameFlow, IdleModeClaimsAndContinuesAfterAWin) {
  Prefs().SetInt("idleModeEnabled", 1);
  Start();
  EXPECT_TRUE(Flow().IdleModeEnabled());
  ReleaseEverything();
  KillAll(F::ENEMY);
  EXPECT_TRUE(WinScreen().Claimed());  // at once
  StepSeconds(0.3);
  EXPECT_TRUE(Flow().CanCheckProgress());
  EXPECT_FALSE(WinScreen().GetNode().ActiveSelf());
}

TEST_F(GameFlow, IdleModeWaitsFiveSecondsAfterALoss) {
  Prefs().SetInt("idleModeEnabled", 1);
  Start();
  KillAll(F::PLAYER);
  UIWinScreen& ws = WinScreen();
  EXPECT_TRUE(ws.timerVisible);
  EXPECT_EQ(ws.TextTimer, "Auto collect in 5s");
  StepSeconds(2.05);
  EXPECT_EQ(ws.TextTimer, "Auto collect in 3s");
  EXPECT_FALSE(ws.Claimed());
  StepSeconds(3.1);
  EXPECT_TRUE(ws.Claimed());
  EXPECT_FALSE(ws.timerVisible);
  StepSeconds(0.3);
  EXPECT_TRUE(Flow().CanCheckProgress());
}

// The stored preference and the label change together on each press, starting from off.
TEST_F(GameFlow, ToggleIdleModeStoresTheChoice) {
  Start();
  GameManager& gm = Flow();
  EXPECT_EQ(gm.TextToggleIdleMode, "Idle Mode\nOFF");
  gm.ToggleIdleMode();
  EXPECT_EQ(Prefs().GetInt("idleModeEnabled"), 1);
  EXPECT_EQ(gm.TextToggleIdleMode, "Idle Mode\nON");
  gm.ToggleIdleMode();
  EXPECT_EQ(Prefs().GetInt("idleModeEnabled"), 0);
  EXPECT_EQ(gm.VersionLabel(), "v0.1.0 b1");
}

TEST_F(GameFlow, AnEndGroupThatReleasesNobodyStillEndsTheWave) {
  Start();
  Spawner().BossGroups.clear();
  Spawner().SuperBossGroups.clear();
  // Start has already rolled this wave with the old groups, so it is rolled again for the emptied
  // lists to count.
  Spawner().RollEnemiesForWave();
  Climb(false);
  KillAll(F::ENEMY);  // the checkpoint units
  Step(2);
  EXPECT_EQ(results(), 1);
  EXPECT_TRUE(Flow().LastResult().won);
}


TEST_F(GameFlow, TheWaveWaitsForItsEndGroupReleasedAboveTheView) {
  AddAssets(R"([{"kind": "EntityGroupData", "name": "EGD_High", "EntityListReference": "EG_Test",
                 "Shape": "FILLED_CIRCLE", "SpawnShapeMaxSize": [0, 0], "UnitsPerRound": [1, 1.5],
                 "MaxUnitsPerRound": [1, 1.5], "SpawnRangeY": 1, "MinSpread": 1, "MaxSpread": 1},
                {"kind": "SpawnGroup", "name": "SG_HighBoss", "Groups": ["EGD_High"]}])");
  Start();
  // Both lists get the same group, so it ends the wave whichever list the wave draws from.
  Spawner().BossGroups = Spawner().SuperBossGroups = {Assets().Get<SpawnGroup>("SG_HighBoss")};
  Spawner().RollEnemiesForWave();
  ReleaseEverything();
  std::vector<Entity*> hidden;
  for (Entity* e : LivingOf(F::ENEMY))
    if (!e->IsVisible()) hidden.push_back(e);
  ASSERT_FALSE(hidden.empty()) << "the boss group comes in above the view";
  // With false the list leaves out enemies that are not in view, so this pass spares the boss
  // group; the KillAll below reaches it.
  for (Entity* e : LivingOf(F::ENEMY, false)) e->Damage(nullptr, 1e7f, true);
  Step(2);
  EXPECT_EQ(results(), 0) << "the boss group is still out there";
  KillAll(F::ENEMY);
  Step();
  EXPECT_EQ(results(), 1);
  EXPECT_TRUE(Flow().LastResult().won);
}

TEST_F(GameFlow, AnEndGroupThatWalksOffTheBottomCountsAsGone) {
  Start();
  ReleaseEverything();
  // Nobody is killed here. The enemies are put far below the view, and the frames after it let the
  // game notice that they are gone, which counts as a win.
  for (Entity* e : LivingOf(F::ENEMY)) e->GetNode().SetPosition(Vec2{0, -100});
  Step(3);
  EXPECT_EQ(results(), 1);
  EXPECT_TRUE(Flow().LastResult().won);
}

}  // namespace
}  // namespace ev::test
