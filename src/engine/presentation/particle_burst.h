// A burst of small pictures thrown out from a point: chunks of a fallen fighter, sparks of a
// blast. Each time its node is shown the pieces start again from the centre with new speeds,
// spin and sizes (from the presentation generator), fall under gravity, and fade over the
// end of the life. The pieces are child nodes made once and reused with the node.
//
// Prefab component "ParticleBurst": sprites [ids, taken in turn], count, speed [min, max]
// (world units per second), angle [from, to] (degrees, 0 = right, 90 = up), gravity,
// size [min, max], spin [min, max] (degrees per second), lifetime, fadeFrom (fraction of the
// life), colors [colours, taken in turn], sortingOrder, drag (per second).
#pragma once
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace ev {

class Sprite;

class ParticleBurst : public Component {
 public:
  std::vector<std::string> sprites;
  int count = 8;
  Vec2 speed{2, 4};
  Vec2 angle{0, 360};
  float gravity = 6;
  Vec2 size{0.15f, 0.3f};
  Vec2 spin{-360, 360};
  float lifetime = 0.6f;
  float fadeFrom = 0.5f;
  float drag = 1.5f;
  std::vector<Color> colors;
  int sortingOrder = 31;

  float Elapsed() const { return elapsed; }
  int Pieces() const { return static_cast<int>(pieces.size()); }
  // Where piece i is, relative to the burst's centre (world units).
  Vec2 PieceOffset(int i) const;

  void Deserialize(const nlohmann::json& fields, AssetDatabase& assets) override;
  void OnEnable() override;
  void Update() override;

 private:
  struct Piece {
    Sprite* sprite = nullptr;
    Vec2 offset, velocity;
    float rotation = 0, turn = 0, baseAlpha = 1;
  };
  void Make();
  void Apply();
  std::vector<Piece> pieces;
  float elapsed = 0;
};

}  // namespace ev
