/*
 * Each late update measures how far the registered zoom targets spread, eases the camera's height
 * and size toward a view that holds them, then recomputes the visible rectangle. Targets put
 * themselves into a shared static list, so the controller never searches the scene. Awake also
 * installs a callback through which combat code reads the camera's position and extents, and
 * OnDestroy takes it away again.
 */
#include "run/camera_controller.h"

#include <algorithm>
#include <cmath>

#include "combat/combat_context.h"
#include "core/helper.h"
#include "engine/node.h"
#include "engine/prefab.h"
#include "engine/presentation/camera2d.h"
#include "engine/time.h"
#include "run/camera_zoom_target.h"
#include "run/run_json.h"

namespace ev {

EV_REGISTER_COMPONENT(CameraController, "CameraController");

std::vector<CameraZoomTarget*>& CameraController::ZoomTargets() {
  static std::vector<CameraZoomTarget*> list;
  return list;
}

void CameraController::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  MinOrthoSize = JsonGet<int32_t>(f, "MinOrthoSize", MinOrthoSize);
  MaxOrthoSize = JsonGet<int32_t>(f, "MaxOrthoSize", MaxOrthoSize);
  AutoZoom = JsonGet<bool>(f, "AutoZoom", AutoZoom);
  CameraOffsetY = JsonGet<float>(f, "CameraOffsetY", CameraOffsetY);
  PlayArea = runjson::Quad(f, "PlayArea", PlayArea);
  ExtraBuffer = runjson::Quad(f, "ExtraBuffer", ExtraBuffer);
  ScreenSize = runjson::FloatPair(f, "ScreenSize", ScreenSize);
}

void CameraController::Awake() {
  SetIns(this);
  camera = GetComponent<Camera2D>();
  SetOrthoSize(static_cast<float>(MinOrthoSize));
  aspectRatioScale = ScreenSize.x > 0 ? ScreenSize.y / ScreenSize.x : 16.0f / 9.0f;
  // Half-heights are scaled to the screen's shape: 10 on a 1080 x 1920 frame gives 1.778 x 10 x
  // 0.75 = 13.3, so 13. The size was set from the unscaled value just above, so the camera opens
  // at 10 and eases out.
  MinOrthoSize = static_cast<int32_t>(Helper::RoundHalfEven(aspectRatioScale * static_cast<float>(MinOrthoSize) * 0.75f));
  nextSize = orthoSize;
  UpdateViewArea();
  // The callback looks the controller up on each call and holds no pointer, so without a
  // controller it returns a default field.
  CombatContext::SetFieldProvider([] {
    CombatContext::Field field;
    CameraController* cc = CameraController::Ins();
    if (!cc) return field;
    const Vec3 p = cc->GetNode().Position();
    field.cameraPosition = {p.x, p.y};
    field.cameraHalfHeight = cc->OrthoSize();
    field.cameraHalfWidth = cc->OrthoSize() / cc->AspectRatioScale();
    field.playLeft = cc->PlayArea[LEFT];
    field.playRight = cc->PlayArea[RIGHT];
    field.viewInsetY = kViewInsetY;
    return field;
  });
}

void CameraController::OnDestroy() {
  if (Ins() == this) {
    SetIns(nullptr);
    CombatContext::SetFieldProvider(nullptr);
  }
}

float CameraController::Height() const { return GetNode().Position().y; }

void CameraController::SetHeight(float y) {
  Vec3 p = GetNode().Position();
  p.y = y;
  GetNode().SetPosition(p);
}

void CameraController::SetOrthoSize(float size) {
  orthoSize = size;
  if (camera) camera->orthographicSize = size;
}

void CameraController::LateUpdate() { Tick(static_cast<float>(Time::deltaTime)); }

void CameraController::Tick(float dt) {
  // 1. Targets.
  const float camY = Height();
  furthestPosX = 0;
  furthestPosY = 0;
  float heroSum = 0;
  int heroes = 0;
  for (CameraZoomTarget* t : ZoomTargets()) {
    if (!t) continue;
    const Vec3 p = t->GetNode().Position();
    furthestPosX = std::max(furthestPosX, std::fabs(p.x));
    furthestPosY = std::max(furthestPosY, std::fabs(p.y - camY));
    if (t->IsHero()) {
      heroSum += p.y;
      ++heroes;
    }
  }
  // Despite its name this is the mean hero height; with no hero listed the last value stays, so
  // the camera does not jump.
  if (heroes > 0) lowestHeroY = heroSum / static_cast<float>(heroes);

  // 2. Follow and zoom.
  if (AutoZoom) {
    // A sideways distance becomes a half-height through height / width: a target at x = 6 needs 6
    // x 1.778 + 2 = 12.7.
    const float goalX = furthestPosX * aspectRatioScale + ExtraBuffer[RIGHT];
    const float goalY = furthestPosY + ExtraBuffer[TOP];
    // The upper bound is at least the minimum, because std::clamp is undefined when its bounds are
    // reversed.
    nextSize = std::clamp(std::max(std::fabs(goalX), std::fabs(goalY)), static_cast<float>(MinOrthoSize),
                          static_cast<float>(std::max(MinOrthoSize, MaxOrthoSize)));
    const float goalHeight = std::max(0.0f, lowestHeroY) + CameraOffsetY;
    // The share of the gap closed this frame, about 0.067 at 60 frames a second; the cap at 1
    // stops a long frame from overshooting.
    const float follow = std::clamp(4 * dt, 0.0f, 1.0f);
    SetHeight(camY + (goalHeight - camY) * follow);
    SetOrthoSize(orthoSize + (nextSize - orthoSize) * std::min(1.0f, 2 * dt));
  }
  // 3.
  UpdateViewArea();
}

void CameraController::UpdateViewArea() {
  // At size 10 and centre (0, 3) on the default frame this gives left -5.625, bottom -5, right
  // 5.625, top 11.
  const float half = orthoSize;
  const float hw = aspectRatioScale > 0 ? half / aspectRatioScale : half;
  const Vec3 p = GetNode().Position();
  CurrentViewArea = {p.x - hw, p.y - half + kViewInsetY, p.x + hw, p.y + half - kViewInsetY};
}

}  // namespace ev
