/*
 * Builds one card per button of UIAreaPanel and then keeps the cards painted from that logic's
 * data. Create sets the logic's counts first, because they decide how many cards are laid out, and
 * calls Build before the first Apply. Presses, area changes, showing the screen and a half-second
 * timer end in Apply, which only copies what the logic holds; whoever needs fresh requirements
 * calls RefreshRequirements before it.
 */
#include "ui/ui_scene_parts.h"
#include "ui/zones/ui_zone_screen.h"

#include <algorithm>

#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/widget.h"
#include "run/area_manager.h"
#include "run/ui_area_panel.h"
#include "ui/common/screen_frame.h"
#include "ui/common/ui_build.h"
#include "ui/panel_manager.h"
#include "ui/ui_go_back.h"
#include "ui/audio/button_audio.h"

namespace ev {

namespace {
constexpr float kHeader = ScreenFrame::kHeaderHeight, kCardHeight = 400, kCardGap = 24;
constexpr int kRows = 3;
}  // namespace

UIZoneScreen* UIZoneScreen::Create(Scene& scene, Node* parent) {
  const ScreenFrame frame = ScreenFrame::Make(scene, parent, kPanelName, "Zones");
  Node* root = frame.root;

  auto* logic = root->AddComponent<UIAreaPanel>();
  logic->SpriteBGActive = "ui_screens/zone_card_active";
  logic->SpriteBGInactive = "ui_screens/zone_card";
  logic->RowsPerButton = kRows;
  AreaManager* am = AreaManager::Ins();
  // At least three cards, even without an AreaManager; Apply blanks those that have no zone. Five
  // areas give five cards.
  logic->ButtonCount = std::max(3, am ? am->AreaCount() : 0);
  auto* screen = root->AddComponent<UIZoneScreen>();
  screen->Logic = logic;

  Widget* list = ui::Group(root, "List");
  ui::Fill(&list->GetNode(), 0, 10, 0, kHeader + 10);
  auto* scroll = list->GetNode().AddComponent<ScrollView>();
  Widget* content = ui::Group(&list->GetNode(), "Content");
  // Each card takes 400 plus a gap of 24, after 20 at the top: three cards need 3 * 424 + 20 =
  // 1292.
  ui::TopStrip(content, 0, logic->ButtonCount * (kCardHeight + kCardGap) + 20);
  scroll->SetContent(content);

  for (int i = 0; i < logic->ButtonCount; ++i) {
    Widget* w = ui::Group(&content->GetNode(), "Zone" + std::to_string(i + 1));
    ui::TopStrip(w, 20 + i * (kCardHeight + kCardGap), kCardHeight, 30);
    Card card;
    auto* img = w->GetNode().AddComponent<Image>();
    img->color = ui::Palette::SurfaceHigh;
    card.Background = img;
    card.Button_ = w->GetNode().AddComponent<Button>();
    w->GetNode().AddComponent<ButtonAudio>();
    Node* n = &w->GetNode();
    Image* icon = ui::Block(n, "Icon", Color::White());
    icon->preserveAspect = true;
    ui::At(&icon->GetNode(), {0, 1}, {24, -24}, {200, 200});
    card.Icon = icon;
    Text* name = ui::Label(n, "Name", "", ui::Fonts::Heading, ui::Palette::Accent, Text::HorizontalAlignments::LEFT);
    name->bold = true;
    ui::At(&name->GetNode(), {0, 1}, {250, -20}, {500, 70});
    card.Name = name;
    Image* current = ui::Block(n, "Current", ui::Palette::AccentDark);
    ui::At(&current->GetNode(), {1, 1}, {-20, -24}, {220, 60});
    Text* currentText = ui::Label(&current->GetNode(), "Label", "You are here", ui::Fonts::Small, ui::Palette::Text);
    ui::Fill(&currentText->GetNode());
    card.CurrentMark = &current->GetNode();
    Text* desc = ui::Label(n, "Description", "", ui::Fonts::Small, ui::Palette::Text, Text::HorizontalAlignments::LEFT);
    desc->verticalAlignment = Text::VerticalAlignments::TOP;
    ui::At(&desc->GetNode(), {0, 1}, {250, -100}, {700, 120});
    card.Description = desc;
    for (int r = 0; r < kRows; ++r) {
      Widget* row = ui::Group(n, "Requirement" + std::to_string(r + 1));
      // Two columns counted up from the card's bottom: row 0 sits at (250, 84), row 1 at (610, 84)
      // and row 2 at (250, 24).
      ui::At(row, {0, 0}, {250 + (r % 2) * 360.0f, 24 + (r < 2 ? 60.0f : 0.0f)}, {350, 56});
      Image* check = ui::Block(&row->GetNode(), "Check", ui::Palette::Good, "ui_screens/check");
      ui::At(&check->GetNode(), {0, 0.5f}, {0, 0}, {48, 48});
      Text* t = ui::Label(&row->GetNode(), "Text", "", ui::Fonts::Small, ui::Palette::Text, Text::HorizontalAlignments::LEFT);
      ui::Fill(&t->GetNode(), 58, 0, 0, 0);
      // Rows and Checks grow together; Apply uses one index for both.
      card.Rows.emplace_back(t);
      card.Checks.emplace_back(check);
    }
    // The index is captured by value, so each card keeps its own place in the logic's Buttons.
    card.Button_->onClick.Subscribe([screen, i] { screen->Press(i); });
    screen->Cards.push_back(card);
  }

  Image* overlay = ui::Block(root, "Blocked", ui::Palette::Shade);
  // Takes the presses meant for the cards while it is active; Apply switches it with the logic's
  // blocked flag.
  overlay->raycastTarget = true;
  ui::Fill(&overlay->GetNode());
  overlay->GetNode().SetActive(false);
  screen->BlockingOverlay = &overlay->GetNode();
  logic->Build();
  screen->Apply();
  return screen;
}

void UIZoneScreen::OnEnable() {
  areaToken = Subscription(AreaManager::OnAreaChanged(), [this] {
    if (UIAreaPanel* l = Logic.Get()) l->RefreshRequirements();
    Apply();
  });
  subscribed = true;
}

void UIZoneScreen::OnDisable() {
  if (subscribed) areaToken.Reset();
  subscribed = false;
}

void UIZoneScreen::ShowPanel() {
  if (UIAreaPanel* l = Logic.Get()) l->RefreshRequirements();
  Apply();
}

void UIZoneScreen::Update() {
  Panel* p = GetComponent<Panel>();
  // A closed panel stops the timer without clearing it: closed at 0.3 seconds, it refreshes 0.2
  // seconds after reopening.
  if (!p || !p->IsOpen()) return;
  // Unscaled time keeps the refresh going when the game's time scale is 0.
  sinceRefresh += Time::unscaledDeltaTime;
  if (sinceRefresh < kRefreshSeconds) return;
  sinceRefresh = 0;
  ShowPanel();
}

void UIZoneScreen::Press(int index) {
  UIAreaPanel* l = Logic.Get();
  if (!l) return;
  l->Press(index);
  // Repaints at once, so a new zone or a changed blocked flag does not wait for the timer.
  Apply();
}

void UIZoneScreen::Apply() {
  UIAreaPanel* l = Logic.Get();
  if (!l) return;
  if (Node* o = BlockingOverlay.Get()) o->SetActive(l->blocked);
  for (size_t i = 0; i < Cards.size(); ++i) {
    Card& c = Cards[i];
    const UIAreaButton* b = i < l->Buttons.size() ? &l->Buttons[i] : nullptr;
    // A null button also counts as blank, and the tests of blank below keep b from being read in
    // that case.
    const bool blank = !b || b->zoneIndex < 0;
    const bool current = !blank && b->zoneIndex == AreaManager::CurrentAreaIndex;
    if (Image* bg = c.Background.Get()) {
      bg->spriteId = blank ? "" : b->background;
      // White leaves the sprite's own colours; a blank card has no sprite and shows a plain
      // surface colour.
      bg->color = blank ? ui::Palette::Surface : Color::White();
    }
    if (Image* icon = c.Icon.Get()) {
      icon->spriteId = blank ? "" : b->icon;
      icon->GetNode().SetActive(!blank);
    }
    if (Text* t = c.Name.Get()) t->text = blank ? "" : b->name;
    if (Text* t = c.Description.Get()) t->text = blank ? "" : b->description;
    if (Node* m = c.CurrentMark.Get()) m->SetActive(current);
    // The current zone's card cannot be pressed, even if the logic calls it interactable.
    if (Button* button = c.Button_.Get()) button->interactable = !blank && b->interactable && !current;
    for (size_t r = 0; r < c.Rows.size(); ++r) {
      const bool shown = !blank && r < b->rows.size() && b->rows[r].visible;
      if (Text* t = c.Rows[r].Get()) {
        // The label's parent is the row group, so hiding it hides the check mark as well.
        t->GetNode().Parent()->SetActive(shown);
        t->text = shown ? b->rows[r].text : "";
      }
      if (Image* check = c.Checks[r].Get()) check->GetNode().SetActive(shown && b->rows[r].met);
    }
  }
}

void BuildZoneScreen(Scene& scene, AssetDatabase&) {
  // Without a PanelManager there is no node to hang the screen under, and none is built.
  if (PanelManager* pm = PanelManager::Ins()) UIZoneScreen::Create(scene, &pm->GetNode());
}

}  // namespace ev
