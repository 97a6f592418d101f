#include "run/ui_win_screen.h"

#include <algorithm>

#include "combat/entity_manager.h"
#include "core/helper.h"
#include "economy/resource_manager.h"
#include "engine/asset_database.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefab.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "run/area_info.h"
#include "run/area_manager.h"
#include "run/game_manager.h"
#include "run/run_json.h"
#include "run/run_links.h"
#include "run/run_text.h"
#include "run/spawn_manager.h"
#include "run/wave_manager.h"

namespace ev {

EV_REGISTER_COMPONENT(UIWinScreen, "UIWinScreen");

void UIWinScreen::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  const std::string owner = "UIWinScreen";
  if (f.contains("ResourcesOnWin")) ResourcesOnWin = ResourceData::ListFromJson(f, "ResourcesOnWin", db, owner);
  if (f.contains("ResourcesOnLoss")) ResourcesOnLoss = ResourceData::ListFromJson(f, "ResourcesOnLoss", db, owner);
  RT_Scrap = db.Ref<ResourceType>(f, "RT_Scrap", owner);
  scrapIncome = JsonGet<int32_t>(f, "scrapIncome", scrapIncome);
  resource1Income = JsonGet<int32_t>(f, "resource1Income", resource1Income);
  resource2Income = JsonGet<int32_t>(f, "resource2Income", resource2Income);
  if (f.contains("scrapZoneMultiplier")) scrapZoneMultiplier = runjson::FloatList(f, "scrapZoneMultiplier");
  heightWon = JsonGet<float>(f, "heightWon", heightWon);
  heightLost = JsonGet<float>(f, "heightLost", heightLost);
  SpriteWon = JsonGet<std::string>(f, "SpriteWon", SpriteWon);
  SpriteLost = JsonGet<std::string>(f, "SpriteLost", SpriteLost);
}

void UIWinScreen::Awake() {
  SetIns(this);
  EnsureEntries();
  if (GetComponent<Widget>()) BuildWidgets();
}

void UIWinScreen::OnDestroy() {
  if (Ins() == this) SetIns(nullptr);
}

void UIWinScreen::EnsureEntries() {
  // The screen addresses its lists by position; short lists are padded (and said so) rather
  // than read past their end.
  if (ResourcesOnWin.size() < 5) {
    Log::Warning("UIWinScreen: ResourcesOnWin holds " + std::to_string(ResourcesOnWin.size()) +
                 " entries, 5 are needed; the missing ones pay nothing");
    ResourcesOnWin.resize(5);
  }
  if (ResourcesOnLoss.empty()) {
    Log::Warning("UIWinScreen: ResourcesOnLoss is empty; its soft-currency entry is added");
    ResourcesOnLoss.resize(1);
  }
}

