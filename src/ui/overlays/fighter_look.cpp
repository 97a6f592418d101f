/*
 * Dresses a fighter once in Setup, then keeps its drawn pose current in LateUpdate. Setup stores
 * the entity, settings and body sprite first, because the tier, ring and plate steps read them. A
 * health event only starts the knock timer and plays sounds; LateUpdate counts that timer down,
 * shows a death once, pulses the rings and writes the body's pose last. The settings are held by
 * pointer, so they must outlive the look.
 */
#include "ui/overlays/fighter_look.h"

#include <algorithm>
#include <cmath>

#include "combat/aura_controller.h"
#include "combat/aura_object.h"
#include "combat/entity.h"
#include "engine/object_pool.h"
#include "engine/physics2d.h"
#include "engine/prefab.h"
#include "engine/presentation/presentation_random.h"
#include "engine/presentation/sprite.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui/text.h"
#include "ui/overlays/fighter_look_binder.h"
#include "ui/overlays/ui_entity_info_manager.h"
#include "ui/overlays/ui_entity_info_name.h"

namespace ev {

EV_REGISTER_COMPONENT(FighterLook, "FighterLook");

namespace {
constexpr float kPi = 3.14159265358979f;
}

// An entry for the entity's ID wins over its faction; without one, whatever is not a player gets
// the enemy default.
const FighterLookSettings::Kind& FighterLookSettings::KindOf(const Entity& e) const {
  if (auto it = Kinds.find(e.ID); it != Kinds.end()) return it->second;
  return e.Faction == Entity::FactionTypes::PLAYER ? HeroDefault : EnemyDefault;
}

const FighterLookSettings::Tier* FighterLookSettings::TierOf(int tier) const {
  if (Tiers.empty()) return nullptr;
  // Out-of-range tiers take the nearest authored one: with three tiers, 5 gives index 2 and -1
  // gives index 0.
  return &Tiers[static_cast<size_t>(std::clamp(tier, 0, static_cast<int>(Tiers.size()) - 1))];
}

std::string FighterLookSettings::FormatPlate(const std::string& format, const std::string& name) {
  std::string out = format;
  // Only the first {0} is replaced; a format without one comes back as it is, with no name in it.
  if (size_t at = out.find("{0}"); at != std::string::npos) out.replace(at, 3, name);
  return out;
}

void FighterLook::Setup(Entity& e, const FighterLookSettings& s) {
  entity.Reset(&e);
  settings = &s;
  if (e.SpriteHolder) body.Reset(e.SpriteHolder->GetComponent<Sprite>());
  health = Subscription(e.OnHealthUpdate, [this](float amount) { OnHealth(amount); });
  ApplyTier();
  MakeRings();
  MakePlate();
}

void FighterLook::ApplyTier() {
  Entity* e = entity.Get();
  Sprite* s = body.Get();
  // Leaving here keeps tier null, which ApplyPose draws at scale 1.
  if (!e || !s || e->Faction != Entity::FactionTypes::ENEMY) return;
  tier = settings->TierOf(e->Tier);
  if (!tier) return;
  s->color = tier->Tint;
  const FighterLookSettings::Kind& kind = settings->KindOf(*e);
  for (const FighterLookSettings::Piece& piece : tier->Pieces)
    if (auto slot = kind.Slots.find(piece.Slot); slot != kind.Slots.end())
      s->decals.push_back({piece.Sprite, slot->second, piece.Tint});
}

// Rings go on the ground under a carrier of auras, one per aura in its colour; the auras are
// given by the spawner before the carrier starts, so they are known by the time it is dressed.
void FighterLook::MakeRings() {
  Entity* e = entity.Get();
  if (!e || ringsChecked || settings->RingSprite.empty()) return;
  // Set before the auras are looked up, so a second call cannot add the rings twice.
  ringsChecked = true;
  auto* auras = e->GetComponent<AuraController>();
  if (!auras || auras->Auras.empty()) return;
  Node& node = e->GetNode();
  const float scale = std::max(1e-3f, std::fabs(node.LossyScale().x));
  // The rings are children of the fighter's node and take on its scale, so the world radius is
  // divided by it: 0.8 at scale 2 gives 0.4 here. The lower bound on scale prevents a division by
  // zero.
  const float radius = e->Collider() ? e->Collider()->WorldRadius() / scale : 0.4f;
  const Vec3 feet = e->ShadowHolder ? e->ShadowHolder->LocalPosition() : Vec3{0, -radius, 0};
  int i = 0;
  for (const AuraController::AuraMeta& meta : auras->Auras) {
    if (!meta.Aura) continue;
    Node* n = GetScene().CreateNode("AuraRing" + std::to_string(i), &node);
    n->SetLocalPosition(feet);
    auto* ring = n->AddComponent<Sprite>();
    ring->spriteId = settings->RingSprite;
    // With a spacing of 0.22 the rings are 1, 1.22 and 1.44 times the base size. i counts only the
    // auras present, so an empty entry leaves no gap.
    const float grow = 1 + settings->RingSpacing * static_cast<float>(i);
    ring->size = {settings->RingSize.x * radius * grow, settings->RingSize.y * radius * grow};
    ring->sortingOrder = 2;
    auto c = settings->AuraColors.find(meta.Aura->name);
    ring->color = c != settings->AuraColors.end() ? c->second : settings->AuraColorDefault;
    rings.emplace_back(ring);
    ++i;
  }
}

void FighterLook::MakePlate() {
  Entity* e = entity.Get();
  if (!e || e->Faction != Entity::FactionTypes::ENEMY || (!e->IsBoss() && !e->IsChampion())) return;
  // A fighter that is both boss and champion gets the boss plate.
  const FighterLookSettings::Plate& p = e->IsBoss() ? settings->BossPlate : settings->ChampionPlate;
  UIEntityInfoManager* overlays = UIEntityInfoManager::Ins();
  if (!p.Template || !overlays) return;
  Node* anchor = settings->PlateAnchor.empty() ? nullptr : e->GetNode().Find(settings->PlateAnchor);
  UIEntityAttachableUIElement* made = overlays->CreateHealthUI(e, p.Template, p.Offset, anchor);
  if (!made) return;
  plate.Reset(made);
  if (auto* name = dynamic_cast<UIEntityInfoName*>(made))
    if (Text* t = name->TextName()) t->text = FighterLookSettings::FormatPlate(p.Format, e->Name);
}

Color FighterLook::RingColor(int i) const {
  if (i < 0 || i >= Rings()) return Color::Clear();
  Sprite* s = rings[static_cast<size_t>(i)].Get();
  return s ? s->color : Color::Clear();
}

UIEntityAttachableUIElement* FighterLook::Plate() const { return plate.Get(); }

void FighterLook::OnHealth(float amount) {
  Entity* e = entity.Get();
  if (!e || amount >= 0) return;
  const float hurt = -amount;
  // The current health is taken as already reduced, so adding the hurt back gives the health
  // before the hit. With 95 left after a hit of 5, that is 100 and the strength is 5 / 10 = 0.5; a
  // hit of 1 would give 0.1 and is raised to 0.35.
  const float before = e->GetCurHealth() + hurt;
  // A tenth of the health or more is a full kick; a scratch still shows.
  knockStrength = std::clamp(before > 0 ? hurt / (0.1f * before) : 1.0f, 0.35f, 1.0f);
  // A hit during a knock restarts it with its own strength and direction instead of adding to it.
  knockTimer = settings->KnockTime;
  const bool hero = e->Faction == Entity::FactionTypes::PLAYER;
  // Enemies come from above, so a hit throws an enemy back up and a hero down.
  knockDir = Vec2{PresentationRandom::Range(-0.3f, 0.3f), hero ? -1.0f : 1.0f};
  FighterLookBinder* binder = FighterLookBinder::Ins();
  if (!binder) return;
  binder->PlayFightSound(settings->KindOf(*e).HitSound);
  if (hero && Time::realtimeSinceStartup - lastHeroHurt >= settings->HeroHitSoundGap) {
    lastHeroHurt = static_cast<float>(Time::realtimeSinceStartup);
    binder->PlayFightSound(settings->HeroHitSound, 0.05f);
  }
}

Vec2 FighterLook::KnockOffset() const {
  if (knockTimer <= 0) return {};
  // u runs from 0 at the hit to 1 at the end. The square root puts the peak at u = 0.25, so a
  // knock of 0.16 s is furthest out after 0.04 s and takes 0.12 s to return.
  const float u = 1 - knockTimer / settings->KnockTime;
  // Out fast, back slower.
  const float k = std::sin(kPi * std::sqrt(u)) * knockStrength * settings->KnockDistance;
  return knockDir * k;
}

void FighterLook::ApplyPose() {
  Sprite* s = body.Get();
  if (!s) return;
  AnimationPose p = s->pose;
  // Without this the changes would compound: a tier scale of 1.2 on an untouched pose would be
  // 1.44 a frame later.
  if (wrote && p == written) p = base;  // no animation rewrote it: start again from the same pose
  base = p;
  const float scale = tier ? tier->Scale : 1.0f;
  float squash = 0;
  // Peaks halfway through the knock, later than the offset does. At full strength a Squash of 0.08
  // makes the body 1.08 times as wide and 0.92 times as high.
  if (knockTimer > 0) squash = std::sin(kPi * (1 - knockTimer / settings->KnockTime)) * settings->Squash * knockStrength;
  p.offset += KnockOffset();
  p.scale = {p.scale.x * scale * (1 + squash), p.scale.y * scale * (1 - squash)};
  s->pose = p;
  written = p;
  wrote = true;
}

void FighterLook::ShowDeath() {
  deathShown = true;
  Entity* e = entity.Get();
  if (!e) return;
  // Rings are hidden, not removed, so Rings() keeps its count after death.
  for (auto& r : rings)
    if (Sprite* s = r.Get()) s->GetNode().SetActive(false);
  if (UIEntityAttachableUIElement* p = plate.Get())
    if (UIEntityInfoManager* overlays = UIEntityInfoManager::Ins()) overlays->RemoveAttachable(p);
  // Cleared so that OnDestroy does not give the same plate back again.
  plate.Reset();
  const FighterLookSettings::Kind& kind = settings->KindOf(*e);
  if (FighterLookBinder* binder = FighterLookBinder::Ins()) binder->PlayFightSound(kind.DeathSound, 0.06f);
  if (!kind.DeathEffect) return;
  if (ObjectPool* pool = ObjectPool::Ins())
    if (Node* fx = pool->GetObject(kind.DeathEffect)) {
      const float size = std::fabs(e->GetNode().LossyScale().y) * kind.DeathEffectScale;
      fx->SetPosition(Vec3{e->Position(), 0});
      fx->SetLocalScale({size, size, 1});
    }
}

void FighterLook::LateUpdate() {
  Entity* e = entity.Get();
  if (!e || !settings) return;
  const float dt = static_cast<float>(Time::deltaTime);
  if (knockTimer > 0) knockTimer = std::max(0.0f, knockTimer - dt);
  if (e->IsDead() && !deathShown) ShowDeath();
  if (!rings.empty()) {
    ringClock += dt;
    // A RingPulse of 0.06 swings even rings between 0.94 and 1.06, while odd ones take 2 minus
    // that: 0.94 when their neighbours are at 1.06.
    const float pulse = 1 + settings->RingPulse * std::sin(ringClock * 4.0f);
    for (size_t i = 0; i < rings.size(); ++i)
      if (Sprite* r = rings[i].Get()) {
        // Neighbouring rings breathe out of step, so several auras read as several rings.
        const float k = i % 2 == 0 ? pulse : 2 - pulse;
        r->pose.scale = {k, k};
      }
  }
  ApplyPose();
}

void FighterLook::OnDestroy() {
  // The subscription's callback holds this object, so it is dropped before anything else is taken
  // down.
  health.Reset();
  if (UIEntityAttachableUIElement* p = plate.Get())
    if (UIEntityInfoManager* overlays = UIEntityInfoManager::Ins()) overlays->RemoveAttachable(p);
}

}  // namespace ev
