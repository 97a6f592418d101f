/*
 * Turns the zone's pile templates into placed piles and decides which drones are awake.
 * GetCurrentResourcePiles refreshes the kinds through ReadKinds, and SpawnPiles filters them by
 * wave, picks a kind and a free cell for each new pile and has PlacePile fetch it from the object
 * pool. The events subscribed in OnEnable drive this after Start has made the first set. Drones
 * are created once in Awake and from then on only switched on and off by the ActivateDrones
 * routine. Breaking piles reach back here through the static harvest hook, which ends in CastFrom.
 */
#include "production/resource_pile_manager.h"

#include <algorithm>
#include <cmath>

#include "combat/entity.h"
#include "combat/skill.h"
#include "core/helper.h"
#include "engine/object_pool.h"
#include "economy/player_stat_source.h"
#include "economy/stat_type.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "production/drone.h"
#include "production/resource_pile.h"
#include "run/area_info.h"
#include "run/area_manager.h"
#include "run/camera_controller.h"
#include "run/game_manager.h"
#include "run/run_json.h"
#include "run/spawn_manager.h"
#include "run/wave_manager.h"

namespace ev {

EV_REGISTER_COMPONENT(ResourcePileManager, "ResourcePileManager");

void ResourcePileManager::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  const char* owner = "ResourcePileManager";
  ST_Drone_Mining_Speed = db.Ref<StatType>(f, "ST_Drone_Mining_Speed", owner);
  ST_Drone_Mining_Damage = db.Ref<StatType>(f, "ST_Drone_Mining_Damage", owner);
  ST_Drone_Movement_Speed = db.Ref<StatType>(f, "ST_Drone_Movement_Speed", owner);
  ST_Drone_Tap_Damage = db.Ref<StatType>(f, "ST_Drone_Tap_Damage", owner);
  ST_Drone_Count = db.Ref<StatType>(f, "ST_Drone_Count", owner);
  FakeEntityPtr = db.Ref<Prefab>(f, "FakeEntityPtr", owner);
  ExtraYDist = JsonGet<float>(f, "ExtraYDist", ExtraYDist);
  PilesPerEncounter = runjson::IntPair(f, "PilesPerEncounter", PilesPerEncounter);
  SpawnDistanceMin = JsonGet<float>(f, "SpawnDistanceMin", SpawnDistanceMin);
  SpawnDistanceMax = JsonGet<float>(f, "SpawnDistanceMax", SpawnDistanceMax);
  DronePrefab = db.Ref<Prefab>(f, "DronePrefab", owner);
  // Bounds how many drone objects Awake creates, whatever the content asks for.
  DroneSlots = std::clamp(JsonGet<int32_t>(f, "DroneSlots", DroneSlots), 0, 64);
}

void ResourcePileManager::Awake() {
  SetIns(this);
  if (DronePrefab) {
    for (int i = 0; i < DroneSlots; ++i) {
      Node* n = GetScene().Instantiate(*DronePrefab, &GetNode());
      n->name = "Drone" + std::to_string(i + 1);
      // The slots come out at -1.35, -0.45, 0.45 and 1.35; the fifth drone shares the first one's.
      if (Drone* d = n->GetComponent<Drone>()) {
        // Parked drones line up side by side rather than on one spot.
        d->ParkingSlotX = (static_cast<float>(i % 4) - 1.5f) * 0.9f;
        Drones.push_back(d);
      } else {
        // The node stays in the scene, but outside Drones the count stat never reaches it, so it
        // remains switched off.
        Log::Warning("Drone prefab " + DronePrefab->name + " has no Drone component");
      }
      n->SetActive(false);  // the drone-count stat switches them on
    }
  }
  if (FakeEntityPtr) {
    Node* n = GetScene().Instantiate(*FakeEntityPtr, &GetNode());
    caster.Reset(n->GetComponent<Entity>());
    if (!caster) Log::Warning("Harvest caster " + FakeEntityPtr->name + " has no entity component");
  }
  // The hook is a plain function pointer, so the lambda can capture nothing and looks the manager
  // up when a pile breaks.
  ResourcePile::SetHarvestCaster([](ResourcePile& pile, Skill* skill) {
    if (ResourcePileManager* m = Ins()) m->CastFrom(pile, skill);
  });
}

void ResourcePileManager::Start() {
  GetCurrentResourcePiles();
  // A stat update may already have started an activation; two running at once would both switch
  // the same drones.
  StopRoutine(activation);
  activation = StartRoutine(ActivateDrones());
}

void ResourcePileManager::OnEnable() {
  // The handlers capture this, so OnDisable drops them all; clearing here as well keeps a repeated
  // enable from doubling them.
  subscriptions.clear();
  subscriptions.emplace_back(GameManager::OnWaveTransition(), [this] { ResetPiles(); });
  subscriptions.emplace_back(AreaManager::OnAreaChanged(), [this] { GetCurrentResourcePiles(); });
  subscriptions.emplace_back(GameManager::OnStartMoving(), [this] { StartMoving(); });
  subscriptions.emplace_back(GameManager::OnStopMoving(), [this] { StopMoving(); });
  if (ST_Drone_Count) subscriptions.emplace_back(ST_Drone_Count->OnStatUpdated, [this](StatType*) { UpdateDroneCount(); });
}

