/*
 * Releases the enemies of each wave. UpdateSpawnGroups takes the zone's lists, and
 * RollEnemiesForWave picks a normal, a tough and a boss group from them, resets the wave's
 * counters and starts two routines: one releases normal groups by time, the other tough groups and
 * finally the boss group by camera height. Both go through TriggerNextGroup to SpawnEntityGroup,
 * at once or by way of DelayedRelease. A zone change stops the routines without starting new ones,
 * so a roll has to follow it before anything is released again.
 */
#include "run/spawn_manager.h"

#include <algorithm>
#include <cmath>

#include "combat/aura_controller.h"
#include "combat/aura_object.h"
#include "combat/combat_context.h"
#include "combat/entity.h"
#include "combat/entity_manager.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "run/area_info.h"
#include "run/area_manager.h"
#include "run/camera_controller.h"
#include "run/game_manager.h"
#include "run/wave_manager.h"

namespace ev {

EV_REGISTER_COMPONENT(SpawnManager, "SpawnManager");

namespace {
constexpr float kPi = 3.14159265358979f;

// A missing or non-array field gives an empty list, which later means no random auras. Entries
// that are not objects are skipped.
std::vector<AuraRequirement> ReadRequirements(const json& f, const char* field) {
  std::vector<AuraRequirement> out;
  auto it = f.find(field);
  if (it == f.end() || !it->is_array()) return out;
  for (const auto& r : *it) {
    if (!r.is_object()) continue;
    AuraRequirement req;
    req.MinWave = JsonGet<int32_t>(r, "MinWave", 0);
    req.MinAuras = JsonGet<int32_t>(r, "MinAuras", 0);
    req.MaxAuras = JsonGet<int32_t>(r, "MaxAuras", 0);
    out.push_back(req);
  }
  return out;
}

int CurrentWave() {
  WaveManager* wm = WaveManager::Ins();
  return wm ? wm->GetWaveCurrent() : CombatContext::CurrentWave();
}
}  // namespace

// The event is a static inside the function, so it is created on first use and listeners can
// subscribe before a spawner exists.
Event<EntityGroupData*, const std::vector<Entity*>&>& SpawnManager::OnGroupSpawned() {
  static Event<EntityGroupData*, const std::vector<Entity*>&> e;
  return e;
}
Event<>& SpawnManager::OnSpawnedEverything() {
  static Event<> e;
  return e;
}

void SpawnManager::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  const std::string owner = "SpawnManager";
  Auras = db.RefList<AuraObject>(f, "Auras", owner);
  ChampionAuraRequirements = ReadRequirements(f, "ChampionAuraRequirements");
  BossAuraRequirements = ReadRequirements(f, "BossAuraRequirements");
  ChampionHealthIndicator = db.Ref<Prefab>(f, "ChampionHealthIndicator", owner);
  BossHealthIndicator = db.Ref<Prefab>(f, "BossHealthIndicator", owner);
  SpawnDelay = JsonGet<float>(f, "SpawnDelay", SpawnDelay);
  SpawnNextIfEnemyDies = JsonGet<bool>(f, "SpawnNextIfEnemyDies", SpawnNextIfEnemyDies);
  MaxEnemies = JsonGet<int32_t>(f, "MaxEnemies", MaxEnemies);
  EndYLevel = JsonGet<int32_t>(f, "EndYLevel", EndYLevel);
  SuperBossInterval = JsonGet<int32_t>(f, "SuperBossInterval", SuperBossInterval);
  ChampionScale = JsonGet<float>(f, "ChampionScale", ChampionScale);
  BossScale = JsonGet<float>(f, "BossScale", BossScale);
  specialSpawnStep = JsonGet<float>(f, "specialSpawnStep", specialSpawnStep);
}

void SpawnManager::Awake() { SetIns(this); }

