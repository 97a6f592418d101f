// "[Panel] Research - Premium": the premium track's research (bought with gems) under the
// "Upgrades" tab, and under "Gems" the store: buff items and time skips bought again and
// again. The free-gems reminder opens it at the gems tab.
//
// Node paths under the panel: Tabs/UpgradesTab, Tabs/GemsTab, Gems/Items/<item>.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/singleton.h"
#include "engine/ui/toggle.h"

namespace ev {

class Scene;
class AssetDatabase;
class IRepeatablePurchase;
class UIRepeatableStoreButton;

class PremiumScreen : public Singleton<PremiumScreen> {
 public:
  static constexpr const char* kPanelName = "[Panel] Research - Premium";
  Ref<Node> List, Gems;
  Ref<Toggle> UpgradesTab, GemsTab;
  std::vector<UIRepeatableStoreButton*> StoreButtons;

  // Adds the tabs and the store to the premium research screen, when the content has one.
  static PremiumScreen* Build(Scene& scene, AssetDatabase& db);
  // Opens the screen with the gems tab on.
  static void OpenGemsTab();

  void ShowGems(bool gems);
  bool GemsShown() const;

  void Awake() override { SetIns(this); }
  void OnDestroy() override;

 private:
  std::vector<std::unique_ptr<IRepeatablePurchase>> items;
};

}  // namespace ev
