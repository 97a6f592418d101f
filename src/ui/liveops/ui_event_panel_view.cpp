/*
 * Builds the mining-event screen and redraws it from state computed elsewhere. Create lays out the
 * widgets, keeps references to those that change and wires the buttons to EventManager. Refresh
 * then asks UIEventPanel for a fresh panel state and for the result state, and writes both into
 * the widgets. Buttons change no widget themselves: what they cause is seen at the next Refresh,
 * which comes from Update while the screen is open or from ShowPanel.
 */
#include "ui/liveops/ui_event_panel_view.h"

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "liveops/event_manager.h"
#include "liveops/ui_event_panel.h"
#include "ui/common/screen_frame.h"
#include "ui/common/ui_build.h"

namespace ev {

namespace {
// Rows repeat every 132 (120 plus a gap of 12): row 0 starts at 330, row 1 at 462 and row 4 at
// 858, ending at 978. The countdown above ends at 270.
constexpr float kRowHeight = 120, kRowsTop = 330, kTabStrip = 110;

// Refresh runs every frame, so the node is touched only when its state really changes.
void Show(Node& n, bool on) {
  if (n.ActiveSelf() != on) n.SetActive(on);
}
}  // namespace

UIEventPanelView* UIEventPanelView::Create(Scene& scene, Node* parent) {
  const ScreenFrame screen = ScreenFrame::Make(scene, parent, EventManager::kPanelName, "Mining Event");
  // The tab to the event's upgrades page, where the research screens keep their tabs.
  Widget* tabs = ui::Group(screen.root, "Tabs");
  ui::TopStrip(tabs, ScreenFrame::kHeaderHeight + 10, kTabStrip - 20, 30);
  Button* upgrades = ui::MakeButton(&tabs->GetNode(), "UpgradesTab", UIEventPanel::kUpgradesTabLabel, ui::Palette::SurfaceHigh);
  ui::At(&upgrades->GetNode(), {0.5f, 0.5f}, {0, 0}, {320, 90});
  upgrades->onClick.Subscribe([] { UIEventPanel::ShowUpgradesScreen(); });
  Node* c = &ui::Group(screen.root, "Content")->GetNode();
  // The tab strip ends 100 below the header and the content starts at 120, which leaves a gap of
  // 20.
  ui::Fill(c, 30, 30, 30, ScreenFrame::kHeaderHeight + kTabStrip + 10);
  // Added to the screen's root because Update looks for the Panel on its own node.
  auto* v = screen.root->AddComponent<UIEventPanelView>();
  Text* title = ui::Label(c, "Title", "", ui::Fonts::Heading, ui::Palette::PrestigeTint);
  title->bold = true;
  ui::TopStrip(&title->GetNode(), 0, 80);
  Text* score = ui::Label(c, "Score", "", ui::Fonts::Body);
  ui::TopStrip(&score->GetNode(), 90, 60);
  Text* countdown = ui::Label(c, "Countdown", "", ui::Fonts::Small, ui::Palette::TextDim);
  ui::TopStrip(&countdown->GetNode(), 160, 110);
  for (int i = 0; i < kPrizeRows; ++i) {
    Image* back = ui::Block(c, "Prize" + std::to_string(i), i == 0 ? ui::Palette::PrestigeTint : ui::Palette::SurfaceHigh);
    ui::TopStrip(&back->GetNode(), kRowsTop + i * (kRowHeight + 12), kRowHeight, 20);
    Text* row = ui::Label(&back->GetNode(), "Text", "", ui::Fonts::Small, ui::Palette::Text, Text::HorizontalAlignments::LEFT);
    ui::Fill(&row->GetNode(), 30, 0, 20, 0);
    v->rows.emplace_back(row);
    v->rowBacks.emplace_back(back);
  }
  // Spans 320 to 990, a little beyond the five rows on both ends. Its extent follows kPrizeRows,
  // as does buttonsTop (1020 for five rows), so changing the row count moves everything below.
  Image* cover = ui::Block(c, "Cover", ui::Palette::Shade);
  ui::TopStrip(&cover->GetNode(), kRowsTop - 10, kPrizeRows * (kRowHeight + 12) + 10, 10);
  const float buttonsTop = kRowsTop + kPrizeRows * (kRowHeight + 12) + 30;
  // Start and Claim share one strip; startShown and claimShown pick which is seen.
  Button* start = ui::MakeButton(c, "StartButton", "Start Event", ui::Palette::Accent);
  ui::TopStrip(&start->GetNode(), buttonsTop, 120, 160);
  Button* claim = ui::MakeButton(c, "ClaimButton", "Claim", ui::Palette::Good);
  ui::TopStrip(&claim->GetNode(), buttonsTop, 120, 160);
  Button* doubler = ui::MakeButton(c, "DoubleIncomeButton", "", ui::Palette::Premium, ui::Fonts::Small);
  ui::TopStrip(&doubler->GetNode(), buttonsTop + 140, 110, 200);
  // A child of the screen's root, not of the content, and created after it, so the result lies
  // over the prize list and buttons. As a raycast target it takes the touches within its area.
  Image* resultBox = ui::Block(screen.root, "Result", ui::Palette::Backdrop);
  resultBox->raycastTarget = true;
  ui::At(&resultBox->GetNode(), {0.5f, 0.5f}, {0, 0}, {900, 700});
  Text* resultText = ui::Label(&resultBox->GetNode(), "Text", "", ui::Fonts::Body);
  ui::TopStrip(&resultText->GetNode(), 40, 420, 40);
  Button* resultClaim = ui::MakeButton(&resultBox->GetNode(), "ClaimButton", "Claim", ui::Palette::Good);
  ui::TopStrip(&resultClaim->GetNode(), 520, 120, 200);
  v->title = title;
  v->score = score;
  v->countdown = countdown;
  v->cover = cover;
  v->start = start;
  v->claim = claim;
  v->doubler = doubler;
  v->resultBox = resultBox;
  v->resultText = resultText;
  v->resultClaim = resultClaim;
  start->onClick.Subscribe([] {
    if (EventManager* em = EventManager::Ins()) em->JoinEvent();
  });
  // Both claim buttons, the one under the list and the one in the result box, run this same
  // action.
  auto claimIt = [] {
    if (EventManager* em = EventManager::Ins()) em->ClaimReward();
  };
  claim->onClick.Subscribe(claimIt);
  resultClaim->onClick.Subscribe(claimIt);
  doubler->onClick.Subscribe([] {
    if (EventManager* em = EventManager::Ins()) em->DoubleIncome();
  });
  return v;
}

// Without a Panel on the node the view counts as open and redraws every frame.
void UIEventPanelView::Update() {
  const Panel* p = GetComponent<Panel>();
  if (!p || p->IsOpen()) Refresh();
}

void UIEventPanelView::Refresh() {
  // BuildPanel is static and needs no UIEventPanel instance; only the result state further down
  // does.
  const UIEventPanel::PanelState p = UIEventPanel::BuildPanel();
  if (Text* t = title.Get()) t->text = p.hasEvent ? p.title : "No event running";
  if (Text* t = score.Get()) t->text = p.scoreLine;
  if (Text* t = countdown.Get()) {
    t->text = p.countdownText;
    Show(t->GetNode(), p.countdownShown);
  }
  // The number of rows is fixed and the number of prizes is not: with three prizes, rows 3 and 4
  // are hidden, and prizes past the fifth are not listed.
  for (size_t i = 0; i < rows.size(); ++i) {
    Image* back = rowBacks[i].Get();
    Text* row = rows[i].Get();
    if (!back || !row) continue;
    Show(back->GetNode(), i < p.prizes.size());
    if (i >= p.prizes.size()) continue;
    const UIEventPanel::PrizeEntry& e = p.prizes[i];
    // For example, 500 points, 20 gems and 5 tokens read "500 pts   x20 gems   x5 nuggets" after
    // the place text.
    row->text = e.placeText + "   " + std::to_string(e.points) + " pts   x" + std::to_string(e.gems) + " gems   x" +
                std::to_string(e.tokens) + " nuggets";
    // Colour and scale are written for both cases, because the current place can move and the row
    // it leaves must return to normal.
    row->color = e.current ? ui::Palette::Good : ui::Palette::Text;
    back->GetNode().SetLocalScale(e.current ? Vec3{1.05f, 1.05f, 1} : Vec3{1, 1, 1});
  }
  if (Image* c = cover.Get()) Show(c->GetNode(), p.cover);
  if (Button* b = start.Get()) {
    Show(b->GetNode(), p.startShown);
    if (Text* l = ui::ButtonLabel(b)) l->text = p.startLabel;
  }
  if (Button* b = claim.Get()) Show(b->GetNode(), p.claimShown);
  if (Button* b = doubler.Get()) {
    // Stays visible after the purchase; only its label and whether it can be pressed change.
    Show(b->GetNode(), p.hasEvent);
    b->interactable = p.doubleIncomeInteractable;
    if (Text* l = ui::ButtonLabel(b))
      l->text = p.doubleIncomeBought ? "Double points: active" : "Double points for " + std::to_string(p.doubleIncomePrice) + " gems";
  }
  const UIEventPanel* logic = UIEventPanel::Ins();
  // Without an instance a default result stands in, so the lines below need no null check.
  const UIEventPanel::ResultState r = logic ? logic->Result() : UIEventPanel::ResultState{};
  if (Image* box = resultBox.Get()) Show(box->GetNode(), r.shown);
  if (r.shown) {
    if (Text* t = resultText.Get())
      t->text = r.heading + "\n" + r.finalScore + "\n" + r.placedText + "\nx" + std::to_string(r.gems) + " gems   x" +
                std::to_string(r.tokens) + " nuggets";
    if (Button* b = resultClaim.Get()) Show(b->GetNode(), r.claimShown);
  }
}

}  // namespace ev