void SpawnManager::OnDestroy() {
  // Clears the instance only if it is still this one, so a spawner destroyed late does not
  // unregister its successor.
  if (Ins() == this) SetIns(nullptr);
}

void SpawnManager::OnEnable() {
  // The flag keeps a repeated enable from subscribing twice, which would count each kill double.
  if (subscribed) return;
  deathToken = Subscription(EntityManager::OnEntityDeath(), [this] { ForceSpawnNext(); });
  killToken = Subscription(EntityManager::OnEnemyKilled(), [this](Entity*) { ++ZombiesKilledThisWave; });
  stopToken = Subscription(GameManager::OnStopMoving(), [this] { RollEnemiesForWave(); });
  areaToken = Subscription(AreaManager::OnAreaChanged(), [this] { UpdateSpawnGroups(); });
  subscribed = true;
}

void SpawnManager::OnDisable() {
  if (!subscribed) return;
  deathToken.Reset();
  killToken.Reset();
  stopToken.Reset();
  areaToken.Reset();
  subscribed = false;
}

// Puts the highest MinWave first, because RandomAuraCount takes the first entry the wave has
// reached. Entries with equal MinWave keep their authored order.
void SpawnManager::SortRequirements() {
  auto byWave = [](const AuraRequirement& a, const AuraRequirement& b) { return a.MinWave > b.MinWave; };
  std::stable_sort(BossAuraRequirements.begin(), BossAuraRequirements.end(), byWave);
  std::stable_sort(ChampionAuraRequirements.begin(), ChampionAuraRequirements.end(), byWave);
}

void SpawnManager::Start() {
  SortRequirements();
  // Must come before the roll, which picks from the lists filled here.
  UpdateSpawnGroups();
  RollEnemiesForWave();
}

void SpawnManager::Update() { FurthestPos = std::max(FurthestPos, CameraHeight()); }

float SpawnManager::CameraHeight() const {
  if (CameraController* cc = CameraController::Ins()) return cc->Height();
  return CombatContext::GetField().cameraPosition.y;
}

Vec2 SpawnManager::CameraPosition() const {
  if (CameraController* cc = CameraController::Ins()) return cc->GetNode().Position2D();
  return CombatContext::GetField().cameraPosition;
}

// Extrapolates the releases so far to the whole climb: 20 enemies by height 50 of an EndYLevel of
// 100 predict 40.
int SpawnManager::PredictedZombiesSpawnedThisWave() const {
  // No climb yet means no rate to extrapolate from: nothing is predicted.
  if (FurthestPos <= 0 || EndYLevel <= 0 || ZombiesSpawnedThisWave <= 0) return 0;
  const double fraction = static_cast<double>(FurthestPos) / static_cast<double>(EndYLevel);
  return Helper::RoundToInt(static_cast<double>(ZombiesSpawnedThisWave) / fraction);
}

// Caps the prediction by the actual kills: 40 predicted with 12 killed gives 12, so a loss never
// yields more units than were killed.
int SpawnManager::LossPayoutUnits() const {
  return std::min(PredictedZombiesSpawnedThisWave(), std::max(0, ZombiesKilledThisWave));
}

void SpawnManager::UpdateSpawnGroups() {
  NormalGroups.clear();
  ToughGroups.clear();
  BossGroups.clear();
  SuperBossGroups.clear();
  AreaManager* am = AreaManager::Ins();
  if (HeroesAreaInfo* info = am ? am->GetCurrentInfo() : nullptr) {
    NormalGroups = info->NormalEnemiesSpawnList;
    ToughGroups = info->ToughEnemiesSpawnList;
    BossGroups = info->BossSpawnList;
    SuperBossGroups = info->SuperBossSpawnList;
  }
  // Also cancels delayed releases still waiting, so groups of the old zone do not appear in the
  // new one.
  StopAllRoutines();
}

