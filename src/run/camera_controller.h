// The fight camera: follows the heroes up the track and zooms out to keep every zoom
// target in view. Its height measures progress through a wave (the spawner releases by
// it) and its view area tells entities what is visible. It drives the node's Camera2D.
//
// Prefab component "CameraController", fields: MinOrthoSize, MaxOrthoSize, AutoZoom,
// CameraOffsetY, PlayArea [l, b, r, t], ExtraBuffer [l, b, r, t], ScreenSize [w, h]
// (the frame the aspect is taken from; default the 1080 x 1920 reference canvas).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "engine/singleton.h"

namespace ev {

class Camera2D;
class CameraZoomTarget;

class CameraController : public Singleton<CameraController> {
 public:
  // (left, bottom, right, top)
  using Area = std::array<float, 4>;
  enum AreaSide { LEFT = 0, BOTTOM = 1, RIGHT = 2, TOP = 3 };

  int32_t MinOrthoSize = 10;
  int32_t MaxOrthoSize = 30;
  bool AutoZoom = true;
  float CameraOffsetY = 3;
  Area PlayArea{-10, -13, 10, 13};
  Area ExtraBuffer{0, 0, 2, 4};
  Area CurrentViewArea{};
  // The view area leaves out this strip at the top and the bottom of the picture.
  static constexpr float kViewInsetY = 2;
  Vec2 ScreenSize{1080, 1920};

  static std::vector<CameraZoomTarget*>& ZoomTargets();

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;

  // One frame of the follow-and-zoom rule with the given frame time (LateUpdate uses the
  // game's delta time).
  void Tick(float dt);
  void SetZoomLevel(float zoom) { nextSize = zoom; }

  float Height() const;
  void SetHeight(float y);
  float OrthoSize() const { return orthoSize; }
  void SetOrthoSize(float size);
  float AspectRatioScale() const { return aspectRatioScale; }
  float NextSize() const { return nextSize; }
  float LowestHeroY() const { return lowestHeroY; }
  void UpdateViewArea();

 private:
  Camera2D* camera = nullptr;
  float orthoSize = 10;
  float nextSize = 10;
  float furthestPosX = 0;
  float furthestPosY = 0;
  float aspectRatioScale = 16.0f / 9.0f;
  float lowestHeroY = 0;
};

}  // namespace ev
