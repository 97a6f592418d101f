/*
 * Runs a reward offer as a cycle of waiting, sliding in, rolling, paying out and waiting again.
 * Two routine handles carry it: one for the wait and one for the slide, and the old routine is
 * stopped before a new one takes its handle. The flag watchedAd decides whether the button rolls
 * or collects, and isShowing decides whether zone and prestige changes redraw the offer. Gold
 * prizes are written into the loot pools' own entries before the text is built, so the text and
 * the roll read the same entries.
 */
#include "ui/offers/ui_ad_panel.h"

#include <algorithm>
#include <cmath>

#include "core/helper.h"
#include "economy/resource_manager.h"
#include "engine/log.h"
#include "engine/preference_store.h"
#include "engine/random.h"
#include "engine/time.h"
#include "research/skill_manager.h"
#include "run/area_info.h"
#include "run/area_manager.h"
#include "run/run_links.h"
#include "run/wave_manager.h"
#include "ui/common/ui_build.h"
#include "ui/common/ui_slide.h"

namespace ev {

EV_REGISTER_ASSET(AdPanelSettings, "AdPanelSettings");

void AdPanelSettings::Load(const json& f, AssetDatabase& db) {
  LootPools = db.RefList<LootPool>(f, "LootPools", name);
  SoftCurrencyMultipliers = JsonGet<std::vector<int32_t>>(f, "SoftCurrencyMultipliers", {100, 140, 180, 250});
  MinTimeBetweenAds = JsonGet<float>(f, "MinTimeBetweenAds", 7);
  MaxTimeBetweenAds = JsonGet<float>(f, "MaxTimeBetweenAds", 12);
  DebugPanel = JsonGet<bool>(f, "DebugPanel", true);
}

namespace {
UtcTime Now() { return WallClock::Current().UtcNow(); }
}  // namespace

// On a first run the offer is due 60 seconds from now. Otherwise the stored time counts, so
// waiting continues across sessions. An unreadable value is replaced only in memory here; the
// preference is rewritten by the next ScheduleNext.
void UIAdPanel::Awake() {
  SetIns(this);
  if (Widget* w = Slide.Get()) w->anchoredPosition.x = kHiddenOffset;
  PreferenceStore& prefs = PreferenceStore::Current();
  if (!prefs.HasKey(kNextCheckKey)) prefs.SetString(kNextCheckKey, FormatUtc(AddSeconds(Now(), 60)));
  const std::optional<UtcTime> stored = ParseUtc(prefs.GetString(kNextCheckKey));
  if (!stored) Log::Warning("The stored nextAdCheck cannot be read; the next offer comes in a minute");
  nextCheck = stored ? *stored : AddSeconds(Now(), 60);
}

void UIAdPanel::Start() {
  UpdateSoftCurrency();
  StopRoutine(waiting);
  waiting = StartRoutine(WaitForNextCheck());
}

void UIAdPanel::OnEnable() {
  zoneWatch = Subscription(AreaManager::OnAreaChanged(), [this] { UpdateSoftCurrency(); });
  prestigeWatch = Subscription(SkillManager::OnPrestiged(), [this](SkillType* t) { RefreshAmountOnPrestige(t); });
}

void UIAdPanel::OnDisable() {
  zoneWatch.Reset();
  prestigeWatch.Reset();
}

void UIAdPanel::OnDestroy() {
  if (Ins() == this) SetIns(nullptr);
}

// Polls once a second instead of sleeping for the whole interval, so a nextCheck moved by
// ScheduleNext during the wait is respected. A time already past at startup brings the offer after
// about one second.
Routine UIAdPanel::WaitForNextCheck() {
  co_await WaitForSecondsRealtime(1.0);
  if (!DebugPanel)
    while (Now() < nextCheck) co_await WaitForSecondsRealtime(1.0);
  ShowPanel();
}

Routine UIAdPanel::DebugReshow() {
  co_await WaitForSecondsRealtime(5.0);
  ShowPanel();
}

// Draws the gap in minutes and stores the resulting time: a draw of 7.5 sets the next check 450
// seconds from now.
void UIAdPanel::ScheduleNext() {
  const float minutes = Random::Range(MinTimeBetweenAds, MaxTimeBetweenAds);
  nextCheck = AddSeconds(Now(), minutes * 60.0);
  PreferenceStore::Current().SetString(kNextCheckKey, FormatUtc(nextCheck));
}

double UIAdPanel::GoldPrize(size_t pool) const {
  if (pool >= LootPools.size() || !LootPools[pool] || LootPools[pool]->Entries.empty()) return 0;
  const auto* e = dynamic_cast<const LootEntryResource*>(LootPools[pool]->Entries.front());
  return e ? e->Min : 0;
}

// The result is computed afresh from the rate, so repeated calls do not compound. A rate of 2, a
// factor of 140 and a gain of 1.5 give 420; the factors are plain multipliers, not percentages.
// Without a WaveManager the rate and so the prize are 0, and a pool beyond the end of the factor
// list uses 100.
void UIAdPanel::AdjustGoldRewards() {
  const WaveManager* waves = WaveManager::Ins();
  const ResourceManager* rm = ResourceManager::Ins();
  const double rate = waves ? waves->CurrentGoldRatePerPrestige() : 0;
  const double gain = rm && currentSoftCurrency ? rm->GetResourceMultiplier(currentSoftCurrency) : 1;
  for (size_t i = 0; i < LootPools.size(); ++i) {
    LootPool* pool = LootPools[i];
    auto* e = pool && !pool->Entries.empty() ? dynamic_cast<LootEntryResource*>(pool->Entries.front()) : nullptr;
    if (!e) {
      Log::Warning("Offer pool " + std::string(pool ? pool->name : "(none)") +
                   " does not start with a resource entry; its gold prize is not adjusted");
      continue;
    }
    const int32_t factor = i < SoftCurrencyMultipliers.size() ? SoftCurrencyMultipliers[i] : 100;
    if (currentSoftCurrency) e->Type = currentSoftCurrency;
    // Equal bounds leave one amount, which GoldPrize and the text before the roll read from Min.
    e->Min = e->Max = static_cast<int32_t>(Helper::RoundHalfEven(rate * factor * gain));
  }
}

// Before a roll this lists only the first pool's resource entries; afterwards it lists what was
// rolled. Fractions are cut off, so 12.9 reads 12.
void UIAdPanel::SetPrizeText() {
  std::string text = "\n";
  if (watchedAd) {
    for (const RolledLootInfo& r : rolledLootInfo)
      text += r.Name() + ": " + std::to_string(static_cast<long long>(std::trunc(r.Amount()))) + "\n";
  } else if (!LootPools.empty() && LootPools.front()) {
    for (const LootEntry* e : LootPools.front()->Entries)
      if (const auto* r = dynamic_cast<const LootEntryResource*>(e); r && r->Type)
        text += r->Type->Name + ": " + std::to_string(r->Min) + "\n";
  }
  if (Text* t = TextPrize.Get()) t->text = text;
}

void UIAdPanel::ShowPanel() { ShowOffer(false); }

// With keepRoll the rolled loot, the chest and the button text stay as they are, and only prizes,
// text and position are renewed. During the tutorial nothing is shown and ShowPanel is tried again
// ten seconds later.
void UIAdPanel::ShowOffer(bool keepRoll) {
  if (RunLinks::TutorialActive()) {
    StopRoutine(waiting);
    // The panel is passed as a parameter because a coroutine copies its parameters into its frame.
    // A capture would live in the temporary lambda, which is gone when the routine resumes.
    waiting = StartRoutine([](UIAdPanel* self) -> Routine {
      co_await WaitForSecondsRealtime(10.0);
      self->ShowPanel();
    }(this));
    return;
  }
  isShowing = true;
  AdjustGoldRewards();
  if (!keepRoll) {
    watchedAd = false;
    rolledLootInfo.clear();
    if (Image* c = CyclingImage.Get()) c->GetNode().SetActive(true);
    if (Image* c = ChestImage.Get()) c->GetNode().SetActive(false);
    if (Text* t = TextButton.Get()) t->text = "Roll!";
  }
  SetPrizeText();
  StopRoutine(sliding);
  // Starts from the current position, so an offer that interrupts a closing slide does not jump.
  sliding = StartRoutine(ui::SlideX(Slide.Get(), Slide.Get() ? Slide->anchoredPosition.x : 0, 0, false));
}

// ScheduleNext has to come before the new wait starts, because WaitForNextCheck compares against
// nextCheck and would find the old time already past.
void UIAdPanel::ClosePanel() {
  StopRoutine(sliding);
  sliding = StartRoutine(ui::SlideX(Slide.Get(), Slide.Get() ? Slide->anchoredPosition.x : 0, kHiddenOffset, false));
  ScheduleNext();
  isShowing = false;
  StopRoutine(waiting);
  waiting = StartRoutine(DebugPanel ? DebugReshow() : WaitForNextCheck());
}

void UIAdPanel::WatchAd() {
  if (watchedAd) return AcceptReward();
  // Set before SelectReward, whose SetPrizeText reads this flag to list the rolled loot.
  watchedAd = true;
  SelectReward();
}

void UIAdPanel::SelectReward() {
  if (Text* t = TextButton.Get()) t->text = "Loot";
  if (Image* c = CyclingImage.Get()) c->GetNode().SetActive(false);
  LootPool* pool = Helper::GetWeightedItem(LootPools);
  rolledPool = pool;
  rolledLootInfo.clear();
  if (pool)
    for (const LootEntry* e : pool->RollEntries(1))
      if (e) LootManager::MergeLoot(rolledLootInfo, e, e->GetLoot());
  // The next time is stored at the roll already, so a restart before collecting does not bring a
  // new offer at once. ClosePanel draws it again later.
  ScheduleNext();
  if (Image* c = ChestImage.Get()) {
    c->GetNode().SetActive(true);
    c->spriteId = pool ? pool->Icon : "";
  }
  SetPrizeText();
}

void UIAdPanel::AcceptReward() {
  watchedAd = false;
  // Pays before the list is cleared; ClosePanel then counts the next interval from the moment of
  // collecting.
  LootManager::PayLoot(rolledLootInfo, false);
  rolledLootInfo.clear();
  ClosePanel();
}

void UIAdPanel::UpdateSoftCurrency() {
  const AreaManager* areas = AreaManager::Ins();
  const HeroesAreaInfo* zone = areas ? areas->GetCurrentInfo() : nullptr;
  const ResourceManager* rm = ResourceManager::Ins();
  // The zone's own currency wins over the general one. If neither exists the pointer is null, and
  // AdjustGoldRewards keeps the entries' types and uses a gain of 1.
  currentSoftCurrency = zone && zone->SoftCurrency ? zone->SoftCurrency : (rm ? rm->RT_SoftCurrency : nullptr);
  AdjustGoldRewards();
  // A waiting roll stays waiting; only the prizes on offer follow the new zone.
  if (isShowing) ShowOffer(watchedAd);
}

void UIAdPanel::RefreshAmountOnPrestige(SkillType* type) {
  SkillManager* sm = SkillManager::Ins();
  // Only a prestige of SKT_Strength matters, and only with the panel open. The offer then starts
  // over as unrolled, unlike after a zone change.
  if (!isShowing || !sm || type != sm->SKT_Strength) return;
  ShowOffer(false);
}

void UIAdPanel::Update() {
  // The picture on offer cycles through the pools until a roll shows its chest.
  Image* c = CyclingImage.Get();
  if (!c || !c->GetNode().ActiveSelf() || LootPools.empty()) return;
  cycleTimer += Time::unscaledDeltaTime;
  if (cycleTimer < 0.5) return;
  cycleTimer = 0;
  // Wraps around: with four pools the index runs 1, 2, 3, 0. The empty check above keeps the
  // modulo from dividing by zero, and a null pool leaves the previous picture for its turn.
  cycleIndex = (cycleIndex + 1) % LootPools.size();
  if (LootPools[cycleIndex]) c->spriteId = LootPools[cycleIndex]->Icon;
}

UIAdPanel* UIAdPanel::Create(Node* parent, const AdPanelSettings* s) {
  Widget* slide = ui::Group(parent, "Offer");
  // Anchor and pivot sit on the right edge, so x = 0 is flush with it. At 550 the 380 wide panel
  // starts 170 beyond the edge.
  slide->anchorMin = slide->anchorMax = {1, 0.5f};
  slide->pivot = {1, 0.5f};
  slide->sizeDelta = {380, 560};
  slide->anchoredPosition = {kHiddenOffset, 170};  // between the task bar and the bombs
  auto* panel = slide->GetNode().AddComponent<UIAdPanel>();
  panel->Slide = slide;
  // Without settings the panel keeps its own default times and factors and has no pools.
  // DebugPanel is not copied from the asset.
  if (s) {
    panel->LootPools = s->LootPools;
    panel->SoftCurrencyMultipliers = s->SoftCurrencyMultipliers;
    panel->MinTimeBetweenAds = s->MinTimeBetweenAds;
    panel->MaxTimeBetweenAds = s->MaxTimeBetweenAds;
  }
  Node* n = &slide->GetNode();
  Image* bg = ui::Block(n, "Back", ui::Palette::Surface, "ui_panel");
  bg->raycastTarget = true;
  bg->type = Image::Types::SLICED;
  bg->borderLeft = bg->borderRight = bg->borderTop = bg->borderBottom = 24;
  ui::Fill(&bg->GetNode());
  Text* title = ui::Label(n, "Title", "Free Reward!", ui::Fonts::Small, ui::Palette::Accent);
  title->bold = true;
  ui::At(&title->GetNode(), {0.5f, 1}, {-30, -20}, {290, 60});
  Image* cycling = ui::Block(n, "Cycling", Color::White(), s && !s->LootPools.empty() ? s->LootPools.front()->Icon : "");
  cycling->preserveAspect = true;
  ui::At(&cycling->GetNode(), {0.5f, 1}, {0, -80}, {170, 170});
  Image* chest = ui::Block(n, "Chest", Color::White());
  chest->preserveAspect = true;
  ui::At(&chest->GetNode(), {0.5f, 1}, {0, -80}, {170, 170});
  chest->GetNode().SetActive(false);
  Text* prize = ui::Label(n, "Prize", "", 30, ui::Palette::Text);
  prize->verticalAlignment = Text::VerticalAlignments::TOP;
  ui::At(&prize->GetNode(), {0.5f, 1}, {0, -250}, {350, 160});
  Button* roll = ui::MakeButton(n, "RollButton", "Roll!", ui::Palette::Accent, ui::Fonts::Heading);
  ui::At(&roll->GetNode(), {0.5f, 0}, {0, 24}, {300, 110});
  roll->onClick.Subscribe([panel] { panel->WatchAd(); });
  Button* close = ui::MakeButton(n, "CloseButton", "x", ui::Palette::SurfaceHigh, ui::Fonts::Body);
  ui::At(&close->GetNode(), {1, 1}, {-14, -14}, {72, 72});
  close->onClick.Subscribe([panel] { panel->ClosePanel(); });
  panel->TextPrize = prize;
  panel->TextButton = ui::ButtonLabel(roll);
  panel->ChestImage = chest;
  panel->CyclingImage = cycling;
  panel->RollButton = roll;
  slide->anchoredPosition.x = kHiddenOffset;
  return panel;
}

}  // namespace ev
