/*
 * Throws a set of child sprites outwards and moves them by hand, without physics bodies. Make
 * builds the pieces on the first enable that has sprites, and OnEnable gives each one fresh random
 * motion. Update then integrates the motion, and Apply copies the result to the nodes and sprite
 * alphas. Offsets are local to the burst's node, so the pieces follow it.
 */
#include "engine/presentation/particle_burst.h"

#include <cmath>

#include "engine/node.h"
#include "engine/prefab.h"
#include "engine/presentation/color_util.h"
#include "engine/presentation/json_util.h"
#include "engine/presentation/presentation_random.h"
#include "engine/presentation/sprite.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace ev {

EV_REGISTER_COMPONENT(ParticleBurst, "ParticleBurst");

void ParticleBurst::Deserialize(const nlohmann::json& f, AssetDatabase&) {
  sprites.clear();
  if (auto it = f.find("sprites"); it != f.end() && it->is_array())
    for (const auto& s : *it)
      if (s.is_string()) sprites.push_back(s.get<std::string>());
  count = std::max(0, JsonGet<int>(f, "count", count));
  speed = Vec2FromJson(f, "speed", speed);
  angle = Vec2FromJson(f, "angle", angle);
  gravity = JsonGet<float>(f, "gravity", gravity);
  size = Vec2FromJson(f, "size", size);
  spin = Vec2FromJson(f, "spin", spin);
  // The lower bound keeps the division by lifetime in Apply finite.
  lifetime = std::max(0.01f, JsonGet<float>(f, "lifetime", lifetime));
  fadeFrom = Clamp01(JsonGet<float>(f, "fadeFrom", fadeFrom));
  drag = std::max(0.0f, JsonGet<float>(f, "drag", drag));
  sortingOrder = JsonGet<int>(f, "sortingOrder", sortingOrder);
  colors.clear();
  if (auto it = f.find("colors"); it != f.end() && it->is_array())
    for (const auto& c : *it) colors.push_back(ColorFromJson(c, Color::White()));
}

void ParticleBurst::Make() {
  // Existing pieces are kept, so changes to count, sprites or colors after the first build do not
  // reach them.
  if (!pieces.empty() || sprites.empty()) return;
  for (int i = 0; i < count; ++i) {
    Node* n = GetScene().CreateNode("Piece" + std::to_string(i), &GetNode());
    Piece p;
    p.sprite = n->AddComponent<Sprite>();
    // Sprites and colours repeat in turn: with 3 sprites, piece 4 takes sprites[1].
    p.sprite->spriteId = sprites[i % sprites.size()];
    p.sprite->sortingOrder = sortingOrder;
    if (!colors.empty()) p.sprite->color = colors[i % colors.size()];
    // Kept apart because Apply overwrites color.a every frame; fading from the live value would
    // compound.
    p.baseAlpha = p.sprite->color.a;
    pieces.push_back(p);
  }
}

void ParticleBurst::OnEnable() {
  Make();
  elapsed = 0;
  for (Piece& p : pieces) {
    const float a = PresentationRandom::Range(angle.x, angle.y) * kDeg2Rad;
    const float v = PresentationRandom::Range(speed.x, speed.y);
    p.offset = {};
    p.velocity = {std::cos(a) * v, std::sin(a) * v};
    p.rotation = PresentationRandom::Range(0, 360);
    p.turn = PresentationRandom::Range(spin.x, spin.y);
    const float s = PresentationRandom::Range(size.x, size.y);
    p.sprite->size = {s, s};
  }
  // Places the pieces at the centre at full alpha now, so the last frame of an earlier run does
  // not linger until Update.
  Apply();
}

void ParticleBurst::Update() {
  const float dt = static_cast<float>(Time::deltaTime);
  elapsed += dt;
  // Exponential decay makes the drag factor independent of frame rate: two steps of 0.01 multiply
  // to the same as one of 0.02.
  const float slow = std::exp(-drag * dt);
  for (Piece& p : pieces) {
    p.velocity = p.velocity * slow;
    p.velocity.y -= gravity * dt;
    p.offset += p.velocity * dt;
    p.rotation += p.turn * dt;
  }
  Apply();
}

void ParticleBurst::Apply() {
  const float life = Clamp01(elapsed / lifetime);
  // With fadeFrom 0.5, a life of 0.75 gives 0.25 / 0.5 = 0.5. The floor on the divisor covers a
  // fadeFrom close to 1.
  const float fade = life <= fadeFrom ? 1.0f : Clamp01((1 - life) / std::max(1e-3f, 1 - fadeFrom));
  for (Piece& p : pieces) {
    Node& n = p.sprite->GetNode();
    n.SetLocalPosition({p.offset.x, p.offset.y, 0});
    n.SetLocalRotation(p.rotation);
    p.sprite->color.a = p.baseAlpha * fade;
  }
}

Vec2 ParticleBurst::PieceOffset(int i) const {
  return i >= 0 && i < Pieces() ? pieces[static_cast<size_t>(i)].offset : Vec2{};
}

}  // namespace ev
