/*
 * Runs a carrier's auras. AddAuras builds one timer record per aura and, where the aura asks for
 * it, a proxy node that fires in the carrier's place. Update then keeps the proxies on the carrier
 * and advances the timers until the carrier's health runs out, and OnDisable destroys the proxies.
 * PickAuras uses none of this state.
 */
#include "combat/aura_controller.h"

#include <algorithm>

#include "combat/entity.h"
#include "combat/skill.h"
#include "engine/prefab.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace ev {

EV_REGISTER_COMPONENT(AuraController, "AuraController");

void AuraController::Awake() { carrier = GetComponent<Entity>(); }

void AuraController::AddAuras(const std::vector<AuraObject*>& list,
                              std::function<void(const std::vector<AuraObject*>&)> uiElement) {
  if (list.empty()) return;
  // The spawner may call this before Awake has run, so the carrier is looked up here too.
  if (!carrier) carrier = GetComponent<Entity>();
  if (!carrier) return;
  auras = list;
  for (AuraObject* aura : list) {
    if (!aura) continue;
    AuraMeta meta;
    meta.Aura = aura;
    Entity* firing = carrier;
    if (aura->FakeEntityPtr && aura->UseFakeEntity) {
      Node* node = GetScene().Instantiate(*aura->FakeEntityPtr, GetNode().Position());
      proxies.emplace_back(node);
      // The node is already tracked for cleanup at this point. If it has no Entity, the carrier
      // itself fires the skill.
      if (auto* proxy = node->GetComponent<Entity>()) {
        proxy->SetFaction(carrier->Faction);
        if (aura->UseCastersStats) proxy->SetStats(carrier->Stats);
        if (aura->UseCastersTier) proxy->SetTier(carrier->Tier);
        proxy->SetDamageCredit(carrier);
        firing = proxy;
      }
    }
    meta.SetEntity(firing);
    // This replaces the whole set of flags, so with several overriding auras the last in the list
    // wins.
    if (aura->OverrideStatus) carrier->Status = aura->CustomStatus;
    if (!aura->ExtraStats.empty()) carrier->SetBonusStats(aura->ExtraStats);
    Auras.push_back(meta);
  }
  if (uiElement) uiElement(auras);
}

void AuraController::AuraMeta::Tick(float dt) {
  if (!Aura || !Aura->AuraSkill) return;
  currentCooldown += dt;
  // The timer restarts from 0 and drops the excess. With MaxCooldown 1 and steps of 0.4 the skill
  // fires at 1.2, then again 1.2 later. The first shot also waits a full cooldown.
  if (currentCooldown >= Aura->MaxCooldown) {
    if (Entity* e = entity.Get()) e->ExecuteSkill(Aura->AuraSkill);
    currentCooldown = 0;
  }
}

void AuraController::Update() {
  if (stopped) return;
  if (!carrier || carrier->GetCurHealth() <= 0) {
    // The stop is final: nothing here clears the flag, so enabling the component again does not
    // restart the auras.
    stopped = true;
    SetEnabled(false);
    return;
  }
  // Proxies are separate entities; they stand where their carrier stands.
  for (auto& p : proxies)
    if (Node* n = p.Get()) n->SetPosition(GetNode().Position());
  // Timers run after the proxies have moved, so a skill fired now starts from the carrier's
  // present position.
  const float dt = static_cast<float>(Time::deltaTime);
  for (auto& meta : Auras) meta.Tick(dt);
}

void AuraController::OnDisable() {
  for (auto& p : proxies)
    if (Node* n = p.Get()) GetScene().Destroy(n);
  proxies.clear();
}

// Candidates are rebuilt for each pick, leaving out nulls, auras already picked and those in
// conflict with a picked one. With A, B and C in the pool, A against B and a count of 3, picking A
// first leaves C, and the result has two entries.
std::vector<AuraObject*> AuraController::PickAuras(const std::vector<AuraObject*>& pool, int count, Rng* random) {
  std::vector<AuraObject*> picked;
  for (int i = 0; i < count; ++i) {
    std::vector<AuraObject*> candidates;
    for (AuraObject* a : pool) {
      if (!a || std::find(picked.begin(), picked.end(), a) != picked.end()) continue;
      if (std::any_of(picked.begin(), picked.end(), [&](AuraObject* p) { return p->ConflictsWith(a); })) continue;
      candidates.push_back(a);
    }
    AuraObject* a = Helper::GetWeightedItem(candidates, random);
    if (!a) break;
    picked.push_back(a);
  }
  return picked;
}

}  // namespace ev
