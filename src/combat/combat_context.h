// What the fight reads from the game flow around it: the current wave, the current zone's
// soft currency, the camera's view area and the play area. The fight-loop code plugs its
// wave counter, zone manager and camera in through Set...; until then (and in tests, the
// arena and benchmarks) the defaults below apply:
//   - wave 1, and OnWaveChanged is raised only by whoever calls RaiseWaveChanged;
//   - no zone: gold drops keep the resource type authored in EntityManager.EnemyGoldDrop;
//   - a camera at (0, 0) looking at a 9 x 16 area (half-height 8), the play area spanning
//     x from -4.5 to 4.5;
//   - no hero bar: damage numbers of PLAYER entities are not shown.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "engine/event.h"
#include "engine/math.h"

namespace ev {

class ResourceType;

struct CombatContext {
  // ---- wave (Part of the fight loop's counters)
  static int CurrentWave();
  static void SetWaveProvider(std::function<int()> provider);
  static Event<int>& OnWaveChanged();
  static void RaiseWaveChanged(int wave) { OnWaveChanged().Raise(wave); }

  // ---- zone
  // The soft currency the current zone pays kill gold in; null keeps the authored type.
  static ResourceType* ZoneSoftCurrency();
  static void SetZoneCurrencyProvider(std::function<ResourceType*()> provider);
  static Event<>& OnZoneChanged();

  // ---- camera and play area (world units)
  struct Field {
    Vec2 cameraPosition{0, 0};
    float cameraHalfHeight = 8.0f;
    float cameraHalfWidth = 4.5f;
    float playLeft = -4.5f;
    float playRight = 4.5f;
    // How much shorter the view area is than the picture at the top and at the bottom (the
    // interface bars cover those strips).
    float viewInsetY = 0;
    // The view area in corner form (min corner in x, y; max corner in width, height).
    Rect ViewArea() const {
      return {cameraPosition.x - cameraHalfWidth, cameraPosition.y - cameraHalfHeight + viewInsetY,
              cameraPosition.x + cameraHalfWidth, cameraPosition.y + cameraHalfHeight - viewInsetY};
    }
  };
  static Field GetField();
  static void SetFieldProvider(std::function<Field()> provider);

  // Screen-space projection used by floating numbers (pixels, origin bottom-left).
  // Default: the field's view area mapped onto a 1080 x 1920 canvas.
  static Vec2 WorldToScreen(Vec2 world);
  static float ScreenWidth() { return 1080.0f; }

  // ---- hero bar: where the icon of the hero with this id sits, in screen space.
  static std::optional<Vec2> HeroIconScreenPosition(const std::string& heroId);
  static void SetHeroIconProvider(std::function<std::optional<Vec2>(const std::string&)> provider);

  // Back to the defaults (tests, a new arena).
  static void Reset();
};

}  // namespace ev
