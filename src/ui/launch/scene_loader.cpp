/*
 * Keeps the table of scene builders and at most one pending switch in function-local statics,
 * which exist from their first use. Builders must be registered before a scene is built or
 * requested, as a request for an unknown name is dropped with a warning. A request just records
 * the name until TakePendingSwitch hands it over.
 */
#include "ui/launch/scene_loader.h"

#include <map>

#include "engine/log.h"
#include "engine/scene.h"

namespace ev {

namespace {
std::map<std::string, Scenes::Builder>& Builders() {
  static std::map<std::string, Scenes::Builder> b;
  return b;
}
std::optional<std::string>& Pending() {
  static std::optional<std::string> p;
  return p;
}
}  // namespace

void Scenes::RegisterBuilder(const std::string& name, Builder builder) { Builders()[name] = std::move(builder); }

bool Scenes::Exists(const std::string& name) { return Builders().count(name) > 0; }

void Scenes::Build(Scene& scene, AssetDatabase& assets) {
  const std::string& name = scene.Name();
  auto it = Builders().find(name);
  if (it == Builders().end()) {
    Log::Warning("Unknown scene \"" + name + "\"; building the game scene instead");
    it = Builders().find(kMain);
    if (it == Builders().end()) return Log::Error("No game scene builder is registered");
  }
  // A builder that throws leaves the scene with whatever it had added so far; the log is the one
  // sign of it.
  try {
    it->second(scene, assets);
  } catch (const std::exception& e) {
    Log::Error("Building scene " + name + " failed: " + e.what());
  }
}

void Scenes::RequestSwitch(const std::string& name) {
  if (!Exists(name)) return Log::Warning("Unknown scene \"" + name + "\"; staying in this scene");
  // A later request in the same frame replaces an earlier one.
  Pending() = name;
}

std::optional<std::string> Scenes::TakePendingSwitch() {
  // Copied before the reset, so a second call returns nothing.
  auto p = Pending();
  Pending().reset();
  return p;
}

const std::optional<std::string>& Scenes::PendingSwitch() { return Pending(); }

void Scenes::Reset() {
  Pending().reset();
  Builders().clear();
}

void SceneLoader::Start() {
  preloaded = Scenes::Exists(sceneName);
  if (!preloaded) Log::Warning("Scene \"" + sceneName + "\" does not exist; the story cannot end there");
}

void SceneLoader::LoadScene() { Scenes::RequestSwitch(sceneName); }

}  // namespace ev
