// Test fixture for anything that runs in a scene: a memory preference store, a simulated
// wall clock, fresh save/statistic state, reset Time, Input and Random, an asset database
// and a scene, all set as the current services and restored afterwards.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/asset_database.h"
#include "engine/game_module.h"
#include "engine/preference_store.h"
#include "engine/scene.h"
#include "engine/wall_clock.h"

namespace ev::test {

class SceneFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Adds assets from JSON text (one asset or a list) and resolves references.
  void AddAssets(const std::string& jsonText);
  // Loads the game's data/ folder ($EMBERVAULT_DATA_DIR, else the source tree's data/).
  void LoadGameData();

  // Created in SetUp (before the test body, so a time scale set by the test is kept).
  Scene& GetScene();
  bool HasScene() const { return scene != nullptr; }
  // Destroys the scene now (OnDisable/OnDestroy run); the next GetScene() builds a fresh one
  // (a first scene resets Time).
  void DestroyScene();
  Node* CreateNode(const std::string& name, Node* parent = nullptr) { return GetScene().CreateNode(name, parent); }

  // Ticks frames of dt real seconds each; the simulated wall clock advances by dt per frame.
  void Step(int frames = 1, double dt = 1.0 / 60);
  // Ticks 60 frames per real second until the given game seconds have passed at the
  // current Time::timeScale. With a time scale of zero it ticks that many real seconds.
  void StepSeconds(double gameSeconds);

  // Installs every game module into the scene, as the app does, with this fixture's runner hooks.
  void BuildGameScene();
  RunnerHooks& Runner() { return runner; }

  MemoryPreferenceStore& Prefs() { return *prefs; }
  SimulatedWallClock& Clock() { return *clock; }
  AssetDatabase& Assets() { return *assets; }

 private:
  std::unique_ptr<MemoryPreferenceStore> prefs;
  std::unique_ptr<SimulatedWallClock> clock;
  std::unique_ptr<AssetDatabase> assets;
  std::unique_ptr<Scene> scene;
  AssetDatabase* previousAssets = nullptr;
  RunnerHooks runner;
};

}  // namespace ev::test
