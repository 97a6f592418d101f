/*
 * Works out what a finished wave pays and carries the result through claiming to the next wave.
 * SetInfo resets the screen, fills the win or loss list, multiplies it through Doubled and, in
 * idle mode or the tutorial, starts the automatic path. Claim pays the list at most once per
 * result, and Continue hands over to GameManager at most once per result. The flags claimed and
 * shown keep those two promises, and SetInfo is what rearms them.
 */
#include "run/ui_win_screen.h"

#include <algorithm>

#include "combat/entity_manager.h"
#include "core/helper.h"
#include "economy/resource_manager.h"
#include "engine/asset_database.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefab.h"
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
  // A list missing from the prefab keeps its present entries; EnsureEntries fills up whatever is
  // too short.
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
  CatchUpFormat = JsonGet<std::string>(f, "CatchUpFormat", CatchUpFormat);
  if (CatchUpFormat.find("{0}") == std::string::npos)
    Log::Warning("UIWinScreen: CatchUpFormat \"" + CatchUpFormat + "\" has no {0} for the next wave");
}

void UIWinScreen::Awake() {
  SetIns(this);
  EnsureEntries();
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
  // Repeated here because the lists are public and the code below indexes them up to GEMS without
  // checking.
  EnsureEntries();
  shown = true;
  claimed = false;
  countdown = 0;
  won = wonWave;
  TextCatchUp.clear();
  catchUpVisible = false;
  WaveManager* wm = WaveManager::Ins();
  ResourceManager* rm = ResourceManager::Ins();
  AreaManager* am = AreaManager::Ins();
  SpawnManager* spm = SpawnManager::Ins();
  EntityManager* em = EntityManager::Ins();
  const int c = wm ? wm->GetWaveCurrent() : 0;
  // Not a plain read: it can write the counter when the save does not hold it yet.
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
  // The zone's own currency comes first; the general one stands in only when there is no zone
  // info.
  currentSoftCurrency = info ? info->SoftCurrency : (rm ? rm->RT_SoftCurrency : nullptr);
  const std::string softName = currentSoftCurrency ? currentSoftCurrency->Name : "";
  // Both lists are retagged whatever the result, so neither keeps the currency of a zone played
  // earlier.
  for (auto* list : {&ResourcesOnWin, &ResourcesOnLoss}) {
    (*list)[SOFT].Type = currentSoftCurrency;
    (*list)[SOFT].TempID = softName;
  }
  // Without a manager or a type the multiplier is a neutral 1, not 0, so the base income still
  // counts.
  auto m = [rm](const ResourceType* t) -> double { return rm && t ? rm->GetResourceMultiplier(t) : 1.0; };
  const double g = em ? em->GetEnemyGoldDrop(false, false, true).Amount : 0.0;
  const double mSoft = m(rm ? rm->RT_SoftCurrency : nullptr);

  if (won) {
    backgroundHeight = heightWon;
    // With 2 gold per kill, 30 units spawned and multipliers of 1 this is 60, which Doubled turns
    // into 120.
    ResourcesOnWin[SOFT].Amount = g * (spm ? spm->ZombiesSpawnedThisWave : 0) * mSoft * (em ? em->WinGoldDropMultiplier : 1);
    // A zone past the end of the multiplier list counts as 1. With 1.5 and an income of 150 the
    // scrap is 225 before doubling.
    const double z = zone >= 0 && zone < static_cast<int>(scrapZoneMultiplier.size())
                         ? scrapZoneMultiplier[static_cast<size_t>(zone)]
                         : 1.0;
    ResourcesOnWin[SCRAP].Amount = z * m(RT_Scrap) * scrapIncome;
    const int incomes[2] = {resource1Income, resource2Income};
    for (int k = 0; k < 2; ++k) {
      // k 0 fills LOCAL1 and k 1 fills LOCAL2, so the two entries must stay next to each other in
      // WinEntry. A zone without such a resource gets amount 0, which clears what an earlier zone
      // left there.
      ResourceData& e = ResourcesOnWin[static_cast<size_t>(LOCAL1 + k)];
      e.Type = am ? am->GetZoneResource(zone, k) : nullptr;
      e.TempID = e.Type ? e.Type->Name : "";
      e.Amount = e.Type ? m(e.Type) * incomes[k] : 0;
    }
    const bool belowHighest = wm && c < wm->GetWaveHighest();
    // A win on a wave below the highest, or in a tournament, pays no gems. Otherwise it is 1,
    // shown and paid as 2 after doubling.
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
    // Must run exactly once per result, after the amounts are set: it multiplies in place, so a
    // second call would turn 120 into 240.
    Doubled();
    if (GameManager* gm = GameManager::Ins(); gm && gm->IdleModeEnabled()) {
      ClaimThenContinue();
      // Leaves here so that the tutorial check at the end does not start a second continue step.
      return;
    }
  } else {
    backgroundHeight = heightLost;
    gemTextVisible = false;
    const double units = spm ? spm->LossPayoutUnits() : 0;
    const double amount = g * units * mSoft * (em ? em->LossGoldDropMultiplier : 1);
    // The comparison also turns a NaN amount into 0, as NaN is not greater than 0.
    ResourcesOnLoss[SOFT].Amount = amount > 0 ? amount : 0;
    payoutVisible = true;
    Doubled();
    if (GameManager* gm = GameManager::Ins(); gm && gm->IdleModeEnabled()) {
      // The countdown needs an active node to run on; an inactive screen claims and continues at
      // once.
      if (GetNode().ActiveInHierarchy()) StartRoutine(AutoClaimCountdown());
      else ClaimThenContinue();
    }
  }
  // After an idle loss in the tutorial this overrides the countdown just started, because Claim
  // stops all routines.
  if (RunLinks::TutorialActive()) ClaimThenContinue();
}

