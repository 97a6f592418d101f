/*
 * Loads the settings of the research screens and builds the screens from them, with their tabs and
 * prestige menus. BuildResearchScreens creates a screen per asset that has a panel name, gathers
 * them by tab group and links the groups of two or more afterwards, because a tab needs pointers
 * to the panels it opens and closes. Create stacks tabs, progress, currencies and list below the
 * header by adding up shared band heights. The widgets that change later are handed to
 * UIResearchPanel, which also receives the prestige button presses.
 */
#include "ui/ui_scene_parts.h"
#include "ui/research/research_screens.h"

#include <map>

#include <set>

#include "economy/resource_manager.h"
#include "engine/log.h"
#include "engine/presentation/json_util.h"
#include "engine/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/widget.h"
#include "research/prestige.h"
#include "research/skill_manager.h"
#include "research/skill_object.h"
#include "research/skill_type.h"
#include "ui/common/screen_frame.h"
#include "ui/common/ui_build.h"
#include "ui/common/ui_exp_bar.h"
#include "ui/currency/ui_currency_info.h"
#include "ui/currency/ui_prestige_info.h"
#include "ui/currency/ui_update_currency_info.h"
#include "ui/panel_manager.h"
#include "ui/ui_go_back.h"
#include "ui/ui_sub_menu_toggle.h"
#include "ui/audio/button_audio.h"

