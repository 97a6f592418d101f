// The boosts on the real content, in the whole game scene: the reward offer's timing, prizes
// and rolls, the bug offer, the generator screen, the buff icons, the speed-up, and one
// generator buff read alike by a hero, a projectile and a bomb proxy, kept over a restart
// and ended with the generator.
#include <gtest/gtest.h>

#include "app/script_player.h"
#include "combat/entity.h"
#include "combat/entity_manager.h"
#include "core/helper.h"
#include "core/save_manager.h"
#include "economy/resource_manager.h"
#include "engine/log.h"
#include "engine/process_reset.h"
#include "engine/prefab.h"
#include "engine/preference_store.h"
#include "engine/time.h"
#include "production/boost/bug_manager.h"
#include "production/boost/generator_manager.h"
#include "production/boost/glow_bat.h"
#include "production/boost/repeatable_purchase.h"
#include "production/ui_offline_gains.h"
#include "production/boost/speed_up_boost.h"
#include "production/boost/temp_buff_data.h"
#include "production/boost/temp_buff_manager.h"
#include "research/skill_manager.h"
#include "run/area_manager.h"
#include "run/game_manager.h"
#include "run/run_links.h"
#include "run/wave_manager.h"
#include "support/scene_fixture.h"
#include "ui/buffs/ui_temp_buff_icons.h"
#include "ui/generator/ui_generator_notifier.h"
#include "ui/generator/ui_generator_panel.h"
#include "ui/hud/game_hud.h"
#include "ui/offers/ui_ad_panel.h"
#include "ui/offers/ui_bug_ads_panel.h"
#include "ui/panel_manager.h"

namespace ev::test {
namespace {

// Runs against the loaded game data, so the numbers expected in the tests are tied to that
// content. Component pointers live as long as the current scene, which is why tests ask Ins()
// again after Restart.
class BoostScreensTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    LoadGameData();
    // Both prefabs carry an attack damage of their own, 10 and 20, so the generator test compares
    // growth against a base read beforehand instead of fixed totals.
    AddAssets(R"([
      {"kind": "Prefab", "name": "T_Projectile", "components": [{"type": "FakeEntity", "Name": "T_Projectile",
        "UseGlobalSkillValues": true, "Stats": [{"Type": "ST_AttackDamage", "Value": 10}]},
        {"type": "Collider2D", "radius": 0.3}]},
      {"kind": "Prefab", "name": "T_Bomb", "components": [{"type": "FakeEntityBomb", "Name": "T_Bomb",
        "UseGlobalSkillValues": true, "Stats": [{"Type": "ST_AttackDamage", "Value": 20}]},
        {"type": "Collider2D", "radius": 0.3}]}
    ])");
    Build();
  }
  // Kept apart from SetUp so that Restart can rebuild the scene without loading the assets a
  // second time. The three frames let the new components start before a test reads them.
  void Build() {
    BuildGameScene();
    Step(3);
  }
  // Saves as the app does on quit, then starts the game scene again from the store.
  void Restart() {
    // The order matters: the save is requested while the managers still exist, the scene is then
    // torn down, and process-wide state is cleared last. The preference store and the assets
    // belong to the fixture, so they outlive the scene and the new one can load from them.
    SaveManager::RequestSave();
    DestroyScene();
    ProcessReset::ResetAll();
    Build();
  }
  // Script times count from the moment of the call, in game seconds. The loop ends on game time
  // too, so it needs a time scale above zero.
  void Play(const nlohmann::json& script, double seconds) {
    ScriptPlayer player;
    player.LoadJson(script);
    ScriptContext ctx{GetScene(), &Clock()};
    const double start = Time::time;
    while (Time::time < start + seconds) {
      player.BeginFrame(Time::time - start, ctx, Runner());
      Step(1);
    }
  }
  StatType* ST(const std::string& n) { return Assets().Get<StatType>(n); }
  // Makes a new object on each call and leaves it in the scene. The prefab is dereferenced without
  // a check, so the name must be a loaded asset.
  Entity* Spawn(const std::string& prefab) {
    return GetScene().Instantiate(*Assets().Get<Prefab>(prefab))->GetComponent<Entity>();
  }
};

