// How one fighter reads on the field, on top of what the fight does with it: the armour, tint
// and size of its enemy tier, a small knock-back and squash on every hit, rings in its auras'
// colours under a champion or boss and a name plate above it, and its own hit and death
// sounds and death effect. Only presentation: it moves no node the fight reads (the pose it
// adds is drawn, never simulated) and rolls nothing from the game's generator.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/presentation/animation_target.h"

namespace ev {

class Entity;
class Prefab;
class Sprite;
class UIEntityAttachableUIElement;

// What the look of every fighter is made from (read by FighterLookBinder from its prefab).
struct FighterLookSettings {
  struct Kind {
    std::string HitSound, DeathSound;
    const Prefab* DeathEffect = nullptr;
    float DeathEffectScale = 1;
    // Where armour goes on the picture, as fractions of it (x from the left, y from the bottom).
    std::map<std::string, Rect> Slots;
  };
  struct Piece {
    std::string Sprite, Slot;
    Color Tint = Color::White();
  };
  struct Tier {
    Color Tint = Color::White();
    float Scale = 1;
    std::vector<Piece> Pieces;
  };
  struct Plate {
    const Prefab* Template = nullptr;
    std::string Format = "{0}";
    float Offset = 1;
  };

  std::map<std::string, Kind> Kinds;  // by entity ID
  Kind EnemyDefault, HeroDefault;
  std::vector<Tier> Tiers;            // by enemy tier; past the last, the last
  float KnockDistance = 0.14f;        // world units at a hit of a tenth of the health or more
  float KnockTime = 0.16f;
  float Squash = 0.08f;
  std::string HeroHitSound;
  float SoundGap = 0.06f;             // one clip plays at most once in this many seconds
  float HeroHitSoundGap = 0.3f;       // per hero
  std::string RingSprite;
  Vec2 RingSize{2.4f, 0.9f};          // times the collider radius
  float RingSpacing = 0.22f;          // each further aura's ring is this much wider
  float RingPulse = 0.06f;
  Plate ChampionPlate, BossPlate;
  std::string PlateAnchor = "BarAnchor";
  std::map<std::string, Color> AuraColors;
  Color AuraColorDefault{1, 1, 1, 1};

  const Kind& KindOf(const Entity& e) const;
  // The tier's look; null for tier 0 when no tiers are authored.
  const Tier* TierOf(int tier) const;
  static std::string FormatPlate(const std::string& format, const std::string& name);
};

class FighterLook : public Component {
 public:
  void Setup(Entity& entity, const FighterLookSettings& settings);

  // What the look shows now (for the views' tests).
  const FighterLookSettings::Tier* TierLook() const { return tier; }
  int Rings() const { return static_cast<int>(rings.size()); }
  Color RingColor(int i) const;
  UIEntityAttachableUIElement* Plate() const;
  Vec2 KnockOffset() const;
  bool DeathShown() const { return deathShown; }

  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void OnHealth(float amount);
  void ApplyTier();
  void MakeRings();
  void MakePlate();
  void ShowDeath();
  void ApplyPose();

  Ref<Entity> entity;
  Ref<Sprite> body;
  const FighterLookSettings* settings = nullptr;
  const FighterLookSettings::Tier* tier = nullptr;
  std::vector<Ref<Sprite>> rings;
  Ref<UIEntityAttachableUIElement> plate;
  Subscription health;
  float knockTimer = 0, knockStrength = 0, ringClock = 0, lastHeroHurt = -1e9f;
  Vec2 knockDir{0, 1};
  bool ringsChecked = false, deathShown = false;
  // The pose as this look left it, and what it added, so a pose no animation rewrites is
  // not pushed further every frame.
  AnimationPose written, base;
  bool wrote = false;
};

}  // namespace ev
