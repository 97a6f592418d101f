/*
 * Takes a pile from pooled object to broken remains. Enable readies it for an encounter with newly
 * rolled health, and Tap then takes each hit through Damage and either starts the shake and flash
 * or hands over to Break. Break settles payment, harvest skill and statistics before it retires
 * the pile. Update only animates, working from the timers that the hits set.
 */
#include "production/resource_pile.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "combat/skill.h"
#include "combat/tapping/tap_manager.h"
#include "core/statistic_manager.h"
#include "economy/resource_manager.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/physics2d.h"
#include "engine/prefab.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/sprite.h"
#include "engine/random.h"
#include "engine/time.h"
#include "research/skill_manager.h"
#include "run/run_json.h"

namespace ev {

EV_REGISTER_COMPONENT(ResourcePile, "ResourcePile");

namespace {
// One caster shared by all piles; while it is null, Break skips the harvest skill.
ResourcePile::HarvestCaster harvestCaster = nullptr;
constexpr float kFlashSeconds = 0.12f;
}  // namespace

void ResourcePile::SetHarvestCaster(HarvestCaster caster) { harvestCaster = caster; }

// The upper bound is exclusive: (5, 10) admits waves 5 to 9, and (-1, 10) everything below 10.
bool ResourcePile::WaveAllowed(std::pair<int32_t, int32_t> w, int wave) {
  return (w.first == -1 || wave >= w.first) && (w.second == -1 || wave < w.second);
}

void ResourcePile::Deserialize(const nlohmann::json& f, AssetDatabase& db) {
  const std::string owner = "pile " + JsonGet<std::string>(f, "Name", "?");
  Name = JsonGet<std::string>(f, "Name", Name);
  ID = JsonGet<std::string>(f, "ID", ID);
  Resources = ResourceData::ListFromJson(f, "Resources", db, owner);
  Weight = JsonGet<int32_t>(f, "Weight", Weight);
  AllowedWaves = runjson::IntPair(f, "AllowedWaves", AllowedWaves);
  HealthRange = runjson::IntPair(f, "HealthRange", HealthRange);
  GiveResourcePerTap = JsonGet<bool>(f, "GiveResourcePerTap", GiveResourcePerTap);
  DamagePerTap = JsonGet<int32_t>(f, "DamagePerTap", DamagePerTap);
  CanBeTapped = JsonGet<bool>(f, "CanBeTapped", CanBeTapped);
  SkillOnHarvested = db.Ref<Skill>(f, "SkillOnHarvested", owner);
  AvoidanceRange = JsonGet<float>(f, "AvoidanceRange", AvoidanceRange);
  RendererPath = JsonGet<std::string>(f, "Renderer", RendererPath);
  SpriteHarvested = JsonGet<std::string>(f, "SpriteHarvested", SpriteHarvested);
}

void ResourcePile::Awake() {
  // An empty or unmatched path falls back to the sprite on the pile's own node. Either way a
  // non-null sprite implies a non-null renderer, which Break relies on.
  renderer = RendererPath.empty() ? nullptr : GetNode().Find(RendererPath);
  sprite = renderer ? renderer->GetComponent<Sprite>() : GetNode().GetComponent<Sprite>();
  if (sprite && !renderer) renderer = &GetNode();
  if (sprite) standingSprite = sprite->spriteId;
  RollHealth();
}

void ResourcePile::OnEnable() {
  if (auto* m = TapManager::Ins()) m->RegisterTapable(this);
}

void ResourcePile::OnDisable() {
  if (auto* m = TapManager::Ins()) m->UnregisterTapable(this);
  // A shake cut short must end at home, or the next one would record the displaced position as its
  // home.
  if (shakeTimer >= 0 && renderer) renderer->SetLocalPosition(shakeHome);
  shakeTimer = -1;
}

void ResourcePile::RollHealth() {
  // Reversed or non-positive ranges are repaired: (5, 2) becomes 2 and 5, (0, 0) becomes 1 and 1,
  // so a pile starts with at least 1 health.
  int lo = HealthRange.first, hi = HealthRange.second;
  if (hi < lo) std::swap(lo, hi);
  lo = std::max(1, lo);
  hi = std::max(lo, hi);
  maxHealth = static_cast<float>(Random::Range(lo, hi + 1));
  curHealth = maxHealth;
}

void ResourcePile::Enable() {
  PoolableBaseEntity::Enable();
  ++generation;
  RollHealth();
  BeingMined = false;
  hits = 0;
  flash = 0;
  // From here on, reverses what Break does to a pile left as rubble: swapped sprite, disabled
  // colliders and stopped animator.
  if (sprite) {
    sprite->spriteId = standingSprite;
    sprite->ClearMaterialValue(Sprite::kFlashColor);
  }
  std::vector<Collider2D*> colliders;
  GetNode().GetComponentsInChildren<Collider2D>(colliders);
  for (Collider2D* c : colliders) c->SetEnabled(true);
  if (renderer)
    if (auto* a = renderer->GetComponent<Animator>()) a->SetEnabled(true);
}

Vec2 ResourcePile::Position() const { return GetNode().Position2D(); }

// Only lowers the health, possibly below zero, and reports the change as a negative number.
// Breaking is decided in Tap.
void ResourcePile::Damage(Entity* source, float amount, bool hideDamageNumbers) {
  curHealth -= amount;
  OnHealthUpdate.Raise(-amount);
}

void ResourcePile::Tap(int damage) {
  // A broken pile takes no more hits: it pays and counts once. A hit without damage would
  // pay a per-tap pile for ever without breaking it.
  if (!Standing() || damage <= 0) return;
  ++hits;
  if (curHealth > 0) Damage(nullptr, static_cast<float>(damage), false);
  // The breaking hit returns before the per-tap payment. With 3 health and 1 damage, a per-tap
  // pile pays on hits one and two; otherwise Break pays once on hit three.
  if (curHealth <= 0) {
    Break();
    return;
  }
  Shake(0.2f);
  flash = kFlashSeconds;
  if (GiveResourcePerTap) Pay();
}

void ResourcePile::Pay() {
  if (ResourceManager* rm = ResourceManager::Ins()) rm->AddResources(Resources, true, false, true);
}

void ResourcePile::Break() {
  if (!GiveResourcePerTap) Pay();
  // Health is already zero or less here, so a Tap arriving during the cast returns at once and
  // cannot break the pile twice.
  if (SkillOnHarvested && harvestCaster) harvestCaster(*this, SkillOnHarvested);
  const SkillManager* sm = SkillManager::Ins();
  for (const ResourceData& r : Resources) {
    // Without a SkillManager, experience cannot be recognised and is counted like the rest.
    if (!r.Type || (sm && sm->IsEXPType(r.Type))) continue;
    // Amount is added once per broken pile, however many hits paid it out.
    StatisticManager::AddStatistic(StatisticManager::StatisticTypes::MINED, "all", r.Amount);
    StatisticManager::AddStatistic(StatisticManager::StatisticTypes::MINED, r.Type->name, r.Amount);
  }
  Disable();
  if (sprite && !SpriteHarvested.empty()) {
    if (auto* a = renderer->GetComponent<Animator>()) a->SetEnabled(false);
    std::vector<Collider2D*> colliders;
    GetNode().GetComponentsInChildren<Collider2D>(colliders);
    for (Collider2D* c : colliders) c->SetEnabled(false);
    // Rubble keeps its node active, so the shake is ended here; the hidden case leaves that to
    // OnDisable.
    if (shakeTimer >= 0) renderer->SetLocalPosition(shakeHome);
    shakeTimer = -1;
    sprite->spriteId = SpriteHarvested;
    sprite->ClearMaterialValue(Sprite::kFlashColor);
  } else {
    GetNode().SetActive(false);
  }
}

void ResourcePile::Shake(float strength) {
  if (!renderer) return;
  // Home is taken only when no shake is running; a hit in mid-swing restarts the timer but keeps
  // the old home, so repeated hits do not make the picture drift.
  if (shakeTimer < 0) shakeHome = renderer->LocalPosition();
  shakeTimer = 0;
  shakeStrength = strength;
}

// One full swing in an eighth of a second, then back home; the picture flashes white as it
// is hit.
void ResourcePile::Update() {
  const float dt = static_cast<float>(Time::deltaTime);
  if (shakeTimer >= 0 && renderer) {
    shakeTimer += 8 * dt;
    if (shakeTimer >= 1) {
      renderer->SetLocalPosition(shakeHome);
      shakeTimer = -1;
    } else {
      // With strength 0.2 the offset peaks at +0.2 when the timer is 0.25 and at -0.2 when it is
      // 0.75.
      const float dx = shakeStrength * std::sin(shakeTimer * 2 * std::numbers::pi_v<float>);
      renderer->SetLocalPosition({shakeHome.x + dx, shakeHome.y, shakeHome.z});
    }
  }
  if (flash > 0 && sprite) {
    flash = std::max(0.0f, flash - dt);
    // Brightness fades linearly from 0.6: with 0.06 seconds left it is 0.3. At zero the colour
    // override is removed altogether.
    const float f = flash / kFlashSeconds * 0.6f;
    if (flash > 0) sprite->SetMaterialColor(Sprite::kFlashColor, {f, f, f, 1});
    else sprite->ClearMaterialValue(Sprite::kFlashColor);
  }
}

}  // namespace ev
