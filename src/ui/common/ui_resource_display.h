// The plain on-screen amount of one resource: Format with {0} = the resource asset's text
// form (its asset name with its kind) and {1} = the amount held plus NumberOffset. Refreshed
// when it starts and on every update of its resource while active; no resource, no text.
#pragma once
#include <string>

#include "engine/event.h"
#include "engine/node.h"

namespace ev {

class ResourceType;
class Text;

class UIResourceDisplay : public Component {
 public:
  ResourceType* Type = nullptr;
  Ref<Text> TextResource;
  std::string Format = "{0}: {1}";
  double NumberOffset = 0;

  void SetType(ResourceType* type);
  std::string DisplayText() const;
  void Refresh();

  // Fields: "ResourceType", "Format", "NumberOffset"; the Text on the same node.
  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  ResourceType* subscribed = nullptr;
  Subscription token;
};

}  // namespace ev
