/*
 * Runs one coroutine that polls the pointer and hands each accepted tap to the registered
 * tappables. Tappables add and remove themselves in a shared list of raw pointers, which the
 * manager does not own, so each must unregister before it dies. TapRoutine decides when a tap
 * happens, DoTap resets the repeat timer and walks a copy of the list, and Reaches applies the
 * collider rule.
 */
#include "combat/tapping/tap_manager.h"

#include <algorithm>

#include "combat/tapping/i_tapable.h"
#include "core/statistic_manager.h"
#include "economy/player_stat_source.h"
#include "economy/stat_type.h"
#include "engine/input.h"
#include "engine/physics2d.h"
#include "engine/prefab.h"
#include "engine/time.h"

namespace ev {

EV_REGISTER_COMPONENT(TapManager, "TapManager");

void TapManager::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  DelayBetweenTaps = JsonGet<float>(f, "DelayBetweenTaps", DelayBetweenTaps);
  ForceEnable = JsonGet<bool>(f, "ForceEnable", ForceEnable);
  ST_TapSpeed = db.Ref<StatType>(f, "ST_TapSpeed", "TapManager");
}

void TapManager::Awake() {
  SetIns(this);
  // A manager made in code still finds the tap speed stat by its usual name.
  if (!ST_TapSpeed)
    if (auto* db = AssetDatabase::Current()) ST_TapSpeed = db->Get<StatType>("ST_TapSpeed");
}

void TapManager::Start() {
  started = true;
  StartRoutine(TapRoutine());
}

// The routine stops with the node; it comes back when the manager is shown again.
void TapManager::OnEnable() {
  // The flag leaves the first launch to Start; if OnEnable ran earlier without it, two loops would
  // poll the pointer.
  if (started) StartRoutine(TapRoutine());
}

void TapManager::OnDestroy() {
  // Destroying a second manager must not clear the instance that replaced it.
  if (Ins() == this) SetIns(nullptr);
}

void TapManager::RegisterTapable(ITapable* t) {
  if (t && std::find(tapables.begin(), tapables.end(), t) == tapables.end()) tapables.push_back(t);
}

void TapManager::UnregisterTapable(ITapable* t) { tapables.erase(std::remove(tapables.begin(), tapables.end(), t), tapables.end()); }

// Without the collider rule a tap anywhere counts. With it, the object must be a Component with a
// collider on its node or below, and one of those must overlap the circle.
bool TapManager::Reaches(ITapable* t, Vec2 world) {
  if (!t->UseColliderForTap()) return true;
  auto* self = dynamic_cast<Component*>(t);
  if (!self) return false;
  std::vector<Collider2D*> own;
  self->GetNode().GetComponentsInChildren<Collider2D>(own);
  if (own.empty()) return false;
  for (Collider2D* hit : Physics2D::Of(self->GetScene())->OverlapCircle(world, t->TapDistance()))
    if (std::find(own.begin(), own.end(), hit) != own.end()) return true;
  return false;
}

void TapManager::DoTap() {
  tapTimer = PlayerStatSource::Get(ST_TapSpeed);
  ++tapCount;
  StatisticManager::AddStatistic(StatisticManager::StatisticTypes::TAPS, "all", 1);
  const Vec2 world = Input::PointerWorldPosition();
  // A copy: a tap may register or remove tappables (a pile that breaks).
  const std::vector<ITapable*> snapshot = tapables;
  for (ITapable* t : snapshot) {
    // An earlier tap in this pass may have unregistered, even destroyed, this one, so the pointer
    // is looked up before it is used.
    if (std::find(tapables.begin(), tapables.end(), t) == tapables.end()) continue;
    if (!t->CanTap()) continue;
    if (!Reaches(t, world)) continue;
    t->Tap(t->DefaultDamage());
  }
}

Routine TapManager::TapRoutine() {
  while (true) {
    // The timer falls only on passes of this loop, not during the wait after a tap. With a delay
    // of 0.25 and a stat of 0.5, a held pointer repeats after about 0.75 seconds; a new press
    // ignores the timer.
    if (tapTimer > 0) tapTimer -= static_cast<float>(Time::deltaTime);
    const bool pressed = Input::pointerDown || (Input::pointerHeld && tapTimer <= 0);
    if (pressed && (ForceEnable || !Input::IsPointerOverUI())) {
      DoTap();
      co_await WaitForSeconds(DelayBetweenTaps);
    } else {
      co_await NextFrame();
    }
  }
}

}  // namespace ev
