/*
 * Lists live entities by faction and answers combat's targeting, spawn-cap and kill-drop questions
 * from those lists. Entries are Refs, so the queries resolve each one before use and pass over
 * those that yield nothing. Stat references are filled in two steps: Deserialize takes the
 * authored ones, then Awake looks up the empty ones by name and warns about what is still missing.
 * While enabled, the manager follows zone changes to know which currency gold drops use. Drops are
 * scaled by the wave first, then multiplied for a champion or boss, then added to the
 * ResourceManager.
 */
#include "combat/entity_manager.h"

#include <algorithm>
#include <limits>

#include "combat/combat_context.h"
#include "combat/popoff_text_manager.h"
#include "engine/object_pool.h"
#include "economy/resource_manager.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/scene.h"

namespace ev {

EV_REGISTER_COMPONENT(EntityManager, "EntityManager");

namespace {
using F = Entity::FactionTypes;

struct NamedRef {
  const char* name;
  StatType* EntityManager::StatRefs::*field;
};
// Drives Deserialize, ResolveDefaults and the warnings in Awake, with each name serving as both
// JSON key and asset name. A field added to StatRefs needs a row here too, or it stays null.
const NamedRef kRefs[] = {
    {"ST_Health", &EntityManager::StatRefs::ST_Health},
    {"ST_Acceleration", &EntityManager::StatRefs::ST_Acceleration},
    {"ST_AttackRange", &EntityManager::StatRefs::ST_AttackRange},
    {"ST_MovementSpeed", &EntityManager::StatRefs::ST_MovementSpeed},
    {"ST_AttackSpeed", &EntityManager::StatRefs::ST_AttackSpeed},
    {"ST_Weight", &EntityManager::StatRefs::ST_Weight},
    {"ST_AttackDamage", &EntityManager::StatRefs::ST_AttackDamage},
    {"ST_HealPower", &EntityManager::StatRefs::ST_HealPower},
    {"ST_HeroHealthRegen", &EntityManager::StatRefs::ST_HeroHealthRegen},
    {"ST_HeroHealthRegenSpeed", &EntityManager::StatRefs::ST_HeroHealthRegenSpeed},
    {"ST_CritChance", &EntityManager::StatRefs::ST_CritChance},
    {"ST_CritDamage", &EntityManager::StatRefs::ST_CritDamage},
    {"ST_SuperCritChance", &EntityManager::StatRefs::ST_SuperCritChance},
};

// Fills only the references that are still null, so authored ones win. Without a database it
// changes nothing.
void ResolveDefaults(EntityManager::StatRefs& refs, AssetDatabase* db) {
  if (!db) return;
  for (auto& r : kRefs)
    if (!(refs.*r.field)) refs.*r.field = db->Get<StatType>(r.name);
}

// Needs an array of at least three numbers; alpha is optional, so [1, 0.5, 0] gives alpha 1. A
// missing field, a short array or an element that is not a number (get throws) yields def as a
// whole, not a half-read colour.
Color ReadColor(const json& f, const char* field, Color def) {
  auto it = f.find(field);
  if (it == f.end() || !it->is_array() || it->size() < 3) return def;
  try {
    return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(),
            it->size() > 3 ? (*it)[3].get<float>() : 1.0f};
  } catch (const std::exception&) {
    return def;
  }
}
}  // namespace

Event<>& EntityManager::OnEntityDeath() {
  static Event<> e;
  return e;
}
Event<>& EntityManager::OnEntitySpawn() {
  static Event<> e;
  return e;
}

const EntityManager::StatRefs& EntityManager::FallbackStats() {
  // No manager: the stat types of the same names in the current database.
  static StatRefs fallback;
  static AssetDatabase* resolvedFor = nullptr;
  static size_t resolvedCount = 0;
  AssetDatabase* db = AssetDatabase::Current();
  // The cached lookup is redone when the current database is another one or its asset count has
  // changed, so types loaded after the first call are still found. Clearing first keeps pointers
  // from the previous database out of the result.
  if (db != resolvedFor || (db && db->Count() != resolvedCount)) {
    fallback = StatRefs{};
    ResolveDefaults(fallback, db);
    resolvedFor = db;
    resolvedCount = db ? db->Count() : 0;
  }
  return fallback;
}

