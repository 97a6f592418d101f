/*
 * Tests a bomb button from its stored charges to the damage its throws deal. The fixture builds
 * the button on an inactive node and activates it once its fields are set; tests write a charge
 * count and a recharge start into the preferences beforehand, because the button picks them up as
 * it comes alive. From then on frames drive the in-game recharge, while the test clock's UTC time
 * decides what was earned between two buttons. Throws go through a proxy entity in the scene, and
 * a dummy's health shows how often the skill hit.
 */
#include <gtest/gtest.h>

#include "combat/bombs/fake_entity_bomb.h"
#include "combat/bombs/ui_bomb_button.h"
#include "combat/entity.h"
#include "combat/skill.h"
#include "core/statistic_manager.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "hud/hud_fixture.h"
#include "research/skill_manager.h"

namespace ev {
namespace {

using Stats = StatisticManager::StatisticTypes;

// The expected numbers rest on a base of 5 charges and a 5 second cooldown at 60 frames a second,
// so one charge takes 300 frames.
class BombButtonTest : public test::HudFixture {
 protected:
  void SetUp() override {
    HudFixture::SetUp();
    AddCombatAssets();
    // A cooldown factor of 1 keeps the full 5 seconds and a capacity bonus of 0 keeps the base of
    // 5 charges.
    SetPlayerStat("ST_Bomb_Cooldown", 1.0f);
    SetPlayerStat("ST_Bomb_Capacity", 0.0f);
  }
  void TearDown() override {
    // The hook is static and outlives the scene, so a tutorial switched on by one test would
    // otherwise reach the next.
    UIBombButton::IsTutorialActive = nullptr;
    HudFixture::TearDown();
  }
  // A button as the game screen builds it; configure runs before it is activated.
  UIBombButton* MakeButton(std::function<void(UIBombButton&)> configure = nullptr) {
    Node* n = CreateNode("BombButton");
    // The node stays inactive while its parts are added, so the button first wakes with its skill,
    // sprites and widgets in place.
    n->SetActive(false);
    auto* bg = n->AddComponent<Image>();
    auto* button = n->AddComponent<Button>();
    auto* cooldown = CreateNode("Cooldown", n)->AddComponent<Image>();
    auto* text = CreateNode("Charges", n)->AddComponent<Text>();
    auto* b = n->AddComponent<UIBombButton>();
    // The ID is the suffix of both preference keys in the helpers below, so the two have to change
    // together.
    b->BombID = "_test";
    b->SkillToUse = Assets().Get<Skill>("SK_TestBlast");
    b->FakeEntityTemplate = Assets().Get<Prefab>("P_BombProxy");
    b->BGNormal = "bomb_bg";
    b->BGSelected = "bomb_bg_selected";
    b->SetWidgets(nullptr, cooldown, bg, button, text);
    if (configure) configure(*b);
    n->SetActive(true);
    return b;
  }
  Entity* Dummy(Vec2 at) {
    return GetScene().Instantiate(*Assets().Get<Prefab>("P_Dummy"), Vec3{at, 0})->GetComponent<Entity>();
  }
  void StoreCount(int n) { Prefs().SetInt("currentBombCount_test", n); }
  void StoreStart(double secondsAgo) {
    Prefs().SetString("bomb_lastCooldown_test", FormatUtc(AddSeconds(Clock().UtcNow(), -secondsAgo)));
  }
  // The default of -1 tells a count that was never written from a stored 0.
  int StoredCount() { return Prefs().GetInt("currentBombCount_test", -1); }
  // Frames until the button holds `target` charges (or the limit).
  int FramesUntilCharges(UIBombButton* b, int target, int limit = 2000) {
    // The count is tested before each frame, so a button that already holds enough gives 0. A
    // result of -1 means the limit ran out, and callers have to rule it out or check the charges
    // themselves.
    for (int i = 0; i < limit; ++i) {
      if (b->Charges() >= target) return i;
      Step();
    }
    return -1;
  }
};

// Activation cuts the stored 7 to the base 5, and by the first frame the bonus of 2 raises the
// maximum to 7. The bonus makes room to recharge but does not bring back the two charges that were
// cut.
TEST_F(BombButtonTest, StoredCountIsClampedToTheBaseChargesBeforeTheCapacityBonus) {
  SetPlayerStat("ST_Bomb_Capacity", 2.9f);  // truncated: two extra charges
  StoreCount(7);
  auto* b = MakeButton();
  EXPECT_EQ(b->Charges(), 5);
  EXPECT_EQ(b->ChargesText()->text, "5");
  Step();
  EXPECT_EQ(b->TempMaxCharges(), 7);
  EXPECT_EQ(b->Charges(), 5);
  // Below capacity, so it counts on towards 7.
  EXPECT_EQ(b->ChargesText()->color, UIBombButton::kTextCounting);
}

TEST_F(BombButtonTest, TimeWithTheGameClosedRefillsTheCharges) {
  struct Case {
    int stored;
    double secondsAgo;
    float capacity;
    int expected;
  } cases[] = {
      {1, 20 * 60, 0, 5},  // floor(1200 / 5) charges, clamped to the capacity
      {1, 20 * 60, 2, 7},
      {0, 12, 0, 2},       // two whole cooldowns passed, the third is under way
      {3, 4, 0, 3},
  };
  // Count and start are written again in each pass, so nothing the previous button saved carries
  // over. In the last row 4 seconds are less than one cooldown, which leaves the stored 3.
  for (const Case& c : cases) {
    SetPlayerStat("ST_Bomb_Capacity", c.capacity);
    StoreCount(c.stored);
    StoreStart(c.secondsAgo);
    auto* b = MakeButton();
    Step();
    EXPECT_EQ(b->Charges(), c.expected) << c.stored << " stored, " << c.secondsAgo << " s ago";
    EXPECT_EQ(StoredCount(), c.expected == c.stored ? c.stored : c.expected);
    GetScene().Destroy(&b->GetNode());
    Step();
  }
}

TEST_F(BombButtonTest, CooldownStatSpeedsUpTheRechargeInPlay) {
  int frames[2];
  const float factors[2] = {1.0f, 2.0f};
  for (int i = 0; i < 2; ++i) {
    SetPlayerStat("ST_Bomb_Cooldown", factors[i]);
    StoreCount(0);
    // Otherwise the second pass would begin from the recharge start saved during the first.
    Prefs().DeleteKey("bomb_lastCooldown_test");
    auto* b = MakeButton();
    EXPECT_FALSE(b->BombButtonWidget()->interactable);
    Step(30);
    EXPECT_GT(b->CooldownImage()->fillAmount, 0.0f);
    // After 30 frames, 0.5 of 5 seconds is a tenth and 0.5 of 2.5 seconds is a fifth, so both
    // factors stay below one half.
    EXPECT_LT(b->CooldownImage()->fillAmount, 0.5f);
    // The 30 frames already run are added back. If no charge came, the -1 would make this 29 and
    // fail the checks after the loop.
    frames[i] = 30 + FramesUntilCharges(b, 1);
    EXPECT_TRUE(b->BombButtonWidget()->interactable);
    EXPECT_FLOAT_EQ(b->CooldownImage()->fillAmount, 0.0f);
    EXPECT_EQ(StoredCount(), 1);
    GetScene().Destroy(&b->GetNode());
    Step();
  }
  EXPECT_NEAR(frames[0], 300, 2);  // 5 s
  EXPECT_NEAR(frames[1], 150, 2);  // half of it
}

TEST_F(BombButtonTest, WithoutACooldownStatOnlyAFreshStartRecharges) {
  // Removing the stat is not the same as a factor of 1: frames then add no charges at all.
  playerStats.values.erase(StatOf("ST_Bomb_Cooldown"));
  StoreCount(2);
  auto* b = MakeButton();
  Step(60 * 20);
  EXPECT_EQ(b->Charges(), 2);  // the in-game count stands still
  GetScene().Destroy(&b->GetNode());
  Step();
  auto* again = MakeButton();
  Step();
  // 20 seconds hold four cooldowns, and 2 + 4 = 6 is cut to the maximum of 5.
  EXPECT_EQ(again->Charges(), 5);  // 20 s of real time since the stored start
}

TEST_F(BombButtonTest, RandomThrowRunsTheSkillBombCountTimesAndUsesOneCharge) {
  StoreCount(1);
  auto* b = MakeButton([](UIBombButton& btn) { btn.BombCount = 3; });
  Step();
  Entity* target = Dummy({0, 0});
  Step();
  ASSERT_NE(b->FakeEntityPtr(), nullptr);
  // The proxy is put on the dummy's spot so that all three blasts hit it, 30 damage each.
  b->FakeEntityPtr()->GetNode().SetPosition(Vec3{0, 0, 0});
  const float before = target->GetCurHealth();
  // The wall clock jumps without any frames running. The old recharge start is then over 30
  // seconds old, so the check for less than 0.2 seconds below passes only if the throw wrote a new
  // one.
  Clock().Advance(30);
  b->Activate(0);
  Step(3);
  EXPECT_FLOAT_EQ(target->GetCurHealth(), before - 3 * 30);
  EXPECT_EQ(b->Charges(), 0);
  EXPECT_EQ(StoredCount(), 0);
  EXPECT_DOUBLE_EQ(StatisticManager::GetStatistic(Stats::BOMBS_USED, "all"), 1.0);
  EXPECT_FALSE(b->BombButtonWidget()->interactable);
  EXPECT_EQ(b->FakeEntityPtr()->Faction, Entity::FactionTypes::PLAYER);
  // The recharge start moved to the throw.
  auto stored = ParseUtc(Prefs().GetString("bomb_lastCooldown_test"));
  ASSERT_TRUE(stored.has_value());
  EXPECT_LT(std::abs(SecondsBetween(*stored, Clock().UtcNow())), 0.2);
  // Empty: pressing does nothing.
  b->Activate(0);
  Step(2);
  EXPECT_FLOAT_EQ(target->GetCurHealth(), before - 3 * 30);
  EXPECT_DOUBLE_EQ(StatisticManager::GetStatistic(Stats::BOMBS_USED, "all"), 1.0);
}

// With AllowMultipleHits off, a record of the first hit left on the proxy would spare the dummy
// the second time. Its health has to be 30 lower after one throw and 60 lower after two.
TEST_F(BombButtonTest, EachThrowStartsWithFreshScratchData) {
  AddAssets(R"([{"kind": "Skill", "name": "SK_OnceBlast", "Actions": [
    {"kind": "A_Attack", "Shape": "CIRCLE", "TargetType": "SELF", "AttackSize": [1, 0], "AllowMultipleHits": false}]}])");
  StoreCount(2);
  auto* b = MakeButton([this](UIBombButton& btn) {
    btn.BombCount = 1;
    btn.SkillToUse = Assets().Get<Skill>("SK_OnceBlast");
  });
  Step();
  Entity* target = Dummy({0, 0});
  Step();
  b->FakeEntityPtr()->GetNode().SetPosition(Vec3{0, 0, 0});
  const float before = target->GetCurHealth();
  for (int thrown = 1; thrown <= 2; ++thrown) {
    b->Activate(0);
    Step(3);
    EXPECT_FLOAT_EQ(target->GetCurHealth(), before - thrown * 30) << "throw " << thrown;
  }
  EXPECT_TRUE(b->FakeEntityPtr()->TempData.Empty());
}

