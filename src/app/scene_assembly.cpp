/*
 * Collects named build steps while static objects are initialized and later runs them against one
 * scene, sorted by their order number.
 */
#include "app/scene_assembly.h"

#include <algorithm>

#include "engine/log.h"

namespace ev {

namespace {
struct Entry {
  int order;
  std::string name;
  SceneAssembly::Step step;
};
std::vector<Entry>& Steps() {
  static std::vector<Entry> s;
  return s;
}
}  // namespace

void SceneAssembly::Register(int order, const std::string& name, Step step) {
  Steps().push_back({order, name, std::move(step)});
}

void SceneAssembly::Build(Scene& scene, AssetDatabase& assets) {
  auto steps = Steps();
  // Sorts a copy, leaving the registered list as it was. Steps with equal order keep their
  // registration sequence, which between .cpp files is not fixed, so steps that depend on each
  // other need different numbers.
  std::stable_sort(steps.begin(), steps.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
  for (auto& s : steps) {
    try {
      s.step(scene, assets);
    } catch (const std::exception& e) {
      Log::Error("Scene step " + s.name + " failed: " + e.what());
    }
  }
}

std::vector<std::string> SceneAssembly::StepNames() {
  auto steps = Steps();
  std::stable_sort(steps.begin(), steps.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
  std::vector<std::string> out;
  for (auto& s : steps) out.push_back(s.name);
  return out;
}

}  // namespace ev
