/*
 * Maps points between world, canvas and screen through a rectangle centred on the node, and gives
 * Input a mapping through the main camera. The canvas is the middle step in both directions: this
 * class relates it to the world, ScreenLayout to the screen. Nothing is cached, so a moved node or
 * a new size counts from the next call.
 */
#include "engine/presentation/camera2d.h"

#include "engine/input.h"
#include "engine/node.h"
#include "engine/prefab.h"
#include "engine/presentation/color_util.h"
#include "engine/presentation/live_list.h"
#include "engine/presentation/screen_layout.h"

namespace ev {

EV_REGISTER_COMPONENT(Camera2D, "Camera2D");

namespace {
constexpr float kAspect = ScreenLayout::kReferenceWidth / ScreenLayout::kReferenceHeight;
}

Camera2D* Camera2D::Main() {
  auto& all = LiveList<Camera2D>::All();
  return all.empty() ? nullptr : all.front();
}

void Camera2D::OnEnable() {
  LiveList<Camera2D>::Add(this);
  // Looks up Main on each call rather than capturing this, so the hook still works when this
  // camera is disabled and another remains.
  Input::screenToWorld = [](Vec2 screen) {
    Camera2D* cam = Main();
    return cam ? cam->ScreenToWorld(screen) : screen;
  };
}
void Camera2D::OnDisable() {
  LiveList<Camera2D>::Remove(this);
  // Must follow Remove, or Main could still return this camera and the hook would stay.
  if (!Main()) Input::screenToWorld = nullptr;
}

Vec2 Camera2D::Center() const { return GetNode().Position2D(); }
// orthographicSize is half the view's height: 5 shows 10 world units vertically, and the width
// follows from the reference aspect.
Vec2 Camera2D::HalfExtents() const { return {orthographicSize * kAspect, orthographicSize}; }
Rect Camera2D::ViewRect() const {
  Vec2 c = Center(), h = HalfExtents();
  return {c.x - h.x, c.y - h.y, h.x * 2, h.y * 2};
}

Vec2 Camera2D::WorldToCanvas(Vec2 world) const {
  Vec2 c = Center(), h = HalfExtents();
  if (h.y <= 0) return {};
  // u and v run from 0 to 1 across the view. With size 5 and the centre at y = 0, a world y of 2.5
  // gives v = 0.75.
  float u = (world.x - c.x) / (2 * h.x) + 0.5f;
  float v = (world.y - c.y) / (2 * h.y) + 0.5f;
  return {u * ScreenLayout::kReferenceWidth, v * ScreenLayout::kReferenceHeight};
}

// Inverse of WorldToCanvas. It only multiplies by the extents, so a size of 0 needs no check and
// maps each point to the centre.
Vec2 Camera2D::CanvasToWorld(Vec2 canvas) const {
  Vec2 c = Center(), h = HalfExtents();
  float u = canvas.x / ScreenLayout::kReferenceWidth - 0.5f;
  float v = canvas.y / ScreenLayout::kReferenceHeight - 0.5f;
  return {c.x + u * 2 * h.x, c.y + v * 2 * h.y};
}

Vec2 Camera2D::WorldToScreen(Vec2 world, int w, int h) const {
  return ScreenLayout::CanvasToScreen(WorldToCanvas(world), w, h);
}
Vec2 Camera2D::ScreenToWorld(Vec2 screen, int w, int h) const {
  return CanvasToWorld(ScreenLayout::ScreenToCanvas(screen, w, h));
}
Vec2 Camera2D::WorldToScreen(Vec2 world) const { return WorldToScreen(world, Input::screenWidth, Input::screenHeight); }
Vec2 Camera2D::ScreenToWorld(Vec2 screen) const { return ScreenToWorld(screen, Input::screenWidth, Input::screenHeight); }

float Camera2D::PixelsPerUnit(int w, int h) const {
  if (orthographicSize <= 0) return 0;
  // Uses the viewport's height, not the window's: 1000 pixels at size 5 give 100 per unit.
  return ScreenLayout::Viewport(w, h).height / (2 * orthographicSize);
}

bool Camera2D::IsVisible(Vec2 world, float margin) const {
  Rect r = ViewRect();
  // Points on the edge count as visible; a positive margin, in world units, widens the view on
  // each side.
  return world.x >= r.x - margin && world.x <= r.x + r.width + margin && world.y >= r.y - margin &&
         world.y <= r.y + r.height + margin;
}

void Camera2D::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  orthographicSize = JsonGet<float>(f, "orthographicSize", orthographicSize);
  background = ColorFromJson(f, "background", background);
}

}  // namespace ev