void UIWinScreen::SetInfo(bool wonWave) {
  EnsureEntries();
  shown = true;
  claimed = false;
  countdown = 0;
  won = wonWave;
  WaveManager* wm = WaveManager::Ins();
  ResourceManager* rm = ResourceManager::Ins();
  AreaManager* am = AreaManager::Ins();
  SpawnManager* spm = SpawnManager::Ins();
  EntityManager* em = EntityManager::Ins();
  const int c = wm ? wm->GetWaveCurrent() : 0;
  const int completed = wm ? wm->GetWaveHighestCompleted() : 0;
  const bool tournament = RunLinks::InTournament();

  // 1-2.
  TextTitle = won ? RunText::Format("Wave {0} Completed!", {std::to_string(c)}) : "Defeated";
  TextHighestWave = RunText::Format("Highest wave reached: {0}", {std::to_string(completed)});
  claimVisible = true;
  TextClaimButton = "Claim";
  continueVisible = false;
  timerVisible = false;
  skullSprite = won ? SpriteWon : SpriteLost;

  // 3.
  const int zone = AreaManager::CurrentAreaIndex;
  const HeroesAreaInfo* info = am ? am->GetCurrentInfo() : nullptr;
  currentSoftCurrency = info ? info->SoftCurrency : (rm ? rm->RT_SoftCurrency : nullptr);
  const std::string softName = currentSoftCurrency ? currentSoftCurrency->Name : "";
  for (auto* list : {&ResourcesOnWin, &ResourcesOnLoss}) {
    (*list)[SOFT].Type = currentSoftCurrency;
    (*list)[SOFT].TempID = softName;
  }
  auto m = [rm](const ResourceType* t) -> double { return rm && t ? rm->GetResourceMultiplier(t) : 1.0; };
  const double g = em ? em->GetEnemyGoldDrop(false, false, true).Amount : 0.0;
  const double mSoft = m(rm ? rm->RT_SoftCurrency : nullptr);

  if (won) {
    backgroundHeight = heightWon;
    ResourcesOnWin[SOFT].Amount = g * (spm ? spm->ZombiesSpawnedThisWave : 0) * mSoft * (em ? em->WinGoldDropMultiplier : 1);
    const double z = zone >= 0 && zone < static_cast<int>(scrapZoneMultiplier.size())
                         ? scrapZoneMultiplier[static_cast<size_t>(zone)]
                         : 1.0;
    ResourcesOnWin[SCRAP].Amount = z * m(RT_Scrap) * scrapIncome;
    const int incomes[2] = {resource1Income, resource2Income};
    for (int k = 0; k < 2; ++k) {
      ResourceData& e = ResourcesOnWin[static_cast<size_t>(LOCAL1 + k)];
      e.Type = am ? am->GetZoneResource(zone, k) : nullptr;
      e.TempID = e.Type ? e.Type->Name : "";
      e.Amount = e.Type ? m(e.Type) * incomes[k] : 0;
    }
    const bool belowHighest = wm && c < wm->GetWaveHighest();
    ResourcesOnWin[GEMS].Amount = (belowHighest || tournament) ? 0 : 1;
    payoutVisible = true;
    if (belowHighest || tournament) {
      gemLineVisible = false;
      TextGemText = RunText::Format("Beat wave {0} to get gems!", {std::to_string(completed)});
      gemTextVisible = !tournament;
    } else {
      gemLineVisible = true;
      gemTextVisible = false;
    }
    Doubled();
    RefreshWidgets();
    if (GameManager* gm = GameManager::Ins(); gm && gm->IdleModeEnabled()) {
      ClaimThenContinue();
      return;
    }
  } else {
    backgroundHeight = heightLost;
    gemTextVisible = false;
    const double units = spm ? spm->LossPayoutUnits() : 0;
    const double amount = g * units * mSoft * (em ? em->LossGoldDropMultiplier : 1);
    ResourcesOnLoss[SOFT].Amount = amount > 0 ? amount : 0;
    payoutVisible = true;
    Doubled();
    RefreshWidgets();
    if (GameManager* gm = GameManager::Ins(); gm && gm->IdleModeEnabled()) {
      if (GetNode().ActiveInHierarchy()) StartRoutine(AutoClaimCountdown());
      else ClaimThenContinue();
    }
  }
  if (RunLinks::TutorialActive()) ClaimThenContinue();
}

void UIWinScreen::Doubled() {
  continueVisible = false;
  claimVisible = true;
  if (won) {
    for (size_t i = 0; i <= GEMS && i < ResourcesOnWin.size(); ++i) ResourcesOnWin[i].Amount *= 2;
    TextClaimButton = "<size=-5>Resources Doubled!\n</size>Claim";
  } else {
    ResourcesOnLoss[SOFT].Amount *= 3;
    TextClaimButton = "<size=-5>Resources Tripled!\n</size>Claim";
  }
  RefreshWidgets();
}

void UIWinScreen::Claim() {
  StopAllRoutines();
  continueVisible = true;
  claimVisible = false;
  timerVisible = false;
  // One payment per result, however often the claim path is reached.
  if (!claimed) {
    claimed = true;
    std::vector<ResourceData> pay;
    for (const ResourceData& r : Payout())
      if (r.Type && r.Amount != 0) pay.push_back(r);
    if (ResourceManager* rm = ResourceManager::Ins(); rm && !pay.empty()) rm->AddResources(pay, true, false, false);
  }
  RefreshWidgets();
}

void UIWinScreen::Continue() {
  if (!shown) return;
  shown = false;
  if (GameManager* gm = GameManager::Ins()) gm->ContinueWave();
  GetNode().SetActive(false);
}

void UIWinScreen::ClaimThenContinue() {
  Claim();
  if (GetNode().ActiveInHierarchy()) StartRoutine(ContinueAfter(kContinueDelay));
  else Continue();
}

Routine UIWinScreen::ContinueAfter(float seconds) {
  co_await WaitForSeconds(seconds);
  Continue();
}

