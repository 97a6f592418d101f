/*
 * Drives one research card: it finds its widgets from paths in the prefab, fills them from a skill
 * node and buys a level when pressed. The paths must be read before Awake turns them into
 * references, and Setup then binds node and panel. Skill changes, price currencies, the panel
 * being shown and the card's own purchase all lead to Refresh, which works out price, state and
 * colours. Visibility is a separate status, and it and Refresh call each other; the remembered
 * last values stop that loop.
 */
#include "ui/research/ui_research_button.h"

#include <nlohmann/json.hpp>

#include "core/helper.h"
#include "economy/resource_manager.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/presentation/color_util.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"
#include "research/research_rules.h"
#include "research/skill_manager.h"
#include "research/skill_object.h"
#include "research/skill_type.h"
#include "ui/audio/game_audio.h"
#include "ui/currency/ui_currency_group.h"
#include "ui/panel.h"
#include "ui/research/ui_research_panel.h"

namespace ev {

EV_REGISTER_COMPONENT(UIResearchButton, "UIResearchButton");

namespace {
// Gives null for an empty path, a missing child and a child without a T alike, so a template may
// leave out a widget and callers test each reference before use.
template <class T>
T* At(Node& root, const std::string& path) {
  if (path.empty()) return nullptr;
  Node* n = root.Find(path);
  return n ? n->GetComponent<T>() : nullptr;
}
std::vector<std::string> Paths(const nlohmann::json& f, const char* field) {
  std::vector<std::string> out;
  auto it = f.find(field);
  if (it != f.end() && it->is_array())
    for (auto& p : *it)
      if (p.is_string()) out.push_back(p.get<std::string>());
  return out;
}
void ShowAll(std::vector<Ref<Node>>& nodes, bool on) {
  for (auto& n : nodes)
    if (Node* node = n.Get()) node->SetActive(on);
}
}  // namespace

void UIResearchButton::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  pathName = JsonGet<std::string>(f, "TextName", "");
  pathHeader = JsonGet<std::string>(f, "Header", "");
  pathLevel = JsonGet<std::string>(f, "TextLevel", "");
  pathDescription = JsonGet<std::string>(f, "TextDescription", "");
  pathIcon = JsonGet<std::string>(f, "ImageIcon", "");
  pathRequirement = JsonGet<std::string>(f, "TextRequirement", "");
  pathButtonText = JsonGet<std::string>(f, "TextButton", "");
  pathBuyBar = JsonGet<std::string>(f, "ImageBuyBar", "");
  pathCosts = JsonGet<std::string>(f, "Costs", "");
  pathLockIcon = JsonGet<std::string>(f, "LockIcon", "");
  pathMaxed = JsonGet<std::string>(f, "MaxedMarker", "");
  pathUnlockText = JsonGet<std::string>(f, "UnlockText", "");
  pathsHidden = Paths(f, "ObjectsWhenHidden");
  pathsLocked = Paths(f, "ObjectsWhenVisibleButLocked");
  pathsUnlocked = Paths(f, "ObjectsWhenVisibleAndUnlocked");
  backgroundNormal = ColorFromJson(f, "BackgroundNormal", backgroundNormal);
  backgroundPrestige = ColorFromJson(f, "BackgroundPrestige", backgroundPrestige);
  backgroundPremium = ColorFromJson(f, "BackgroundPremium", backgroundPremium);
  headerColor = ColorFromJson(f, "HeaderColor", headerColor);
  premiumHeaderColor = ColorFromJson(f, "PremiumHeaderColor", premiumHeaderColor);
  canPurchaseColor = ColorFromJson(f, "CanPurchaseColor", canPurchaseColor);
  cannotPurchaseColor = ColorFromJson(f, "CannotPurchaseColor", cannotPurchaseColor);
  textCanPurchase = ColorFromJson(f, "TextColorCanPurchase", textCanPurchase);
  textCannotPurchase = ColorFromJson(f, "TextColorCannotPurchase", textCannotPurchase);
}

void UIResearchButton::Awake() { ResolvePaths(); }

