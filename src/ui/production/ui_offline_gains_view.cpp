/*
 * Builds the widgets of the earnings panel once and afterwards copies the logic's state into them
 * in every LateUpdate. Create makes the node tree and stores references to the parts that change;
 * Mirror reads UIOfflineGains, brings the panel's open state in line with IsOpen and then fills in
 * the content. The two buttons pass the press to the logic and change nothing here, so the result
 * shows at the next Mirror.
 */
#include "ui/production/ui_offline_gains_view.h"

#include "engine/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "production/ui_offline_gains.h"
#include "ui/common/ui_build.h"
#include "ui/currency/ui_currency_info.h"
#include "ui/panel_manager.h"

namespace ev {

UIOfflineGainsView* UIOfflineGainsView::Create(Scene& scene, Node* parent) {
  Panel* panel = Panel::Create(scene, parent, kPanelName);
  Node* root = &panel->GetNode();
  auto* view = root->AddComponent<UIOfflineGainsView>();
  view->MyPanel.Reset(panel);
  Image* dim = ui::Block(root, "Dim", ui::Palette::Shade);
  dim->raycastTarget = true;  // nothing behind it is pressed
  ui::Fill(&dim->GetNode());

  Image* box = ui::Block(root, "Box", Color::White(), "ui_panel");
  ui::At(&box->GetNode(), {0.5f, 0.5f}, {0, 80}, {940, 900});
  Node* b = &box->GetNode();
  Text* title = ui::Label(b, "Title", "Welcome back", ui::Fonts::Title, ui::Palette::Accent);
  title->bold = true;
  ui::At(&title->GetNode(), {0.5f, 1}, {0, -90}, {820, 90});
  Text* caption = ui::Label(b, "Caption", "", ui::Fonts::Heading, Color::White());
  ui::At(&caption->GetNode(), {0.5f, 1}, {0, -190}, {820, 70});
  view->Caption.Reset(caption);
  Text* timer = ui::Label(b, "Timer", "", ui::Fonts::Body, ui::Palette::Text);
  ui::At(&timer->GetNode(), {0.5f, 1}, {-40, -270}, {560, 60});
  view->Timer.Reset(timer);
  Image* badge = ui::Block(b, "CapReached", ui::Palette::AccentDark);
  ui::At(&badge->GetNode(), {0.5f, 1}, {300, -270}, {200, 56});
  Text* badgeText = ui::Label(&badge->GetNode(), "Label", "Limit", ui::Fonts::Small, ui::Palette::Text);
  badgeText->bold = true;
  ui::Fill(&badgeText->GetNode());
  view->CapBadge.Reset(&badge->GetNode());

  for (int i = 0; i < 4; ++i) {
    Widget* slot = ui::Group(b, "Slot" + std::to_string(i + 1));
    // Two columns, two rows: i % 2 picks the side and the integer division i / 2 the row. For i =
    // 3 that gives x = 200 and y = -370 - 115 = -485.
    ui::At(slot, {0.5f, 1}, {(i % 2 == 0 ? -200.0f : 200.0f), -370.0f - (i / 2) * 115.0f}, {360, 100});
    Image* icon = ui::Block(&slot->GetNode(), "Icon", Color::White());
    icon->preserveAspect = true;
    ui::At(&icon->GetNode(), {0, 0.5f}, {50, 0}, {90, 90});
    Text* amount = ui::Label(&slot->GetNode(), "Amount", "", ui::Fonts::Heading, ui::Palette::Text,
                             Text::HorizontalAlignments::LEFT);
    amount->bold = true;
    amount->wrap = false;
    ui::Fill(&amount->GetNode(), 110, 0, 0, 0);
    auto* info = slot->GetNode().AddComponent<UICurrencyInfo>();
    info->SetWidgets(icon, amount);
    // These amounts are gains, not a price, so they are not compared with what the player owns.
    info->CheckForAvailableResources = false;
    info->Prefix = "+";
    view->Slots.emplace_back(info);
  }

  Button* dbl = ui::MakeButton(b, "DoubleButton", "Double", ui::Palette::Premium, ui::Fonts::Heading);
  ui::At(&dbl->GetNode(), {0.5f, 0}, {0, 130}, {520, 150});
  // The logic is looked up at the press instead of being captured here, so the panel can be built
  // before the logic exists; without it the press does nothing.
  dbl->onClick.Subscribe([] {
    if (UIOfflineGains* g = UIOfflineGains::Ins()) g->Double();
  });
  view->DoubleButton.Reset(dbl);
  Button* claim = ui::MakeButton(b, "ClaimButton", "Claim", ui::Palette::AccentDark, ui::Fonts::Heading);
  // Same rectangle as the double button. Mirror switches the two by separate flags, DoubleOffered
  // and ClaimOffered.
  ui::At(&claim->GetNode(), {0.5f, 0}, {0, 130}, {520, 150});
  claim->onClick.Subscribe([] {
    if (UIOfflineGains* g = UIOfflineGains::Ins()) g->Claim();
  });
  view->ClaimButton.Reset(claim);
  view->Mirror();
  return view;
}

void UIOfflineGainsView::LateUpdate() { Mirror(); }

void UIOfflineGainsView::Mirror() {
  const UIOfflineGains* g = UIOfflineGains::Ins();
  // Missing logic counts as closed, so an open panel is hidden when the logic goes away.
  const bool open = g && g->IsOpen;
  Panel* p = MyPanel.Get();
  PanelManager* pm = PanelManager::Ins();
  // Acts on a difference only; otherwise the panel would be shown or hidden again each frame.
  if (p && pm && open != p->IsOpen()) {
    if (open) pm->ShowPanelKeepOthers(p);
    else pm->HidePanelKeepCurrent(p);
  }
  // Past this line g is not null. A closed panel keeps its last texts until it opens again.
  if (!open) return;
  if (Text* t = Caption.Get()) {
    t->text = g->Caption;
    t->color = g->CaptionColor;
  }
  if (Text* t = Timer.Get()) t->text = "Away for " + g->TimerText;
  if (Node* n = CapBadge.Get()) n->SetActive(g->CapReached);
  for (size_t i = 0; i < Slots.size(); ++i)
    if (UICurrencyInfo* info = Slots[i].Get()) {
      // With two entries in Shown, slots 0 and 1 can appear and 2 and 3 are hidden; an entry
      // without a type hides its slot too.
      const bool shown = i < g->Shown.size() && g->Shown[i].Type;
      info->GetNode().SetActive(shown);
      if (shown) info->SetInfo(g->Shown[i], false);
    }
  if (Button* b = DoubleButton.Get()) {
    b->GetNode().SetActive(g->DoubleOffered);
    b->interactable = g->DoubleOffered;
  }
  if (Button* b = ClaimButton.Get()) b->GetNode().SetActive(g->ClaimOffered);
}

}  // namespace ev