void EntityManager::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  const std::string owner = "EntityManager";
  // An absent key leaves the pointer alone, so that Awake can still fill it by name.
  for (auto& r : kRefs)
    if (f.contains(r.name)) refs.*r.field = db.Ref<StatType>(f, r.name, owner);
  ColorCrit = ReadColor(f, "ColorCrit", ColorCrit);
  ColorSuperCrit = ReadColor(f, "ColorSuperCrit", ColorSuperCrit);
  ExtraDistancePerPriority = JsonGet<float>(f, "ExtraDistancePerPriority", ExtraDistancePerPriority);
  // MaxEntities is static: a value read here applies beyond this instance and is the default for
  // the next manager that has no such field.
  MaxEntities = JsonGet<int32_t>(f, "MaxEntities", MaxEntities);
  if (auto g = f.find("EnemyGoldDrop"); g != f.end()) EnemyGoldDrop = ScaledResourceData::FromJson(*g, db, owner);
  if (auto x = f.find("EnemyEXPDrop"); x != f.end()) EnemyEXPDrop = ScaledResourceData::FromJson(*x, db, owner);
  ChampionGoldDropMultiplier = JsonGet<float>(f, "ChampionGoldDropMultiplier", ChampionGoldDropMultiplier);
  BossGoldDropMultiplier = JsonGet<float>(f, "BossGoldDropMultiplier", BossGoldDropMultiplier);
  WinGoldDropMultiplier = JsonGet<float>(f, "WinGoldDropMultiplier", WinGoldDropMultiplier);
  LossGoldDropMultiplier = JsonGet<float>(f, "LossGoldDropMultiplier", LossGoldDropMultiplier);
  ChampionEXPDropMultiplier = JsonGet<float>(f, "ChampionEXPDropMultiplier", ChampionEXPDropMultiplier);
  BossEXPDropMultiplier = JsonGet<float>(f, "BossEXPDropMultiplier", BossEXPDropMultiplier);
}

void EntityManager::Awake() {
  SetIns(this);
  ResolveDefaults(refs, AssetDatabase::Current());
  for (auto& r : kRefs)
    if (!(refs.*r.field)) Log::Warning(std::string("EntityManager has no stat type ") + r.name + "; it reads as 0");
}

void EntityManager::OnEnable() {
  // Read the zone's currency once now, because the subscription only reports later changes.
  UpdateCurrentAreaInfo();
  // The flag keeps a repeated enable from subscribing twice. The callback captures this, so
  // OnDisable has to reset the token.
  if (!zoneSubscribed) {
    zoneToken = Subscription(CombatContext::OnZoneChanged(), [this] { UpdateCurrentAreaInfo(); });
    zoneSubscribed = true;
  }
}

void EntityManager::OnDisable() {
  if (zoneSubscribed) {
    zoneToken.Reset();
    zoneSubscribed = false;
  }
}

void EntityManager::OnDestroy() {
  // Clear the singleton only if it is still this object; a newer manager may have taken the place
  // already.
  if (Ins() == this) SetIns(nullptr);
  allEntities.clear();
}

void EntityManager::UpdateCurrentAreaInfo() { currentSoftCurrency = CombatContext::ZoneSoftCurrency(); }

// ---------------------------------------------------------------- registry

Event<Entity*>& EntityManager::OnEnemyKilled() {
  static Event<Entity*> e;
  return e;
}

// Returns false for null and for an entity already in its faction's list, and raises no event
// then. The first entity of a faction creates its list, which stays in the map even when emptied.
bool EntityManager::RegisterEntity(Entity* e) {
  if (!e) return false;
  auto& list = allEntities[e->Faction];
  for (auto& r : list)
    if (r.GetEvenIfDestroyed() == e) return false;
  list.emplace_back(e);
  OnEntitySpawn().Raise();
  return true;
}