void UIResearchButton::ResolvePaths() {
  Node& n = GetNode();
  textName = At<Text>(n, pathName);
  header = At<Image>(n, pathHeader);
  textLevel = At<Text>(n, pathLevel);
  textDescription = At<Text>(n, pathDescription);
  imageIcon = At<Image>(n, pathIcon);
  textRequirement = At<Text>(n, pathRequirement);
  textButton = At<Text>(n, pathButtonText);
  imageBuyBar = At<Image>(n, pathBuyBar);
  costs = At<UICurrencyGroup>(n, pathCosts);
  lockIcon = At<Image>(n, pathLockIcon);
  maxedMarker = pathMaxed.empty() ? nullptr : n.Find(pathMaxed);
  textUnlock = At<Text>(n, pathUnlockText);
  auto nodes = [&n](const std::vector<std::string>& paths) {
    std::vector<Ref<Node>> out;
    // Paths that find nothing are left out, so these lists can be shorter than the path lists and
    // must not be matched to them by index.
    for (auto& p : paths)
      if (Node* c = n.Find(p)) out.emplace_back(c);
    return out;
  };
  objectsHidden = nodes(pathsHidden);
  objectsLocked = nodes(pathsLocked);
  objectsUnlocked = nodes(pathsUnlocked);
}

Button* UIResearchButton::GetButton() const { return GetComponent<Button>(); }

bool UIResearchButton::OnScreen() const {
  // A closed screen refreshes every button when it is shown again; until then nobody sees
  // them, and every kill pays gold.
  UIResearchPanel* s = screen.Get();
  Panel* p = s ? s->GetComponent<Panel>() : nullptr;
  return !p || p->IsOpen();
}

void UIResearchButton::OnEnable() {
  if (Button* b = GetButton()) clickToken = Subscription(b->onClick, [this] { Purchase(); });
  // The changed node is not looked at: a change to any node refreshes this card. mySkill is tested
  // because the card can be enabled before Setup gives it a node.
  skillToken = Subscription(SkillManager::OnSkillChanged(), [this](SkillObject*) {
    if (mySkill && OnScreen()) Refresh();
  });
  subscribedSkill = true;
  SubscribeCost();
}

void UIResearchButton::OnDisable() {
  clickToken.Reset();
  if (subscribedSkill) skillToken.Reset();
  subscribedSkill = false;
  UnsubscribeCost();
}

// The panel-shown subscription ends here and not in OnDisable, so a card that is inactive when its
// panel is shown still refreshes.
void UIResearchButton::OnDestroy() {
  if (UIResearchPanel* s = screen.GetEvenIfDestroyed(); s && subscribedShown) shownToken.Reset();
  subscribedShown = false;
}

void UIResearchButton::SubscribeCost() {
  UnsubscribeCost();
  for (const ResourceData& r : nextCost) {
    if (!r.Type) continue;
    bool already = false;
    // One subscription per currency is enough: a price in types A, B and A again gives two tokens.
    for (auto& [t, tok] : costTokens) already = already || t == r.Type;
    if (already) continue;
    costTokens.emplace_back(r.Type, Subscription(r.Type->OnResourceUpdated, [this](ResourceType*) {
                              if (mySkill && OnScreen()) Refresh();
                            }));
  }
}

void UIResearchButton::UnsubscribeCost() {
  costTokens.clear();
}

// Binds the card and does its first fill. A null node is stored and ends the call, so the steps
// after that test may rely on mySkill, as ApplyBackground does without testing it.
void UIResearchButton::Setup(SkillObject* node, UIResearchPanel* s) {
  mySkill = node;
  screen = s;
  if (!node) return;
  nextCost = node->NextCost();
  // An inactive card subscribes later, in OnEnable, from the nextCost stored just above.
  if (GetNode().ActiveInHierarchy()) SubscribeCost();

  if (Text* t = textName.Get()) t->text = node->Name;
  if (Text* t = textDescription.Get()) t->text = node->Description;
  if (Text* t = textLevel.Get()) t->text = std::to_string(node->Level) + "/" + std::to_string(node->ScaledMaxLevel);
  if (Image* icon = imageIcon.Get()) {
    std::string sprite = node->Icon;
    if (sprite.empty() && !node->Stats.empty() && node->Stats.front().Type) sprite = node->Stats.front().Type->Icon;
    icon->spriteId = sprite;
  }
  ApplyBackground();
  if (s && !subscribedShown) {
    shownToken = Subscription(s->OnPanelShown, [this] { Refresh(); });
    subscribedShown = true;
  }
  ShowCost();
  Refresh();
}