Routine UIWinScreen::AutoClaimCountdown() {
  float left = kAutoCollectSeconds;
  countdown = static_cast<int>(left);
  timerVisible = true;
  TextTimer = RunText::Format("Auto collect in {0}s", {std::to_string(countdown)});
  RefreshWidgets();
  while (left > 0) {
    co_await WaitForSeconds(1.0);
    left -= 1;
    countdown = static_cast<int>(left);
    TextTimer = RunText::Format("Auto collect in {0}s", {std::to_string(countdown)});
    RefreshWidgets();
  }
  timerVisible = false;
  // Claim stops this routine; the continue step runs in a routine of its own.
  ClaimThenContinue();
}

double UIWinScreen::PayoutOf(const ResourceType* type) const {
  double sum = 0;
  for (const ResourceData& r : Payout())
    if (r.Type == type) sum += r.Amount;
  return sum;
}

std::vector<std::string> UIWinScreen::PayoutLines() const {
  std::vector<std::string> out;
  const auto& list = Payout();
  for (size_t i = 0; i < list.size(); ++i) {
    const ResourceData& r = list[i];
    if (!r.Type) continue;
    if (won && i == GEMS && !gemLineVisible) continue;
    out.push_back((r.TempID.empty() ? r.Type->Name : r.TempID) + " +" +
                  Helper::NumberString(Helper::RoundHalfEven(r.Amount), true));
  }
  return out;
}

// ---------------------------------------------------------------- widgets

void UIWinScreen::BuildWidgets() {
  if (widgets.title) return;
  Scene& scene = GetScene();
  Node* root = &GetNode();
  if (!root->GetComponent<Image>()) {
    auto* bg = root->AddComponent<Image>();
    bg->color = Color{0.08f, 0.06f, 0.1f, 0.92f};
  }
  auto text = [&](const char* name, Vec2 pos, Vec2 size, float fontSize) {
    Widget* w = Widget::Create(scene, root, name);
    w->SetAnchor({0.5f, 0.5f}).SetPosition(pos).SetSize(size);
    Text* t = w->GetNode().AddComponent<Text>();
    t->fontSize = fontSize;
    return t;
  };
  widgets.title = text("Title", {0, 170}, {860, 110}, 64);
  widgets.highest = text("HighestWave", {0, 90}, {860, 60}, 38);
  widgets.payout = text("Payout", {0, -20}, {860, 170}, 40);
  widgets.gem = text("GemText", {0, -120}, {860, 50}, 34);
  widgets.timer = text("Timer", {0, -250}, {860, 50}, 34);
  auto button = [&](const char* name, Vec2 pos, Text** label) {
    Widget* w = Widget::Create(scene, root, name);
    w->SetAnchor({0.5f, 0.5f}).SetPosition(pos).SetSize({420, 110});
    auto* img = w->GetNode().AddComponent<Image>();
    img->color = Color{0.85f, 0.55f, 0.15f, 1};
    Button* b = w->GetNode().AddComponent<Button>();
    Widget* lw = Widget::Create(scene, &w->GetNode(), "Label");
    lw->Stretch();
    Text* t = lw->GetNode().AddComponent<Text>();
    t->fontSize = 40;
    if (label) *label = t;
    return std::make_pair(b, t);
  };
  auto [claim, claimText] = button("ButtonClaim", {0, -180}, &widgets.claimLabel);
  widgets.claim = claim;
  auto [cont, contText] = button("ButtonContinue", {0, -180}, nullptr);
  contText->text = "Continue";
  widgets.cont = cont;
  widgets.claim->onClick.Subscribe([this] { Claim(); });
  widgets.cont->onClick.Subscribe([this] { Continue(); });
  (void)claimText;
  RefreshWidgets();
}

void UIWinScreen::RefreshWidgets() {
  if (!widgets.title) return;
  widgets.title->text = TextTitle;
  widgets.highest->text = TextHighestWave;
  std::string lines;
  for (const std::string& l : PayoutLines()) lines += (lines.empty() ? "" : "\n") + l;
  widgets.payout->text = payoutVisible ? lines : "";
  widgets.gem->GetNode().SetActive(gemTextVisible);
  widgets.gem->text = TextGemText;
  widgets.timer->GetNode().SetActive(timerVisible);
  widgets.timer->text = TextTimer;
  widgets.claim->GetNode().SetActive(claimVisible);
  if (widgets.claimLabel) widgets.claimLabel->text = TextClaimButton;
  widgets.cont->GetNode().SetActive(continueVisible);
  if (auto* w = GetComponent<Widget>()) w->SetSize({960, backgroundHeight > 0 ? backgroundHeight * 1.4f : 600});
}

}  // namespace ev