TEST_F(BombButtonTest, AimedThrowLandsAtTheNextTouchAndIsCancelledOverTheInterface) {
  auto* b = MakeButton([](UIBombButton& btn) {
    btn.ThrowRandomly = false;
    btn.BombCount = 4;  // an aimed throw uses one bomb whatever this says
  });
  Step();
  Entity* hit = Dummy({3, 3});
  Entity* spared = Dummy({-3, -3});
  Step();
  const float full = hit->GetCurHealth();
  // Points above y 50 count as interface, so the touch at y 100 cancels and the one at y 3 throws.
  Input::uiHitTest = [](Vec2 p) { return p.y > 50; };

  // Press and release each get an input frame and a scene frame of their own, so the button can
  // see both ends of the touch.
  auto press = [&](Vec2 at) {
    Input::BeginFrame();
    Input::PressPointer(at);
    Step();
    Input::BeginFrame();
    Input::ReleasePointer(at);
    Step();
  };
  b->Activate(0);
  EXPECT_TRUE(b->WaitingForClick());
  EXPECT_EQ(b->BackgroundImage()->spriteId, "bomb_bg_selected");
  Step();
  press({0, 100});  // on the interface: cancelled
  // Cancelling costs nothing: the aim ends, the normal background returns and all 5 charges
  // remain.
  EXPECT_FALSE(b->WaitingForClick());
  EXPECT_EQ(b->BackgroundImage()->spriteId, "bomb_bg");
  EXPECT_EQ(b->Charges(), 5);

  b->Activate(0);
  b->Activate(0);  // a second press while aiming changes nothing
  Step();
  press({3.2f, 3});
  Step(2);
  EXPECT_FALSE(b->WaitingForClick());
  EXPECT_EQ(b->BackgroundImage()->spriteId, "bomb_bg");
  EXPECT_EQ(b->Charges(), 4);
  EXPECT_EQ(StoredCount(), 4);
  // The blast at (3.2, 3) is 0.2 away from this dummy and more than 8 from the other. A loss of 30
  // and not 120 shows that BombCount was ignored.
  EXPECT_FLOAT_EQ(hit->GetCurHealth(), full - 30);
  EXPECT_FLOAT_EQ(spared->GetCurHealth(), full);
  EXPECT_NEAR(b->FakeEntityPtr()->GetNode().Position().x, 3.2f, 1e-4f);
  EXPECT_DOUBLE_EQ(StatisticManager::GetStatistic(Stats::BOMBS_USED, "all"), 1.0);
}