void UIResearchButton::ApplyBackground() {
  auto* bg = GetComponent<Image>();
  const ResourceManager* rm = ResourceManager::Ins();
  // Premium is judged by the first cost entry alone, so hard currency in second place does not
  // count. A prestige requirement outranks it: a node that needs prestige 1 and costs hard
  // currency gets backgroundPrestige and the plain headerColor.
  const bool premium = rm && rm->RT_HardCurrency && !mySkill->ResourceCost.empty() &&
                       mySkill->ResourceCost.front().Type == rm->RT_HardCurrency;
  if (bg) {
    if (mySkill->RequiredSkillPrestigeLevel > 0) bg->color = backgroundPrestige;
    else if (premium) bg->color = backgroundPremium;
    else bg->color = backgroundNormal;
  }
  if (Image* h = header.Get()) h->color = (mySkill->RequiredSkillPrestigeLevel <= 0 && premium) ? premiumHeaderColor : headerColor;
}

void UIResearchButton::ShowCost() {
  UICurrencyGroup* group = costs.Get();
  if (!group) return;
  // The first fill shows one display per cost entry (and warns for entries without one);
  // later fills only refill.
  if (!costSetUp) {
    group->SetCurrency(nextCost, true);
    costSetUp = true;
  } else {
    // The missing displays were reported once; refills fill the ones there are.
    std::vector<ResourceData> shown = nextCost;
    if (shown.size() > group->CurrencyInfos.size()) shown.resize(group->CurrencyInfos.size());
    group->SetCurrency(shown, false);
  }
  if (auto* grid = group->GetComponent<GridLayout>()) {
    // One price gives one column without spacing, two give two columns spaced 30 by 10, and three
    // give two columns without spacing. An empty price still keeps one column.
    grid->cellSpacing = nextCost.size() == 2 ? Vec2{30, 10} : Vec2{0, 0};
    grid->columns = std::max<int>(1, std::min<int>(static_cast<int>(nextCost.size()), 2));
  }
}

bool UIResearchButton::CostShown() const {
  UICurrencyGroup* g = costs.Get();
  return g && g->GetNode().ActiveSelf();
}

