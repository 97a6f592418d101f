/*
 * Opens chests through GachaManager and shows their rewards one after another, then merged in a
 * grid. ShowPanel, BuyChest and OpenKind choose the kind in lootInfo and lead to OpenChest, which
 * stores the rewards in tempRewards and starts Reveal; Reveal ends by awaiting Summary. The
 * rewards, the running routine and the pool of displays are shared, so StopReveal has to run
 * before new rewards are stored. Create builds the widgets and wires the buttons, and reads the
 * gacha and hero managers while doing so.
 */
#include "ui/chests/ui_loot_chest_opening.h"

#include <algorithm>
#include <cmath>

#include "core/helper.h"
#include "economy/loot.h"
#include "economy/multi_resource_cost.h"
#include "economy/resource_manager.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui/layout_group.h"
#include "run/hero_info.h"
#include "run/hero_manager.h"
#include "ui/audio/game_audio.h"
#include "ui/chests/ui_chest_reward_listener.h"
#include "ui/chests/ui_reward_info.h"
#include "ui/common/screen_frame.h"
#include "ui/common/ui_build.h"
#include "ui/common/ui_pay_buttons.h"
#include "ui/common/ui_slide.h"
#include "ui/heroes/ui_hero_tier_up.h"

namespace ev {

EV_REGISTER_ASSET(ChestOpeningSettings, "ChestOpeningSettings");

void ChestOpeningSettings::Load(const json& f, AssetDatabase& db) {
  RaritySprites = JsonGet<std::vector<std::string>>(f, "RaritySprites", {});
  ChestAnimationDelayNormal = JsonGet<float>(f, "ChestAnimationDelayNormal", 0.9f);
  ChestAnimationDelayLegendary = JsonGet<float>(f, "ChestAnimationDelayLegendary", 1.2f);
  SFX_1xOpen = JsonGet<std::string>(f, "SFX_1xOpen", "");
  SFX_10xOpen = JsonGet<std::string>(f, "SFX_10xOpen", "");
  SFX_ChestExpand = JsonGet<std::string>(f, "SFX_ChestExpand", "");
  SFX_OpenClick = JsonGet<std::string>(f, "SFX_OpenClick", "");
  // Loading again replaces the list instead of adding to it.
  PurchaseButtons.clear();
  if (auto it = f.find("PurchaseButtons"); it != f.end() && it->is_array())
    for (const json& p : *it) {
      if (!p.is_object()) continue;
      Purchase buy{db.Ref<ResourceType>(p, "Chest", name), db.Ref<MultiResourceCost>(p, "Cost", name)};
      // An entry needs both its chest and its price. Create relies on this and uses the two
      // pointers without a check.
      if (!buy.Chest || !buy.Cost) {
        Log::Warning("Skipping a chest purchase of " + name + ": its chest or price is missing");
        continue;
      }
      PurchaseButtons.push_back(buy);
    }
}

namespace {
void PlaySfx(const std::string& clip, float delay = 0) {
  GameAudio* audio = GameAudio::Ins();
  // A clip left empty in the settings means no sound.
  if (!audio || clip.empty()) return;
  if (delay <= 0) audio->PlaySFX(clip);
  else audio->PlaySFXDelayed(clip, delay);
}

// Displays move between the reveal anchor and the summary grid, so one that is reused has to be
// put under the anchor and centred again.
void Centre(UIRewardInfo* d, Widget* anchor) {
  d->GetNode().SetParent(&anchor->GetNode(), false);
  Widget* w = ui::WidgetOf(&d->GetNode());
  w->anchorMin = w->anchorMax = w->pivot = {0.5f, 0.5f};
}

// The picture of a chest kind: its pool's icon, closed or open.
std::string ChestSprite(const GachaLootInfo* info, bool open) {
  // A missing kind, pool or icon falls back to the wooden chest; its open picture is then
  // "chest_wooden_open".
  const std::string base = info && info->LootPoolPtr && !info->LootPoolPtr->Icon.empty() ? info->LootPoolPtr->Icon
                                                                                          : "chest_wooden";
  return open ? base + "_open" : base;
}
}  // namespace

void UILootChestOpening::Awake() { SetIns(this); }

void UILootChestOpening::OnDestroy() {
  // The subscriptions call into this panel, so they go before it does.
  chestWatch.clear();
  if (Ins() == this) SetIns(nullptr);
}

std::string UILootChestOpening::TemplateKeyFor(const ResourceType* type) const {
  for (const RewardInfoOverrides& o : RewardInfos)
    if (o.Resource == type) return o.TemplateKey;
  // The empty key stands for the plain display, registered under "" in Create.
  return "";
}

UIChestRewardListener* UILootChestOpening::ListenerFor(const ResourceType* type) const {
  for (const RewardUIOverrides& o : RewardListeners)
    if (o.Resource == type) return o.RewardListener;
  return nullptr;
}

UIRewardInfo* UILootChestOpening::MakeDisplay(const std::string& key, Widget* anchor) {
  auto it = Templates.find(key);
  // An unknown key falls back to the plain template, and with no template at all a plain display
  // is created directly.
  if (it == Templates.end()) it = Templates.find("");
  UIRewardInfo* d = it != Templates.end() ? it->second(&anchor->GetNode(), "Reward" + std::to_string(uiRewardInfos.size()))
                                          : UIRewardInfo::Create(&anchor->GetNode(), "Reward");
  d->RaritySprites = &RaritySprites;
  uiRewardInfos.push_back(d);
  // Records the key of the template that was used, so a display made by the fallback counts as a
  // plain one.
  displayKeys[d] = it != Templates.end() ? it->first : "";
  return d;
}

// Returns the first display with the right key, whatever it showed before. One per key is enough,
// since the reveal shows rewards one at a time.
UIRewardInfo* UILootChestOpening::DisplayFor(const ResourceType* type, Widget* anchor) {
  const std::string key = TemplateKeyFor(type);
  for (UIRewardInfo* d : uiRewardInfos)
    if (displayKeys[d] == key) {
      Centre(d, anchor);
      return d;
    }
  UIRewardInfo* d = MakeDisplay(key, anchor);
  Centre(d, anchor);
  return d;
}

void UILootChestOpening::ShowControls(bool shown) {
  if (Button* b = ButtonExit.Get()) b->GetNode().SetActive(shown);
  if (Button* b = ButtonInfo.Get()) b->GetNode().SetActive(shown);
  if (Node* n = BonusTokenObject.Get()) n->SetActive(shown);
  if (Node* n = PurchaseRow.Get()) n->SetActive(shown);
  if (Node* n = KindsRow.Get()) n->SetActive(shown);
  // The skip button is the opposite of the rest: it shows only while a reveal hides the other
  // controls.
  if (Button* b = ButtonSkip.Get()) b->GetNode().SetActive(!shown);
}

void UILootChestOpening::ShowPanel() {
  if (Text* t = TextTitle.Get()) t->text = "";
  const GachaManager* gm = GachaManager::Ins();
  // The first held kind gives the picture; with none held it is the first kind of all, and without
  // kinds the fallback of ChestSprite.
  const GachaLootInfo* first = gm ? gm->CheckLoot() : nullptr;
  if (Image* c = ChestImage.Get()) {
    c->GetNode().SetActive(true);
    c->spriteId = ChestSprite(first ? first : (gm && !gm->LootInfos.empty() ? &gm->LootInfos.front() : nullptr), false);
  }
  if (Animator* a = ChestAnimator.Get()) a->Play("chest_idle", true);
  for (UIRewardInfo* d : uiRewardInfos) d->GetNode().SetActive(false);
  ShowControls(true);
  RefreshPurchases();
  RefreshKinds();
  // Must stay last: it can start a reveal, which hides the controls, and the calls above would
  // show them again.
  CheckAvailableChests();
}

void UILootChestOpening::HidePanel() {
  // Closing the screen in the middle of a reveal loses nothing, because StopReveal commits the
  // hero tiers still open.
  StopReveal();
  CloseChestInfo();
}

void UILootChestOpening::CheckAvailableChests() {
  const GachaManager* gm = GachaManager::Ins();
  // Null when nothing is held, and OpenChest then returns without a change.
  lootInfo = gm ? gm->CheckLoot() : nullptr;
  OpenChest(true);
}

void UILootChestOpening::OpenKind(const ResourceType* chest, bool openAll) {
  const GachaManager* gm = GachaManager::Ins();
  const GachaLootInfo* info = gm ? gm->FindKind(chest) : nullptr;
  // An unknown kind leaves the chosen kind and a running reveal as they were.
  if (!info) return Log::Warning("No chest kind " + std::string(chest ? chest->name : "(none)"));
  lootInfo = info;
  OpenChest(openAll);
}

void UILootChestOpening::OpenChest(bool openAll) {
  GachaManager* gm = GachaManager::Ins();
  if (!lootInfo || !gm) return;
  // Has to run before tempRewards is replaced: it reads the old rewards to commit their hero
  // tiers, and the old routine is still looping over that vector.
  StopReveal();
  GachaManager::Opening opening = gm->OpenChests(*lootInfo, openAll);
  // Keeps the rolled rewards for the reveal, the summary, StopReveal and the report.
  tempRewards = opening.Rewards;
  ++openings;
  if (Text* t = TextBonus.Get())
    t->text = std::to_string(opening.Chests) + (opening.Chests == 1 ? " chest opened" : " chests opened");
  OnOpened.Raise(opening);
  // The rarity of the chest's pool decides, not that of the rewards rolled.
  const bool legendary = lootInfo->LootPoolPtr->Rarity == LootEntry::RarityTypes::LEGENDARY;
  if (Image* c = ChestImage.Get()) {
    c->GetNode().SetActive(true);
    c->spriteId = ChestSprite(lootInfo, false);
  }
  PlayOpeningEffects(legendary);
  lastDelay = legendary ? ChestAnimationDelayLegendary : ChestAnimationDelayNormal;
  // The handle is kept so that StopReveal can end the routine at any of its waits.
  revealRoutine = StartRoutine(Reveal(lastDelay));
  RefreshKinds();
}

void UILootChestOpening::PlayOpeningEffects(bool legendary) {
  if (Animator* a = ChestAnimator.Get()) a->Play(legendary ? "chest_open_big" : "chest_open", true);
  PlaySfx(SFX_OpenClick);
  if (legendary) {
    // Both delays count from the click: the chest expands at 0.766 seconds and the big opening
    // sound follows 0.4 seconds later.
    PlaySfx(SFX_ChestExpand, 0.766f);
    PlaySfx(SFX_10xOpen, 1.166f);
  } else {
    PlaySfx(SFX_1xOpen, 0.766f);
  }
}

void UILootChestOpening::StopReveal() {
  // Once a reveal has ended by itself there is nothing to clean up, and the tiers are not
  // calculated again here.
  if (!IsRoutineRunning(revealRoutine)) return;
  StopRoutine(revealRoutine);
  // The stopped routine never reaches its own last lines, so its state is reset for it.
  showingItems = false;
  revealing = nullptr;
  revealIndex = -1;
  // The hero cards commit the tiers when they finish; a cut-short reveal does it here.
  if (HeroManager* hm = HeroManager::Ins())
    for (const RolledLootInfo& r : tempRewards) {
      // An empty id marks a reward that is no hero token: a grant, or a resource that belongs to
      // no hero.
      const std::string id = r.IsGrant() ? "" : hm->GetHeroIDByResource(r.Result.Type);
      if (id.empty()) continue;
      const bool wasLocked = !hm->IsHeroUnlocked(id);
      hm->CalculateHeroTier(id);
      // When the first call unlocks a locked hero, a second one follows, now made for an unlocked
      // hero.
      if (wasLocked && hm->IsHeroUnlocked(id)) hm->CalculateHeroTier(id);
    }
  // A hero card may be open in the middle of its routine, so it is hidden here.
  for (const RewardUIOverrides& o : RewardListeners)
    if (o.RewardListener) o.RewardListener->GetNode().SetActive(false);
  ShowControls(true);
}

Routine UILootChestOpening::Reveal(float delay) {
  const float d = SlideDistance;
  showingItems = true;
  // Clears what the last summary left active.
  for (UIRewardInfo* r : uiRewardInfos) r->GetNode().SetActive(false);
  // Highest weight first, so the rarest come last; equal weights keep their rolled order.
  std::stable_sort(tempRewards.begin(), tempRewards.end(),
                   [](const RolledLootInfo& a, const RolledLootInfo& b) { return a.Weight() > b.Weight(); });
  ShowControls(false);
  if (Text* t = TextTitle.Get()) t->text = "";
  // The lid stays closed during this wait, which gives the opening animation its time; then the
  // open picture is set. It is real time, so a changed game speed does not stretch it.
  co_await WaitForSecondsRealtime(delay);
  if (Image* c = ChestImage.Get()) c->spriteId = ChestSprite(lootInfo, true);

  Widget* anchor = ScrollInfoAnchor.Get();
  revealIndex = -1;
  // The loop holds a reference into tempRewards across its waits, so the vector must not change
  // while this routine runs.
  for (const RolledLootInfo& reward : tempRewards) {
    ++revealIndex;
    // Reset for every reward, so a skip ends the showing of one reward and not of those after it.
    keepGoing = false;
    // A grant has no resource type; null leads to the plain template and to no listener.
    const ResourceType* type = reward.IsGrant() ? nullptr : reward.Result.Type;
    UIRewardInfo* display = DisplayFor(type, anchor);
    if (UIChestRewardListener* listener = type ? ListenerFor(type) : nullptr) {
      // The listener's card takes the place of the display, which stays hidden for now and can
      // serve the summary later.
      display->GetNode().SetActive(false);
      // The whole routine of the listener is awaited before the next reward. The amount is cut to
      // a whole number: 12.8 is passed as 12.
      co_await listener->TriggerListener(type, static_cast<int>(std::trunc(reward.Result.Amount)));
      continue;
    }
    display->GetNode().SetActive(true);
    display->SetInfo(reward);
    revealing = display;
    Widget* w = ui::WidgetOf(&display->GetNode());
    w->anchoredPosition.y = 0;
    // The display slides from d to the centre; keepGoing is handed over as a pointer so that the
    // slide can see a change while it runs.
    co_await ui::SlideX(w, d, 0, true, &keepGoing);
    double held = 0;
    // Holds the reward for up to three seconds, added up frame by frame: at 0.02 seconds a frame
    // that is about 150 frames. A skip ends it at the next frame.
    while (held < 3.0 && !keepGoing) {
      co_await NextFrame();
      held += Time::deltaTime;
    }
    if (!keepGoing) co_await ui::SlideX(w, 0, -d, true, &keepGoing);
    // Set in both cases, since a skipped reward has no slide out and would otherwise stay in the
    // centre.
    w->anchoredPosition = {-d, 0};
    revealing = nullptr;
  }
  revealIndex = -1;
  // Awaited inside the same routine, so StopReveal still counts the summary as part of the reveal.
  co_await Summary();
}

Routine UILootChestOpening::Summary() {
  ShowControls(true);
  if (Image* c = ChestImage.Get()) c->GetNode().SetActive(false);  // the grid takes its place
  if (Text* t = TextTitle.Get()) t->text = "Total Rewards";
  // Merging works on copies; tempRewards keeps the single rolls, which StopReveal and the report
  // read.
  std::vector<RolledLootInfo> merged;
  for (const RolledLootInfo& r : tempRewards) {
    auto same = std::find_if(merged.begin(), merged.end(), [&](const RolledLootInfo& m) {
      // Grants match by item and resources by type, and the two kinds never mix. Rolls of 5 and 7
      // of one resource become a single entry of 12.
      return r.IsGrant() ? m.Grant.Item == r.Grant.Item : (!m.IsGrant() && m.Result.Type == r.Result.Type);
    });
    if (same == merged.end()) merged.push_back(r);
    else if (r.IsGrant()) same->Grant.Count += r.Grant.Count;
    else same->Result.Amount += r.Result.Amount;
  }
  // All are hidden first, because in the loop below an active display means one that is already
  // taken.
  for (UIRewardInfo* r : uiRewardInfos) r->GetNode().SetActive(false);
  Widget* grid = GridInfoAnchor.Get();
  size_t plain = 0;
  for (const RolledLootInfo& r : merged) {
    const std::string key = TemplateKeyFor(r.IsGrant() ? nullptr : r.Result.Type);
    UIRewardInfo* display = nullptr;
    size_t seen = 0;
    for (UIRewardInfo* d : uiRewardInfos) {
      if (displayKeys[d] != key || d->GetNode().ActiveSelf()) continue;
      if (key.empty() && seen++ < plain) continue;
      display = d;
      break;
    }
    // The pool grows when no free display fits, and the new one is kept for later openings.
    if (!display) display = MakeDisplay(key, grid);
    if (key.empty()) ++plain;
    // Takes the display over from the reveal anchor; Centre moves it back when a later reveal uses
    // it.
    display->GetNode().SetParent(&grid->GetNode(), false);
    display->GetNode().SetActive(true);
    display->SetInfo(r);
  }
  // The cells were only just put in, so the grid is laid out at once.
  if (auto* layout = grid->GetComponent<LayoutGroup>()) layout->Layout();
  co_await WaitForSecondsRealtime(0.25);
  // The reveal counts as running for a quarter of a second after the grid appears.
  showingItems = false;
}

// Takes no payment itself; it runs when the pay button raises OnPurchase. The chest is first added
// to what is held, and the opening then goes the same way as when the panel is shown.
void UILootChestOpening::BuyChest(ResourceType* chest) {
  if (ResourceManager* rm = ResourceManager::Ins()) rm->AddResource(chest, 1, true, false, true);
  // The kind comes from CheckLoot, and all its held chests are opened, not just one.
  CheckAvailableChests();
  RefreshPurchases();
}

void UILootChestOpening::ShowChestInfo() {
  if (Node* n = ChestInfoPanel.Get()) n->SetActive(true);
  // The exit button is locked while the info card is open; CloseChestInfo frees it, and HidePanel
  // calls that too, so the lock does not outlast the screen.
  if (Button* b = ButtonExit.Get()) b->interactable = false;
}

void UILootChestOpening::CloseChestInfo() {
  if (Node* n = ChestInfoPanel.Get()) n->SetActive(false);
  if (Button* b = ButtonExit.Get()) b->interactable = true;
}

void UILootChestOpening::RefreshPurchases() {
  // What is affordable changes with each purchase, so all the pay buttons are refreshed, not just
  // the one pressed.
  for (UIMultiResourceButton* b : PurchaseButtons) b->Refresh();
}

void UILootChestOpening::RefreshKinds() {
  Node* row = KindsRow.Get();
  const ResourceManager* rm = ResourceManager::Ins();
  if (!row || !rm) return;
  // Cells are matched to kinds by node name, which Create sets to the resource's asset name.
  // Renaming a cell would cut it off from its count.
  for (Node* cell : row->Children()) {
    const ResourceType* chest = nullptr;
    if (const GachaManager* gm = GachaManager::Ins())
      for (const GachaLootInfo& k : gm->LootInfos)
        if (k.RT_Resource->name == cell->name) chest = k.RT_Resource;
    if (!chest) continue;
    // Whole chests only and never below zero: 3.9 shows as x3, and a negative amount as x0.
    const long long held = static_cast<long long>(std::max(0.0, std::trunc(rm->GetAmount(chest))));
    for (Node* c : cell->Children()) {
      // The cell also has a name label, so the node's name tells which text is the count.
      if (auto* t = c->GetComponent<Text>(); t && c->name == "Count") t->text = "x" + std::to_string(held);
      // Applies to both open buttons: neither can be pressed while no chest is held.
      if (auto* b = c->GetComponent<Button>()) b->interactable = held > 0;
    }
  }
}

UILootChestOpening* UILootChestOpening::Create(Scene& scene, Node* parent, AssetDatabase& db) {
  const ScreenFrame frame = ScreenFrame::Make(scene, parent, kPanelName, "Chests");
  Node* root = frame.root;
  auto* panel = root->AddComponent<UILootChestOpening>();
  panel->ButtonExit = frame.back;
  // The values are copied into the panel; without the asset the panel keeps its own defaults and
  // the purchase row stays empty.
  if (const auto* s = db.Get<ChestOpeningSettings>("ChestOpening")) {
    panel->RaritySprites = s->RaritySprites;
    panel->ChestAnimationDelayNormal = s->ChestAnimationDelayNormal;
    panel->ChestAnimationDelayLegendary = s->ChestAnimationDelayLegendary;
    panel->SFX_1xOpen = s->SFX_1xOpen;
    panel->SFX_10xOpen = s->SFX_10xOpen;
    panel->SFX_ChestExpand = s->SFX_ChestExpand;
    panel->SFX_OpenClick = s->SFX_OpenClick;
  } else {
    Log::Warning("No ChestOpening settings in the content; the chest screen sells no chests");
  }
  panel->Templates[""] = [](Node* p, const std::string& n) { return UIRewardInfo::Create(p, n); };
  // This key must match the one pushed with the hero tokens at the end, or they would get plain
  // displays.
  panel->Templates["hero_token"] = [](Node* p, const std::string& n) -> UIRewardInfo* {
    return UIRewardInfoHeroToken::Create(p, n);
  };
  const float top = ScreenFrame::kHeaderHeight;

  // Held chests by kind, each with its two open buttons.
  Widget* kinds = ui::Group(root, "Kinds");
  ui::TopStrip(kinds, top + 20, 250, 24);
  auto* kindRow = kinds->GetNode().AddComponent<RowLayout>();
  kindRow->spacing = 18;
  kindRow->mainAlignment = LayoutGroup::Alignments::CENTER;
  panel->KindsRow = &kinds->GetNode();
  // Cells are made once, here, so a kind added to the manager later gets none.
  if (GachaManager* gm = GachaManager::Ins()) {
    for (const GachaLootInfo& k : gm->LootInfos) {
      Widget* cell = ui::Group(&kinds->GetNode(), k.RT_Resource->name);
      cell->SetSize({320, 250});
      ui::Fill(&ui::Block(&cell->GetNode(), "Back", ui::Palette::Surface)->GetNode());
      Image* icon = ui::Block(&cell->GetNode(), "Icon", Color::White(), k.RT_Resource->Icon);
      icon->preserveAspect = true;
      ui::At(&icon->GetNode(), {0, 1}, {14, -12}, {110, 110});
      Text* name = ui::Label(&cell->GetNode(), "Name", k.RT_Resource->Name, 30, ui::Palette::Text,
                             Text::HorizontalAlignments::LEFT);
      name->bold = true;
      ui::At(&name->GetNode(), {0, 1}, {134, -14}, {180, 70});
      Text* count = ui::Label(&cell->GetNode(), "Count", "x0", ui::Fonts::Body, ui::Palette::Accent,
                              Text::HorizontalAlignments::LEFT);
      count->bold = true;
      ui::At(&count->GetNode(), {0, 1}, {134, -80}, {180, 50});
      Button* one = ui::MakeButton(&cell->GetNode(), "OpenOne", "Open", ui::Palette::AccentDark, 32);
      ui::At(&one->GetNode(), {0, 0}, {14, 12}, {140, 96});
      Button* all = ui::MakeButton(&cell->GetNode(), "OpenAll", "Open all", ui::Palette::Accent, 32);
      ui::At(&all->GetNode(), {1, 0}, {-14, 12}, {150, 96});
      // The pointer is copied for the lambdas, which run long after the loop variable is gone.
      ResourceType* chest = k.RT_Resource;
      one->onClick.Subscribe([panel, chest] { panel->OpenKind(chest, false); });
      all->onClick.Subscribe([panel, chest] { panel->OpenKind(chest, true); });
      // Keeps count and buttons right when chests are gained or spent elsewhere; the subscription
      // lives in chestWatch until OnDestroy.
      panel->chestWatch.emplace_back(chest->OnResourceUpdated, [panel](ResourceType*) { panel->RefreshKinds(); });
    }
  }

  Text* title = ui::Label(root, "RewardTitle", "", ui::Fonts::Title, ui::Palette::PrestigeTint);
  title->bold = true;
  ui::TopStrip(&title->GetNode(), top + 290, 90);
  panel->TextTitle = title;

  // The chest, its burst of light behind it, and the reveal anchor over both.
  Widget* stage = ui::Group(root, "Stage");
  ui::TopStrip(stage, top + 380, 600);
  Image* chest = ui::Block(&stage->GetNode(), "Chest", Color::White(), "chest_wooden");
  chest->preserveAspect = true;
  ui::At(&chest->GetNode(), {0.5f, 0.5f}, {0, 0}, {420, 420});
  auto* chestAnim = chest->GetNode().AddComponent<Animator>();
  chestAnim->animationSet = db.Get<AnimationSet>("AS_Chest");
  // Unscaled like the waits in Reveal, so picture and reveal stay in step at any game speed.
  chestAnim->useUnscaledTime = true;
  panel->ChestImage = chest;
  panel->ChestAnimator = chestAnim;
  Widget* scroll = ui::Group(&stage->GetNode(), "RevealAnchor");
  scroll->SetSize({300, 360});
  panel->ScrollInfoAnchor = scroll;

  Widget* grid = ui::Group(root, "Grid");
  ui::Fill(&grid->GetNode(), 30, 330, 30, top + 390);  // over the stage: the chest steps aside
  auto* gridLayout = grid->GetNode().AddComponent<GridLayout>();
  gridLayout->cellSize = {300, 360};
  gridLayout->cellSpacing = {24, 24};
  // Three cells of 300 with two gaps of 24 make a grid 948 wide.
  gridLayout->columns = 3;
  gridLayout->mainAlignment = LayoutGroup::Alignments::CENTER;
  gridLayout->crossAlignment = LayoutGroup::Alignments::CENTER;
  panel->GridInfoAnchor = grid;

  Text* bonus = ui::Label(root, "Bonus", "", ui::Fonts::Small, ui::Palette::TextDim);
  ui::At(&bonus->GetNode(), {0.5f, 0}, {0, 270}, {900, 50});
  // The same node is kept twice: as a node for ShowControls to hide and as a text for OpenChest to
  // write.
  panel->BonusTokenObject = &bonus->GetNode();
  panel->TextBonus = bonus;

  // Buying one chest for in-game currency.
  Widget* buy = ui::Group(root, "Buy");
  // Three pay buttons of 330 with two gaps of 16 take 1022 and fit in this width.
  ui::At(buy, {0.5f, 0}, {0, 30}, {1040, 230});
  auto* buyRow = buy->GetNode().AddComponent<RowLayout>();
  buyRow->spacing = 16;
  buyRow->mainAlignment = LayoutGroup::Alignments::CENTER;
  panel->PurchaseRow = &buy->GetNode();
  if (const auto* s = db.Get<ChestOpeningSettings>("ChestOpening"))
    for (const ChestOpeningSettings::Purchase& p : s->PurchaseButtons) {
      UIMultiResourceButton* pay = MakePayButton(&buy->GetNode(), p.Chest->name, "Buy " + p.Chest->Name, {330, 230});
      pay->SetMultiResourceCost(p.Cost);
      ResourceType* c = p.Chest;
      // The chest is added only in answer to OnPurchase, not to a plain click.
      pay->OnPurchase.Subscribe([panel, c] { panel->BuyChest(c); });
      panel->PurchaseButtons.push_back(pay);
    }

  Button* skip = ui::MakeButton(root, "SkipButton", "Skip", ui::Palette::SurfaceHigh, ui::Fonts::Body);
  ui::At(&skip->GetNode(), {1, 0}, {-30, 60}, {220, 110});
  skip->onClick.Subscribe([panel] { panel->SkipQueue(); });
  panel->ButtonSkip = skip;
  // Hidden until the first reveal, when ShowControls turns it on.
  skip->GetNode().SetActive(false);

  Button* info = ui::MakeButton(root, "InfoButton", "?", ui::Palette::SurfaceHigh, ui::Fonts::Title);
  ui::At(&info->GetNode(), {1, 1}, {-24, -20}, {110, 110});
  info->onClick.Subscribe([panel] { panel->ShowChestInfo(); });
  panel->ButtonInfo = info;

  // What each kind holds.
  Image* infoPanel = ui::Block(root, "ChestInfo", ui::Palette::Shade);
  // The shade takes the touches itself, so the buttons beneath it are not pressed while the card
  // is open.
  infoPanel->raycastTarget = true;
  ui::Fill(&infoPanel->GetNode());
  Image* card = ui::Block(&infoPanel->GetNode(), "Card", ui::Palette::Surface);
  ui::At(&card->GetNode(), {0.5f, 0.5f}, {0, 0}, {940, 1100});
  std::string lines = "<size=+10><b>Chests</b></size>\n";
  if (GachaManager* gm = GachaManager::Ins())
    for (const GachaLootInfo& k : gm->LootInfos) {
      const LootPool* pool = k.LootPoolPtr;
      // Pool limits are stored as fractions and rounded for the text: 2.0 and 4.0 read as "2-4
      // rewards". The text is built once and does not follow later changes.
      lines += "\n<color=#ff8f33>" + k.RT_Resource->Name + "</color>: " +
               std::to_string(Helper::RoundToInt(pool->Rolls.first)) + "-" +
               std::to_string(Helper::RoundToInt(pool->Rolls.second)) + " rewards\n";
    }
  lines += "\nRare rewards are revealed last. Hero tokens unlock and tier up heroes.";
  Text* infoText = ui::Label(&card->GetNode(), "Text", lines, ui::Fonts::Small, ui::Palette::Text,
                             Text::HorizontalAlignments::LEFT);
  infoText->richText = true;
  infoText->verticalAlignment = Text::VerticalAlignments::TOP;
  ui::Fill(&infoText->GetNode(), 40, 200, 40, 40);
  Button* closeInfo = ui::MakeButton(&card->GetNode(), "CloseButton", "Close", ui::Palette::Accent, ui::Fonts::Body);
  ui::At(&closeInfo->GetNode(), {0.5f, 0}, {0, 40}, {400, 120});
  closeInfo->onClick.Subscribe([panel] { panel->CloseChestInfo(); });
  panel->ChestInfoPanel = &infoPanel->GetNode();
  infoPanel->GetNode().SetActive(false);

  // Hero tokens are revealed on the hero card; every hero's tokens, the default heroes' too.
  UIHeroTierUp* heroCard = UIHeroTierUp::Create(root);
  if (HeroManager* hm = HeroManager::Ins())
    for (const HeroInfo* h : hm->Roster()) {
      // A hero without a token resource can have no token among the rewards.
      if (!h->RT_HeroToken) continue;
      // All heroes share the one card, which works because the reveal waits for each listener to
      // finish. The listener serves the reveal, and the template key on the next line gives the
      // token its own display in the summary.
      panel->RewardListeners.push_back({h->RT_HeroToken, heroCard});
      panel->RewardInfos.push_back({h->RT_HeroToken, "hero_token"});
    }
  return panel;
}

}  // namespace ev
