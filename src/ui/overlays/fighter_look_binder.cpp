/*
 * Reads the authored table into Settings and hands it by reference to the FighterLook that Bind
 * adds to a fighter. Looks keep a pointer to it, so the binder must outlive their use of it. They
 * call back into PlayFightSound, whose lastPlayed times are shared by all fighters, so one clip is
 * limited across the whole field and not per fighter.
 */
#include "ui/overlays/fighter_look_binder.h"

#include "combat/entity.h"
#include "combat/entity_manager.h"
#include "combat/fake_entity.h"
#include "engine/prefab.h"
#include "engine/presentation/color_util.h"
#include "engine/presentation/json_util.h"
#include "engine/presentation/presentation_random.h"
#include "engine/time.h"
#include "ui/audio/game_audio.h"

namespace ev {

EV_REGISTER_COMPONENT(FighterLookBinder, "FighterLookBinder");

namespace {
constexpr const char* kOwner = "FighterLookBinder";

// Any form but four numbers is logged and gives def.
Rect RectFromJson(const json& v, Rect def) {
  if (v.is_array() && v.size() == 4) {
    bool numbers = true;
    for (const auto& e : v) numbers = numbers && e.is_number();
    if (numbers) return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()};
  }
  Log::Warning("Area " + v.dump() + " in " + kOwner + " is not [x, y, w, h]; skipped");
  return def;
}

// Starts from a copy of def, so absent fields keep its values. Slots are merged by name: an entry
// can add or replace an area but not take one away.
FighterLookSettings::Kind ReadKind(const json& k, AssetDatabase& db, const FighterLookSettings::Kind& def) {
  FighterLookSettings::Kind out = def;
  if (!k.is_object()) return out;
  out.HitSound = JsonGet<std::string>(k, "HitSound", out.HitSound);
  out.DeathSound = JsonGet<std::string>(k, "DeathSound", out.DeathSound);
  if (k.contains("DeathEffect")) out.DeathEffect = db.Ref<Prefab>(k, "DeathEffect", kOwner);
  out.DeathEffectScale = JsonGet<float>(k, "DeathEffectScale", out.DeathEffectScale);
  if (auto s = k.find("Slots"); s != k.end() && s->is_object())
    for (auto& [name, area] : s->items()) {
      Rect r = RectFromJson(area, {});
      // An area without width or height is dropped, which leaves an inherited slot of that name in
      // place.
      if (r.width > 0 && r.height > 0) out.Slots[name] = r;
    }
  return out;
}

FighterLookSettings::Plate ReadPlate(const json& f, const char* field, AssetDatabase& db) {
  FighterLookSettings::Plate p;
  auto it = f.find(field);
  // The result has no Template here, and FighterLook makes no plate without one.
  if (it == f.end() || !it->is_object()) return p;
  p.Template = db.Ref<Prefab>(*it, "Template", kOwner);
  p.Format = JsonGet<std::string>(*it, "Format", p.Format);
  p.Offset = JsonGet<float>(*it, "Offset", p.Offset);
  return p;
}
}  // namespace