void ResourcePileManager::OnDisable() { subscriptions.clear(); }

void ResourcePileManager::OnDestroy() {
  ResourcePile::SetHarvestCaster(nullptr);
  if (Ins() == this) SetIns(nullptr);
}

// Works on the template's JSON without creating a pile. Kinds that pass have a positive weight and
// at least one resource entry, which the weighted pick in SpawnPiles builds on.
std::vector<ResourcePileManager::PileKind> ResourcePileManager::ReadKinds(const std::vector<const Prefab*>& templates) {
  std::vector<PileKind> out;
  for (const Prefab* p : templates) {
    if (!p) continue;
    const json* c = p->FindComponent("ResourcePile");
    if (!c) {
      Log::Warning("Pile kind " + p->name + " has no ResourcePile component; it is never placed");
      continue;
    }
    PileKind k;
    k.Template = p;
    // The defaults here and on the next line repeat those of ResourcePile, because its Deserialize
    // is not involved; change them together.
    k.Weight = JsonGet<int32_t>(*c, "Weight", 1);
    k.AllowedWaves = runjson::IntPair(*c, "AllowedWaves", {-1, -1});
    auto res = c->find("Resources");
    if (res == c->end() || !res->is_array() || res->empty()) {
      Log::Warning("Pile kind " + p->name + " pays no resources; it is never placed");
      continue;
    }
    if (k.Weight <= 0) {
      Log::Warning("Pile kind " + p->name + " has weight " + std::to_string(k.Weight) + "; it is never placed");
      continue;
    }
    out.push_back(k);
  }
  return out;
}

void ResourcePileManager::GetCurrentResourcePiles() {
  AreaManager* am = AreaManager::Ins();
  const HeroesAreaInfo* zone = am ? am->GetCurrentInfo() : nullptr;
  // Without a zone the list is empty, and SpawnPiles then clears the old piles and places none.
  kinds = ReadKinds(zone ? zone->ResourcePiles : std::vector<const Prefab*>{});
  SpawnPiles(0);
}

Rect ResourcePileManager::ViewArea() const {
  if (const CameraController* cc = CameraController::Ins()) {
    const auto& v = cc->CurrentViewArea;
    // A view without width or height counts as no view and gives the default rectangle.
    if (v[2] > v[0] && v[3] > v[1]) return {v[0], v[1], v[2], v[3]};
  }
  return {-10, -13, 10, 13};
}

void ResourcePileManager::SpawnPiles(float extraDist) {
  const WaveManager* wm = WaveManager::Ins();
  const int wave = wm ? wm->GetWaveCurrent() : 1;
  std::vector<PileKind> candidates;
  for (const PileKind& k : kinds)
    if (ResourcePile::WaveAllowed(k.AllowedWaves, wave)) candidates.push_back(k);

  // Last encounter's piles go back to the pool.
  for (Ref<ResourcePile>& r : piles)
    if (ResourcePile* p = r.Get()) {
      // Done before the early returns below, so an encounter that places nothing still loses the
      // old piles, and before placement, so the pool can hand them out again.
      p->Disable();
      p->GetNode().SetActive(false);
    }
  piles.clear();
  occupied.clear();

  int lo = PilesPerEncounter.first, hi = PilesPerEncounter.second;
  if (hi < lo) std::swap(lo, hi);
  // Both ends can come up: (1, 4) gives one to four piles, and a range that includes 0 may give
  // none.
  const int n = Random::Range(lo, hi + 1);
  if (n <= 0 || candidates.empty()) return;
  if (!ObjectPool::Ins()) {
    Log::Warning("No object pool in the scene; no resource piles are placed");
    return;
  }
  const CameraController* cc = CameraController::Ins();
  const float W = cc ? cc->PlayArea[CameraController::RIGHT] : 10.0f;
  const SpawnManager* sm = SpawnManager::Ins();
  // With the defaults this is 20 + 0 + 80 = 100, so the rows run from y = 0 to y = 99 in steps of
  // 3.
  const float depth = ExtraYDist + extraDist + static_cast<float>(sm ? sm->EndYLevel : 80);
  for (int i = 0; i < n; ++i) {
    const int pick = Helper::GetWeightedIndex(candidates, [](const PileKind& k) { return k.Weight; });
    if (pick < 0) break;
    std::optional<std::pair<int, int>> cell;
    for (int attempt = 0; attempt < 9 && !cell; ++attempt) {
      // With W = 10 and the default distances, x is drawn from 3 to 9 and becomes column 1, 2 or
      // 3. The coin toss below mirrors it to the left half of the time.
      int gx = Helper::RoundToInt(Random::Range(W * SpawnDistanceMin, W * SpawnDistanceMax) / 3.0f);
      const int gy = Helper::RoundToInt(Random::Range(0.0f, depth) / 3.0f);
      if (Random::Value() < 0.5f) gx = -gx;
      const std::pair<int, int> c{3 * gx, 3 * gy};
      if (!occupied.count(c)) cell = c;
    }
    if (!cell) continue;  // nine taken cells in a row: this pile is left out
    // Cells are 3 apart and the shift is at most 1 each way, so piles in neighbouring columns or
    // rows stay at least 1 unit apart on that axis.
    const Vec2 at{cell->first + Random::Range(-1.0f, 1.0f), cell->second + Random::Range(-1.0f, 1.0f)};
    // A cell is taken only once its pile exists, so a failed fetch leaves it free for the next
    // one.
    if (PlacePile(candidates[static_cast<size_t>(pick)].Template, at)) occupied.insert(*cell);
  }
}

