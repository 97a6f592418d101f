// The orthographic world camera: its node position is the view centre, orthographicSize the
// half-height of the view in world units. The view fills the portrait frame of ScreenLayout,
// so the visible world keeps the reference aspect (9:16) whatever the window's shape.
#pragma once
#include "engine/component.h"
#include "engine/math.h"

namespace ev {

class Camera2D : public Component {
 public:
  float orthographicSize = 5.0f;
  Color background{0.08f, 0.07f, 0.10f, 1};
  // Added to where the world is drawn (a screen shake); the view, input and every game rule
  // keep the camera's own position.
  Vec2 drawOffset{};

  // The first enabled camera; null when there is none.
  static Camera2D* Main();

  Vec2 Center() const;
  // World units: half the visible width and height.
  Vec2 HalfExtents() const;
  // The visible world area (x, y = minimum corner).
  Rect ViewRect() const;
  // Screen pixels (y down, top-left origin) for the given window size; the overloads without
  // a size use Input::screenWidth/Height.
  Vec2 WorldToScreen(Vec2 world, int screenWidth, int screenHeight) const;
  Vec2 ScreenToWorld(Vec2 screen, int screenWidth, int screenHeight) const;
  Vec2 WorldToScreen(Vec2 world) const;
  Vec2 ScreenToWorld(Vec2 screen) const;
  // Reference canvas units (y up), independent of the window size.
  Vec2 WorldToCanvas(Vec2 world) const;
  Vec2 CanvasToWorld(Vec2 canvas) const;
  float PixelsPerUnit(int screenWidth, int screenHeight) const;
  bool IsVisible(Vec2 world, float margin = 0.0f) const;

  // Fields: "orthographicSize", "background".
  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace ev