void UIWinScreen::Doubled() {
  continueVisible = false;
  claimVisible = true;
  if (won) {
    // Covers every win entry up to and including GEMS, while a loss multiplies its soft currency
    // alone.
    for (size_t i = 0; i <= GEMS && i < ResourcesOnWin.size(); ++i) ResourcesOnWin[i].Amount *= 2;
    TextClaimButton = "<size=-5>Resources Doubled!\n</size>Claim";
  } else {
    ResourcesOnLoss[SOFT].Amount *= 3;
    TextClaimButton = "<size=-5>Resources Tripled!\n</size>Claim";
  }
}

void UIWinScreen::ShowCatchUp(int nextWave) {
  TextCatchUp = RunText::Format(CatchUpFormat, {std::to_string(nextWave)});
  catchUpVisible = true;
}

void UIWinScreen::Claim() {
  // Ends a running countdown when the player claims by hand. Any routine meant to outlive the
  // claim has to be started after this call, as ClaimThenContinue does.
  StopAllRoutines();
  continueVisible = true;
  claimVisible = false;
  timerVisible = false;
  // One payment per result, however often the claim path is reached.
  if (!claimed) {
    // Set before paying, so a claim reached again from within AddResources pays nothing.
    claimed = true;
    std::vector<ResourceData> pay;
    for (const ResourceData& r : Payout())
      if (r.Type && r.Amount != 0) pay.push_back(r);
    if (ResourceManager* rm = ResourceManager::Ins(); rm && !pay.empty()) rm->AddResources(pay, true, false, false);
  }
}

void UIWinScreen::Continue() {
  if (!shown) return;
  // Cleared first, so a button press and the delayed step together continue the wave only once.
  shown = false;
  if (GameManager* gm = GameManager::Ins()) gm->ContinueWave();
  GetNode().SetActive(false);
}

void UIWinScreen::ClaimThenContinue() {
  Claim();
  // The short delay needs a routine, and thus an active node; otherwise the run moves on directly.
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
  // Five waits of one second, with the text going from 5 down to 0 before the claim.
  while (left > 0) {
    co_await WaitForSeconds(1.0);
    left -= 1;
    countdown = static_cast<int>(left);
    TextTimer = RunText::Format("Auto collect in {0}s", {std::to_string(countdown)});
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
    // Position GEMS has its meaning only in the win list, hence the check on won.
    if (won && i == GEMS && !gemLineVisible) continue;
    // Rounding is for display only: 2.5 reads as 2, while Claim pays the exact amount.
    out.push_back((r.TempID.empty() ? r.Type->Name : r.TempID) + " +" +
                  Helper::NumberString(Helper::RoundHalfEven(r.Amount), true));
  }
  return out;
}

}  // namespace ev