// Returns null without a pool, a kind or a pile component. It reserves no cell; that is left to
// SpawnPiles.
ResourcePile* ResourcePileManager::PlacePile(const Prefab* kind, Vec2 position) {
  ObjectPool* pool = ObjectPool::Ins();
  Node* node = pool && kind ? pool->GetObject(kind) : nullptr;
  ResourcePile* pile = node ? node->GetComponent<ResourcePile>() : nullptr;
  if (!pile) return nullptr;
  node->SetPosition(position);
  piles.emplace_back(pile);
  return pile;
}

// Broken piles stay listed until the next SpawnPiles, so callers that need a whole one must check
// Standing.
std::vector<ResourcePile*> ResourcePileManager::CurrentPiles() const {
  std::vector<ResourcePile*> out;
  for (const Ref<ResourcePile>& r : piles)
    if (ResourcePile* p = r.Get()) out.push_back(p);
  return out;
}

ResourcePile* ResourcePileManager::GetNearestResourcePile(Vec2 pos, bool ignoreOccupied) const {
  const Rect view = ViewArea();
  ResourcePile* best = nullptr;
  float bestDist = 0;
  for (const Ref<ResourcePile>& r : piles) {
    ResourcePile* p = r.Get();
    // Rubble fails the first test and a hidden pile the last. The view test below leaves out piles
    // placed far ahead until the camera reaches them.
    if (!p || !p->Standing() || !p->IsActiveAndEnabled()) continue;
    if (p->BeingMined && !ignoreOccupied) continue;
    if (!Helper::RectContains(view, p->Position())) continue;
    const float d = Vec2::Distance(pos, p->Position());
    if (!best || d < bestDist) {
      best = p;
      bestDist = d;
    }
  }
  return best;
}

int ResourcePileManager::ActiveDroneTarget() const {
  const float v = ST_Drone_Count ? PlayerStatSource::Get(ST_Drone_Count) : 0.0f;
  if (!std::isfinite(v) || v < 0) return 0;
  // A stat of 3.9 gives 3. The cap keeps the conversion to int defined for huge values.
  return static_cast<int>(std::min(v, 1e6f));
}

// May lag behind ActiveDroneTarget while the activation routine is still working through the list.
int ResourcePileManager::ActiveDroneCount() const {
  int n = 0;
  for (const Drone* d : Drones)
    if (d && d->GetNode().ActiveSelf()) ++n;
  return n;
}

void ResourcePileManager::UpdateDroneCount() {
  StopRoutine(activation);
  activation = StartRoutine(ActivateDrones());
}

// One drone a frame, so a jump of the count does not start them all in one frame.
Routine ResourcePileManager::ActivateDrones() {
  co_await NextFrame();
  // Read once per pass, so a later change must restart the routine, as UpdateDroneCount does. With
  // a target of 2 and five drones, the first two go on and the other three off.
  const int c = ActiveDroneTarget();
  for (size_t i = 0; i < Drones.size(); ++i) {
    if (Drone* d = Drones[i]) d->GetNode().SetActive(static_cast<int>(i) < c);
    co_await NextFrame();
  }
}

void ResourcePileManager::StartMoving() {
  for (Drone* d : Drones)
    if (d && d->GetNode().ActiveSelf()) d->ResetForMarch();
}

void ResourcePileManager::StopMoving() {
  // Setting off only resets the drones; on stopping, their behaviour is restarted as well.
  for (Drone* d : Drones)
    if (d && d->GetNode().ActiveSelf()) {
      d->ResetForMarch();
      d->RestartBehaviour();
    }
}

void ResourcePileManager::CastFrom(ResourcePile& pile, Skill* skill) {
  Entity* e = caster.Get();
  if (!e || !skill) return;
  // The one caster serves all piles. ExecuteSkill is given no position, so the caster has to stand
  // at the pile first.
  e->GetNode().SetPosition(pile.Position());
  e->ExecuteSkill(skill);
}

}  // namespace ev
