// The chest screen on the real content: the opening animation and reveal delay by pool
// rarity, rewards revealed highest weight first, skip, the hero card's unlock and tier-up
// fills, the notifier, and a scripted session whose chests unlock and tier up heroes that
// then fight.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/script_player.h"
#include "combat/entity.h"
#include "core/statistic_manager.h"
#include "economy/gacha_manager.h"
#include "economy/resource_manager.h"
#include "engine/app_options.h"
#include "engine/log.h"
#include "engine/time.h"
#include "run/game_manager.h"
#include "run/hero_info.h"
#include "run/hero_manager.h"
#include "support/scene_fixture.h"
#include "ui/chests/ui_gacha_notifier.h"
#include "ui/chests/ui_loot_chest_opening.h"
#include "ui/chests/ui_reward_info.h"
#include "ui/heroes/ui_hero_tier_up.h"
#include "ui/panel_manager.h"

namespace ev::test {
namespace {

// Runs on the real content, and the screen pointer stays valid for a whole test because none of
// them rebuilds the scene.
class ChestScreenTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    LoadGameData();
    BuildGameScene();
    Step(3);
    screen = UILootChestOpening::Ins();
    // A fatal failure in SetUp makes the test framework skip the test body, so the tests can use
    // the screen without checking it.
    ASSERT_NE(screen, nullptr);
  }
  ResourceType* R(const std::string& n) { return Assets().Get<ResourceType>(n); }
  void Grant(const std::string& n, double amount) { ResourceManager::Ins()->AddResource(R(n), amount, true, false, false); }
  double Amount(const std::string& n) { return ResourceManager::Ins()->GetAmount(R(n)); }
  // Script times are game seconds from the call; the script acts first in each pass and the frame
  // then runs with its effects.
  void Play(const nlohmann::json& script, double seconds) {
    ScriptPlayer player;
    player.LoadJson(script);
    ScriptContext ctx{GetScene(), &Clock()};
    const double until = Time::time + seconds;
    const double start = Time::time;
    while (Time::time < until) {
      player.BeginFrame(Time::time - start, ctx, Runner());
      Step(1);
    }
  }
  UIHeroTierUp* Card() { return screen->GetNode().GetComponentInChildren<UIHeroTierUp>(true); }
  UILootChestOpening* screen = nullptr;
};

TEST_F(ChestScreenTest, TheChestsRarityChoosesItsAnimationAndRevealDelay) {
  struct Case {
    const char* chest;
    const char* state;
    float delay;
  } cases[] = {{"RT_Chest_Wooden", "chest_open", 0.9f}, {"RT_Chest_Ember", "chest_open_big", 1.2f}};
  for (const Case& c : cases) {
    Grant(c.chest, 1);
    screen->OpenKind(R(c.chest), true);
    EXPECT_EQ(screen->ChestAnimator->CurrentState(), c.state) << c.chest;
    EXPECT_FLOAT_EQ(screen->LastRevealDelay(), c.delay) << c.chest;
    EXPECT_TRUE(screen->ShowingItems());
    // Stops two frames short of the reveal: 52 frames for 0.9 s and 70 for 1.2 s. The second chest
    // is therefore opened while the first is still waiting to reveal.
    Step(static_cast<int>(c.delay * 60) - 2);
    EXPECT_EQ(screen->Revealing(), nullptr) << "nothing shows before the delay";
    // The chest is spent on opening, before any reward has been shown.
    EXPECT_DOUBLE_EQ(Amount(c.chest), 0);
  }
}