// Picks by weight among the groups allowed at this wave, then from the whole list if that yields
// nothing. The caller owns the returned copy, which is separate from the zone's group; null means
// this part of the wave stays empty.
std::unique_ptr<SpawnGroup> SpawnManager::Roll(const std::vector<SpawnGroup*>& list, int wave, const char* what) const {
  std::vector<SpawnGroup*> allowed;
  for (SpawnGroup* g : list)
    if (g && g->AllowedAt(wave)) allowed.push_back(g);
  SpawnGroup* pick = Helper::GetWeightedItem(allowed);
  if (!pick && !list.empty()) {
    // Without a fallback the wave would never finish spawning and never end.
    Log::Warning(std::string("No ") + what + " spawn group is allowed at wave " + std::to_string(wave) +
                 "; picking from the whole list");
    pick = Helper::GetWeightedItem(list);
  }
  if (!pick) {
    Log::Warning(std::string("The zone has no ") + what + " spawn groups; that part of the wave releases nothing");
    return nullptr;
  }
  return std::make_unique<SpawnGroup>(*pick);
}

void SpawnManager::RollEnemiesForWave() {
  const int w = CurrentWave();
  tempNormalSpawnGroup = Roll(NormalGroups, w, "normal");
  tempToughSpawnGroup = Roll(ToughGroups, w, "tough");
  // An interval of 10 makes waves 10, 20 and 30 super boss waves. An interval of 0 or less turns
  // them off and keeps the remainder from dividing by zero.
  const bool super = SuperBossInterval > 0 && w % SuperBossInterval == 0;
  tempBossSpawnGroup = super ? Roll(SuperBossGroups, w, "super boss") : Roll(BossGroups, w, "boss");
  spawnedEverything = false;
  endGroupUnits.clear();
  // Delayed end groups that would have counted this down are stopped below, so the new wave starts
  // from 0.
  endGroupPending = 0;
  ZombiesSpawnedThisWave = 0;
  ZombiesKilledThisWave = 0;
  tempSpawnDelay = 0;
  // The old routines must end before new ones start, or two waves would release side by side.
  StopAllRoutines();
  if (!GetNode().ActiveInHierarchy()) return;
  StartRoutine(NormalRoutine());
  StartRoutine(CheckpointRoutine());
}

void SpawnManager::ForceSpawnNext() {
  // Fills the timer up to the limit, so NormalRoutine's wait ends at the next frame that adds any
  // time.
  if (SpawnNextIfEnemyDies) tempSpawnDelay = SpawnDelay;
}

Routine SpawnManager::NormalRoutine() {
  while (true) {
    // Normal releases end 10 units below the end level, at 90 for an EndYLevel of 100. The height
    // is checked once per round, not during the wait.
    if (CameraHeight() >= static_cast<float>(EndYLevel - 10)) co_return;
    EntityManager* em = EntityManager::Ins();
    const size_t living =
        em ? em->GetAllEntitiesOfType(Entity::FactionTypes::ENEMY, true, false).value_or(std::vector<Entity*>{}).size()
           : 0;
    // The limit is checked before a whole group, so the group may pass it: with MaxEnemies 30 and
    // 29 living, a group of 5 makes 34. A full field skips this release but still waits out the
    // delay. The clamp keeps a negative limit from turning into a huge unsigned number.
    if (living < static_cast<size_t>(std::max(0, MaxEnemies)))
      TriggerNextGroup(tempNormalSpawnGroup.get(), CameraPosition());
    while (true) {
      co_await NextFrame();
      tempSpawnDelay += static_cast<float>(Time::deltaTime);
      if (tempSpawnDelay > SpawnDelay) break;
    }
    tempSpawnDelay = 0;
  }
}

std::vector<float> SpawnManager::CheckpointHeights() const {
  std::vector<float> out;
  // A step of 0 would never pass the end level.
  const int step = std::max(1, Helper::RoundToInt(specialSpawnStep * static_cast<float>(EndYLevel)));
  // With specialSpawnStep 0.25 and EndYLevel 100 the step is 25 and the heights are 25, 50 and 75.
  // The end level itself is left out because the boss group comes there.
  for (int next = step; EndYLevel - step >= next; next += step) out.push_back(static_cast<float>(next));
  return out;
}