TEST_F(BoostScreensTest, TheOfferWaitsItsFirstMinuteAndItsPrizesFollowTheGoldRate) {
  UIAdPanel* offer = UIAdPanel::Ins();
  ASSERT_NE(offer, nullptr);
  EXPECT_FALSE(offer->DebugPanel);  // not in a normal start
  EXPECT_TRUE(PreferenceStore::Current().HasKey("nextAdCheck"));
  // Stops short of the first minute; the eight seconds that follow carry the total to about 63,
  // past it.
  StepSeconds(55);
  EXPECT_FALSE(offer->IsShowing());
  // A new player is in the tutorial: the offer tries again every 10 s until it is over.
  Step(60 * 8);
  // The minute is over by now, so the tutorial must still be running for the next check to show
  // that it is what holds the offer back.
  ASSERT_TRUE(RunLinks::TutorialActive());
  EXPECT_FALSE(offer->IsShowing());
  Play(R"([{"at": 0, "tutorial": "skip"}])"_json, 0.1);
  ASSERT_FALSE(RunLinks::TutorialActive());
  // Eleven seconds cover a full ten-second retry, wherever in that interval the tutorial ended.
  Step(60 * 11);
  EXPECT_TRUE(offer->IsShowing());
  // A highest wave of 10 in this prestige: rate 55, so 5500 for the common pool and 13750 for
  // the legendary one, times the gold gain.
  WaveManager::Ins()->SetWaveHighest(10);
  ResourceManager::Ins()->SetResource(WaveManager::Ins()->RT_WaveHighestPerPrestige, 10);
  // Pins the rate the prizes are built on, so changed wave content fails here first. The common
  // prize is 100 x 55 = 5500 and the legendary one 250 x 55 = 13750.
  ASSERT_EQ(WaveManager::Ins()->CurrentGoldRatePerPrestige(), 55);
  // The offer was already open when the wave changed, so its prizes have to be worked out again
  // before they are read.
  offer->AdjustGoldRewards();
  // The multiplier is read, not assumed to be 1, and rounding comes after the multiplication, as a
  // fractional gain can leave a fractional prize.
  const double gain = ResourceManager::Ins()->GetResourceMultiplier(ResourceManager::Ins()->RT_SoftCurrency);
  EXPECT_DOUBLE_EQ(offer->GoldPrize(0), Helper::RoundHalfEven(5500 * gain));
  EXPECT_DOUBLE_EQ(offer->GoldPrize(3), Helper::RoundHalfEven(13750 * gain));
}

TEST_F(BoostScreensTest, ARollWaitsThroughAZoneChangeAndCollectingPaysIt) {
  Play(R"([{"at": 0, "tutorial": "skip"}])"_json, 0.1);
  UIAdPanel* offer = UIAdPanel::Ins();
  offer->ShowPanel();
  ASSERT_TRUE(offer->IsShowing());
  // The same button has two stages: this press rolls the loot, and the later one collects it and
  // closes the offer.
  offer->WatchAd();
  ASSERT_TRUE(offer->WatchedAd());
  ASSERT_FALSE(offer->Rolled().empty());
  // A copy, because collecting empties the list this entry sits in and the amount is still needed
  // afterwards.
  const RolledLootInfo rolled = offer->Rolled().front();
  // The next offer is 7 to 12 minutes away from the roll.
  const double wait = SecondsBetween(Clock().UtcNow(), offer->NextCheck());
  EXPECT_GE(wait, 7 * 60 - 1);
  EXPECT_LE(wait, 12 * 60 + 1);
  // Raises the event directly, which saves playing through a zone. Comparing the name afterwards
  // shows that the earlier roll was kept.
  AreaManager::OnAreaChanged().Raise();
  EXPECT_TRUE(offer->IsShowing());
  EXPECT_TRUE(offer->WatchedAd());
  ASSERT_FALSE(offer->Rolled().empty());
  EXPECT_EQ(offer->Rolled().front().Name(), rolled.Name());
  ResourceManager* rm = ResourceManager::Ins();
  const bool grant = rolled.IsGrant();
  // A grant is not measured as a resource amount, so the balance is read and compared just for the
  // other kinds of loot.
  const double before = grant ? 0 : rm->GetAmount(rolled.Result.Type);
  offer->WatchAd();  // "Loot"
  EXPECT_FALSE(offer->IsShowing());
  EXPECT_TRUE(offer->Rolled().empty());
  if (!grant) {
    // The payout is the whole part of the roll: an amount of 12.7 would add 12.
    EXPECT_DOUBLE_EQ(rm->GetAmount(rolled.Result.Type) - before, std::trunc(rolled.Amount()));
  }
}

