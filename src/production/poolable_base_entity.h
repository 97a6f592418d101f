// A world object with health (the BaseEntiity contract) that lives in an object pool.
// Enable marks it in use, Disable frees it without hiding it: a broken resource pile stays
// on the field as rubble until the next encounter takes it back.
#pragma once
#include "combat/base_entity.h"
#include "engine/object_pool.h"

namespace ev {

class PoolableBaseEntity : public BaseEntiity, public IPoolable {
 public:
  bool IsAvailable() const override { return isAvailable; }
  void Enable() override { isAvailable = false; }
  void Disable() override { isAvailable = true; }

 protected:
  bool isAvailable = true;
};

}  // namespace ev
