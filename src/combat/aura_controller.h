// Carries a champion's or boss's auras: their stat records join the carrier's bonus list
// before it starts, status overrides apply, and each aura's skill fires every MaxCooldown
// seconds from the carrier or from a proxy entity that shares the carrier's stats.
#pragma once
#include <functional>
#include <vector>

#include "combat/aura_object.h"
#include "engine/component.h"
#include "engine/node.h"

namespace ev {

class Entity;

class AuraController : public Component {
 public:
  struct AuraMeta {
    AuraObject* Aura = nullptr;
    float currentCooldown = 0;
    Ref<Entity> entity;  // fires the aura's skill
    void Tick(float dt);
    void SetEntity(Entity* e) { entity.Reset(e); }
  };

  std::vector<AuraMeta> Auras;

  void Awake() override;
  void Update() override;
  void OnDisable() override;

  // Called by the spawner right after creating the carrier, before it starts. The widget
  // hook receives the aura list once (the champion health bar shows their icons).
  void AddAuras(const std::vector<AuraObject*>& auras,
                std::function<void(const std::vector<AuraObject*>&)> uiElement = nullptr);
  const std::vector<Ref<Node>>& Proxies() const { return proxies; }
  bool Stopped() const { return stopped; }

  // A pick of up to `count` auras by weight that never combines two conflicting ones.
  static std::vector<AuraObject*> PickAuras(const std::vector<AuraObject*>& pool, int count, Rng* random = nullptr);

 private:
  Entity* carrier = nullptr;
  std::vector<AuraObject*> auras;
  std::vector<Ref<Node>> proxies;
  bool stopped = false;
};

}  // namespace ev
