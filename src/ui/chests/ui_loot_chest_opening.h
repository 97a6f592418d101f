// "[Panel] Chest Opening": every held chest of one kind opened at once, its merged rewards
// paid, then the chest animation, the rewards revealed one by one sliding across (highest
// entry weight first; hero tokens through the hero card), and a "Total Rewards" grid. The
// kinds row shows how many chests of each kind are held, with buttons to open one or all;
// the purchase buttons buy one chest for in-game currency and open it on the spot.
//
// Settings asset "ChestOpeningSettings" (named "ChestOpening"): RaritySprites, 
// ChestAnimationDelayNormal, ChestAnimationDelayLegendary, SFX_1xOpen, SFX_10xOpen,
// SFX_ChestExpand, SFX_OpenClick, PurchaseButtons [{Chest, Cost (MultiResourceCost)}].
//
// Node paths under the panel: Kinds/<chest>/{OpenOne, OpenAll}, Buy/<chest>, SkipButton,
// Header/BackButton (exit), InfoButton, HeroReveal/Card/CloseButton.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "economy/gacha_manager.h"
#include "engine/asset_database.h"
#include "engine/event.h"
#include "engine/node.h"
#include "engine/singleton.h"
#include "engine/presentation/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
#include "ui/panel.h"

namespace ev {

class UIRewardInfo;
class UIChestRewardListener;
class UIMultiResourceButton;
class MultiResourceCost;

class ChestOpeningSettings : public Asset {
 public:
  struct Purchase {
    ResourceType* Chest = nullptr;
    const MultiResourceCost* Cost = nullptr;
  };
  std::vector<std::string> RaritySprites;
  float ChestAnimationDelayNormal = 0.9f;
  float ChestAnimationDelayLegendary = 1.2f;
  std::string SFX_1xOpen, SFX_10xOpen, SFX_ChestExpand, SFX_OpenClick;
  std::vector<Purchase> PurchaseButtons;
  void Load(const json& fields, AssetDatabase& db) override;
};

class UILootChestOpening : public Singleton<UILootChestOpening>, public IPanelView {
 public:
  static constexpr const char* kPanelName = "[Panel] Chest Opening";
  using RolledLootInfo = ev::RolledLootInfo;
  using InfoTemplate = std::function<UIRewardInfo*(Node* parent, const std::string& name)>;

  struct RewardUIOverrides {
    const ResourceType* Resource = nullptr;
    UIChestRewardListener* RewardListener = nullptr;
  };
  struct RewardInfoOverrides {
    const ResourceType* Resource = nullptr;
    std::string TemplateKey;
  };

  std::vector<std::string> RaritySprites;
  std::vector<RewardUIOverrides> RewardListeners;
  std::vector<RewardInfoOverrides> RewardInfos;
  std::map<std::string, InfoTemplate> Templates;  // by key; "" is the default display
  Ref<Widget> ScrollInfoAnchor, GridInfoAnchor;
  Ref<Button> ButtonSkip, ButtonExit, ButtonInfo;
  Ref<Node> BonusTokenObject, ChestInfoPanel, PurchaseRow, KindsRow;
  Ref<Text> TextTitle, TextBonus;
  Ref<Image> ChestImage;
  Ref<Animator> ChestAnimator;
  std::string SFX_1xOpen, SFX_10xOpen, SFX_ChestExpand, SFX_OpenClick;
  float ChestAnimationDelayNormal = 0.9f;
  float ChestAnimationDelayLegendary = 1.2f;
  float SlideDistance = 1580;  // the canvas width and a margin
  std::vector<UIMultiResourceButton*> PurchaseButtons;

  // Raised with each opening, after the rewards were paid.
  Event<const GachaManager::Opening&> OnOpened;

  static UILootChestOpening* Create(Scene& scene, Node* parent, AssetDatabase& db);

  void ShowPanel() override;
  void HidePanel() override;
  void CheckAvailableChests();
  // Opens the held chests of the kind being shown (all of them, or one).
  void OpenChest(bool openAll);
  // The kinds row: chests of one kind, one or all.
  void OpenKind(const ResourceType* chest, bool openAll);
  void BuyChest(ResourceType* chest);
  void SkipQueue() { keepGoing = true; }
  void ShowChestInfo();
  void CloseChestInfo();

  bool ShowingItems() const { return showingItems; }
  const std::vector<RolledLootInfo>& TempRewards() const { return tempRewards; }
  const GachaLootInfo* LootInfo() const { return lootInfo; }
  // The display shown at the reveal anchor now (null between rewards).
  UIRewardInfo* Revealing() const { return revealing; }
  // Which reward of TempRewards the reveal is at (-1 before the first and after the last).
  int RevealIndex() const { return revealIndex; }
  const std::vector<UIRewardInfo*>& RewardDisplays() const { return uiRewardInfos; }
  // The reveal delay and animation state the last opening chose.
  float LastRevealDelay() const { return lastDelay; }
  int Openings() const { return openings; }

  void Awake() override;
  void OnDestroy() override;

 private:
  Routine Reveal(float delay);
  Routine Summary();
  UIRewardInfo* DisplayFor(const ResourceType* type, Widget* anchor);
  UIRewardInfo* MakeDisplay(const std::string& key, Widget* anchor);
  std::string TemplateKeyFor(const ResourceType* type) const;
  UIChestRewardListener* ListenerFor(const ResourceType* type) const;
  void ShowControls(bool shown);
  void RefreshKinds();
  void RefreshPurchases();
  // Stops a reveal that is still running and commits what its hero cards would have.
  void StopReveal();
  void PlayOpeningEffects(bool legendary);

  const GachaLootInfo* lootInfo = nullptr;
  std::vector<UIRewardInfo*> uiRewardInfos;
  std::map<UIRewardInfo*, std::string> displayKeys;
  std::vector<RolledLootInfo> tempRewards;
  UIRewardInfo* revealing = nullptr;
  int revealIndex = -1;
  bool keepGoing = false;
  bool showingItems = false;
  float lastDelay = 0;
  int openings = 0;
  RoutineHandle revealRoutine;
  std::vector<Subscription> chestWatch;
};

}  // namespace ev
