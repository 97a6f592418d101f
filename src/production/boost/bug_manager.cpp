/*
 * Flies one bat instance over and over: Awake creates it, the Spawning loop activates it through
 * CreateBug, and a tap comes back through tapWatch, which counts it and opens the offer panel if
 * one is installed. GetNextLoot is independent of the flight and rolls when asked.
 */
#include "production/boost/bug_manager.h"

#include "core/helper.h"
#include "economy/loot.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefab.h"
#include "engine/presentation/camera2d.h"
#include "engine/scene.h"
#include "production/boost/glow_bat.h"

namespace ev {

EV_REGISTER_ASSET(BugSettings, "BugSettings");

void BugSettings::Load(const json& f, AssetDatabase& db) {
  MinutesBeforeSpawn = JsonGet<int32_t>(f, "MinutesBeforeSpawn", 3);
  LootPools = db.RefList<LootPool>(f, "LootPools", name);
  GlowBatPrefab = db.Ref<Prefab>(f, "GlowBat", name);
}

BugManager::BugManager(const BugSettings* s) {
  if (!s) return;
  MinutesBeforeSpawn = s->MinutesBeforeSpawn;
  LootPools = s->LootPools;
  batPrefab = s->GlowBatPrefab;
}

void BugManager::Awake() {
  SetIns(this);
  if (!GlowBatPtr && batPrefab) {
    // The bat becomes a child of this node, so it moves along when LateUpdate follows the camera.
    // A bat already set is kept.
    Node* n = GetScene().Instantiate(*batPrefab, &GetNode());
    GlowBatPtr = n ? n->GetComponent<GlowBat>() : nullptr;
    if (!GlowBatPtr) Log::Warning("The bug prefab " + batPrefab->name + " has no GlowBat; no bugs fly");
  }
  if (GlowBatPtr) {
    // It stays inactive until the first CreateBug.
    GlowBatPtr->GetNode().SetActive(false);
    tapWatch = Subscription(GlowBatPtr->OnTapped, [this] {
      ++bugsTapped;
      if (AdPanel) AdPanel->Show();
    });
  }
}

void BugManager::Start() {
  // Zero or less would leave the Spawning loop without a real wait between bugs.
  if (MinutesBeforeSpawn <= 0) {
    Log::Warning("Bugs spawn every " + std::to_string(MinutesBeforeSpawn) + " minutes; reading it as 3");
    MinutesBeforeSpawn = 3;
  }
  StartRoutine(Spawning());
}

void BugManager::OnDestroy() {
  tapWatch.Reset();
  if (Ins() == this) SetIns(nullptr);
}

void BugManager::LateUpdate() {
  // The bat's positions are relative to the middle of the view.
  if (Camera2D* cam = Camera2D::Main()) {
    const Vec3 c = cam->GetNode().Position();
    // The node keeps its own z, so following the camera does not change its depth.
    GetNode().SetPosition(Vec3{c.x, c.y, GetNode().Position().z});
  }
}

Routine BugManager::Spawning() {
  for (;;) {
    co_await WaitForSecondsRealtime(MinutesBeforeSpawn * 60.0);
    CreateBug();
  }
}

void BugManager::CreateBug() {
  if (!GlowBatPtr) return;
  ++bugsCreated;
  GlowBatPtr->Activate();
}

std::unique_ptr<LootEntry> BugManager::GetNextLoot() const {
  LootPool* pool = Helper::GetWeightedItem(LootPools);
  if (!pool) return nullptr;
  std::vector<LootEntry*> rolled = pool->RollEntries(1);
  if (rolled.empty() || !rolled.front()) return nullptr;
  // The caller owns the clone; the pool's entry stays as it is.
  return rolled.front()->Clone();
}

}  // namespace ev
