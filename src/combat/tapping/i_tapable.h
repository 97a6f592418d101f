// Something the player can tap: attack proxies on the field, resource piles, drones, bugs.
// The tap manager hands every tap to each registered tappable that can take it.
#pragma once

namespace ev {

class ITapable {
 public:
  virtual ~ITapable() = default;
  virtual bool CanTap() = 0;
  // When true the tap must land within TapDistance() of one of the object's own colliders.
  virtual bool UseColliderForTap() = 0;
  virtual void Tap(int damage) = 0;
  virtual float TapDistance() = 0;
  virtual int DefaultDamage() = 0;
};

}  // namespace ev
