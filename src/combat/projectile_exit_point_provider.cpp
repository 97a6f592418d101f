/*
 * Resolves child paths to nodes once in Awake, then hands them out in rotation, with a separate
 * position for the normal and special lists.
 */
#include "combat/projectile_exit_point_provider.h"

#include "engine/log.h"
#include "engine/prefab.h"

namespace ev {

EV_REGISTER_COMPONENT(ProjectileExitPointProvider, "ProjectileExitPointProvider");

void ProjectileExitPointProvider::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  normalPaths = JsonGet<std::vector<std::string>>(f, "ExitPointsNormal", {});
  specialPaths = JsonGet<std::vector<std::string>>(f, "ExitPointsSpecial", {});
}

void ProjectileExitPointProvider::Awake() {
  auto resolve = [&](const std::vector<std::string>& paths, std::vector<Node*>& out) {
    for (auto& p : paths) {
      // A path that is not found is left out, so the lists hold no nulls but may be shorter than
      // authored.
      if (Node* n = GetNode().Find(p)) out.push_back(n);
      else Log::Warning("Exit point " + p + " not found under " + GetNode().name);
    }
  };
  resolve(normalPaths, ExitPointsNormal);
  resolve(specialPaths, ExitPointsSpecial);
}

Node* ProjectileExitPointProvider::GetExitPoint(bool useSpecial) {
  auto& list = useSpecial ? ExitPointsSpecial : ExitPointsNormal;
  // A reference, so advancing it below updates the chosen list's own counter.
  int& index = useSpecial ? indexSpecial : indexNormal;
  if (list.empty()) return nullptr;
  if (index >= static_cast<int>(list.size())) index = 0;
  Node* n = list[static_cast<size_t>(index)];
  index = (index + 1) % static_cast<int>(list.size());
  return n;
}

}  // namespace ev