TEST_F(ChestScreenTest, RewardsComeHighestWeightFirstAndSkipCutsOneShort) {
  Grant("RT_Chest_Iron", 6);
  screen->OpenKind(R("RT_Chest_Iron"), true);
  Step(2);
  const auto& rewards = screen->TempRewards();
  ASSERT_GE(rewards.size(), 2u);
  // Equal weights may stand next to each other, so the order is checked as not rising.
  for (size_t i = 1; i < rewards.size(); ++i) EXPECT_GE(rewards[i - 1].Weight(), rewards[i].Weight());
  Step(60);  // past the 0.9 s delay: the first reward slides in
  ASSERT_EQ(screen->RevealIndex(), 0);
  ASSERT_NE(screen->Revealing(), nullptr);
  // 182 frames have run since the opening, about 3.03 s. Less the 0.9 s delay, the first reward
  // has been up for roughly 2.1 s of its three.
  Step(120);  // it holds for three seconds of game time
  EXPECT_EQ(screen->RevealIndex(), 0);
  screen->SkipQueue();
  // Nearly a second of the hold was left, so moving on within two frames can be put down to the
  // skip.
  Step(2);
  EXPECT_EQ(screen->RevealIndex(), 1);
}

TEST_F(ChestScreenTest, TheHeroCardCelebratesUnlocksAndTiersAndTheRosterCommitsThem) {
  HeroManager* hm = HeroManager::Ins();
  struct Case {
    const char* token;
    const char* hero;
    int before, gained;
    const char* announcement;
    double barValue, barMax;
    int tier;
  } cases[] = {
      // Locked, cost 15: 7 -> 15 unlocks, the other 4 fill the first tier's span of 10.
      {"RT_HeroToken_Brannoc", "H_BRANNOC", 7, 12, "Brannoc Unlocked!", 4, 10, 0},
      // Unlocked with 8 beyond the cost: past 10 a tier up, then 13 of the next span of 20.
      {"RT_HeroToken_Vessa", "H_VESSA", 18, 15, "Vessa Tier Up!", 13, 20, 1},
  };
  for (const Case& c : cases) {
    ASSERT_NE(hm->GetInfo(c.hero), nullptr) << c.hero;
    // The expected bar values follow from these costs: 7 + 12 - 15 = 4 for the first hero, and 18
    // + 15 - 10 = 23 for the second, of which 10 buy the tier and 13 remain.
    ASSERT_EQ(hm->GetInfo(c.hero)->UnlockCost, std::string(c.hero) == "H_BRANNOC" ? 15 : 10);
    Grant(c.token, c.before);
    // Commits the starting tokens, so the second hero is unlocked before the card runs and its
    // gain can count as a tier up instead of an unlock.
    hm->CalculateHeroTier(c.hero);
    if (std::string(c.hero) == "H_VESSA") {
      ASSERT_TRUE(hm->IsHeroUnlocked(c.hero));
    }
    Grant(c.token, c.gained);
    UIHeroTierUp* card = Card();
    ASSERT_NE(card, nullptr);
    std::vector<std::string> heard;
    // Declared after the list it writes to, so it is destroyed first and nothing is heard from one
    // case in the next.
    Subscription listen(card->OnAnnouncement, [&](const std::string& s) { heard.push_back(s); });
    // The card is told the gain because the tokens are already in the balance: 19 held and 12
    // gained means 7 before.
    screen->StartRoutine(card->TriggerListener(R(c.token), c.gained));
    // Five seconds let the fills run out; the card then stays up until it is closed.
    Step(60 * 5);
    EXPECT_EQ(heard, std::vector<std::string>{c.announcement}) << c.hero;
    EXPECT_TRUE(card->WaitingForClose());
    EXPECT_DOUBLE_EQ(card->BarValue(), c.barValue) << c.hero;
    EXPECT_DOUBLE_EQ(card->BarMaximum(), c.barMax) << c.hero;
    EXPECT_TRUE(hm->IsHeroUnlocked(c.hero));
    // The test does not calculate the tier again after the gain, so the value read here was
    // committed by the game.
    EXPECT_EQ(hm->GetHeroTier(c.hero), c.tier) << c.hero;
    card->Close();
    Step(30);
    EXPECT_FALSE(card->Showing());
  }
}