void FighterLookBinder::Deserialize(const json& f, AssetDatabase& db) {
  FighterLookSettings& s = Settings;
  // Both defaults are read before Kinds, whose entries start as copies of them.
  if (auto it = f.find("EnemyDefault"); it != f.end()) s.EnemyDefault = ReadKind(*it, db, {});
  if (auto it = f.find("HeroDefault"); it != f.end()) s.HeroDefault = ReadKind(*it, db, {});
  if (auto it = f.find("Kinds"); it != f.end() && it->is_object())
    for (auto& [id, k] : it->items()) {
      // rfind from position 0 matches just at the start: H_Knight takes the hero default, Orc_H_1
      // the enemy one.
      const bool hero = id.rfind("H_", 0) == 0;
      s.Kinds[id] = ReadKind(k, db, hero ? s.HeroDefault : s.EnemyDefault);
    }
  if (auto it = f.find("Tiers"); it != f.end() && it->is_array()) {
    s.Tiers.clear();
    for (const auto& t : *it) {
      // Skipped entries take no tier number: an object, a null and an object give tiers 0 and 1.
      if (!t.is_object()) continue;
      FighterLookSettings::Tier tier;
      tier.Tint = ColorFromJson(t, "Tint", tier.Tint);
      tier.Scale = JsonGet<float>(t, "Scale", tier.Scale);
      if (auto p = t.find("Pieces"); p != t.end() && p->is_array())
        for (const auto& piece : *p) {
          if (!piece.is_object()) continue;
          FighterLookSettings::Piece pc;
          pc.Sprite = JsonGet<std::string>(piece, "Sprite", "");
          pc.Slot = JsonGet<std::string>(piece, "Slot", "");
          pc.Tint = ColorFromJson(piece, "Tint", pc.Tint);
          if (!pc.Sprite.empty() && !pc.Slot.empty()) tier.Pieces.push_back(pc);
        }
      s.Tiers.push_back(tier);
    }
  }
  if (auto k = f.find("Knockback"); k != f.end() && k->is_object()) {
    s.KnockDistance = JsonGet<float>(*k, "Distance", s.KnockDistance);
    // FighterLook divides by this time, so it is kept above zero.
    s.KnockTime = std::max(0.01f, JsonGet<float>(*k, "Time", s.KnockTime));
    s.Squash = JsonGet<float>(*k, "Squash", s.Squash);
  }
  s.HeroHitSound = JsonGet<std::string>(f, "HeroHitSound", s.HeroHitSound);
  s.SoundGap = JsonGet<float>(f, "SoundGap", s.SoundGap);
  s.HeroHitSoundGap = JsonGet<float>(f, "HeroHitSoundGap", s.HeroHitSoundGap);
  if (auto r = f.find("Rings"); r != f.end() && r->is_object()) {
    s.RingSprite = JsonGet<std::string>(*r, "Sprite", s.RingSprite);
    s.RingSize = Vec2FromJson(*r, "Size", s.RingSize);
    s.RingSpacing = JsonGet<float>(*r, "Spacing", s.RingSpacing);
    s.RingPulse = JsonGet<float>(*r, "Pulse", s.RingPulse);
  }
  s.ChampionPlate = ReadPlate(f, "ChampionPlate", db);
  s.BossPlate = ReadPlate(f, "BossPlate", db);
  s.PlateAnchor = JsonGet<std::string>(f, "PlateAnchor", s.PlateAnchor);
  if (auto a = f.find("AuraColors"); a != f.end() && a->is_object())
    for (auto& [name, c] : a->items()) s.AuraColors[name] = ColorFromJson(c, s.AuraColorDefault);
  s.AuraColorDefault = ColorFromJson(f, "AuraColorDefault", s.AuraColorDefault);
}

bool FighterLookBinder::Bind(Entity& e) {
  if (dynamic_cast<FakeEntity*>(&e) || e.IsDead()) return false;
  // One look per entity: a second would add its own offset and scale to the same sprite.
  if (e.GetComponent<FighterLook>()) return false;
  e.GetNode().AddComponent<FighterLook>()->Setup(e, Settings);
  return true;
}

void FighterLookBinder::PlayFightSound(const std::string& clip, float pitchSpread) {
  if (clip.empty()) return;
  const double now = Time::realtimeSinceStartup;
  // With a gap of 0.06, a clip started at 1.00 is refused at 1.04 and plays at 1.07. A refused
  // call does not store its time, so steady hits cannot silence the clip.
  if (auto it = lastPlayed.find(clip); it != lastPlayed.end() && now - it->second < Settings.SoundGap) return;
  lastPlayed[clip] = now;
  // The default spread of 0.08 gives pitches from 0.92 to 1.08; a spread of zero keeps the pitch
  // at 1.
  const float pitch = 1.0f + (pitchSpread > 0 ? PresentationRandom::Range(-pitchSpread, pitchSpread) : 0.0f);
  if (GameAudio* audio = GameAudio::Ins()) audio->PlaySFXAtPitch(clip, pitch);
}

}  // namespace ev
