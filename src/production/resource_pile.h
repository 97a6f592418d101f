// A minable pile on the field: broken by the player's taps and by mining drones, it pays
// its resources on every hit but the last (or once, on the breaking hit), counts them as
// MINED when it breaks (experience excluded), may cast a skill where it breaks, and is left
// as rubble (or hidden) until the next encounter returns it to the pool. Hits shake it and
// flash its picture.
//
// Prefab component "ResourcePile", fields: Resources [{Type, Amount}], Weight, AllowedWaves
// [x, y], HealthRange [x, y], GiveResourcePerTap, DamagePerTap, CanBeTapped,
// SkillOnHarvested (skill name), AvoidanceRange, Renderer (child node path of the sprite),
// SpriteHarvested (sprite id).
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "combat/tapping/i_tapable.h"
#include "economy/resource_data.h"
#include "engine/math.h"
#include "production/poolable_base_entity.h"

namespace ev {

class Skill;
class Sprite;
class Animator;
class Collider2D;

class ResourcePile : public PoolableBaseEntity, public ITapable {
 public:
  std::vector<ResourceData> Resources;
  int32_t Weight = 1;
  std::pair<int32_t, int32_t> AllowedWaves{-1, -1};
  std::pair<int32_t, int32_t> HealthRange{1, 1};
  bool GiveResourcePerTap = true;
  int32_t DamagePerTap = 1;
  bool CanBeTapped = true;
  Skill* SkillOnHarvested = nullptr;
  float AvoidanceRange = 1;
  std::string RendererPath = "Sprite";
  std::string SpriteHarvested;
  bool BeingMined = false;

  // Where the breaking hit casts SkillOnHarvested (set by the pile manager).
  using HarvestCaster = void (*)(ResourcePile& pile, Skill* skill);
  static void SetHarvestCaster(HarvestCaster caster);

  // Whether a wave window (x, y) admits wave w: x = -1 or w >= x, and y = -1 or w < y.
  static bool WaveAllowed(std::pair<int32_t, int32_t> window, int wave);

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Taken from the pool: standing again with fresh health and its own picture.
  void Enable() override;

  // One hit: player taps come with DamagePerTap, drone hits call it directly.
  void Tap(int damage) override;
  void Damage(Entity* source, float amount, bool hideDamageNumbers) override;
  bool CanTap() override { return CanBeTapped && Standing(); }
  bool UseColliderForTap() override { return true; }
  float TapDistance() override { return 0.2f; }
  int DefaultDamage() override { return DamagePerTap; }

  // Not broken yet (in use and with health left).
  bool Standing() const { return !isAvailable && curHealth > 0; }
  Vec2 Position() const;
  bool IsShaking() const { return shakeTimer >= 0; }
  int HitsTaken() const { return hits; }
  // Counts every time the pile is taken from the pool: a drone that claimed it in an earlier
  // encounter can tell it is another pile now.
  uint32_t Generation() const { return generation; }

 private:
  void Break();
  void Pay();
  void Shake(float strength);
  void RollHealth();

  Node* renderer = nullptr;
  Sprite* sprite = nullptr;
  std::string standingSprite;
  float shakeTimer = -1;
  float shakeStrength = 0;
  Vec3 shakeHome{};
  float flash = 0;
  int hits = 0;
  uint32_t generation = 0;
};

}  // namespace ev
