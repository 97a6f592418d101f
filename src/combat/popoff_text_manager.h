// Floating damage and heal numbers: reuses a free UIDamageNumber (or makes one) and starts
// it at a screen position with text, colour, gravity, life time, start scale and speed.
// Shows nothing while ShowDamageNumbers is off (the settings panel's option).
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "combat/ui_damage_number.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/singleton.h"
#include "engine/math.h"
#include "engine/presentation/deferred_looks.h"

namespace ev {

// The numbers' nodes are placed at their screen positions when something draws
// (DeferredLooks): the game reads a number's ScreenPosition, only the picture needs the node.
class PopoffTextManager : public Singleton<PopoffTextManager>, public DeferredLooks {
 public:
  static inline bool ShowDamageNumbers = true;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void PlaceLooks() override;

  // screenPos in canvas pixels. Returns the number used, or null when nothing is shown.
  UIDamageNumber* ShowText(const std::string& text, Vec2 screenPos, Color color, float gravity, float lifeTime,
                           float startScale, float speed);
  // The same at a world position (projected through the camera).
  UIDamageNumber* ShowTextWorld(const std::string& text, Vec2 worldPos, Color color, float gravity, float lifeTime,
                                float startScale, float speed);
  const std::vector<UIDamageNumber*>& Numbers() const { return numbers; }
  // Every number as it starts (the fight's feedback rings a critical hit).
  static Event<const UIDamageNumber&>& OnNumberShown();
  size_t ActiveCount() const;

 private:
  friend class UIDamageNumber;
  void NumberFreed(size_t index) {
    if (index >= freeFlags.size()) return;
    freeFlags[index] = 1;
    firstMaybeFree = std::min(firstMaybeFree, index);
  }
  std::vector<UIDamageNumber*> numbers;
  std::vector<uint8_t> freeFlags;  // by number: 1 while it is free (so a search reads no number)
  size_t firstMaybeFree = 0;       // every number before it is in use
};

}  // namespace ev
