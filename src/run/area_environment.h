// A zone's scenery: its container is shown exactly while its zone is the current one.
//
// Prefab component "AreaEnvironment", fields: AreaIndex, Container (child path, default
// "Container").
#pragma once
#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/event.h"

namespace ev {

class AreaEnvironment : public Component {
 public:
  int32_t AreaIndex = 0;
  Node* Container = nullptr;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Refresh();

 private:
  std::string containerPath = "Container";
  Subscription token;
  bool subscribed = false;
};

}  // namespace ev