Routine SpawnManager::CheckpointRoutine() {
  // The height starts over with the wave's spawn count, since the prediction divides one by the
  // other.
  FurthestPos = 0;
  // Heights are worked through in order, so a camera already past several of them still triggers
  // the tough group once for each.
  for (const float target : CheckpointHeights()) {
    co_await WaitUntil([this, target] { return CameraHeight() >= target; });
    TriggerNextGroup(tempToughSpawnGroup.get(), CameraPosition());
  }
  const float end = static_cast<float>(EndYLevel);
  co_await WaitUntil([this, end] { return CameraHeight() >= end; });
  TriggerNextGroup(tempBossSpawnGroup.get(), CameraPosition(), true);
  // With delayed end groups outstanding, the last DelayedRelease reports instead. Without a boss
  // group nothing is pending, so the wave counts as fully spawned right here.
  if (endGroupPending == 0) EndGroupReleased();
}

void SpawnManager::EndGroupReleased() {
  // Set before the event, so a listener that asks EndGroupDefeated already gets an answer for the
  // finished release.
  spawnedEverything = true;
  OnSpawnedEverything().Raise();
}

// Looks only at units of the end group; leftover normal and tough enemies do not matter. A unit
// whose reference no longer resolves counts as defeated, and an empty end group is defeated as
// soon as everything has spawned.
bool SpawnManager::EndGroupDefeated() const {
  if (!spawnedEverything) return false;
  for (const Ref<Entity>& r : endGroupUnits)
    if (Entity* e = r.Get(); e && !e->IsDead()) return false;
  return true;
}

// Returns only the units released right away; those of delayed groups are missing from the result.
// A null group releases nothing.
std::vector<Entity*> SpawnManager::TriggerNextGroup(const SpawnGroup* group, Vec2 offset, bool endGroup) {
  std::vector<Entity*> out;
  if (!group) return out;
  auto release = [&](EntityGroupData* g) {
    if (!g) return;
    if (g->SpawnDelay != 0) {
      if (GetNode().ActiveInHierarchy()) {
        // Counted before the routine starts, so its countdown can never come before the count.
        if (endGroup) ++endGroupPending;
        StartRoutine(DelayedRelease(group, g, offset, g->SpawnDelay, endGroup));
      }
      return;
    }
    auto units = SpawnEntityGroup(*group, *g, offset);
    if (endGroup) endGroupUnits.insert(endGroupUnits.end(), units.begin(), units.end());
    out.insert(out.end(), units.begin(), units.end());
  };
  // SINGLE releases one entity group chosen by weight, any other type releases all of them.
  if (group->SpawnType == SpawnGroup::SpawnTypes::SINGLE) {
    release(Helper::GetWeightedItem(group->Groups));
  } else {
    for (EntityGroupData* g : group->Groups) release(g);
  }
  return out;
}

// The offset is the camera position at the trigger, so the units appear around that spot even if
// the camera has climbed on during the delay.
Routine SpawnManager::DelayedRelease(const SpawnGroup* group, EntityGroupData* g, Vec2 offset, float delay,
                                     bool endGroup) {
  // The group copy of this wave may be replaced by the next roll; keep our own.
  SpawnGroup copy = *group;
  co_await WaitForSeconds(delay);
  auto units = SpawnEntityGroup(copy, *g, offset);
  if (!endGroup) co_return;
  endGroupUnits.insert(endGroupUnits.end(), units.begin(), units.end());
  // Whichever delayed end group lands last reports: with delays of 1 and 3 seconds that is the one
  // after 3.
  if (--endGroupPending == 0) EndGroupReleased();
}

