/*
 * Once at start, sets an orthographic camera's size so that a chosen world width fills the screen,
 * and shifts the camera vertically to suit the screen's shape.
 */
#include "run/camera_width_scaler.h"

#include "engine/asset_database.h"
#include "engine/node.h"
#include "engine/prefab.h"
#include "engine/presentation/camera2d.h"
#include "run/run_json.h"

namespace ev {

EV_REGISTER_COMPONENT(CameraAspectScaler, "CameraAspectScaler");

void CameraAspectScaler::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  widthToBeSeen = JsonGet<float>(f, "widthToBeSeen", widthToBeSeen);
  yRatioOffset = JsonGet<float>(f, "yRatioOffset", yRatioOffset);
  ScreenSize = runjson::FloatPair(f, "ScreenSize", ScreenSize);
}

void CameraAspectScaler::Start() {
  Camera2D* cam = GetComponent<Camera2D>();
  if (!cam) cam = Camera2D::Main();
  if (!cam || ScreenSize.x <= 0 || ScreenSize.y <= 0) return;
  // With the defaults, 18 x 1920 / 1080 x 0.5 = 16.
  cam->orthographicSize = widthToBeSeen * ScreenSize.y / ScreenSize.x * 0.5f;
  Vec3 p = cam->GetNode().Position();
  // On the default frame (0.5625 - 0.75) x -5.3333 raises the camera by about 1; a 3:4 screen
  // gives no shift. The shift adds to the present height, so running it twice would move the
  // camera twice.
  p.y += (ScreenSize.x / ScreenSize.y - 0.75f) * -5.3333f * yRatioOffset;
  cam->GetNode().SetPosition(p);
}

}  // namespace ev
