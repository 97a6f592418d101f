/*
 * Follows a resource gain from the ledger to the screen. The ledger reports the gain, the scroller
 * manager picks a target by the resource's scroller type, and the target shows either a line that
 * adds up over the wave or a floating number. Edge types end as lines in the right scroller, the
 * screen type goes to the popoff text manager, and the last type stays silent. A new wave or zone
 * clears the lines but keeps their labels for reuse. The left scroller is used here for free text
 * lines, which are not tied to a resource.
 */
#include <gtest/gtest.h>

#include "combat/popoff_text_manager.h"
#include "economy/resource_manager.h"
#include "engine/time.h"
#include "engine/ui/widget.h"
#include "run/area_manager.h"
#include "run/game_manager.h"
#include "support/scene_fixture.h"
#include "ui/currency/resource_scroller_manager.h"
#include "ui/currency/ui_scroller.h"

namespace ev {
namespace {

class ScrollerTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    // Gold and ore carry the two edge types, gems the screen type and the counter the silent one,
    // so each route has a resource that takes it.
    AddAssets(R"([
      {"kind": "ResourceType", "name": "RT_Gold", "Name": "Gold", "Icon": "icon_coin", "ScrollerType": 1},
      {"kind": "ResourceType", "name": "RT_Ore", "Name": "Copper Ore", "Icon": "icon_ore", "ScrollerType": 0},
      {"kind": "ResourceType", "name": "RT_Gems", "Name": "Gems", "Icon": "icon_gem", "ScrollerType": 2},
      {"kind": "ResourceType", "name": "RT_Hidden", "Name": "Counter", "ScrollerType": 3},
      {"kind": "ResourceManagerSettings", "name": "RMS", "RT_SoftCurrency": "RT_Gold", "RT_HardCurrency": "RT_Gems"}
    ])");
    Widget* root = Widget::Create(GetScene(), nullptr, "Gains");
    scroller = root->GetNode().AddComponent<UIScroller>();
    // Distance between stacked lines: the first line is at 0 and the second at 46.
    scroller->heightOffset = 46;
    scroller->MaxLabels = 3;
    Widget* left = Widget::Create(GetScene(), nullptr, "GainsLeft");
    leftScroller = left->GetNode().AddComponent<UIScroller>();
    leftScroller->Type = ResourceType::ScrollerTypes::LEFT;
    leftScroller->MaxLabels = 3;
    popoff = CreateNode("Popoff")->AddComponent<PopoffTextManager>();
    manager = CreateNode("Scrollers")->AddComponent<ResourceScrollerManager>();
    // There is no third scroller; gains of the screen type still appear, as floating numbers.
    manager->SetScrollers(leftScroller, scroller, nullptr);
    ledger = CreateNode("Ledger")->AddComponent<ResourceManager>(Assets().Get<ResourceManagerSettings>("RMS"));
    Step();
  }
  ResourceType* R(const std::string& n) { return Assets().Get<ResourceType>(n); }
  // Null for a resource that this scroller has never shown. After a wave ends the tally still
  // exists with an amount of 0, so a null check does not tell whether a line is visible.
  const UIScroller::ResourceInfo* Tally(const std::string& n) { return scroller->TallyOf(R(n)); }
  static std::string TextOf(const UIScroller::ResourceInfo* t) { return t->Label->Label()->text; }
  static Widget* W(const UIScroller::ResourceInfo* t) { return t->Label->GetComponent<Widget>(); }

  UIScroller* scroller = nullptr;
  UIScroller* leftScroller = nullptr;
  PopoffTextManager* popoff = nullptr;
  ResourceScrollerManager* manager = nullptr;
  ResourceManager* ledger = nullptr;
};

TEST_F(ScrollerTest, GainsOfAWaveAddUpOnOneLineAndStartOverNextWave) {
  ledger->AddResource(R("RT_Gold"), 5);
  ledger->AddResource(R("RT_Gold"), 7);
  ASSERT_NE(Tally("RT_Gold"), nullptr);
  EXPECT_EQ(scroller->InfoLabels().size(), 1u);
  EXPECT_EQ(TextOf(Tally("RT_Gold")), "+12 Gold");
  EXPECT_EQ(Tally("RT_Gold")->Label->Icon()->spriteId, "icon_coin");
  // Kept to show later that the next wave brings back this very label and does not create another.
  UIPrestigeInfo* line = Tally("RT_Gold")->Label.Get();

  GameManager::OnContinueWave().Raise();
  EXPECT_TRUE(scroller->InfoLabels().empty());
  EXPECT_FALSE(line->GetNode().ActiveSelf());
  EXPECT_EQ(Tally("RT_Gold")->Amount, 0);

  // The amount was reset with the wave, so the text reads +3 and not +15.
  ledger->AddResource(R("RT_Gold"), 3);
  EXPECT_EQ(TextOf(Tally("RT_Gold")), "+3 Gold");
  EXPECT_EQ(Tally("RT_Gold")->Label.Get(), line);  // the same line, reused
  EXPECT_TRUE(line->GetNode().ActiveSelf());
  // A zone change clears the lines too.
  AreaManager::OnAreaChanged().Raise();
  EXPECT_TRUE(scroller->InfoLabels().empty());
}