// Expects the list sorted by falling MinWave: with entries for waves 20 and 10, wave 15 skips the
// first and uses the second. Swapped bounds are put in order, and a wave below every entry gets 0.
int SpawnManager::RandomAuraCount(const std::vector<AuraRequirement>& sorted, int wave) {
  for (const AuraRequirement& r : sorted) {
    if (r.MinWave > wave) continue;
    const int lo = std::min(r.MinAuras, r.MaxAuras), hi = std::max(r.MinAuras, r.MaxAuras);
    return std::max(0, Random::Range(lo, hi + 1));
  }
  return 0;
}

// Forced auras are all taken and do not use up the count: one forced aura and a count of 2 give up
// to three. Fewer come when the pool runs out of candidates that fit.
std::vector<AuraObject*> SpawnManager::PickUnitAuras(const std::vector<AuraObject*>& forced,
                                                     const std::vector<AuraObject*>& pool, int count, Rng* random) {
  std::vector<AuraObject*> unit;
  for (AuraObject* a : forced)
    if (a) unit.push_back(a);
  std::vector<AuraObject*> candidates;
  for (AuraObject* a : pool)
    if (a) candidates.push_back(a);
  for (int i = 0; i < count; ++i) {
    // Never the same aura twice, and never one that conflicts with an aura the unit carries.
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&](AuraObject* c) {
                                      for (AuraObject* u : unit)
                                        if (u == c || u->ConflictsWith(c)) return true;
                                      return false;
                                    }),
                     candidates.end());
    if (candidates.empty()) break;
    if (AuraObject* pick = Helper::GetWeightedItem(candidates, random)) unit.push_back(pick);
  }
  return unit;
}