namespace ev {

EV_REGISTER_ASSET(ResearchScreen, "ResearchScreen");

void ResearchScreen::Load(const json& f, AssetDatabase& db) {
  PanelName = JsonGet<std::string>(f, "PanelName", "");
  Type = db.Ref<SkillType>(f, "Type", name);
  CustomTitle = JsonGet<std::string>(f, "CustomTitle", "");
  TabLabel = JsonGet<std::string>(f, "TabLabel", "");
  // For the layout the fallback is the value the struct already holds, so its defaults are kept in
  // one place, the struct itself.
  Layout.MaxItemsPerRow = JsonGet<int>(f, "MaxItemsPerRow", Layout.MaxItemsPerRow);
  Layout.SpaceBetweenButtons = Vec2FromJson(f, "SpaceBetweenButtons", Layout.SpaceBetweenButtons);
  Layout.ExtraTopSpace = JsonGet<float>(f, "ExtraTopSpace", Layout.ExtraTopSpace);
  Layout.ExtraRectSize = JsonGet<float>(f, "ExtraRectSize", Layout.ExtraRectSize);
  Layout.RightAlignUpgrades = JsonGet<bool>(f, "RightAlignUpgrades", Layout.RightAlignUpgrades);
  Layout.MaxRightAlignedItems = JsonGet<int>(f, "MaxRightAlignedItems", Layout.MaxRightAlignedItems);
  ButtonSpriteAvailable = JsonGet<std::string>(f, "ButtonSpriteAvailable", "");
  ButtonSpriteUnavailable = JsonGet<std::string>(f, "ButtonSpriteUnavailable", "");
  // Screens that name no group share "research" and so get tabs to one another.
  TabGroup = JsonGet<std::string>(f, "TabGroup", "research");
  ShowProgress = JsonGet<bool>(f, "ShowProgress", true);
  // The asset still loads; BuildResearchScreens later passes over it.
  if (PanelName.empty()) Log::Warning("ResearchScreen " + name + " has no PanelName");
}

namespace {

// Heights of the bands from top to bottom. Positions below are sums of these, so changing one
// shifts what lies under it: the list starts 110 + 170 + 86 = 366 below the header.
constexpr float kHeader = ScreenFrame::kHeaderHeight, kTabs = 110, kProgress = 170, kCurrencies = 86;

// Currency displays for what the track's research costs (first appearance order), the
// soft currency first.
std::vector<ResourceType*> CostTypes(const SkillType* track) {
  std::vector<ResourceType*> out;
  // Skips null types and ones already in the list, which keeps the order of first appearance. The
  // search is linear, which is fine for a handful of currencies.
  auto add = [&out](ResourceType* t) {
    if (t && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
  };
  // Added whether or not the track's research costs it, and first, so the cut to four below can't
  // drop it.
  if (const ResourceManager* rm = ResourceManager::Ins()) add(rm->RT_SoftCurrency);
  if (SkillManager* sm = SkillManager::Ins())
    for (SkillObject* n : sm->AllSkillObjects())
      if (n->Type == track)
        for (const ResourceData& c : n->ResourceCost) add(c.Type);
  // Four displays of 230 with three gaps of 20 take up 980 units of the row; further currencies
  // are left out.
  if (out.size() > 4) out.resize(4);
  return out;
}

// Shows what the player has of one currency. UIUpdateCurrencyInfo is tied to both the display and
// the type, so the caller doesn't have to keep the returned pointer. The check against the stock
// is off because this is a balance, not a price.
UICurrencyInfo* CurrencyDisplay(Node* parent, const std::string& name, ResourceType* type, float width) {
  Widget* w = ui::Group(parent, name);
  w->SetSize({width, 70});
  Image* icon = ui::Block(&w->GetNode(), "Icon", Color::White());
  icon->preserveAspect = true;
  ui::At(&icon->GetNode(), {0, 0.5f}, {0, 0}, {60, 60});
  Text* amount = ui::Label(&w->GetNode(), "Amount", "", ui::Fonts::Body, ui::Palette::Text, Text::HorizontalAlignments::LEFT);
  amount->bold = true;
  ui::Fill(&amount->GetNode(), 70, 0, 0, 0);
  auto* info = w->GetNode().AddComponent<UICurrencyInfo>();
  info->SetWidgets(icon, amount);
  info->CheckForAvailableResources = false;
  auto* bound = w->GetNode().AddComponent<UIUpdateCurrencyInfo>();
  bound->SetDisplay(info);
  bound->SetType(type);
  return info;
}

// Builds the confirmation as a panel of its own inside the screen. The track's name goes into the
// texts here and isn't looked up again, so screen->Type must be set before the call. The gain and
// unlock lines start out empty and are handed to the screen to be filled.
Panel* BuildPrestigeMenu(Scene& scene, Node* root, UIResearchPanel* screen) {
  Panel* menu = Panel::Create(scene, root, "PrestigeMenu");
  Node* m = &menu->GetNode();
  Image* shade = ui::Block(m, "Shade", ui::Palette::Shade);
  // Takes the touches beside the card, so the screen behind can't be pressed while the menu is
  // open.
  shade->raycastTarget = true;
  ui::Fill(&shade->GetNode());
  Image* card = ui::Block(m, "Card", ui::Palette::Edge);
  card->raycastTarget = true;
  ui::At(&card->GetNode(), {0.5f, 0.5f}, {0, 0}, {960, 1260});
  Node* c = &card->GetNode();
  // Inset by 6 on each side, which leaves the card's own colour showing as a thin border.
  ui::Fill(&ui::Block(c, "Inner", ui::Palette::Surface)->GetNode(), 6, 6, 6, 6);
  const std::string trackName = screen->Type ? screen->Type->Name : "";
  Text* title = ui::Label(c, "Title", "Prestige " + trackName + "?", ui::Fonts::Title, ui::Palette::Accent);
  title->bold = true;
  ui::TopStrip(&title->GetNode(), 40, 100);
  // The body text depends on the track. For the crafting track the sentence ends with its research
  // being kept; for the others it says that the research starts again too.
  const bool keepsResearch = SkillManager::Ins() && SkillManager::Ins()->SKT_Crafting == screen->Type;
  // A Strength prestige also sends the run back to its start (the research rules' reset).
  const bool resetsRun = SkillManager::Ins() && SkillManager::Ins()->SKT_Strength == screen->Type;
  Text* body = ui::Label(c, "Body",
                         "Your " + trackName + " level and experience start again from the beginning" +
                             (keepsResearch ? "; your " + trackName + " research is kept." : ", and so does its research.") +
                             (resetsRun ? " Your gold, wave and zone go back to the start." : "") + "\nIn return:",
                         ui::Fonts::Small, ui::Palette::Text);
  ui::TopStrip(&body->GetNode(), 150, 170, 50);
  Text* gainsTitle = ui::Label(c, "GainsTitle", "Gains", ui::Fonts::Heading, ui::Palette::PrestigeTint);
  ui::TopStrip(&gainsTitle->GetNode(), 330, 70, 50);
  // The gain lines start at 410, 500 and 590, each 80 high, so the last ends at 670, above the
  // "Unlocks" title at 690.
  for (int i = 0; i < 3; ++i) {
    Widget* line = ui::Group(c, "Gain" + std::to_string(i + 1));
    ui::TopStrip(line, 410 + i * 90, 80, 70);
    Image* icon = ui::Block(&line->GetNode(), "Icon", Color::White());
    icon->preserveAspect = true;
    ui::At(&icon->GetNode(), {0, 0.5f}, {0, 0}, {70, 70});
    Text* info = ui::Label(&line->GetNode(), "Info", "", ui::Fonts::Body, ui::Palette::Text, Text::HorizontalAlignments::LEFT);
    ui::Fill(&info->GetNode(), 90, 0, 0, 0);
    screen->PrestigeGains.push_back({icon, info});
  }
  Text* unlocksTitle = ui::Label(c, "UnlocksTitle", "Unlocks", ui::Fonts::Heading, ui::Palette::PrestigeTint);
  ui::TopStrip(&unlocksTitle->GetNode(), 690, 70, 50);
  // The unlock lines start at 770, 860 and 950 and end at 1030. The buttons reach up to 1260 - 60
  // - 130 = 1070, so a fourth line would run into them.
  for (int i = 0; i < 3; ++i) {
    UIPrestigeInfo* line = UIPrestigeInfo::Create(scene, c, "Unlock" + std::to_string(i + 1), false);
    ui::TopStrip(&line->GetNode(), 770 + i * 90, 80, 70);
    screen->PrestigeInfoLabels.emplace_back(line);
  }
  Button* confirm = ui::MakeButton(c, "ConfirmButton", "Prestige!", ui::Palette::Accent, ui::Fonts::Heading);
  ui::At(&confirm->GetNode(), {0.5f, 0}, {220, 60}, {400, 130});
  Button* close = ui::MakeButton(c, "CloseButton", "Not yet", ui::Palette::SurfaceHigh, ui::Fonts::Heading);
  ui::At(&close->GetNode(), {0.5f, 0}, {-220, 60}, {400, 130});
  // The buttons capture the screen as a plain pointer. They sit below the screen's own node, so
  // they belong to the same tree.
  confirm->onClick.Subscribe([screen] { screen->ConfirmPrestige(); });
  close->onClick.Subscribe([screen] { screen->ClosePrestigeMenu(); });
  // Gives the go-back component the "Not yet" button and this menu, so that going back concerns
  // the menu and not the whole screen.
  auto* back = m->AddComponent<UIGoBack>();
  back->CloseButton = close;
  back->MyPanel = menu;
  screen->PrestigeConfirmation = menu;
  screen->PrestigeConfirmButton = confirm;
  return menu;
}

}  // namespace

// Builds one screen from its settings. The order matters in two places: the settings are copied
// into the panel before the prestige menu is built, since the menu reads the type from it, and the
// tab row stays empty until LinkTabs runs.
UIResearchPanel* ResearchScreens::Create(Scene& scene, Node* parent, const ResearchScreen& settings) {
  // The track tabs switch among these screens sideways: they keep out of the panel history.
  const ScreenFrame frame = ScreenFrame::Make(scene, parent, settings.PanelName, "", false);
  Node* root = frame.root;
  auto* screen = root->AddComponent<UIResearchPanel>();
  screen->Type = settings.Type;
  screen->CustomTitle = settings.CustomTitle;
  screen->Layout = settings.Layout;
  screen->ButtonSpriteAvailable = settings.ButtonSpriteAvailable;
  screen->ButtonSpriteUnavailable = settings.ButtonSpriteUnavailable;
  screen->Rewards = Prestige::FindRewards(settings.Type);

  screen->TextTitle = frame.title;

  // Tabs (filled in by LinkTabs once every screen exists).
  Widget* tabs = ui::Group(root, "Tabs");
  // From 10 below the header, 100 high, so it ends exactly where the tab band does.
  ui::TopStrip(tabs, kHeader + 10, kTabs - 10, 30);
  auto* row = tabs->GetNode().AddComponent<RowLayout>();
  row->spacing = 16;
  row->mainAlignment = LayoutGroup::Alignments::CENTER;
  row->stretchCross = true;

  // Progress: experience bar and prestige button.
  Widget* progress = ui::Group(root, "Progress");
  // Starts 120 below the header and is 150 high, which leaves a margin of 10 above and below
  // within its band of 170.
  ui::TopStrip(progress, kHeader + kTabs + 10, kProgress - 20, 30);
  Node* p = &progress->GetNode();
  Text* level = ui::Label(p, "Level", "", ui::Fonts::Heading, ui::Palette::Text, Text::HorizontalAlignments::LEFT);
  level->bold = true;
  ui::At(&level->GetNode(), {0, 1}, {0, 0}, {360, 64});
  Text* prestigeLevel = ui::Label(p, "PrestigeLevel", "", ui::Fonts::Small, ui::Palette::PrestigeTint,
                                  Text::HorizontalAlignments::LEFT);
  ui::At(&prestigeLevel->GetNode(), {0, 1}, {370, -8}, {360, 56});
  Image* barBack = ui::Block(p, "Bar", ui::Palette::SurfaceHigh);
  ui::At(&barBack->GetNode(), {0, 0}, {0, 0}, {730, 70});
  Image* fill = ui::Block(&barBack->GetNode(), "Fill", ui::Palette::Accent);
  fill->fillMethod = Image::FillMethods::HORIZONTAL;
  ui::Fill(&fill->GetNode(), 4, 4, 4, 4);
  Text* progressText = ui::Label(&barBack->GetNode(), "Progress", "", ui::Fonts::Small, ui::Palette::Text);
  progressText->bold = true;
  ui::Fill(&progressText->GetNode());
  // The bar component sits on the Progress node itself, so switching that node off takes the bar,
  // both level texts and the prestige button with it.
  auto* bar = p->AddComponent<UIEXPBar>();
  bar->Fill = fill;
  bar->TextProgress = progressText;
  bar->TextLevel = level;
  bar->TextPrestige = prestigeLevel;
  bar->SetType(settings.Type);
  // The prestige button made next goes under the same node and is hidden as well, but it still
  // exists, so the references the screen holds stay valid. The band keeps its height: the
  // currencies and the list don't move up.
  if (!settings.ShowProgress) p->SetActive(false);
  Button* prestige = ui::MakeButton(p, "PrestigeButton", "", screen->ButtonColorUnavailable, ui::Fonts::Small);
  ui::At(&prestige->GetNode(), {1, 0.5f}, {0, 0}, {240, 140});
  screen->ButtonPrestige = prestige;
  screen->TextPrestigeButton = ui::ButtonLabel(prestige);
  prestige->onClick.Subscribe([screen] { screen->Prestige(); });

  // What the research costs.
  Widget* currencies = ui::Group(root, "Currencies");
  ui::TopStrip(currencies, kHeader + kTabs + kProgress, kCurrencies - 10, 40);
  auto* currencyRow = currencies->GetNode().AddComponent<RowLayout>();
  currencyRow->spacing = 20;
  // Read once while building, so the skill objects have to be loaded by now; currencies that turn
  // up in costs later get no display.
  const auto types = CostTypes(settings.Type);
  int i = 0;
  // The counter goes up before it is used, so the names begin with "Currency1".
  for (ResourceType* t : types) CurrencyDisplay(&currencies->GetNode(), "Currency" + std::to_string(++i), t, 230);

  // The list.
  Widget* list = ui::Group(root, "List");
  // The top inset is the sum of the header and the three bands, the 10 at the bottom a margin; the
  // list takes the rest of the screen's height.
  ui::Fill(&list->GetNode(), 0, 10, 0, kHeader + kTabs + kProgress + kCurrencies);
  auto* scroll = list->GetNode().AddComponent<ScrollView>();
  Widget* content = ui::Group(&list->GetNode(), "Content");
  ui::TopStrip(content, 0, 100);
  scroll->SetContent(content);
  // No research buttons are made here; the screen gets the content node as the place to put them.
  screen->ResearchButtonAnchor = content;

  UIPrestigeInfo* notice = UIPrestigeInfo::Create(scene, root, "PrestigeNotice", false);
  // Lies over the top of the list, 10 below its upper edge, instead of having a band of its own.
  // It therefore starts hidden.
  ui::TopStrip(&notice->GetNode(), kHeader + kTabs + kProgress + kCurrencies + 10, 90, 60);
  notice->GetNode().SetActive(false);
  screen->PrestigeNotice = notice;

  Panel* menu = BuildPrestigeMenu(scene, root, screen);
  // The menu is a panel inside this screen, so the screen's own go-back has to know about it as
  // well.
  frame.goBack->PanelsToCheck.push_back(menu);
  return screen;
}

// Puts a tab for each screen of the group on each of them: three screens get three tabs apiece,
// nine in all. Call it once per group, after its screens exist, since it appends to the tab rows.
void ResearchScreens::LinkTabs(const std::vector<UIResearchPanel*>& screens) {
  for (UIResearchPanel* owner : screens) {
    Node* tabs = owner->GetNode().Find("Tabs");
    if (!tabs) continue;
    for (UIResearchPanel* target : screens) {
      // A screen without a type is labelled with its node's name.
      const std::string label = target->Type ? target->Type->Name : target->GetNode().name;
      Widget* w = ui::Group(tabs, label + "Tab");
      w->SetSize({320, 90});
      auto* img = w->GetNode().AddComponent<Image>();
      img->color = ui::Palette::SurfaceHigh;
      auto* toggle = w->GetNode().AddComponent<Toggle>();
      w->GetNode().AddComponent<ButtonAudio>();
      Image* on = ui::Block(&w->GetNode(), "Checkmark", ui::Palette::AccentDark);
      ui::Fill(&on->GetNode());
      Image* underline = ui::Block(&on->GetNode(), "Underline", ui::Palette::Accent);
      // Stretched along the bottom edge: the anchors span the full width, a width delta of 0 keeps
      // it that wide, and the height is 8. As a child of the checkmark it comes and goes with it.
      underline->GetComponent<Widget>()->anchorMin = {0, 0};
      underline->GetComponent<Widget>()->anchorMax = {1, 0};
      underline->GetComponent<Widget>()->pivot = {0.5f, 0};
      underline->GetComponent<Widget>()->sizeDelta = {0, 8};
      Text* t = ui::Label(&w->GetNode(), "Label", label, ui::Fonts::Body, ui::Palette::Text);
      t->bold = true;
      ui::Fill(&t->GetNode());
      toggle->SetCheckmark(&on->GetNode());
      // Off at the start: the tab mirrors its panel (on while it is open); an initial "on"
      // would open every screen when the scene starts.
      toggle->SetIsOnWithoutNotify(false);
      auto* sub = w->GetNode().AddComponent<UISubMenuToggle>();
      sub->PanelToOpen = target->GetComponent<Panel>();
      // The tab closes the group's other screens, and that includes the one it sits on unless it
      // is that screen's own tab. With three screens each tab has two panels to close.
      for (UIResearchPanel* other : screens)
        if (other != target) sub->PanelToClose.emplace_back(other->GetComponent<Panel>());
    }
  }
}

// Needs the panel manager as the parent of the screens; without it a warning is logged and nothing
// is built.
void BuildResearchScreens(Scene& scene, AssetDatabase& db) {
  PanelManager* pm = PanelManager::Ins();
  if (!pm) return Log::Warning("No panel manager; the research screens are not built");
  std::map<std::string, std::vector<UIResearchPanel*>> groups;
  // The order in which the database returns the assets becomes the order of the tabs within a
  // group.
  for (const ResearchScreen* s : db.All<ResearchScreen>())
    if (!s->PanelName.empty()) groups[s->TabGroup].push_back(ResearchScreens::Create(scene, &pm->GetNode(), *s));
  // Runs after the loop above so that each group is complete. A group with a single screen has
  // nothing to switch to, and its tab row stays empty.
  for (auto& [group, screens] : groups)
    if (screens.size() > 1) ResearchScreens::LinkTabs(screens);
}

}  // namespace ev
