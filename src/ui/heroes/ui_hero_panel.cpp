/*
 * Builds the hero screen in code and keeps it matched to HeroManager: a grid of heroes on top, the
 * details of the selected one below. Create makes the widgets and stores references to them in the
 * component. Button presses and hero events then lead to Refresh, which reads the manager afresh
 * and rewrites the widgets instead of patching single values. SelectedID ties the two halves
 * together, and ShowModel also remembers the hero, tier and lock state it showed last, so that it
 * can tell a change from a plain redraw. Build has to run once, through ShowPanel, before hero
 * events cause a redraw.
 */
#include "ui/ui_scene_parts.h"
#include "ui/heroes/ui_hero_panel.h"

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/widget.h"
#include "run/hero_info.h"
#include "run/hero_manager.h"
#include "ui/common/screen_frame.h"
#include "ui/common/ui_build.h"
#include "ui/heroes/hero_screen_texts.h"
#include "ui/overlays/ui_assign_hero_render_texture.h"
#include "ui/overlays/ui_entity_camera_renderer.h"
#include "ui/panel_manager.h"
#include "ui/ui_go_back.h"
#include "ui/audio/button_audio.h"

namespace ev {

namespace {
constexpr float kHeader = ScreenFrame::kHeaderHeight;
// Darkens the roster icon and the large model of a hero that is still locked; white puts the
// normal colours back.
constexpr Color kLockedTint{0.35f, 0.32f, 0.36f, 1};

// Makes one text column of the info box. The anchors stretch it over the parent's full height; the
// offset of -16 and the size of -32 together leave 16 units free at the top and at the bottom.
Text* BoxText(Node* parent, const std::string& name, float left, float width) {
  Text* t = ui::Label(parent, name, "", 30, ui::Palette::Text, Text::HorizontalAlignments::LEFT);
  t->verticalAlignment = Text::VerticalAlignments::TOP;
  Widget* w = t->GetComponent<Widget>();
  w->anchorMin = {0, 0};
  w->anchorMax = {0, 1};
  w->pivot = {0, 1};
  w->anchoredPosition = {left, -16};
  w->sizeDelta = {width, -32};
  return t;
}
}  // namespace

// One hero ID leads to the tournament panel; any other ID, even an empty or unknown one, leads to
// chest opening.
std::string UIHeroPanel::UnlockPanelFor(const std::string& heroID) {
  return heroID == "rocketshark" ? "[Panel] Research - Tournaments" : "[Panel] Chest Opening";
}

// The roster is filled only here, from the HeroManager present at this moment: without one the
// grid stays empty. The click handlers hold the raw screen pointer, so the component must live as
// long as its buttons, which sit under the same root node.
UIHeroPanel* UIHeroPanel::Create(Scene& scene, Node* parent) {
  const ScreenFrame frame = ScreenFrame::Make(scene, parent, kPanelName, "Heroes");
  Node* root = frame.root;
  auto* screen = root->AddComponent<UIHeroPanel>();

  // The roster.
  Widget* roster = ui::Group(root, "Roster");
  // The height of 450 fits two rows of cells: 2 x 215 + 14 = 444. With four columns that is eight
  // heroes; a ninth would need a taller strip and a lower start for the detail area.
  ui::TopStrip(roster, kHeader + 16, 450, 24);
  auto* grid = roster->GetNode().AddComponent<GridLayout>();
  grid->cellSize = {243, 215};
  grid->cellSpacing = {12, 14};
  grid->columns = 4;
  grid->crossAlignment = LayoutGroup::Alignments::CENTER;
  if (HeroManager* hm = HeroManager::Ins()) {
    for (HeroInfo* h : hm->Roster()) {
      Widget* cell = ui::Group(&roster->GetNode(), h->ID);
      // Inside the loop this name hides the outer ScreenFrame. It is the cell's background, which
      // RefreshMarks recolours to show the selection.
      auto* frame = cell->GetNode().AddComponent<Image>();
      frame->color = ui::Palette::SurfaceHigh;
      auto* b = cell->GetNode().AddComponent<Button>();
      cell->GetNode().AddComponent<ButtonAudio>();
      Image* icon = ui::Block(&cell->GetNode(), "Icon", Color::White(), hm->GetHeroIcon(h->ID));
      icon->preserveAspect = true;
      ui::At(&icon->GetNode(), {0.5f, 1}, {0, -12}, {140, 140});
      Text* name = ui::Label(&cell->GetNode(), "Name", h->DisplayName.empty() ? h->ID : h->DisplayName, ui::Fonts::Small);
      name->bold = true;
      ui::At(&name->GetNode(), {0.5f, 0}, {0, 6}, {236, 50});
      Image* mark = ui::Block(&cell->GetNode(), "Equipped", ui::Palette::Good, "ui_screens/check");
      ui::At(&mark->GetNode(), {1, 1}, {-8, -8}, {56, 56});
      // The handler captures its own copy of the ID, so it does not depend on the HeroInfo pointer
      // later.
      const std::string id = h->ID;
      b->onClick.Subscribe([screen, id] { screen->Select(id); });
      // The order of these entries matters: Build selects the first one.
      screen->SelectionButtons.push_back({id, b, icon, mark, frame});
    }
  }

  // The selected hero.
  Widget* detail = ui::Group(root, "Detail");
  // The roster ends at kHeader + 16 + 450 = kHeader + 466, so starting at kHeader + 490 leaves a
  // gap of 24. Both values must move together.
  ui::Fill(&detail->GetNode(), 24, 16, 24, kHeader + 490);
  Node* d = &detail->GetNode();
  ui::Fill(&ui::Block(d, "Card", ui::Palette::Surface)->GetNode());
  Image* model = ui::Block(d, "Model", Color::White());
  model->preserveAspect = true;
  model->GetNode().AddComponent<UIAssignHeroRenderTexture>();
  ui::At(&model->GetNode(), {0, 1}, {20, -20}, {380, 380});
  screen->Model = model;
  // Makes an overlay centred on the model: the model spans 20 to 400, with its middle at 210, and
  // 120 + 180 / 2 is also 210.
  auto effect = [d](const char* nodeName, UIAssignHeroRenderTexture::Parts part) {
    Image* img = ui::Block(d, nodeName, Color::White());
    img->preserveAspect = true;
    img->GetNode().AddComponent<UIAssignHeroRenderTexture>()->shows = part;
    ui::At(&img->GetNode(), {0, 1}, {120, -120}, {180, 180});
    return img;
  };
  screen->Padlock = effect("Padlock", UIAssignHeroRenderTexture::Parts::Padlock);
  screen->TierUpEffect = effect("TierUp", UIAssignHeroRenderTexture::Parts::TierUp);
  Image* logo = ui::Block(d, "Logo", Color::White());
  logo->preserveAspect = true;
  ui::At(&logo->GetNode(), {1, 1}, {-20, -20}, {110, 110});
  screen->Logo = logo;
  Text* name = ui::Label(d, "Name", "", ui::Fonts::Heading, ui::Palette::Accent, Text::HorizontalAlignments::LEFT);
  name->bold = true;
  ui::At(&name->GetNode(), {0, 1}, {420, -24}, {480, 70});
  screen->TextName = name;
  Text* tier = ui::Label(d, "Tier", "", ui::Fonts::Body, ui::Palette::PrestigeTint, Text::HorizontalAlignments::LEFT);
  ui::At(&tier->GetNode(), {0, 1}, {420, -100}, {300, 56});
  screen->TextTier = tier;
  Text* tokens = ui::Label(d, "Tokens", "", ui::Fonts::Small, ui::Palette::TextDim, Text::HorizontalAlignments::LEFT);
  ui::At(&tokens->GetNode(), {0, 1}, {720, -100}, {300, 56});
  screen->TextTokens = tokens;
  Text* flavor = ui::Label(d, "Flavor", "", ui::Fonts::Small, ui::Palette::Text, Text::HorizontalAlignments::LEFT);
  flavor->verticalAlignment = Text::VerticalAlignments::TOP;
  ui::At(&flavor->GetNode(), {0, 1}, {420, -170}, {570, 230});
  screen->TextFlavor = flavor;

  // Token bar (unlocked) or the unlock cost (locked).
  Widget* bar = ui::Group(d, "TokenBar");
  // Takes the same strip as CostRow below; Refresh shows one of the two, depending on whether the
  // hero is unlocked.
  ui::TopStrip(bar, 420, 70, 20);
  Text* barTier = ui::Label(&bar->GetNode(), "TierLabel", "", ui::Fonts::Body, ui::Palette::PrestigeTint,
                            Text::HorizontalAlignments::LEFT);
  barTier->bold = true;
  ui::At(&barTier->GetNode(), {0, 0.5f}, {0, 0}, {200, 70});
  Image* barBack = ui::Block(&bar->GetNode(), "Back", ui::Palette::SurfaceHigh);
  ui::Fill(&barBack->GetNode(), 210, 0, 0, 0);
  Image* fill = ui::Block(&barBack->GetNode(), "Fill", ui::Palette::Accent);
  fill->fillMethod = Image::FillMethods::HORIZONTAL;
  ui::Fill(&fill->GetNode(), 4, 4, 4, 4);
  Text* barText = ui::Label(&barBack->GetNode(), "Text", "", ui::Fonts::Small, ui::Palette::Text);
  barText->bold = true;
  ui::Fill(&barText->GetNode());
  screen->TokenBar = &bar->GetNode();
  screen->BarFill = fill;
  screen->TextBar = barText;
  screen->TextBarTier = barTier;

  Widget* costRow = ui::Group(d, "CostRow");
  ui::TopStrip(costRow, 420, 70, 20);
  Text* cost = ui::Label(&costRow->GetNode(), "Cost", "", ui::Fonts::Body, ui::Palette::Text);
  cost->bold = true;
  ui::Fill(&cost->GetNode());
  screen->CostRow = &costRow->GetNode();
  screen->TextCost = cost;

  Button* equip = ui::MakeButton(d, "EquipButton", "Equip", ui::Palette::Accent, ui::Fonts::Heading);
  // Shares its place with the unlock button, again with one visible at a time.
  ui::TopStrip(&equip->GetNode(), 510, 120, 200);
  equip->onClick.Subscribe([screen] { screen->PressEquip(); });
  screen->EquipButton = equip;
  Button* unlock = ui::MakeButton(d, "UnlockButton", "Find tokens", ui::Palette::AccentDark, ui::Fonts::Heading);
  ui::TopStrip(&unlock->GetNode(), 510, 120, 200);
  unlock->onClick.Subscribe([screen] { screen->PressUnlock(); });
  screen->UnlockButton = unlock;

  Image* box = ui::Block(d, "InfoBox", ui::Palette::SurfaceHigh);
  ui::Fill(&box->GetNode(), 20, 20, 20, 650);
  // The three columns keep 16 units between them: 16 + 320 + 16 = 352, and 352 + 330 + 16 = 698.
  screen->TextGlobalBonus = BoxText(&box->GetNode(), "GlobalBonus", 16, 320);
  screen->TextStatBonus = BoxText(&box->GetNode(), "StatBonus", 352, 330);
  screen->TextExcessBonus = BoxText(&box->GetNode(), "ExcessBonus", 698, 300);
  return screen;
}

void UIHeroPanel::OnEnable() {
  // The hero ID in the event is ignored because Refresh redraws everything. The check on built
  // drops events that arrive before the panel was first shown, when no hero has been selected yet.
  auto refresh = [this](const std::string&) {
    if (built) Refresh();
  };
  for (Event<std::string>* e : {&HeroManager::OnHeroEquipped(), &HeroManager::OnHeroUnequipped(),
                                 &HeroManager::OnHeroUpgraded(), &HeroManager::OnHeroUnlocked()})
    heroEvents.emplace_back(*e, refresh);
}

void UIHeroPanel::OnDisable() {
  // Dropping the subscriptions here keeps a later OnEnable from adding a second set, and stops
  // redraws while the panel is disabled.
  heroEvents.clear();
}

// Runs its body once; later calls return at once and so keep the player's selection. With an empty
// roster SelectedID is left as it was.
void UIHeroPanel::Build() {
  if (built) return;
  built = true;
  if (HeroManager* hm = HeroManager::Ins()) hm->CalculateAllHeroTiers();
  if (!SelectionButtons.empty()) SelectedID = SelectionButtons.front().HeroID;
}

// Tiers are recalculated on each showing, before Refresh, because ShowModel compares the tier with
// the last one shown to decide on the tier-up effect.
void UIHeroPanel::ShowPanel() {
  Build();
  if (HeroManager* hm = HeroManager::Ins())
    for (auto& b : SelectionButtons) hm->CalculateHeroTier(b.HeroID);
  Refresh();
}

void UIHeroPanel::Select(const std::string& id) {
  SelectedID = id;
  Refresh();
}

// Also works without a HeroManager: each hero then counts as locked and unequipped.
void UIHeroPanel::RefreshMarks() {
  HeroManager* hm = HeroManager::Ins();
  for (auto& b : SelectionButtons) {
    const bool unlocked = hm && hm->IsHeroUnlocked(b.HeroID);
    if (Image* m = b.EquippedMark.Get()) m->GetNode().SetActive(hm && hm->IsHeroEquipped(b.HeroID));
    if (Image* i = b.Icon.Get()) i->color = unlocked ? Color::White() : kLockedTint;
    if (Image* f = b.Frame.Get()) f->color = b.HeroID == SelectedID ? ui::Palette::AccentDark : ui::Palette::SurfaceHigh;
  }
}

// The roster marks are updated first, so they stay right even when the selected ID has no hero. In
// that case the method stops early and the detail widgets keep their previous content.
void UIHeroPanel::Refresh() {
  RefreshMarks();
  HeroManager* hm = HeroManager::Ins();
  const HeroInfo* hero = hm ? hm->GetInfo(SelectedID) : nullptr;
  if (!hero) return;
  const bool unlocked = hm->IsHeroUnlocked(hero->ID);
  const int owned = hm->TokensOwned(hero->ID);
  ShowModel(hero->ID, unlocked);
  if (Image* m = Model.Get()) m->color = unlocked ? Color::White() : kLockedTint;
  if (Image* l = Logo.Get()) l->spriteId = hm->GetHeroLogo(hero->ID);
  if (Text* t = TextFlavor.Get()) t->text = hero->FlavorText;
  if (Text* t = TextTokens.Get()) t->text = "Tokens: " + std::to_string(owned);

  const HeroInfoBoxTexts box = HeroScreenTexts::InfoBox(*hm, *hero);
  if (Text* t = TextName.Get()) t->text = box.name;
  if (Text* t = TextTier.Get()) t->text = box.tier;
  if (Text* t = TextGlobalBonus.Get()) t->text = box.globalBonus;
  if (Text* t = TextStatBonus.Get()) t->text = box.statBonus;
  if (Text* t = TextExcessBonus.Get()) t->text = box.excessBonus;

  const HeroTokenBarValues bar = HeroScreenTexts::TokenBar(*hm, *hero, owned);
  if (Node* n = TokenBar.Get()) n->SetActive(unlocked);
  if (Node* n = CostRow.Get()) n->SetActive(!unlocked);
  // A bar at the highest tier is drawn full whatever its value. Otherwise the share is used: value
  // 20 of max 50 gives 0.4.
  if (Image* f = BarFill.Get()) f->fillAmount = bar.full ? 1.0f : bar.Fill();
  if (Text* t = TextBar.Get()) t->text = bar.text;
  if (Text* t = TextBarTier.Get()) t->text = "Tier " + bar.tierLabel;
  if (Text* t = TextCost.Get()) t->text = "Tokens to unlock: " + HeroScreenTexts::UnlockCostText(*hm, *hero);

  if (Button* e = EquipButton.Get()) {
    e->GetNode().SetActive(unlocked);
    const bool equipped = hm->IsHeroEquipped(hero->ID);
    if (Text* label = ui::ButtonLabel(e)) label->text = equipped ? "Unequip" : "Equip";
    // The last equipped hero cannot be taken off: with one in the squad its button is disabled,
    // with two either can be unequipped.
    e->interactable = !(equipped && hm->GetEquippedHeroIDs().size() <= 1);
    if (auto* img = e->GetComponent<Image>()) img->color = equipped ? ui::Palette::SurfaceHigh : ui::Palette::Accent;
  }
  if (Button* u = UnlockButton.Get()) u->GetNode().SetActive(!unlocked);
}

// Picks padlock and effects by comparing the new state with the remembered one. Returning early
// without a view or manager leaves that memory untouched, so a change in between is still noticed
// on the next call.
void UIHeroPanel::ShowModel(const std::string& id, bool unlocked) {
  UIEntityCameraRenderer* view = UIEntityCameraRenderer::Ins();
  HeroManager* hm = HeroManager::Ins();
  if (!view || !hm) return;
  const int tier = hm->GetHeroTier(id);
  const bool same = id == modelHero;
  view->SetEntityModel(id, tier);
  // A locked hero shows the padlock. If the same hero was locked at the last call, it has just
  // been unlocked and the padlock bursts. Further refreshes leave a running burst alone, while
  // switching to another unlocked hero hides the padlock at once.
  if (!unlocked) view->ShowPadlock();
  else if (same && modelLocked) view->PlayUnlockPadlock();
  else if (!same || !view->PadlockBursting()) view->HidePadlock();
  // Going from tier 1 to 2 on the same hero plays the effect once, as the next call finds equal
  // tiers. Selecting a different hero of higher tier, or the call that sees the unlock, does not
  // play it.
  if (same && unlocked && !modelLocked && tier > modelTier) view->PlayTierUpEffect();
  // Must stay after the comparisons above, which need the previous values.
  modelHero = id;
  modelTier = tier;
  modelLocked = !unlocked;
}

// Toggles the selected hero; a locked one is ignored. The rule about the last equipped hero is not
// checked here but through the button state set in Refresh.
void UIHeroPanel::PressEquip() {
  HeroManager* hm = HeroManager::Ins();
  if (!hm || !hm->IsHeroUnlocked(SelectedID)) return;
  if (hm->IsHeroEquipped(SelectedID)) hm->UnequipHero(SelectedID);
  else if (!hm->EquipHero(SelectedID)) Log::Info("Hero " + SelectedID + " not equipped: the squad is full");
  Refresh();
}

// Unlocks nothing itself: it opens the panel chosen by UnlockPanelFor.
void UIHeroPanel::PressUnlock() {
  if (PanelManager* pm = PanelManager::Ins()) pm->ShowPanel(UnlockPanelFor(SelectedID));
}

// The screen becomes a child of the PanelManager's node, so the manager must exist first; without
// it nothing is built.
void BuildHeroScreen(Scene& scene, AssetDatabase&) {
  if (PanelManager* pm = PanelManager::Ins()) UIHeroPanel::Create(scene, &pm->GetNode());
}

}  // namespace ev
