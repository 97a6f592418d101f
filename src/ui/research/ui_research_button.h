// One research node on its track's screen: name, description, icon, level "{0}/{1}", the
// requirement line, the next level's price and the purchase. Three groups of objects show
// the node's visibility (hidden, shown but locked with its unlock text, shown and buyable);
// at its maximum the node reads "MAXED" whatever its requirements say.
//
// Prefab component "UIResearchButton": child paths of its widgets and its colours (see
// data/ui/screens/research_button.json).
#pragma once
#include <string>
#include <vector>

#include "economy/resource_data.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/currency/ui_currency_group.h"

namespace ev {

class SkillObject;
class UIResearchPanel;
class Button;
class GridLayout;

class UIResearchButton : public Component {
 public:
  static constexpr const char* kMaxed = "MAXED";

  SkillObject* mySkill = nullptr;
  std::vector<ResourceData> nextCost;

  void Setup(SkillObject* node, UIResearchPanel* screen);
  void Refresh();
  // The node's visibility now (Part of every refresh where the track changed).
  void CheckVisibility();
  void SetVisibility(int status, const std::string& text);
  // The press: pays and researches one level, then refreshes.
  void Purchase();

  int LastVisibility() const { return lastVisibility; }
  Button* GetButton() const;
  // Whether its screen is open (or it has none): only then do changes refresh it at once.
  bool OnScreen() const;
  Text* LevelText() const { return textLevel.Get(); }
  Text* ButtonText() const { return textButton.Get(); }
  Text* RequirementText() const { return textRequirement.Get(); }
  Text* UnlockText() const { return textUnlock.Get(); }
  Image* LockIcon() const { return lockIcon.Get(); }
  Node* MaxedMarker() const { return maxedMarker.Get(); }
  UICurrencyGroup* Costs() const { return costs.Get(); }
  bool CostShown() const;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void ResolvePaths();
  void ShowCost();
  void SubscribeCost();
  void UnsubscribeCost();
  void ApplyBackground();

  // Child paths from the template.
  std::string pathName, pathHeader, pathLevel, pathDescription, pathIcon, pathRequirement, pathButtonText, pathBuyBar,
      pathCosts, pathLockIcon, pathMaxed, pathUnlockText;
  std::vector<std::string> pathsHidden, pathsLocked, pathsUnlocked;
  Color backgroundNormal{0.91f, 0.86f, 0.77f, 1}, backgroundPrestige{0.95f, 0.86f, 0.57f, 1},
      backgroundPremium{0.87f, 0.82f, 0.94f, 1};
  Color headerColor{0.23f, 0.16f, 0.13f, 1}, premiumHeaderColor{0.36f, 0.23f, 0.55f, 1};
  Color canPurchaseColor{0.18f, 0.48f, 0.24f, 1}, cannotPurchaseColor{0.33f, 0.27f, 0.25f, 1};
  Color textCanPurchase{1, 1, 1, 1}, textCannotPurchase{1, 0.35f, 0.31f, 1};

  Ref<Text> textName, textLevel, textDescription, textRequirement, textButton, textUnlock;
  Ref<Image> imageIcon, imageBuyBar, lockIcon, header;
  Ref<Node> maxedMarker;
  Ref<UICurrencyGroup> costs;
  std::vector<Ref<Node>> objectsHidden, objectsLocked, objectsUnlocked;

  Ref<UIResearchPanel> screen;
  std::vector<std::pair<ResourceType*, Subscription>> costTokens;
  Subscription skillToken, shownToken, clickToken;
  bool subscribedSkill = false, subscribedShown = false;
  bool costSetUp = false;
  int lastLevel = 0, lastPrestige = -1, lastVisibility = -1;
};

}  // namespace ev