TEST_F(ChestScreenTest, TheMenuMarkShowsWhileAChestIsHeld) {
  UIGachaNotifier* mark = GetScene().FindObjectOfType<UIGachaNotifier>(true);
  ASSERT_NE(mark, nullptr);
  // The three kinds are emptied first, since a chest held from the start would already light the
  // mark.
  ResourceManager::Ins()->SetResource(R("RT_Chest_Wooden"), 0);
  ResourceManager::Ins()->SetResource(R("RT_Chest_Iron"), 0);
  ResourceManager::Ins()->SetResource(R("RT_Chest_Ember"), 0);
  EXPECT_FALSE(mark->Showing());
  Grant("RT_Chest_Iron", 1);
  EXPECT_TRUE(mark->Showing());
  PanelManager::Ins()->ShowPanel(UILootChestOpening::kPanelName);  // opens what is held
  EXPECT_FALSE(mark->Showing());
}

TEST_F(ChestScreenTest, ARewardOfAnUnknownRarityGetsTheFirstFrame) {
  const std::vector<std::string> four{"f0", "f1", "f2", "f3"};
  // LEGENDARY has no frame of its own in this list and falls back to the first, while EPIC takes
  // the fourth. A missing list gives an empty name.
  EXPECT_EQ(UIRewardInfo::RaritySprite(&four, LootEntry::RarityTypes::LEGENDARY), "f0");
  EXPECT_EQ(UIRewardInfo::RaritySprite(&four, LootEntry::RarityTypes::EPIC), "f3");
  EXPECT_EQ(UIRewardInfo::RaritySprite(nullptr, LootEntry::RarityTypes::RARE), "");
}

TEST_F(ChestScreenTest, AScriptedSessionOpensChestsThatUnlockAndTierUpHeroesWhoThenFight) {
  HeroManager* hm = HeroManager::Ins();
  GameManager* gm = GameManager::Ins();
  int unlockedBefore = 0;
  for (const HeroInfo* h : hm->Roster()) unlockedBefore += hm->IsHeroUnlocked(h->ID);
  // A baseline, so the later check counts just what this session adds.
  const double opened = StatisticManager::GetStatistic(StatisticManager::StatisticTypes::OPENED_CHEST, "all");
  LogCapture log;
  Play(R"([
    {"at": 0.1, "grant": {"RT_Chest_Ember": 30, "RT_Chest_Wooden": 4}},
    {"at": 0.5, "open_all": true},
    {"at": 3, "key": "Escape"}
  ])"_json, 4);
  EXPECT_DOUBLE_EQ(Amount("RT_Chest_Ember"), 0);
  EXPECT_DOUBLE_EQ(Amount("RT_Chest_Wooden"), 0);
  // 34 chests raise the count by two: opening a whole stack of one kind counts once.
  EXPECT_DOUBLE_EQ(StatisticManager::GetStatistic(StatisticManager::StatisticTypes::OPENED_CHEST, "all"), opened + 2);
  int unlocked = 0, tiered = 0;
  std::string best;
  for (const HeroInfo* h : hm->Roster()) {
    unlocked += hm->IsHeroUnlocked(h->ID);
    if (hm->GetHeroTier(h->ID) > 0) {
      ++tiered;
      // The strict comparison keeps the earlier hero of the roster when tiers are equal.
      if (best.empty() || hm->GetHeroTier(h->ID) > hm->GetHeroTier(best)) best = h->ID;
    }
  }
  EXPECT_GE(unlocked, 3);
  EXPECT_GT(unlocked, unlockedBefore);
  ASSERT_GE(tiered, 1);
  // The best tiered hero goes into the squad and fights the next wave at its tier.
  if (!hm->IsHeroEquipped(best)) {
    for (const std::string& id : hm->GetEquippedHeroIDs())
      if (id != best) {
        // Frees one place for the best hero. The loop stops right away, as the squad it walks
        // through has just changed.
        hm->UnequipHero(id);
        break;
      }
    ASSERT_TRUE(hm->EquipHero(best));
  }
  // The new squad is seen in the next wave, so the test waits for one more result, then gives that
  // wave two seconds to bring its heroes in.
  const int results = gm->LastResult().count;
  while (gm->LastResult().count == results && Time::time < 600) Step(30);
  Step(120);
  Entity* fighter = gm->FindHeroEntity(best);
  ASSERT_NE(fighter, nullptr) << best;
  EXPECT_EQ(fighter->Tier, hm->GetHeroTier(best));
}

}  // namespace
}  // namespace ev::test
