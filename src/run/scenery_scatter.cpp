/*
 * Scatters sprite pieces as child nodes from one seeded generator and moves them as the camera
 * climbs. Start builds the pieces once through Make and places them. After that LateUpdate only
 * advances a clock and notes the camera height, and PlaceLooks turns that note into positions when
 * something draws or PiecePosition asks. A position is computed afresh from the piece's home and
 * the clock instead of being added up, so frames without a placement lose no movement.
 */
#include "run/scenery_scatter.h"

#include <cmath>

#include "engine/node.h"
#include "engine/prefab.h"
#include "engine/presentation/camera2d.h"
#include "engine/presentation/color_util.h"
#include "engine/presentation/json_util.h"
#include "engine/presentation/sprite.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace ev {

EV_REGISTER_COMPONENT(SceneryScatter, "SceneryScatter");

namespace {
constexpr float kTau = 6.2831853f;

// Lifts a negative remainder by one period so the result runs from 0 up to the period: -3 with a
// period of 30 gives 27.
float Wrapped(float v, float period) {
  const float r = Fmod(v, period);
  return r < 0 ? r + period : r;
}
}  // namespace

void SceneryScatter::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  Sprites.clear();
  if (auto it = f.find("Sprites"); it != f.end() && it->is_array())
    for (const auto& s : *it)
      if (s.is_string()) Sprites.push_back(s.get<std::string>());
  Weights.clear();
  // A bad entry is kept as weight 0, so the weights behind it do not move to another sprite.
  if (auto it = f.find("Weights"); it != f.end() && it->is_array())
    for (const auto& w : *it) Weights.push_back(w.is_number() ? std::max(0.0f, w.get<float>()) : 0.0f);
  Count = std::max(0, JsonGet<int>(f, "Count", Count));
  Seed = JsonGet<uint64_t>(f, "Seed", Seed);
  Wrap = JsonGet<bool>(f, "Wrap", Wrap);
  YRange = Vec2FromJson(f, "YRange", YRange);
  // Place wraps by this period, so it must not reach 0.
  Period = std::max(1.0f, JsonGet<float>(f, "Period", Period));
  XRange = Vec2FromJson(f, "XRange", XRange);
  Mirror = JsonGet<bool>(f, "Mirror", Mirror);
  Size = Vec2FromJson(f, "Size", Size);
  Aspect = std::max(0.05f, JsonGet<float>(f, "Aspect", Aspect));
  Colors.clear();
  if (auto it = f.find("Colors"); it != f.end() && it->is_array())
    for (const auto& c : *it) Colors.push_back(ColorFromJson(c, Color::White()));
  Alpha = Vec2FromJson(f, "Alpha", Alpha);
  SortingOrder = JsonGet<int>(f, "SortingOrder", SortingOrder);
  Parallax = JsonGet<float>(f, "Parallax", Parallax);
  if (auto it = f.find("Drift"); it != f.end() && it->is_array() && it->size() == 2) {
    DriftMin = Vec2FromJson((*it)[0], DriftMin);
    DriftMax = Vec2FromJson((*it)[1], DriftMax);
  }
  Sway = JsonGet<float>(f, "Sway", Sway);
  SwayRate = JsonGet<float>(f, "SwayRate", SwayRate);
  Spin = Vec2FromJson(f, "Spin", Spin);
  FlipRandom = JsonGet<bool>(f, "FlipRandom", FlipRandom);
}

