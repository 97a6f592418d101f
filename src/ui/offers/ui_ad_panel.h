// The periodic reward offer: every 7 to 12 minutes a small panel slides in from the right
// edge of the game screen; "Roll!" rolls one reward from a pool picked by weight, the button
// then reads "Loot" and collects it. The soft-currency prize of each pool follows the gold
// rate of the current prestige and the current zone's currency. The next offer's time is
// kept in the preference "nextAdCheck". Play is ad-free: the roll is granted at the press.
//
// Settings asset "AdPanelSettings" (named "AdPanel"): LootPools [LootPool, rising value],
// SoftCurrencyMultipliers [4 ints], MinTimeBetweenAds, MaxTimeBetweenAds (minutes),
// DebugPanel (honoured only in debug mode).
// Node paths under the game screen: Offer/RollButton, Offer/CloseButton.
#pragma once
#include <string>
#include <vector>

#include "economy/loot.h"
#include "engine/asset_database.h"
#include "engine/event.h"
#include "engine/node.h"
#include "engine/singleton.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "engine/wall_clock.h"

namespace ev {

class LootPool;
class ResourceType;
class SkillType;

class AdPanelSettings : public Asset {
 public:
  std::vector<LootPool*> LootPools;
  std::vector<int32_t> SoftCurrencyMultipliers{100, 140, 180, 250};
  float MinTimeBetweenAds = 7, MaxTimeBetweenAds = 12;
  bool DebugPanel = true;
  void Load(const json& fields, AssetDatabase& db) override;
};

class UIAdPanel : public Singleton<UIAdPanel> {
 public:
  static constexpr const char* kNextCheckKey = "nextAdCheck";
  static constexpr float kHiddenOffset = 550;

  std::vector<LootPool*> LootPools;
  std::vector<int32_t> SoftCurrencyMultipliers{100, 140, 180, 250};
  float MinTimeBetweenAds = 7, MaxTimeBetweenAds = 12;
  bool DebugPanel = false;

  Ref<Widget> Slide;
  Ref<Text> TextPrize, TextButton;
  Ref<Image> ChestImage, CyclingImage;
  Ref<Button> RollButton;

  static UIAdPanel* Create(Node* parent, const AdPanelSettings* settings);

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  void ShowPanel();
  void ClosePanel();
  // The offer's button: rolls, or collects what was rolled.
  void WatchAd();
  void SelectReward();
  void AcceptReward();
  void UpdateSoftCurrency();
  void RefreshAmountOnPrestige(SkillType* type);
  // Each pool's first entry becomes the zone's soft currency at rate x factor x gain.
  void AdjustGoldRewards();

  bool IsShowing() const { return isShowing; }
  bool WatchedAd() const { return watchedAd; }
  UtcTime NextCheck() const { return nextCheck; }
  const std::vector<RolledLootInfo>& Rolled() const { return rolledLootInfo; }
  // The soft-currency prize of pool i as it stands now.
  double GoldPrize(size_t pool) const;

 private:
  Routine WaitForNextCheck();
  Routine DebugReshow();
  void ScheduleNext();
  void ShowOffer(bool keepRoll);
  void SetPrizeText();
  UtcTime nextCheck{};
  bool watchedAd = false;
  bool isShowing = false;
  const LootPool* rolledPool = nullptr;
  std::vector<RolledLootInfo> rolledLootInfo;
  ResourceType* currentSoftCurrency = nullptr;
  RoutineHandle waiting, sliding;
  Subscription zoneWatch, prestigeWatch;
  double cycleTimer = 0;
  size_t cycleIndex = 0;
};

}  // namespace ev
