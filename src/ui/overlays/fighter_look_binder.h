// Gives every fighter that joins the fight its FighterLook, from one authored table: the
// sounds and death effect of each kind, the armour slots on each kind's picture, the look of
// each enemy tier, the rings and name plates of champions and bosses, the aura colours.
//
// Prefab component "FighterLookBinder", fields:
//   Kinds {entity ID: {HitSound, DeathSound, DeathEffect (prefab), DeathEffectScale,
//          Slots {name: [x, y, w, h]}}}, EnemyDefault, HeroDefault (the same form),
//   Tiers [{Tint, Scale, Pieces [{Sprite, Slot, Tint}]}], Knockback {Distance, Time, Squash},
//   HeroHitSound, SoundGap, HeroHitSoundGap, Rings {Sprite, Size [w, h], Spacing, Pulse},
//   ChampionPlate / BossPlate {Template (prefab), Format ("{0}" = the name), Offset},
//   PlateAnchor, AuraColors {aura name: colour}, AuraColorDefault.
#pragma once
#include <map>
#include <string>

#include "ui/overlays/spawn_binder.h"
#include "ui/overlays/fighter_look.h"

namespace ev {

class FighterLookBinder : public SpawnBinder<FighterLookBinder> {
 public:
  FighterLookSettings Settings;

  // Adds the look to a fighter that has none; false for proxies and the already dressed.
  bool Bind(Entity& entity) override;

  // Plays a clip unless the same clip started less than SoundGap ago (a crowd hit at once
  // is one sound, not twenty), at a pitch a little off its own.
  void PlayFightSound(const std::string& clip, float pitchSpread = 0.08f);

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;

 private:
  std::map<std::string, double> lastPlayed;
};

}  // namespace ev
