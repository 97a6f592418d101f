// A list of gain lines at one edge of the game screen. Tally lines add up what a resource
// earned since the last reset (one line per resource, "+12 Gold"); free lines come and fade.
// New lines slide in from 500 units outside the edge in a quarter of a second.
// Prefab component "UIScroller": MaxLabels, Type ("LEFT"/"RIGHT"), heightOffset,
// LineTemplateLeft, LineTemplateRight (prefabs; lines are built in code without them).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "economy/resource_type.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/node.h"
#include "ui/currency/ui_prestige_info.h"

namespace ev {

class Prefab;
struct ResourceData;

class UIScroller : public Component {
 public:
  struct ResourceInfo {
    ResourceType* Type = nullptr;
    int64_t Amount = 0;  // a tally of 32-bit gains: a late payout alone fills 32 bits
    Ref<UIPrestigeInfo> Label;
  };
  static constexpr float kSlideDistance = 500.0f;

  int32_t MaxLabels = 6;
  ResourceType::ScrollerTypes Type = ResourceType::ScrollerTypes::RIGHT;
  int32_t heightOffset = 30;
  const Prefab* LineTemplateLeft = nullptr;
  const Prefab* LineTemplateRight = nullptr;

  void AddResourceInfo(const ResourceData& data);
  void AddResourceInfo(ResourceType* type, int32_t amount);
  // A line that is no tally: it holds 3 s, then fades.
  void AddFreeLabel(const std::string& text, const std::string& icon);
  void ResetLabels();

  const std::vector<Ref<UIPrestigeInfo>>& InfoLabels() const { return infoLabels; }
  const std::vector<ResourceInfo>& Tallies() const { return tempResourceLabels; }
  const ResourceInfo* TallyOf(const ResourceType* type) const;
  // "+12 Gold": the sign, the magnitude and the resource's name.
  static std::string LineText(int64_t amount, const std::string& name);

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool RightSide() const { return Type != ResourceType::ScrollerTypes::LEFT; }
  UIPrestigeInfo* MakeLine();
  UIPrestigeInfo* FreeLine();
  void Show(UIPrestigeInfo* line);
  void Restack();
  void StartSlide(UIPrestigeInfo* line);
  Routine Slide(Ref<UIPrestigeInfo> line);
  bool IsShown(const UIPrestigeInfo* line) const;

  std::vector<Ref<UIPrestigeInfo>> infoLabels;
  std::vector<Ref<UIPrestigeInfo>> tempLabels;
  std::vector<ResourceInfo> tempResourceLabels;
  std::map<const UIPrestigeInfo*, RoutineHandle> slides;
  std::vector<Subscription> resets;
  int made = 0;
};

}  // namespace ev
