// One shown reward: name, amount ("x{0}"), icon and a frame by rarity. The hero-token form
// shows "+{0}", the hero's icon and the token bar the tokens now give.
#pragma once
#include <string>
#include <vector>

#include "economy/loot.h"
#include "engine/node.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace ev {

class ResourceType;

class UIRewardInfo : public Component {
 public:
  Ref<Text> TextName, TextAmount;
  Ref<Image> ResourceIcon, RarityImage;
  // Frames by rarity; the screen hands its list to every display.
  const std::vector<std::string>* RaritySprites = nullptr;

  // The frame of a rarity: its own sprite, else the first one (empty without any).
  static std::string RaritySprite(const std::vector<std::string>* sprites, LootEntry::RarityTypes rarity);

  virtual void SetInfo(const ResourceType* type, double amount, LootEntry::RarityTypes rarity);
  // A rolled reward (amount cut toward zero); grants show their own name and icon.
  void SetInfo(const RolledLootInfo& reward);

  // A display made in code under parent, sized for the reveal and the grid.
  static UIRewardInfo* Create(Node* parent, const std::string& name);

 protected:
  void Fill(const std::string& name, const std::string& amount, const std::string& icon, LootEntry::RarityTypes rarity);
  static void Build(UIRewardInfo* info);
};

class UIRewardInfoHeroToken : public UIRewardInfo {
 public:
  Ref<Image> HeroIcon, TokenProgressBar;
  Ref<Text> TextBar;

  void SetInfo(const ResourceType* type, double amount, LootEntry::RarityTypes rarity) override;
  static UIRewardInfoHeroToken* Create(Node* parent, const std::string& name);
};

}  // namespace ev