std::vector<Entity*> SpawnManager::SpawnEntityGroup(const SpawnGroup& G, EntityGroupData& g, Vec2 o) {
  std::vector<Entity*> units;
  const int w = CurrentWave();
  float W = 10, H = 13;
  if (CameraController* cc = CameraController::Ins()) {
    W = cc->PlayArea[CameraController::RIGHT];
    H = cc->PlayArea[CameraController::TOP];
  }
  // Each chance is rolled once for the whole group, not per unit; the unit's index then decides
  // who benefits.
  const int rB = Random::Range(1, 100);
  const int rC = Random::Range(1, 100);
  const bool bossRoll = rB <= G.ChanceBoss;
  const bool champRoll = rC <= G.ChanceChampion;

  const EntityGroupData::TierBand band = g.GetTierBand(w);
  const Vec2 range = g.UnitRange(band.progress);
  const int n = static_cast<int>(std::floor(Random::Range(range.x, range.y)));
  // The drawn count is rounded down, so 2.7 releases two units and 0.9 none. An empty draw returns
  // without raising OnGroupSpawned.
  if (n < 1) return units;

  const float x0 = 2 * W * g.SpawnRangeX;
  // SpawnRangeY runs from 5 units above the offset at 0 up to 2 * H at 1, which is 26 with the
  // fallback H of 13.
  const float y0 = g.SpawnRangeY * (2 * H - 5) + 5;
  Scene& scene = GetScene();
  for (int i = 0; i < n; ++i) {
    ++ZombiesSpawnedThisWave;
    Vec2 p{x0, y0};
    switch (g.Shape) {
      case EntityGroupData::SpawnShapes::CIRCLE:
      case EntityGroupData::SpawnShapes::FILLED_CIRCLE: {
        // Angles are whole degrees, with 0 pointing straight up because x takes the sine and y the
        // cosine. Both circle shapes use only the x of SpawnShapeMaxSize as radius; the filled one
        // draws its radius evenly, so units gather towards the middle.
        const float a = static_cast<float>(Random::Range(0, 360)) * kPi / 180.0f;
        const float r = g.Shape == EntityGroupData::SpawnShapes::CIRCLE ? g.SpawnShapeMaxSize.x
                                                                        : Random::Range(0.0f, g.SpawnShapeMaxSize.x);
        p = {x0 + r * std::sin(a), y0 + r * std::cos(a)};
        break;
      }
      case EntityGroupData::SpawnShapes::RECT:
        // The size counts to each side of the centre, so an x of 1 spreads the units over 2 units
        // of width.
        p = {x0 + Random::Range(-g.SpawnShapeMaxSize.x, g.SpawnShapeMaxSize.x),
             y0 + Random::Range(-g.SpawnShapeMaxSize.y, g.SpawnShapeMaxSize.y)};
        break;
    }
    // Both limits compare the same index: if both rolls succeed with MaxBossCount 1 and
    // MaxChampionCount 3, unit 0 is sized as a boss and units 1 and 2 as champions.
    const bool asBoss = bossRoll && i < G.MaxBossCount;
    const bool asChampion = !asBoss && champRoll && i < G.MaxChampionCount;
    const int shift = asBoss ? G.ExtraIDShiftBoss : asChampion ? G.ExtraIDShiftChampion : 0;
    const float size = asBoss ? BossScale : asChampion ? ChampionScale : 1.0f;
    // w may be any int a damaged counter gives: w - 1 must not overflow.
    const EntityList* kind = Helper::GetWeightedItem(g.GetAvailableEntities(w > 0 ? w - 1 : 0, shift));
    if (!kind || !kind->Entity) continue;

    Node* node = scene.Instantiate(*kind->Entity, Vec3{o.x + p.x, o.y + p.y, 0});
    Entity* e = node ? node->GetComponent<Entity>() : nullptr;
    if (!e) {
      Log::Warning("Enemy template " + kind->Entity->name + " has no Entity component; removed");
      if (node) scene.Destroy(node);
      continue;
    }
    if (asBoss && G.OverrideBossStatus) e->Status = G.CustomBossStatus;
    else if (champRoll && G.OverrideChampionStatus && i < G.MaxChampionCount) e->Status = G.CustomChampionStatus;
    // The wave's bonus is added to the tier the template brings along.
    e->SetTier(e->Tier + band.tierBonus);
    if (asBoss || asChampion) {
      // The role goes by the boss roll alone (a unit sized as a champion may become a boss).
      if (bossRoll) {
        e->SetBoss();
        e->SetExtraStatScaling(G.ExtraStatScalingBoss);
        if (G.ExtraHealthMultBoss != 1) e->AddBonusMaxHealth(G.ExtraHealthMultBoss);
      } else {
        e->SetChampion();
        e->SetExtraStatScaling(G.ExtraStatScalingChampion);
        if (G.ExtraHealthMultChampion != 1) e->AddBonusMaxHealth(G.ExtraHealthMultChampion);
      }
      const int count = RandomAuraCount(bossRoll ? BossAuraRequirements : ChampionAuraRequirements, w);
      auto auras = PickUnitAuras(bossRoll ? G.ForcedBossAuras : G.ForcedChampionAuras, Auras, count);
      // The indicator is created from the aura callback, so a boss or champion without auras gets
      // none from here.
      if (!auras.empty()) {
        const Prefab* bar = bossRoll ? BossHealthIndicator : ChampionHealthIndicator;
        auto* controller = node->AddComponent<AuraController>();
        controller->AddAuras(auras, [node, bar](const std::vector<AuraObject*>&) {
          if (bar) node->GetScene().Instantiate(*bar, node);
        });
      }
    }
    // Multiplies the template's own scale instead of replacing it.
    node->SetLocalScale(node->LocalScale() * size);
    // Counted as living from the frame it appears (its start sets the health again).
    e->SetCurHealth(e->GetMaxHealth());
    units.push_back(e);
  }
  // Raised once per group, after its units are fully set up but before the caller adds them to the
  // end group's list.
  OnGroupSpawned().Raise(&g, units);
  return units;
}

}  // namespace ev
