// The portrait frame every view shares: a 1080x1920 reference canvas scaled to fit the
// window and centred (bars on the long sides), so a resize never changes the layout.
// Canvas units are y-up with the origin at the bottom-left; screen pixels are y-down
// with the origin at the window's top-left.
#pragma once
#include "engine/math.h"

namespace ev {

struct ScreenLayout {
  static constexpr float kReferenceWidth = 1080.0f;
  static constexpr float kReferenceHeight = 1920.0f;

  // Screen pixels per canvas unit.
  static float Scale(int screenWidth, int screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0) return 0.0f;
    float sx = screenWidth / kReferenceWidth, sy = screenHeight / kReferenceHeight;
    return sx < sy ? sx : sy;
  }
  // The canvas area in screen pixels.
  static Rect Viewport(int screenWidth, int screenHeight) {
    float s = Scale(screenWidth, screenHeight);
    float w = kReferenceWidth * s, h = kReferenceHeight * s;
    return {(screenWidth - w) * 0.5f, (screenHeight - h) * 0.5f, w, h};
  }
  static Vec2 CanvasToScreen(Vec2 canvas, int screenWidth, int screenHeight) {
    Rect v = Viewport(screenWidth, screenHeight);
    float s = Scale(screenWidth, screenHeight);
    return {v.x + canvas.x * s, v.y + v.height - canvas.y * s};
  }
  static Vec2 ScreenToCanvas(Vec2 screen, int screenWidth, int screenHeight) {
    Rect v = Viewport(screenWidth, screenHeight);
    float s = Scale(screenWidth, screenHeight);
    if (s <= 0) return {};
    return {(screen.x - v.x) / s, (v.y + v.height - screen.y) / s};
  }
};

}  // namespace ev