TEST_F(BoostScreensTest, ARollLeftUncollectedIsLostAtARestartAndTheStoredPauseHolds) {
  Play(R"([{"at": 0, "tutorial": "skip"}])"_json, 0.1);
  UIAdPanel::Ins()->ShowPanel();
  ASSERT_TRUE(UIAdPanel::Ins()->IsShowing());
  UIAdPanel::Ins()->WatchAd();
  // Taken by value before the restart, since the panel it comes from is destroyed with the scene.
  const UtcTime next = UIAdPanel::Ins()->NextCheck();
  Restart();
  EXPECT_FALSE(UIAdPanel::Ins()->WatchedAd());
  EXPECT_EQ(UIAdPanel::Ins()->NextCheck(), next);
  // A minute is well inside the stored pause of at least seven, so an offer here would mean the
  // pause had been started afresh.
  StepSeconds(60);
  EXPECT_FALSE(UIAdPanel::Ins()->IsShowing());
}

TEST_F(BoostScreensTest, ATappedBugOpensItsOfferAndTheClaimPaysWhatItShowed) {
  BugManager* bm = BugManager::Ins();
  ASSERT_NE(bm->GlowBatPtr, nullptr);
  ASSERT_EQ(bm->AdPanel, UIBugAdsPanel::Ins());
  LogCapture log;
  // The bug gets almost two seconds in the air before the tap, and the last second leaves room for
  // the offer to open.
  Play(R"([{"at": 0.1, "spawn_bug": true}, {"at": 2, "tap_bug": true}])"_json, 3);
  UIBugAdsPanel* offer = UIBugAdsPanel::Ins();
  ASSERT_TRUE(offer->IsShowing());
  offer->Claim();
  EXPECT_EQ(offer->Claimed(), 1);
  EXPECT_FALSE(offer->IsShowing());
  // Without pools the bat still flies, but its offer has nothing to give.
  bm->LootPools.clear();
  // Opened directly, without a bat, so the empty pools are the one thing that can keep the offer
  // closed.
  bm->AdPanel->Show();
  EXPECT_TRUE(log.Contains("Rolled no loot!"));
  EXPECT_FALSE(offer->IsShowing());
}

TEST_F(BoostScreensTest, TheGeneratorScreenShowsLevelsRateAndTimeAndItsMarkFollowsTheGenerator) {
  PanelManager::Ins()->ShowPanel(UIGeneratorPanel::kPanelName);
  UIGeneratorPanel* screen = UIGeneratorPanel::Ins();
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->BuffRows.size(), 3u);
  EXPECT_FALSE(screen->BuffRows[0].IsOn());
  // Two presses raise the generator two levels, which lights the first two rows and leaves the
  // third dark.
  screen->PressPowerUp();
  screen->PressPowerUp();
  Step();
  EXPECT_TRUE(screen->BuffRows[0].IsOn());
  EXPECT_TRUE(screen->BuffRows[1].IsOn());
  EXPECT_FALSE(screen->BuffRows[2].IsOn());
  GeneratorManager* g = GeneratorManager::Ins();
  // The remaining time runs down, so the texts are refreshed right before the comparison and no
  // frame passes in between.
  screen->Refresh();
  EXPECT_EQ(screen->TextRate->text, "+" + Helper::NumberString(g->CurrentPowerRate) + " per minute");
  EXPECT_EQ(screen->TextTime->text, Helper::FormatTime(static_cast<float>(g->TimeRemaining)));
  EXPECT_EQ(screen->MachineAnimator->CurrentState(), "generator_running");
  UIGeneratorNotifier* mark = GetScene().FindObjectOfType<UIGeneratorNotifier>(true);
  ASSERT_NE(mark, nullptr);
  // Three hours outlast what two presses bought. No frame is stepped before the checks, so the
  // mark and the rows must react to the generator's change at once.
  g->SkipTime(3 * 3600);
  EXPECT_TRUE(mark->Showing());
  EXPECT_FALSE(screen->BuffRows[0].IsOn());
  screen->PressPowerUp();
  EXPECT_FALSE(mark->Showing());
}