TEST_F(BombButtonTest, TutorialThrowsLeaveTheStoredCountAlone) {
  UIBombButton::IsTutorialActive = [] { return true; };
  StoreCount(3);
  auto* b = MakeButton();
  Step();
  b->Activate(0);
  Step();
  EXPECT_EQ(b->Charges(), 2);
  // A saved throw would have left 2 here, like the live count.
  EXPECT_EQ(StoredCount(), 3);
  FramesUntilCharges(b, 3);
  EXPECT_EQ(b->Charges(), 3);
  EXPECT_EQ(StoredCount(), 3);
}

TEST_F(BombButtonTest, UnreadableStoredStartRestartsTheRechargeFromNow) {
  StoreCount(2);
  Prefs().SetString("bomb_lastCooldown_test", "not a time");
  // The capture has to exist before the button, which reads the stored start as it wakes.
  LogCapture log;
  auto* b = MakeButton();
  Step();
  EXPECT_EQ(b->Charges(), 2);
  EXPECT_EQ(log.Count("stored recharge start is unreadable"), 1);
  EXPECT_TRUE(ParseUtc(Prefs().GetString("bomb_lastCooldown_test")).has_value());
  const int frames = FramesUntilCharges(b, 3);
  // A full 300 frames shows that the unreadable text earned no time.
  EXPECT_NEAR(frames, 300, 2);
  EXPECT_EQ(log.Count("stored recharge start is unreadable"), 1);
}

