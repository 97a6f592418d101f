/*
 * Flies one tappable bat across the view and reports a tap. Activate places it on a circle of
 * radius 10 and starts Flight, which strings Hops together, first pulled toward the centre, then
 * toward endPoint. isActive gates the tap: TryTap accepts a press only while it is set, then
 * clears it, stops the flight and starts AfterTap, which raises OnTapped.
 */
#include "production/boost/glow_bat.h"

#include <algorithm>
#include <cmath>

#include "engine/asset_database.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/prefab.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/audio_player.h"
#include "engine/presentation/sprite.h"
#include "engine/random.h"
#include "engine/time.h"

namespace ev {

EV_REGISTER_COMPONENT(GlowBat, "GlowBat");

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
}

void GlowBat::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  FlySpeed = JsonGet<float>(f, "FlySpeed", FlySpeed);
  defaultZ = JsonGet<float>(f, "defaultZ", defaultZ);
  SFX_BugHit = JsonGet<std::string>(f, "SFX_BugHit", SFX_BugHit);
}

void GlowBat::Activate() { Activate(Random::Range(0, 359)); }

// Angle 0 starts at (0, 10) and 90 at (10, 0), where endPoint becomes (-20, 0). The node is
// switched on before the flight starts, because deactivating it ends its routines.
void GlowBat::Activate(int angleDegrees) {
  const float a = static_cast<float>(angleDegrees) * kDegToRad;
  GetNode().SetActive(true);
  GetNode().SetLocalPosition({10 * std::sin(a), 10 * std::cos(a), defaultZ});
  endPoint = {-20 * std::sin(a), -20 * std::cos(a)};
  lastTarget = {0, 0};
  isActive = true;
  Play("bug_glowbat_fly");
  StopRoutine(flight);
  flight = StartRoutine(Flight());
}

void GlowBat::Hide() {
  isActive = false;
  StopAllRoutines();
  GetNode().SetActive(false);
}

void GlowBat::Play(const std::string& state) {
  if (Animator* a = GetComponent<Animator>(); a && a->HasState(state)) a->Play(state, true);
}

// lastTarget outlives the hop, so the next one bends the current course instead of snapping to a
// new one. At FlySpeed 1 a hop closes roughly 63% of the gap to its vector.
Routine GlowBat::Hop(Vec2 hop) {
  // One hop: the velocity eases toward the hop vector for 1 / FlySpeed seconds.
  const double length = 1.0 / std::max(0.01f, FlySpeed);
  double t = 0;
  while (t < length) {
    co_await NextFrame();
    const float dt = static_cast<float>(Time::unscaledDeltaTime);
    t += dt;
    // Capped at 1 so that a frame longer than a second lands on the hop vector instead of swinging
    // past it.
    const float k = std::min(dt, 1.0f);
    lastTarget.x += (hop.x - lastTarget.x) * k;
    lastTarget.y += (hop.y - lastTarget.y) * k;
    Vec3 p = GetNode().LocalPosition();
    p.x += lastTarget.x * dt * FlySpeed;
    p.y += lastTarget.y * dt * FlySpeed;
    GetNode().SetLocalPosition(p);
    if (Sprite* s = GetComponent<Sprite>(); s && lastTarget.x != 0) s->flipX = lastTarget.x < 0;
  }
}

// Each phase checks its clock only between hops, so it can overrun by up to one hop.
Routine GlowBat::Flight() {
  const double wanderEnd = Time::unscaledTime + kWanderSeconds;
  while (Time::unscaledTime < wanderEnd) {
    const Vec3 p = GetNode().LocalPosition();
    // The pull grows with distance: at x = 10 the hop's x is -2, give or take 1.5.
    co_await Hop({-0.2f * p.x + Random::Range(-1.5f, 1.5f), -0.2f * p.y + Random::Range(-1.5f, 1.5f)});
  }
  const double leaveEnd = Time::unscaledTime + kLeaveSeconds;
  while (Time::unscaledTime < leaveEnd) {
    const Vec3 p = GetNode().LocalPosition();
    co_await Hop({0.3f * (endPoint.x - p.x) + Random::Range(-1.5f, 1.5f),
                  0.3f * (endPoint.y - p.y) + Random::Range(-1.5f, 1.5f)});
  }
  isActive = false;
  GetNode().SetActive(false);  // also ends this routine
}

bool GlowBat::TryTap(Vec2 worldPoint) {
  if (!isActive) return false;
  const Vec3 p = GetNode().Position();
  const float dx = p.x - worldPoint.x, dy = p.y - worldPoint.y;
  // An offset of (1, 1) gives 2 against the limit of 2.25 and hits.
  if (dx * dx + dy * dy > kTapDistance * kTapDistance) return false;
  if (AudioPlayer* audio = AudioPlayer::Ins(); audio && !SFX_BugHit.empty()) audio->PlayEffect(SFX_BugHit, 1.0f, 1.0f);
  // Clearing the flag makes further presses fail during the delay; the node stays on so that
  // AfterTap can run.
  isActive = false;
  StopRoutine(flight);
  Play("bug_glowbat_tap");
  StartRoutine(AfterTap());
  return true;
}

Routine GlowBat::AfterTap() {
  co_await WaitForSeconds(0.5);
  OnTapped.Raise();
}

void GlowBat::Update() {
  if (isActive && Input::pointerDown && !Input::IsPointerOverUI()) TryTap(Input::PointerWorldPosition());
}

}  // namespace ev