TEST_F(BoostScreensTest, BuffIconsShowTheirTimeInHoursFromAnHourOnAndInMinutesBelow) {
  EXPECT_EQ(UITempBuffIcon::TimerText(3600), "01h 00m");
  // One second under the limit: 59 x 60 + 59 = 3599.
  EXPECT_EQ(UITempBuffIcon::TimerText(3599), "59m 59s");
  UITempBuffIcons* icons = GetScene().FindObjectOfType<UITempBuffIcons>(true);
  ASSERT_NE(icons, nullptr);
  TempBuffManager* tb = TempBuffManager::Ins();
  const TempBuffData* whetstone = Assets().Get<TempBuffData>("TB_Whetstone");
  tb->ActivateBuff(whetstone);
  tb->ActivateBuff(whetstone);  // merged: one icon
  int shown = 0;
  // The list also holds icons that are switched off, so its size says nothing; the active ones are
  // counted.
  for (UITempBuffIcon* i : icons->Icons()) shown += i->GetNode().ActiveSelf();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(icons->Icons()[0]->TextTime->text, "20m 00s");
  // 61 frames are just over one second, enough to pass the first tick without reaching the second.
  Step(61);
  EXPECT_EQ(icons->Icons()[0]->TextTime->text, "19m 59s");
  // The icon has to go with the cancellation itself, as no frame runs before the check.
  tb->CancelBuff(whetstone->ID);
  EXPECT_FALSE(icons->Icons()[0]->GetNode().ActiveSelf());
}

TEST_F(BoostScreensTest, TheSpeedUpDoublesGameSpeedCountsOnlyDuringWavesAndIsGoneAfterARestart) {
  SpeedUpBoost* speed = SpeedUpBoost::Ins();
  ASSERT_NE(speed, nullptr);
  // Read before the press so that the doubling and the return after the restart are measured
  // against the same starting speed.
  const float normal = Time::timeScale;
  ASSERT_TRUE(speed->Press());
  EXPECT_FLOAT_EQ(Time::timeScale, 2 * normal);
  EXPECT_EQ(speed->Caption(), "60 sec.");
  // A second press while the boost runs is refused, so it can't be stacked.
  EXPECT_FALSE(speed->Press());
  GameManager* gm = GameManager::Ins();
  while (!gm->IsRunning() && Time::unscaledTime < 30) Step();
  // The wait above also ends after 30 real seconds, so this tells a started wave from a timeout.
  ASSERT_TRUE(gm->IsRunning());
  // 185 frames are about 3.1 real seconds, leaving close to 56.9 of the 60. Counting game seconds
  // at double speed would take about 6.2 and leave 53.8, below the lower bound; counting before
  // the wave would also show up as missing time.
  Step(60 * 3 + 5);
  EXPECT_LE(speed->TimeRemaining(), 57);
  EXPECT_GE(speed->TimeRemaining(), 55);
  Restart();
  Step(2);
  EXPECT_FLOAT_EQ(Time::timeScale, normal);
  EXPECT_EQ(SpeedUpBoost::Ins()->Caption(), "Game Speed x2");
}

