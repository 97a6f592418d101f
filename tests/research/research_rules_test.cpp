/*
 * Checks the rules that sit between the research data and its buttons: whether a node is hidden,
 * locked or buyable, whether its next level can be paid, and the texts shown for levels,
 * requirements and experience. Tests change node fields and ledger amounts directly, then ask
 * ResearchRules for its verdict. Visibility is more than a query, since checking a node also
 * stores its availability, which the next node in the track may depend on. Purchase builds on the
 * same state: it takes the price, raises the level and checks the next node again.
 */
#include <gtest/gtest.h>

#include "core/helper.h"
#include "economy/economy_fixture.h"
#include "research/research_assets.h"
#include "research/research_rules.h"

namespace ev {
namespace {

using VT = SkillObject::VisibilityTypes;

// Both managers are built in SetUp after the content is loaded, so the node objects and their
// scaled maxima are ready for the tests to overwrite.
class RulesTest : public test::EconomyFixture {
 protected:
  void SetUp() override {
    EconomyFixture::SetUp();
    AddAssets(test::kResearchAssets);
    MakeBoth();
  }
};

// Visibility of S_B, whose previous node in the track is S_A. S_B costs 20 gold and 1 gem.
TEST_F(RulesTest, VisibilityAndLockTexts) {
  // Rows are filled by position, so the order of these fields is the order of the columns. Many
  // neighbours are plain ints, and a field inserted in the middle would shift the values of the
  // rows while much of the table might still compile.
  struct Case {
    const char* what;
    VT type;
    bool hidden = false;
    int prevReq = 0, reqLevel = 0, reqPrestige = 0, reqEvents = 0;
    int prevLevel = 0;
    bool prevAvailable = true;
    int trackLevel = 0, prestige = 0, events = 0, gold = 0, gems = 0, level = 0;
    NodeVisibility::Status status;
    const char* text;
  };
  // Required levels are compared with the shown level: stored 3 counts as 4 and misses 5, stored 4
  // meets it. A previous level of 0 asks for at least one bought level, and -1 asks for the
  // previous node's full maximum, here 10. When several requirements are missing the text names
  // the previous node first, then prestige, then level. A hidden node that is locked keeps its
  // lock text, and a node with a level bought skips the checks altogether.
  const std::vector<Case> cases = {
      {"always", VT::ALWAYS, false, 0, 0, 0, 0, 0, true, 0, 0, 0, 0, 0, 0, NodeVisibility::BUYABLE, ""},
      {"level missing", VT::MET_LEVEL, false, 0, 5, 0, 0, 0, true, 3, 0, 0, 0, 0, 0, NodeVisibility::LOCKED, "Level 5 to unlock!"},
      {"level 5 met at stored 4", VT::MET_LEVEL, false, 0, 5, 0, 0, 0, true, 4, 0, 0, 0, 0, 0, NodeVisibility::BUYABLE, ""},
      {"locked but hidden", VT::MET_LEVEL, true, 0, 5, 0, 0, 0, true, 3, 0, 0, 0, 0, 0, NodeVisibility::HIDDEN, "Level 5 to unlock!"},
      {"prestige missing", VT::MET_PRESTIGE, false, 0, 0, 2, 0, 0, true, 0, 1, 0, 0, 0, 0, NodeVisibility::LOCKED,
       "Prestige Level 2 to unlock!"},
      {"level and prestige: prestige told first", VT::MET_LEVEL_AND_PRESTIGE, false, 0, 9, 1, 0, 0, true, 0, 0, 0, 0, 0, 0,
       NodeVisibility::LOCKED, "Prestige Level 1 to unlock!"},
      {"level and prestige: then level", VT::MET_LEVEL_AND_PRESTIGE, false, 0, 9, 1, 0, 0, true, 0, 1, 0, 0, 0, 0,
       NodeVisibility::LOCKED, "Level 9 to unlock!"},
      {"previous below its required level", VT::MET_PREVIOUS, false, 3, 0, 0, 0, 2, true, 0, 0, 0, 0, 0, 0,
       NodeVisibility::LOCKED, "Get level 3 in previous upgrade to unlock!"},
      {"previous never bought", VT::MET_PREVIOUS, false, 0, 0, 0, 0, 0, true, 0, 0, 0, 0, 0, 0, NodeVisibility::LOCKED,
       "Level up previous upgrade to unlock!"},
      {"previous bought, no level asked", VT::MET_PREVIOUS, false, 0, 0, 0, 0, 1, true, 0, 0, 0, 0, 0, 0,
       NodeVisibility::BUYABLE, ""},
      {"previous at its maximum asked, one short", VT::MET_PREVIOUS, false, -1, 0, 0, 0, 9, true, 0, 0, 0, 0, 0, 0,
       NodeVisibility::LOCKED, "Get level 10 in previous upgrade to unlock!"},
      {"previous at its maximum", VT::MET_PREVIOUS, false, -1, 0, 0, 0, 10, true, 0, 0, 0, 0, 0, 0, NodeVisibility::BUYABLE, ""},
      {"previous and level: previous told first", VT::MET_PREVIOUS_AND_LEVEL, false, 1, 9, 0, 0, 0, true, 0, 0, 0, 0, 0, 0,
       NodeVisibility::LOCKED, "Get level 1 in previous upgrade to unlock!"},
      {"all three: prestige before level", VT::MET_PREVIOUS_AND_LEVEL_AND_PRESTIGE, false, 1, 9, 1, 0, 1, true, 0, 0, 0, 0, 0, 0,
       NodeVisibility::LOCKED, "Prestige Level 1 to unlock!"},
      {"previous and prestige met", VT::MET_PREVIOUS_AND_PRESTIGE, false, 1, 0, 1, 0, 1, true, 0, 1, 0, 0, 0, 0,
       NodeVisibility::BUYABLE, ""},
      {"resources short", VT::MET_RESOURCES, false, 0, 0, 0, 0, 0, true, 0, 0, 0, 19, 1, 0, NodeVisibility::LOCKED,
       "More Resources needed!"},
      {"resources held", VT::MET_RESOURCES, false, 0, 0, 0, 0, 0, true, 0, 0, 0, 20, 1, 0, NodeVisibility::BUYABLE, ""},
      {"events short", VT::MET_EVENT_PARTICIPATION, false, 0, 0, 0, 2, 0, true, 0, 0, 1, 0, 0, 0, NodeVisibility::LOCKED,
       "Participate in 2 events to unlock!"},
      {"events done", VT::MET_EVENT_PARTICIPATION, false, 0, 0, 0, 2, 0, true, 0, 0, 2, 0, 0, 0, NodeVisibility::BUYABLE, ""},
      {"a bought node stays buyable", VT::MET_LEVEL, true, 0, 9, 0, 0, 0, false, 0, 0, 0, 0, 0, 1, NodeVisibility::BUYABLE, ""},
      {"hidden while the previous is not buyable", VT::ALWAYS, true, 0, 0, 0, 0, 0, false, 0, 0, 0, 0, 0, 0,
       NodeVisibility::HIDDEN, ""},
      {"shown once the previous is buyable", VT::ALWAYS, true, 0, 0, 0, 0, 0, true, 0, 0, 0, 0, 0, 0, NodeVisibility::BUYABLE, ""},
  };
  SkillObject* p = Skill("S_A");
  SkillObject* n = Skill("S_B");
  // The rows share the same two nodes and one ledger, so each pass writes every input again. A
  // value left over from the row before would otherwise decide the result.
  for (const Case& c : cases) {
    n->VisibilityType = c.type;
    n->HiddenUntilPreviousUnlocked = c.hidden;
    n->PreviousSkillLevelReq = c.prevReq;
    n->RequiredSkillLevel = c.reqLevel;
    n->RequiredSkillPrestigeLevel = c.reqPrestige;
    n->RequiredEventParticipations = c.reqEvents;
    n->Level = c.level;
    p->Level = c.prevLevel;
    p->ScaledMaxLevel = 10;
    p->IsAvailable = c.prevAvailable;
    ledger->SetResource(R("RT_Lv_S"), c.trackLevel);
    ledger->SetResource(R("RT_Pr_S"), c.prestige);
    p->ScaledMaxLevel = 10;  // keep the previous maximum fixed whatever the prestige
    ledger->SetResource(R("RT_Events"), c.events);
    ledger->SetResource(R("RT_Gold"), c.gold);
    ledger->SetResource(R("RT_Gems"), c.gems);
    // The check also writes IsAvailable on the node. The loop never sets that flag on S_B, so the
    // last expectation covers this side effect.
    const NodeVisibility v = ResearchRules::CheckVisibility(*n);
    EXPECT_EQ(v.status, c.status) << c.what;
    EXPECT_EQ(v.text, c.text) << c.what;
    EXPECT_EQ(n->IsAvailable, c.status == NodeVisibility::BUYABLE) << c.what;
  }
  // The first node of a track has no previous node to wait for.
  p->HiddenUntilPreviousUnlocked = true;
  // The last row left S_A at level 0, so it does not pass by being already bought. Both the hiding
  // rule and the previous-node rule have to count as met when there is no previous node.
  p->VisibilityType = VT::MET_PREVIOUS;
  EXPECT_EQ(ResearchRules::CheckVisibility(*p).status, NodeVisibility::BUYABLE);
}

TEST_F(RulesTest, PurchasePaysTheNextLevelAndOpensTheNextNode) {
  SkillObject* a = Skill("S_A");
  // Availability is only as fresh as the last check, so the track is refreshed once to give S_B
  // its true starting state: locked, because it needs one level of S_A.
  ResearchRules::RefreshVisibility(Track("SKT_Strength"));
  EXPECT_FALSE(Skill("S_B")->IsAvailable);
  ledger->SetResource(R("RT_Gold"), 25);
  EXPECT_EQ(ResearchRules::GetPurchaseState(*a), PurchaseState::BUYABLE);
  ASSERT_TRUE(ResearchRules::Purchase(*a));
  EXPECT_EQ(a->Level, 1);
  // The first level costs 10, which leaves 15 of the 25 gold. That is less than the 20 asked for
  // level 2, so the refusal below needs no further setup.
  EXPECT_EQ(Amount("RT_Gold"), 15);
  EXPECT_TRUE(Skill("S_B")->IsAvailable);  // the next node is checked again
  // Level 2 costs 20: nothing is taken when it cannot be paid.
  EXPECT_EQ(ResearchRules::GetPurchaseState(*a), PurchaseState::CANNOT_AFFORD);
  EXPECT_FALSE(ResearchRules::Purchase(*a));
  EXPECT_EQ(Amount("RT_Gold"), 15);
  EXPECT_EQ(a->Level, 1);
  // Two resources: both are taken.
  ledger->SetResource(R("RT_Gems"), 3);
  ledger->SetResource(R("RT_Gold"), 20);
  // S_B asks for 20 gold and 1 gem, so the gold ends at exactly 0. Holding just the price is
  // enough.
  ASSERT_TRUE(ResearchRules::Purchase(*Skill("S_B")));
  EXPECT_EQ(Amount("RT_Gold"), 0);
  EXPECT_EQ(Amount("RT_Gems"), 2);
}

TEST_F(RulesTest, GatingTellsWhyAButtonIsDisabled) {
  SkillObject* c = Skill("S_C");  // needs track level 5
  ledger->SetResource(R("RT_Gold"), 1000);
  EXPECT_EQ(ResearchRules::GetPurchaseState(*c), PurchaseState::MISSING_LEVEL);
  // S_C is still of the MET_LEVEL kind, yet the prestige requirement now blocks the purchase.
  // Buying looks at both requirement fields whatever the visibility type says.
  c->RequiredSkillPrestigeLevel = 1;
  EXPECT_EQ(ResearchRules::GetPurchaseState(*c), PurchaseState::MISSING_PRESTIGE);  // the prestige icon wins
  EXPECT_FALSE(ResearchRules::Purchase(*c));
  EXPECT_EQ(Amount("RT_Gold"), 1000);
  ledger->SetResource(R("RT_Pr_S"), 1);
  // Stored 4 is shown as 5 and so meets the required level of 5.
  ledger->SetResource(R("RT_Lv_S"), 4);
  EXPECT_EQ(ResearchRules::GetPurchaseState(*c), PurchaseState::BUYABLE);
  ASSERT_TRUE(ResearchRules::Purchase(*c));
  // With a level bought, the requirements no longer gate it.
  ledger->SetResource(R("RT_Lv_S"), 0);
  ledger->SetResource(R("RT_Pr_S"), 0);
  // Set after the ledger writes, because a change of track level or prestige recalculates the
  // maximum: S_C would be back at 2 + 0. The value 3 is what the maxed check below relies on.
  c->ScaledMaxLevel = 3;
  EXPECT_EQ(ResearchRules::GetPurchaseState(*c), PurchaseState::BUYABLE);
  // At the maximum it reads MAXED whatever else holds.
  c->Level = 3;
  EXPECT_EQ(ResearchRules::GetPurchaseState(*c), PurchaseState::MAXED);
  EXPECT_EQ(ResearchRules::LevelText(*c), "MAXED");
  // A price naming a missing resource never sells.
  c->Level = 0;
  // With both requirements cleared, the level at 0 and plenty of gold left, only the broken price
  // can explain the refusal.
  c->RequiredSkillLevel = 0;
  c->RequiredSkillPrestigeLevel = 0;
  c->BrokenCost = true;
  EXPECT_EQ(ResearchRules::GetPurchaseState(*c), PurchaseState::CANNOT_AFFORD);
}

TEST_F(RulesTest, ButtonTexts) {
  SkillObject* c = Skill("S_C");
  // Reads as the level held over the scaled maximum, so the second number grows with prestige.
  EXPECT_EQ(ResearchRules::LevelText(*Skill("S_A")), "0/10");
  c->RequiredSkillPrestigeLevel = 1;
  // Red marks an unmet requirement and black a met one, and each part is coloured on its own. The
  // strings are compared exactly, so the uneven spacing after the two colons is part of what is
  // checked.
  EXPECT_EQ(ResearchRules::RequirementLine(*c), "<color=red>S:5</color> | <color=red>P: 1</color>");
  ledger->SetResource(R("RT_Lv_S"), 4);
  EXPECT_EQ(ResearchRules::RequirementLine(*c), "<color=black>S:5</color> | <color=red>P: 1</color>");
  ledger->SetResource(R("RT_Pr_S"), 1);
  EXPECT_EQ(ResearchRules::RequirementLine(*c), "<color=black>S:5</color> | <color=black>P: 1</color>");
}

TEST_F(RulesTest, ExperienceBarRunsOverTheCurrentLevel) {
  // 100 experience lies between the 75 needed for stored level 1 and the 163.125 needed for stored
  // level 2. The bar thus runs from 75 to 163.125, but its text shows the total experience, with
  // the upper bound as the whole number 163.
  ledger->AddResource(R("RT_EXP_S"), 100, true, false, false);
  ledger->SetResource(R("RT_Pr_S"), 3);
  const ExpBarValues bar = ResearchRules::GetExpBar(*Track("SKT_Strength"));
  EXPECT_EQ(bar.value, 100);
  EXPECT_DOUBLE_EQ(bar.min, 75);                                   // level 1 starts after the first 75
  EXPECT_DOUBLE_EQ(bar.max, Helper::GetAccumulatedEXPForLevel(2));  // 75 + 75 x 1.175
  EXPECT_EQ(bar.progressText, "100/163");
  // The track level is shown one higher than stored, so stored 1 reads as 2. The prestige level is
  // shown as it is.
  EXPECT_EQ(bar.levelText, "Level 2");
  EXPECT_EQ(bar.prestigeText, "Prestige Level 3");
}

TEST_F(RulesTest, LevelUpAnnouncementSkipsAResetToZero) {
  // The text is the resource's display name in capitals followed by UP!, so "Strength Level" gives
  // the expected line.
  EXPECT_EQ(ResearchRules::LevelUpText(*R("RT_Lv_S"), 3), "STRENGTH LEVEL UP!");
  // A prestige sets the level to 0, which is a change but not a gain. The result is then empty and
  // there is nothing to announce.
  EXPECT_FALSE(ResearchRules::LevelUpText(*R("RT_Lv_S"), 0));
}

}  // namespace
}  // namespace ev