bool EntityManager::UnregisterEntity(Entity* e) {
  if (!e) return false;
  // The list is found through the entity's present Faction, so that must still be the one it was
  // registered under.
  auto it = allEntities.find(e->Faction);
  if (it == allEntities.end()) return false;
  auto& list = it->second;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const Ref<Entity>& r) { return r.GetEvenIfDestroyed() == e; }),
             list.end());
  OnEntityDeath().Raise();
  return true;
}

// Searches every faction and compares pointers without reading through e, so it does not depend on
// the entity's state. Entries whose pointer is null are swept out on the way.
void EntityManager::Forget(Entity* e) {
  for (auto& [faction, list] : allEntities)
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Ref<Entity>& r) {
                                Entity* p = r.GetEvenIfDestroyed();
                                return !p || p == e;
                              }),
               list.end());
}

// Counts entries through GetEvenIfDestroyed, so the result can exceed the size of GetAllEntities,
// which uses Get.
size_t EntityManager::RegisteredCount() const {
  size_t n = 0;
  for (auto& [faction, list] : allEntities)
    for (auto& r : list)
      if (r.GetEvenIfDestroyed()) ++n;
  return n;
}

// A negative cap is raised to 0 before the cast; as a size_t it would become huge and lift the
// limit. With a cap of 30, the 30th entity may spawn and the 31st may not.
bool EntityManager::AllowedToSpawn() const { return RegisteredCount() < static_cast<size_t>(std::max(0, MaxEntities)); }

std::vector<Entity*> EntityManager::GetAllEntities() const {
  std::vector<Entity*> out;
  for (auto& [faction, list] : allEntities)
    for (auto& r : list)
      if (Entity* e = r.Get()) out.push_back(e);
  return out;
}

std::optional<std::vector<Entity*>> EntityManager::GetAllEntitiesOfType(F type, bool includeNonVisible,
                                                                        bool includeDead) const {
  auto it = allEntities.find(type);
  if (it == allEntities.end()) return std::nullopt;
  std::vector<Entity*> out;
  for (auto& r : it->second) {
    Entity* e = r.Get();
    // Untargetable entities are left out whatever the two flags say.
    if (!e || e->HasStatus(Entity::StatusTypes::UNTARGETABLE)) continue;
    if (!includeNonVisible && !e->IsVisible()) continue;
    if (!includeDead && e->GetCurHealth() <= 0) continue;
    out.push_back(e);
  }
  return out;
}

Entity* EntityManager::GetNearestEntityOfType(F type, Vec2 position, bool preferPriority) const {
  auto it = allEntities.find(type);
  if (it == allEntities.end()) return nullptr;
  float best = std::numeric_limits<float>::max();
  Entity* result = nullptr;
  for (auto& r : it->second) {
    Entity* e = r.Get();
    if (!e || e->GetCurHealth() <= 0 || !e->IsVisible() || e->HasStatus(Entity::StatusTypes::UNTARGETABLE)) continue;
    float d = Vec2::Distance(position, e->Position());
    // Priority makes an entity count as closer. At 5 per point, one with priority 2 at distance 12
    // counts as 2 and beats a priority 0 entity at distance 3. The floor of 0 means that very
    // close candidates can tie, and the first in the list then wins.
    if (preferPriority) d = std::max(0.0f, d - ExtraDistancePerPriority * static_cast<float>(e->Priority));
    if (d < best) {
      result = e;
      best = d;
    }
  }
  return result;
}

