/*
 * Gives each test its own preferences, simulated clock, asset database and scene, and resets the
 * process-wide state before and after. The fixture owns the services, while the rest of the code
 * reaches them through their static current pointers. Tests then drive the scene frame by frame
 * with Step or StepSeconds.
 */
#include "support/scene_fixture.h"

#include <cmath>

#include "engine/app_options.h"
#include "app/game_modules.h"
#include "core/save_manager.h"
#include "core/statistic_manager.h"
#include "engine/input.h"
#include "engine/process_reset.h"
#include "engine/random.h"
#include "engine/time.h"

namespace ev::test {

namespace {
void ResetGlobals() { ProcessReset::ResetAll(); }
}  // namespace

void SceneFixture::SetUp() {
  prefs = std::make_unique<MemoryPreferenceStore>();
  PreferenceStore::SetCurrent(prefs.get());
  clock = std::make_unique<SimulatedWallClock>();
  WallClock::SetCurrent(clock.get());
  assets = std::make_unique<AssetDatabase>();
  previousAssets = AssetDatabase::Current();
  AssetDatabase::SetCurrent(assets.get());
  ResetGlobals();
  scene = std::make_unique<Scene>("Test");
}

void SceneFixture::TearDown() {
  // The scene goes first: its components' OnDestroy still reads the services.
  DestroyScene();
  ResetGlobals();
  // The current pointers are put back before the objects are freed, so none is left pointing at a
  // dead service.
  AssetDatabase::SetCurrent(previousAssets);
  WallClock::SetCurrent(nullptr);
  PreferenceStore::SetCurrent(nullptr);
  assets.reset();
  clock.reset();
  prefs.reset();
}

void SceneFixture::AddAssets(const std::string& jsonText) {
  assets->AddJsonText(jsonText, "<fixture>");
  assets->Resolve();
}

void SceneFixture::LoadGameData() {
  auto dir = ResolveContentDir(std::nullopt);
  // A failed ASSERT_TRUE leaves only this function; the calling test carries on unless it checks
  // for the failure.
  ASSERT_TRUE(assets->LoadDirectory(dir)) << "game data folder not found: " << dir;
}

Scene& SceneFixture::GetScene() {
  if (!scene) scene = std::make_unique<Scene>("Test");
  return *scene;
}

void SceneFixture::DestroyScene() { scene.reset(); }

void SceneFixture::BuildGameScene() {
  runner.Clear();
  RegisterRunnerBasics(runner);
  // The ev:: prefix is needed: without it the name would find this method itself.
  ev::BuildGameScene(GetScene(), Assets(), runner);
}

void SceneFixture::Step(int frames, double dt) {
  Scene& s = GetScene();
  for (int i = 0; i < frames; ++i) {
    // The clock moves first, so components ticked in this frame already see its new time.
    clock->Advance(dt);
    s.Tick(dt);
  }
}

void SceneFixture::StepSeconds(double gameSeconds) {
  const double dt = 1.0 / 60;
  // With time stopped the loop below would never reach its target, so frames are counted instead:
  // 1 second gives 60.
  if (Time::timeScale <= 0) {
    Step(static_cast<int>(std::ceil(gameSeconds / dt - 1e-9)), dt);
    return;
  }
  const double target = Time::time + gameSeconds;
  // A small tolerance so 1 second at 60 frames is 60 frames, not 61.
  while (Time::time + 1e-9 < target) Step(1, dt);
}

}  // namespace ev::test
