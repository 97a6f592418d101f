// One amount of one resource as the interface shows it: an icon and a whole number (short
// form unless the full amount is asked for), optionally the resource's name and a prefix,
// white when the player holds that much and red when not (for displays that check).
// Prefab component "UICurrencyInfo": ImageIcon, TextAmount (child paths), Prefix,
// CheckForAvailableResources, DisplayResourceName, DisplayFullAmount.
#pragma once
#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace ev {

class ResourceType;
struct ResourceData;

class UICurrencyInfo : public Component {
 public:
  static constexpr Color kAffordable{1, 1, 1, 1};
  static constexpr Color kUnaffordable{1.0f, 0.22f, 0.2f, 1};

  std::string Prefix;
  bool CheckForAvailableResources = true;
  bool DisplayResourceName = false;
  bool DisplayFullAmount = false;

  void SetWidgets(Image* icon, Text* amount);
  Image* ImageIcon() const { return imageIcon.Get(); }
  Text* TextAmount() const { return textAmount.Get(); }

  // colorIfOut is accepted for the callers' sake; CheckForAvailableResources decides.
  void SetInfo(const ResourceData& data, bool colorIfOut = true);
  void SetInfo(ResourceType* type, double amount, bool colorIfOut = true);
  ResourceType* ShownType() const { return shownType; }
  double ShownAmount() const { return shownAmount; }

  // The text for an amount, without touching any widget.
  std::string FormatAmount(const ResourceType& type, double amount) const;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;

 private:
  Ref<Image> imageIcon;
  Ref<Text> textAmount;
  std::string iconPath = "Icon", amountPath = "Amount";
  ResourceType* shownType = nullptr;
  double shownAmount = 0;
};

}  // namespace ev