TEST_F(BoostScreensTest, AGeneratorBuffRaisesAttackDamageForHeroProjectileAndBombAlikeUntilTheGeneratorEnds) {
  GameManager* gm = GameManager::Ins();
  while (gm->FindHeroEntity("exemplar") == nullptr && Time::unscaledTime < 10) Step();
  struct Reader {
    const char* what;
    // A function and not a pointer, because Restart destroys the entities: the hero is looked up
    // again through Ins() and the other two are spawned anew for each reading.
    std::function<Entity*()> entity;
    float base = 0;
  };
  StatType* damage = ST("ST_AttackDamage");
  std::vector<Reader> readers = {{"hero", [] { return GameManager::Ins()->FindHeroEntity("exemplar"); }},
                                 {"projectile", [this] { return Spawn("T_Projectile"); }},
                                 {"bomb proxy", [this] { return Spawn("T_Bomb"); }}};
  for (Reader& r : readers) {
    Entity* e = r.entity();
    ASSERT_NE(e, nullptr) << r.what;
    r.base = e->GetStat(damage);
    EXPECT_GT(r.base, 0) << r.what;
  }
  // Research adds its attack-damage percentages to the same multiplier the buff joins, so
  // every reader's value grows by (M + 0.25) / M.
  float m = 1;
  for (const Stat& st : SkillManager::Ins()->GetStats(damage))
    if (st.ValueType == Stat::ValueTypes::PERCENTAGE) m += st.Value * st.Level();
  // With no research M is 1 and the values grow by 1.25; with 50% researched they grow by 1.75 /
  // 1.5, about 1.17.
  const float ratio = (m + 0.25f) / m;
  Play(R"([{"at": 0, "generator": "power_up"}])"_json, 0.2);  // +25% attack damage for an hour
  // The tolerance scales with the base, so a base of 10 may be off by 0.01.
  for (Reader& r : readers) EXPECT_NEAR(r.entity()->GetStat(damage), r.base * ratio, 1e-3f * r.base) << r.what;

  Restart();
  while (GameManager::Ins()->FindHeroEntity("exemplar") == nullptr && Time::unscaledTime < 10) Step();
  // Checked before the value, so a buff that was not restored is told apart from one restored with
  // the wrong strength.
  ASSERT_NE(TempBuffManager::Ins()->FindActive("generator_damage"), nullptr);
  EXPECT_NEAR(readers[0].entity()->GetStat(damage), readers[0].base * ratio, 1e-3f * readers[0].base);

  // The wall clock jumps in one go while the game runs on for two seconds, which gives the
  // generator frames in which to notice.
  Play(R"([{"at": 0, "advance_clock": 3601}])"_json, 2);  // the generator's hour is over
  EXPECT_EQ(GeneratorManager::Ins()->BuffCount, 0);
  EXPECT_EQ(TempBuffManager::Ins()->FindActive("generator_damage"), nullptr);
  // Back at the bases read before the restart, so ending the buff leaves nothing behind in the
  // shared multiplier.
  for (Reader& r : readers) EXPECT_NEAR(r.entity()->GetStat(damage), r.base, 1e-3f * r.base) << r.what;
}

TEST_F(BoostScreensTest, AnHourSkipMovesTheLastMomentBackAndOpensAnHoursEarnings) {
  UIOfflineGains* gains = UIOfflineGains::Ins();
  ASSERT_NE(gains, nullptr);
  StepSeconds(1);
  gains->SetOfflineTimer(true);  // present now, nothing owed
  ASSERT_FALSE(gains->IsOpen);
  const UtcTime now = Clock().UtcNow();
  auto* skip = Assets().Get<RP_TimeSkip>("RP_TimeSkip_Hour");
  ASSERT_NE(skip, nullptr);
  // The checks below rely on exactly one hour, so a change in the asset's data stops the test
  // here.
  ASSERT_EQ(skip->TimeReducedInSeconds, 3600);
  skip->Purchase();
  const auto last = ParseUtc(PreferenceStore::Current().GetString(UIOfflineGains::kLastTimePlayedKey));
  ASSERT_TRUE(last);
  // A positive result means the stored moment lies before now, which is how the skip turns into
  // time away.
  EXPECT_NEAR(SecondsBetween(*last, now), 3600, 1);
  EXPECT_TRUE(gains->IsOpen);
  EXPECT_GE(gains->SecondsAway(), 3600);
  EXPECT_EQ(RunLinks::LastPanelRequested(), "[Panel] Game HUD");
  // Claimed, the same hour is not counted a second time.
  gains->Double();
  gains->Claim();
  // If claiming left the moved-back moment in the store, this check would find the same hour again
  // and reopen the screen.
  gains->CheckTimer(false);
  EXPECT_FALSE(gains->IsOpen);
}

}  // namespace
}  // namespace ev::test