void UIResearchButton::Refresh() {
  if (!mySkill || !mySkill->Type) return;
  const SkillType& track = *mySkill->Type;
  const int l = track.Level(), p = track.PrestigeLevel();
  // lastPrestige starts at -1, so a track at prestige 0 counts as changed on the first refresh.
  // The new values are stored before the visibility check at the end, so the Refresh it can
  // trigger sees no change and does not check again.
  const bool trackChanged = l != lastLevel || p != lastPrestige;
  lastLevel = l;
  lastPrestige = p;

  if (Text* t = textLevel.Get()) t->text = std::to_string(mySkill->Level) + "/" + std::to_string(mySkill->ScaledMaxLevel);
  const std::vector<ResourceData> cost = mySkill->NextCost();
  // Only a change of currency types needs new subscriptions; a price going from 100 to 200 of the
  // same type does not. The sizes are compared first because std::equal reads as many entries from
  // nextCost as cost has.
  const bool costTypesChanged = cost.size() != nextCost.size() ||
                                !std::equal(cost.begin(), cost.end(), nextCost.begin(),
                                            [](const ResourceData& a, const ResourceData& b) { return a.Type == b.Type; });
  nextCost = cost;
  if (costTypesChanged && GetNode().ActiveInHierarchy()) SubscribeCost();
  ShowCost();
  if (Text* t = textRequirement.Get()) t->text = ResearchRules::RequirementLine(*mySkill);

  Button* button = GetButton();
  const PurchaseState state = ResearchRules::GetPurchaseState(*mySkill);
  // A maxed card replaces both the button text and the level text, overwriting a "5/5" written
  // above, and hides price and lock.
  if (state == PurchaseState::MAXED) {
    if (Node* m = maxedMarker.Get()) m->SetActive(true);
    if (button) button->interactable = false;
    for (Text* t : {textButton.Get(), textLevel.Get()})
      if (t) {
        t->text = kMaxed;
        t->color = Color::White();
      }
    if (UICurrencyGroup* g = costs.Get()) g->GetNode().SetActive(false);
    if (Image* lock = lockIcon.Get()) lock->GetNode().SetActive(false);
    if (Image* bar = imageBuyBar.Get()) bar->color = headerColor;
    return;  // a maxed node is never re-checked for visibility
  }
  if (Node* m = maxedMarker.Get()) m->SetActive(false);
  if (UICurrencyGroup* g = costs.Get()) g->GetNode().SetActive(true);
  if (Text* t = textButton.Get()) t->text = "Upgrade";

  // A node shown locked or hidden is not bought by tapping its card (its buy bar is hidden then).
  const bool buyable = state == PurchaseState::BUYABLE && (mySkill->Level > 0 || lastVisibility == 2);
  // Only these two states show the lock. A card can be unbuyable without it, as when the state is
  // BUYABLE but a level 0 node is not at visibility 2.
  const bool missingRequirement = state == PurchaseState::MISSING_LEVEL || state == PurchaseState::MISSING_PRESTIGE;
  if (button) button->interactable = buyable;
  if (Text* t = textButton.Get()) t->color = buyable ? textCanPurchase : textCannotPurchase;
  if (Image* bar = imageBuyBar.Get()) bar->color = buyable ? canPurchaseColor : cannotPurchaseColor;
  if (Image* lock = lockIcon.Get()) {
    lock->GetNode().SetActive(missingRequirement);
    if (missingRequirement)
      lock->spriteId = state == PurchaseState::MISSING_PRESTIGE ? track.LockedIconPrestige : track.LockedIconLevel;
  }
  // This stays last because a new status makes SetVisibility call Refresh again. That inner run
  // sets the button from the new lastVisibility, and nothing in this outer run may then overwrite
  // it with the older result.
  if (trackChanged) CheckVisibility();
}

void UIResearchButton::CheckVisibility() {
  if (!mySkill) return;
  const NodeVisibility v = ResearchRules::CheckVisibility(*mySkill);
  SetVisibility(v.status, v.text);
}

void UIResearchButton::SetVisibility(int status, const std::string& text) {
  // The same status ends the call and leaves the text alone. As the status is stored before
  // Refresh runs, this also ends the loop when Refresh comes back through CheckVisibility.
  if (status == lastVisibility) return;
  lastVisibility = status;
  // Status 1 shows objectsLocked and turns the other two groups off. A node listed in two groups
  // is left as the later call sets it, so each belongs in one list.
  ShowAll(objectsHidden, status == 0);
  ShowAll(objectsLocked, status == 1);
  ShowAll(objectsUnlocked, status == 2);
  if (Text* t = textUnlock.Get()) t->text = text;
  // Written to the skill object itself, so the change reaches beyond this card.
  if (mySkill) mySkill->IsAvailable = status == 2;
  Refresh();  // the buy button follows
}

void UIResearchButton::Purchase() {
  if (!mySkill) return;
  if (!ResearchRules::Purchase(*mySkill)) return;
  std::string price;
  // NextCost is read after the purchase, so it gives the price of the level after the one just
  // bought; the log drops it once the maximum is reached.
  for (const ResourceData& c : mySkill->NextCost())
    price += (price.empty() ? "" : ", ") + Helper::NumberString(c.Amount, true) + " " + (c.Type ? c.Type->Name : c.TempID);
  Log::Info("Research " + mySkill->ID + " bought: level " + std::to_string(mySkill->Level) + "/" +
            std::to_string(mySkill->ScaledMaxLevel) + (mySkill->Level < mySkill->ScaledMaxLevel ? ", next level " + price : ""));
  if (SkillManager* sm = SkillManager::Ins())
    if (GameAudio* audio = GameAudio::Ins()) audio->PlaySFX(sm->SFX_UpgradeBought);
  Refresh();
  // This purchase may open up the following node, whose card re-checks visibility by itself only
  // when the track's level or prestige changes, so the check is asked for here.
  if (UIResearchPanel* s = screen.Get())
    if (SkillManager* sm = SkillManager::Ins()) s->RefreshButton(sm->NextSkillObject(mySkill));
}

}  // namespace ev