TEST_F(BombButtonTest, ChargeTextIsYellowWhenFullAndWhiteWhileCounting) {
  auto* b = MakeButton();
  Step(2);
  EXPECT_EQ(b->Charges(), 5);
  EXPECT_EQ(b->ChargesText()->color, UIBombButton::kTextFull);
  b->Activate(0);
  Step(2);
  EXPECT_EQ(b->ChargesText()->text, "4");
  EXPECT_EQ(b->ChargesText()->color, UIBombButton::kTextCounting);
}

TEST_F(BombButtonTest, HiddenAndShownAgainTheRechargeCarriesOn) {
  StoreCount(0);
  auto* b = MakeButton();
  Step(60);
  b->GetNode().SetActive(false);
  Step(60 * 3);  // the wall clock moves on while the screen is hidden
  b->GetNode().SetActive(true);
  // One second ran before hiding and three during it, which leaves 1 of the 5 seconds: 60 frames,
  // plus 2 of slack.
  const int frames = FramesUntilCharges(b, 1);
  // The helper's -1 would satisfy the upper limit, so it is ruled out here.
  EXPECT_GE(frames, 0);
  EXPECT_LE(frames, 62);  // 4 of the 5 seconds were already behind it
}

TEST_F(BombButtonTest, BombCritStatsTakeThePlayersResearchWithoutCaching) {
  AddAssets(R"([
    {"kind": "SkillManagerSettings", "name": "SM_Test",
     "StarterStats": [{"Type": "ST_CritChance", "ValueType": "FIXED", "Value": 5}]},
    {"kind": "Prefab", "name": "P_CritBomb", "components": [
      {"type": "FakeEntityBomb", "ST_CritChance": "ST_CritChance", "ST_CritDamage": "ST_CritDamage", "Tier": 3,
       "TierStatScaling": 1, "Stats": [{"Type": "ST_CritChance", "Value": 10}, {"Type": "ST_CritDamage", "Value": 1.5}]}]}
  ])");
  // The skill list is empty, so the 5 from research can come only from the starter stats.
  CreateNode("SkillManager")->AddComponent<SkillManager>(Assets().Get<SkillManagerSettings>("SM_Test"),
                                                         std::vector<SkillObject*>{});
  auto* bomb = GetScene().Instantiate(*Assets().Get<Prefab>("P_CritBomb"))->GetComponent<FakeEntityBomb>();
  Step();
  // Own 10 plus the research record 5; the tier does not scale it.
  EXPECT_FLOAT_EQ(bomb->GetCritChance(), 15);
  EXPECT_FLOAT_EQ(bomb->GetCritDamage(), 1.5f);
  Stat extra;
  extra.Type = StatOf("ST_CritChance");
  extra.ValueType = Stat::ValueTypes::FIXED;
  extra.Value = 5;
  bomb->BonusStats().push_back(extra);
  // 10 of its own, 5 from research and 5 from the new bonus make 20; a value kept from the first
  // call would still be 15.
  EXPECT_FLOAT_EQ(bomb->GetCritChance(), 20);  // read again, not cached
}

}  // namespace
}  // namespace ev
