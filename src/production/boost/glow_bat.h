// The flying bug: enters from a random edge point, wanders toward the middle of the view for
// 45 s, leaves through the opposite side for 10 s and hides. A tap within its radius stops
// it and, half a second later, hands over to the bug offer. Its node sits under the bug
// field, which follows the camera, so positions are relative to the view's centre.
// Prefab component "GlowBat": FlySpeed, defaultZ, SFX_BugHit.
#pragma once
#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"

namespace ev {

class GlowBat : public Component {
 public:
  static constexpr float kTapDistance = 1.5f;
  static constexpr float kWanderSeconds = 45.0f;
  static constexpr float kLeaveSeconds = 10.0f;

  float FlySpeed = 1.0f;
  float defaultZ = -5.0f;
  std::string SFX_BugHit = "sfx_bug_hit";

  // Raised 0.5 s of game time after a tap.
  Event<> OnTapped;

  bool IsActive() const { return isActive; }
  bool CanTap() const { return isActive; }
  float TapDistance() const { return kTapDistance; }
  Vec2 EndPoint() const { return endPoint; }
  Vec2 Velocity() const { return lastTarget; }

  // Shows the bat at a new edge point (angle in whole degrees, 0..358) and starts the flight.
  void Activate();
  void Activate(int angleDegrees);
  // A press at this world point: taps the bat when it is active and within its radius.
  bool TryTap(Vec2 worldPoint);
  void Hide();

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void Update() override;

 private:
  Routine Flight();
  Routine Hop(Vec2 hop);
  Routine AfterTap();
  void Play(const std::string& state);
  bool isActive = false;
  Vec2 endPoint{};
  Vec2 lastTarget{};
  RoutineHandle flight;
};

}  // namespace ev
