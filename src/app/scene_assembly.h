// The game scene is assembled from steps that each subsystem registers for itself
// (EV_SCENE_STEP in its own .cpp), run in order. Lower order runs first.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/prefab.h"

namespace ev {

class Scene;
class AssetDatabase;

struct SceneAssembly {
  using Step = std::function<void(Scene&, AssetDatabase&)>;
  static void Register(int order, const std::string& name, Step step);
  // Runs every step; a step that throws is logged and skipped.
  static void Build(Scene& scene, AssetDatabase& assets);
  static std::vector<std::string> StepNames();
};

namespace detail {
struct SceneStepRegistrar {
  SceneStepRegistrar(int order, const char* name, SceneAssembly::Step s) {
    SceneAssembly::Register(order, name, std::move(s));
  }
};
}  // namespace detail

#define EV_SCENE_STEP(order, name, fn) \
  static ::ev::detail::SceneStepRegistrar EV_CONCAT(evSceneStep_, __COUNTER__)(order, name, fn)

}  // namespace ev