TEST_F(ScrollerTest, LeftAndRightGainsBothGoToTheRightEdgeAndStackOldestFirst) {
  ledger->AddResource(R("RT_Gold"), 5);
  ledger->AddResource(R("RT_Ore"), 2);
  ledger->AddResource(R("RT_Hidden"), 9);  // NONE: never announced
  EXPECT_EQ(scroller->InfoLabels().size(), 2u);
  // Stays empty although one of the two resources is of the left type.
  EXPECT_TRUE(leftScroller->InfoLabels().empty());
  EXPECT_EQ(TextOf(Tally("RT_Ore")), "+2 Copper Ore");
  EXPECT_FLOAT_EQ(W(Tally("RT_Gold"))->anchoredPosition.y, 0);
  EXPECT_FLOAT_EQ(W(Tally("RT_Ore"))->anchoredPosition.y, 46);
  EXPECT_EQ(scroller->TallyOf(R("RT_Hidden")), nullptr);
  // Next wave only ore comes in: it moves down to the first place.
  GameManager::OnContinueWave().Raise();
  // A line's place comes from its position among the lines now shown, not from where it stood last
  // wave, so ore goes from 46 to 0.
  ledger->AddResource(R("RT_Ore"), 1);
  EXPECT_FLOAT_EQ(W(Tally("RT_Ore"))->anchoredPosition.y, 0);
}

TEST_F(ScrollerTest, LinesSlideInFromOutsideTheEdgeInAQuarterSecond) {
  ledger->AddResource(R("RT_Gold"), 5);
  Widget* w = W(Tally("RT_Gold"));
  // It starts 500 units out; the first step of the slide is taken at once.
  EXPECT_GT(w->anchoredPosition.x, 0.95f * UIScroller::kSlideDistance);
  EXPECT_LE(w->anchoredPosition.x, UIScroller::kSlideDistance);
  // Six frames are inside the slide; the ten that follow make 16, about 0.27 s, just past its end.
  Step(6);  // 0.1 s
  EXPECT_GT(w->anchoredPosition.x, 0.0f);
  EXPECT_LT(w->anchoredPosition.x, UIScroller::kSlideDistance);
  Step(10);
  EXPECT_FLOAT_EQ(w->anchoredPosition.x, 0.0f);
  // A tally already shown does not slide again.
  ledger->AddResource(R("RT_Gold"), 5);
  EXPECT_FLOAT_EQ(w->anchoredPosition.x, 0.0f);
}

TEST_F(ScrollerTest, ScreenGainsAndLossesFloatAtTheScreenTarget) {
  // Calls the manager directly with a loss and an explicit type, bypassing the ledger; the gain
  // below takes the full route and is placed by the resource's own type.
  manager->SpawnResourceIcon(R("RT_Gems"), -5, ResourceType::ScrollerTypes::SCREEN);
  ASSERT_EQ(popoff->ActiveCount(), 1u);
  EXPECT_EQ(popoff->Numbers()[0]->Text(), "-5 Gems");
  EXPECT_EQ(popoff->Numbers()[0]->TextColor(), Color::White());
  ledger->AddResource(R("RT_Gems"), 12);
  EXPECT_EQ(popoff->ActiveCount(), 2u);
  EXPECT_TRUE(scroller->InfoLabels().empty());
}

TEST_F(ScrollerTest, FreeLinesFadeAndTheOldestMakesRoomAtTheLimit) {
  for (int i = 0; i < 4; ++i) manager->DisplayScrollerInfo("line " + std::to_string(i), "", ResourceType::ScrollerTypes::LEFT);
  ASSERT_EQ(leftScroller->InfoLabels().size(), 3u);
  EXPECT_EQ(leftScroller->InfoLabels().front()->Label()->text, "line 1");
  EXPECT_EQ(leftScroller->InfoLabels().back()->Label()->text, "line 3");
  // Newest at the bottom, older ones above it.
  EXPECT_FLOAT_EQ(leftScroller->InfoLabels().back()->GetComponent<Widget>()->anchoredPosition.y, 0);
  // The oldest of three lines is two places above the newest, which makes 30 units a line. Gains
  // stack the other way round, with the oldest at 0.
  EXPECT_FLOAT_EQ(leftScroller->InfoLabels().front()->GetComponent<Widget>()->anchoredPosition.y, 60);
  // Negative because this scroller is at the left edge and its lines come in from beyond it.
  EXPECT_LT(leftScroller->InfoLabels().back()->GetComponent<Widget>()->anchoredPosition.x, -0.95f * UIScroller::kSlideDistance);
  UIPrestigeInfo* last = leftScroller->InfoLabels().back().Get();
  // At 3.2 s the line is fading but still active; by 3.8 s it has been switched off.
  StepSeconds(3.2);
  EXPECT_TRUE(last->GetNode().ActiveSelf());
  EXPECT_LT(last->Alpha(), 1.0f);
  StepSeconds(0.6);
  EXPECT_FALSE(last->GetNode().ActiveSelf());
}

}  // namespace
}  // namespace ev
