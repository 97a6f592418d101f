// Base of the views that dress every fighter the registry announces (an animation player, a
// look): once a frame after new entities registered, each registered entity is offered to
// Bind, which adds what it lacks and refuses the rest.
#pragma once
#include "combat/entity.h"
#include "combat/entity_manager.h"
#include "engine/event.h"
#include "engine/singleton.h"

namespace ev {

template <class T>
class SpawnBinder : public Singleton<T> {
 public:
  // Dresses the entity; false when it needs nothing (a proxy, already dressed).
  virtual bool Bind(Entity& entity) = 0;

  void BindRegistered() {
    if (EntityManager* registry = EntityManager::Ins())
      for (Entity* e : registry->GetAllEntities())
        if (e) Bind(*e);
  }

  void Awake() override { Singleton<T>::SetIns(static_cast<T*>(this)); }
  void OnDestroy() override {
    if (Singleton<T>::Ins() == static_cast<T*>(this)) Singleton<T>::SetIns(nullptr);
  }
  // Registration happens mid-frame; the frame's spawns are dressed together at its end.
  void OnEnable() override {
    spawned = Subscription(EntityManager::OnEntitySpawn(), [this] { pending = true; });
    pending = true;
  }
  void OnDisable() override { spawned.Reset(); }
  void LateUpdate() override {
    if (!pending) return;
    pending = false;
    BindRegistered();
  }

 private:
  Subscription spawned;
  bool pending = false;
};

}  // namespace ev