void SceneryScatter::Make() {
  if (!pieces.empty() || Sprites.empty()) return;
  // The layout depends on the order of the draws below: adding, removing or swapping one
  // rearranges the track for the same Seed.
  Rng rng(Seed);
  float total = 0;
  for (size_t i = 0; i < Sprites.size(); ++i) total += i < Weights.size() ? Weights[i] : 1.0f;
  for (int i = 0; i < Count; ++i) {
    // The picture by weight.
    size_t pick = 0;
    float roll = rng.Range(0, std::max(total, 1e-6f));
    // Walks the weights until the roll is used up: with weights 1 and 3 a roll of 2.5 leaves 1.5
    // after the first sprite and picks the second. Stopping at the last sprite keeps rounding from
    // running past the end.
    for (; pick + 1 < Sprites.size(); ++pick) {
      roll -= pick < Weights.size() ? Weights[pick] : 1.0f;
      if (roll <= 0) break;
    }
    Piece p;
    Node* n = GetScene().CreateNode("Piece" + std::to_string(i), &GetNode());
    p.sprite = n->AddComponent<Sprite>();
    p.sprite->spriteId = Sprites[pick];
    p.sprite->sortingOrder = SortingOrder;
    const float h = rng.Range(Size.x, Size.y);
    p.sprite->size = {h * Aspect, h};
    p.sprite->pivot = {0.5f, 0.1f};  // standing on its spot
    if (!Colors.empty()) p.sprite->color = Colors[static_cast<size_t>(rng.Next(static_cast<int>(Colors.size())))];
    p.sprite->color.a *= rng.Range(Alpha.x, Alpha.y);
    if (FlipRandom) p.sprite->flipX = rng.Next(2) == 1;
    float x = rng.Range(XRange.x, XRange.y);
    if (Mirror && rng.Next(2) == 1) x = -x;
    // Evenly down the range with a little jitter, so pieces neither clump nor leave gaps.
    const float span = Wrap ? Period : YRange.y - YRange.x;
    // With YRange -10 to 60 and 10 pieces a slot is 7 units, so piece 0 lands between -8.95 and
    // -4.05.
    const float slot = span / static_cast<float>(std::max(1, Count));
    const float y = (Wrap ? 0.0f : YRange.x) + slot * (static_cast<float>(i) + rng.Range(0.15f, 0.85f));
    p.home = {x, y};
    p.drift = {rng.Range(DriftMin.x, DriftMax.x), rng.Range(DriftMin.y, DriftMax.y)};
    // A fraction of a full sway cycle, so that the pieces do not swing in step.
    p.phase = rng.Range(0, 1);
    p.turn = rng.Range(Spin.x, Spin.y);
    pieces.push_back(p);
  }
}

void SceneryScatter::Start() {
  Make();
  Camera2D* cam = Camera2D::Main();
  // Still props get their only placement here, because LateUpdate returns early for them.
  Place(cam ? cam->Center().y : 0.0f);
}

Vec2 SceneryScatter::PiecePosition(int i) {
  if (i < 0 || i >= Pieces()) return {};
  PlaceLooks();
  return pieces[static_cast<size_t>(i)].sprite->GetNode().Position2D();
}

void SceneryScatter::PlaceLooks() {
  if (!pending) return;
  pending = false;
  Place(pendingCameraY);
}

// On the track a piece is where it was put. Around the camera its height on screen is its
// home less the camera's climb times the parallax, wrapped into one period centred on the view.
void SceneryScatter::Place(float cameraY) {
  for (Piece& p : pieces) {
    Node& n = p.sprite->GetNode();
    Vec2 at = p.home + p.drift * clock;
    if (Sway != 0) at.x += Sway * std::sin(kTau * (SwayRate * clock + p.phase));
    // With the camera at 100, Parallax 0.5, Period 30 and a piece at 10, 10 - 50 = -40 wraps to 20
    // and the piece is placed at 105. The jump from one end to the other happens half a period
    // from the camera's centre.
    if (Wrap) at.y = cameraY + Wrapped(at.y - cameraY * Parallax, Period) - Period * 0.5f;
    n.SetPosition(Vec3{at, 0});
    if (p.turn != 0) n.SetLocalRotation(p.turn * clock);
  }
}

void SceneryScatter::LateUpdate() {
  if (pieces.empty()) return;
  clock += static_cast<float>(Time::deltaTime);
  if (!Wrap && DriftMin == Vec2{} && DriftMax == Vec2{} && Sway == 0 && Spin == Vec2{}) return;  // still props
  Camera2D* cam = Camera2D::Main();
  pendingCameraY = cam ? cam->Center().y : 0.0f;
  pending = true;
}

}  // namespace ev
