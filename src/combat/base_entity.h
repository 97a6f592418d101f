// The health and direction contract shared by combatants and tappable world objects
// (resource piles). The class name is spelled the way the rest of the game refers to it.
#pragma once
#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"

namespace ev {

class Entity;

class BaseEntiity : public Component {
 protected:
  // First: read every frame, beside the component's own fields.
  float curHealth = 0;
  float maxHealth = 0;
  Vec2 moveDir{0, 0};

 public:
  std::string Name;
  std::string ID;
  Event<float> OnHealthUpdate;  // signed change; 0 asks listeners to refresh
  Event<> OnDeath;              // once, when the object is removed

  virtual float GetCurHealth() const { return curHealth; }
  virtual void SetCurHealth(float v) { curHealth = v; }
  virtual float GetMaxHealth() { return maxHealth; }
  virtual void SetMaxHealth(float v) { maxHealth = v; }
  virtual Vec2 GetMoveDir() const { return moveDir; }
  virtual void SetMoveDir(Vec2 v) { moveDir = v; }
  virtual void Damage(Entity* source, float amount, bool hideDamageNumbers) { OnHealthUpdate.Raise(-amount); }
  virtual void Heal(Entity* source, float amount, bool hideDamageNumbers) { OnHealthUpdate.Raise(amount); }
  virtual void RemoveEntity() {
    OnDeath.Raise();
    OnDeath.Clear();
  }
  virtual void TriggerHealthUpdate() { OnHealthUpdate.Raise(0.0f); }
  virtual bool CanDamage() { return true; }
};

}  // namespace ev
