// The wave result screen: what the wave pays, won or lost, paid on Claim; Continue hands
// play back to the game flow. In idle mode (and in the tutorial) both happen by themselves,
// after a loss in idle mode once a five-second countdown has run out. The state here is
// what the game screen's view (UIWinScreenView) draws; this component builds no widgets.
//
// Prefab component "UIWinScreen", fields: ResourcesOnWin [5 x {Type, Amount}],
// ResourcesOnLoss [1], RT_Scrap, scrapIncome, resource1Income, resource2Income,
// scrapZoneMultiplier [floats], heightWon, heightLost, SpriteWon, SpriteLost, CatchUpFormat
// (the line shown when a win moves the run on by more than one wave, {0} = the next wave).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "economy/resource_data.h"
#include "engine/component.h"
#include "engine/singleton.h"

namespace ev {

class ResourceType;

class UIWinScreen : public Singleton<UIWinScreen> {
 public:
  enum WinEntry { SOFT = 0, SCRAP = 1, LOCAL1 = 2, LOCAL2 = 3, GEMS = 4 };
  static constexpr float kAutoCollectSeconds = 5;
  static constexpr float kContinueDelay = 0.1f;

  std::vector<ResourceData> ResourcesOnWin;
  std::vector<ResourceData> ResourcesOnLoss;
  ResourceType* RT_Scrap = nullptr;
  int32_t scrapIncome = 150;
  int32_t resource1Income = 50;
  int32_t resource2Income = 30;
  std::vector<float> scrapZoneMultiplier;
  float heightWon = 492;
  float heightLost = 350;
  std::string SpriteWon = "skull_won";
  std::string SpriteLost = "skull_lost";
  std::string CatchUpFormat = "Catching up: next wave {0}";

  // ---- shown state
  bool won = false;
  ResourceType* currentSoftCurrency = nullptr;
  std::string TextTitle, TextHighestWave, TextGemText, TextClaimButton, TextTimer;
  bool gemTextVisible = false;
  bool gemLineVisible = true;
  bool claimVisible = false;
  bool continueVisible = false;
  bool timerVisible = false;
  bool payoutVisible = false;
  // Where a win far below the zone's best sends the run; cleared by every result.
  std::string TextCatchUp;
  bool catchUpVisible = false;
  std::string skullSprite;
  float backgroundHeight = 0;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void OnDestroy() override;

  void SetInfo(bool won);
  void Claim();
  void Continue();
  void Doubled();
  // Called by the game manager once a win has moved the run on by more than one wave.
  void ShowCatchUp(int nextWave);

  // The list the screen pays (win or loss).
  const std::vector<ResourceData>& Payout() const { return won ? ResourcesOnWin : ResourcesOnLoss; }
  bool Claimed() const { return claimed; }
  int CountdownLeft() const { return countdown; }
  // The amount of the shown list that goes to the given resource.
  double PayoutOf(const ResourceType* type) const;
  // One line per shown payout entry ("Gold +120"), for the widgets and reports.
  std::vector<std::string> PayoutLines() const;


 private:
  Routine AutoClaimCountdown();
  Routine ContinueAfter(float seconds);
  void ClaimThenContinue();
  void EnsureEntries();
  bool claimed = false;
  bool shown = false;
  int countdown = 0;
};

}  // namespace ev
