// Where a shooter's projectiles leave from: two lists of child nodes used in turn.
// Prefab fields: "ExitPointsNormal" / "ExitPointsSpecial": lists of child node paths.
#pragma once
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/node.h"

namespace ev {

class ProjectileExitPointProvider : public Component {
 public:
  std::vector<Node*> ExitPointsNormal;
  std::vector<Node*> ExitPointsSpecial;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  // The next point of the chosen list, wrapping; null for an empty list.
  Node* GetExitPoint(bool useSpecial);

 private:
  std::vector<std::string> normalPaths, specialPaths;
  int indexNormal = 0;
  int indexSpecial = 0;
};

}  // namespace ev