Entity* EntityManager::GetFarthestEntityOfType(F type, Vec2 position, bool preferPriority) const {
  auto it = allEntities.find(type);
  if (it == allEntities.end()) return nullptr;
  float best = 0;
  int p = 0;
  Entity* result = nullptr;
  for (auto& r : it->second) {
    Entity* e = r.Get();
    if (!e || e->Priority < p || e->GetCurHealth() <= 0 || !e->IsVisible() ||
        e->HasStatus(Entity::StatusTypes::UNTARGETABLE))
      continue;
    const float d = Vec2::Distance(position, e->Position());
    // With preferPriority, a higher priority beats any distance, and distance decides among
    // equals. Priority 0 at 10 loses to priority 1 at 3; a later priority 0 at 20 is skipped by
    // the test above, while priority 1 at 5 takes over.
    if (d > best || e->Priority > p) {
      result = e;
      best = d;
      if (preferPriority) p = e->Priority;
    }
  }
  return result;
}

void EntityManager::KillAllEntities(F type, bool instantly) {
  auto it = allEntities.find(type);
  if (it == allEntities.end()) return;
  auto victims = GetAllEntitiesOfType(type, true, false).value_or(std::vector<Entity*>{});
  // Work on a copy of the list, since Damage and RemoveEntity may change the registry during the
  // loop. Each Ref is resolved again just before use, because an earlier death may have taken that
  // entity along.
  std::vector<Ref<Entity>> refsToKill(victims.begin(), victims.end());
  if (!instantly) {
    for (auto& r : refsToKill)
      if (Entity* e = r.Get()) e->Damage(nullptr, 999999.0f, false);
    return;
  }
  for (auto& r : refsToKill)
    if (Entity* e = r.Get()) e->RemoveEntity();
  allEntities[type].clear();
}

// ---------------------------------------------------------------- drops

namespace {
ResourceData Scale(const ScaledResourceData& r, int wave, bool averageValues) {
  if (ResourceManager* rm = ResourceManager::Ins()) return rm->ScaleResource(r, static_cast<float>(wave), averageValues);
  static ResourceManager detached;  // the scaling rule reads no ledger state
  return detached.ScaleResource(r, static_cast<float>(wave), averageValues);
}
}  // namespace

ResourceData EntityManager::GetEnemyGoldDrop(bool isChampion, bool isBoss, bool averageValues) {
  // Work on a copy so that the zone's currency does not overwrite the authored drop. Type and
  // TempID change together to keep naming the same resource.
  ScaledResourceData drop = EnemyGoldDrop;
  if (currentSoftCurrency) {
    drop.Type = currentSoftCurrency;
    drop.TempID = currentSoftCurrency->name;
  }
  ResourceData out = Scale(drop, CombatContext::CurrentWave(), averageValues);
  // The multiplier applies to the amount already scaled by wave: a scaled 4 with a champion
  // multiplier of 5 pays 20.
  if (isChampion) out.Amount *= ChampionGoldDropMultiplier;
  else if (isBoss) out.Amount *= BossGoldDropMultiplier;
  return out;
}

// Despite the name this is the EXP drop: it starts from EnemyEXPDrop and ignores the zone's
// currency.
ResourceData EntityManager::GetEXPGoldDrop(bool isChampion, bool isBoss) {
  ResourceData out = Scale(EnemyEXPDrop, CombatContext::CurrentWave(), false);
  if (isChampion) out.Amount *= ChampionEXPDropMultiplier;
  else if (isBoss) out.Amount *= BossEXPDropMultiplier;
  return out;
}

void EntityManager::PayKillDrops(const Entity& enemy) {
  ResourceManager* rm = ResourceManager::Ins();
  if (!rm) return;
  const ResourceData gold = GetEnemyGoldDrop(enemy.IsChampion(), enemy.IsBoss(), false);
  const ResourceData exp = GetEXPGoldDrop(enemy.IsChampion(), enemy.IsBoss());
  // A drop without a resource type is skipped on its own, so the other one is still paid.
  if (gold.Type) rm->AddResource(gold, true, true);
  if (exp.Type) rm->AddResource(exp, true, true);
}

// ---------------------------------------------------------------- scene

// The registry and the floating numbers; the manager's authored fields come from the
// P_EntityManager prefab when the content has one.

}  // namespace ev
